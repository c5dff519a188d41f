// Taking in another instance's commit through the file's change log
// (filelayout.h): the rows it names are read one by one and laid into
// memory, so that a one-step edit of a long program costs a few rows, not
// the whole table. Whatever the log cannot vouch for is read whole instead
// (load_records).
#include <sqlite3.h>

#include <algorithm>

#include "store/filelayout.h"
#include "store/recordstore.h"

namespace zelvan {

using namespace filelayout;

void store::prepare_log_statements() {
  for (auto* st : {read_changes_, read_last_change_, select_row_, prune_changes_}) sqlite3_finalize(st);
  read_changes_ = read_last_change_ = select_row_ = prune_changes_ = nullptr;
  if (!change_log_ || !connection_) return;
  sqlite3_prepare_v2(connection_, "SELECT seq, row, kind FROM _changes WHERE seq > ?1 ORDER BY seq LIMIT ?2", -1,
                     &read_changes_, nullptr);
  sqlite3_prepare_v2(connection_, "SELECT coalesce(max(seq), 0) FROM _changes", -1, &read_last_change_, nullptr);
  sqlite3_prepare_v2(connection_, "DELETE FROM _changes WHERE seq <= ?1", -1, &prune_changes_, nullptr);
  std::string sql = "SELECT _order, _deleted";
  for (auto& f : fields_)
    if (!f.recno) sql += ", " + quote_identifier(f.name);
  sql += " FROM " + quote_identifier(table_) + " WHERE _order = ?1";
  sqlite3_prepare_v2(connection_, sql.c_str(), -1, &select_row_, nullptr);
  if (!read_changes_ || !read_last_change_ || !select_row_ || !prune_changes_) {
    // A log this connection cannot read is no log: every reload reads whole.
    change_log_ = false;
    prepare_log_statements();
  }
}

// The last sequence number in the log, or -1.
std::int64_t store::last_logged_change() {
  if (!change_log_ || !read_last_change_) return -1;
  std::int64_t seq = -1;
  if (sqlite3_step(read_last_change_) == SQLITE_ROW) seq = sqlite3_column_int64(read_last_change_, 0);
  sqlite3_reset(read_last_change_);
  return seq;
}

// One row of a SELECT of _order, _deleted and the field columns.
void store::read_record(sqlite3_stmt* q, record& r) {
  const int nf = int(fields_.size());
  r.cells.resize(size_t(nf));
  r.identity = next_identity_++;
  r.order_key = r.stored_key = sqlite3_column_int64(q, 0);
  r.deleted = sqlite3_column_int(q, 1) != 0;
  for (int f = 0; f < nf; ++f) {
    const int col = select_column_[size_t(f)];
    if (col < 0) continue;
    if (fields_[size_t(f)].kind == fieldkind::text) {
      auto* t = reinterpret_cast<const char*>(sqlite3_column_text(q, col));
      if (t) r.cells[size_t(f)].text.assign(t, size_t(sqlite3_column_bytes(q, col)));
    } else {
      r.cells[size_t(f)].number = sqlite3_column_double(q, col);
    }
  }
}

// The change list for caches (reload_changes_since) grows by one record;
// false when it is too long to be worth following.
bool store::note_row_change(rowchange::kind_t kind, int at) {
  constexpr size_t most = 64;
  if (!reload_changes_.empty()) {
    rowchange& last = reload_changes_.back();
    if (last.kind == kind && kind == rowchange::remove && last.first == at) { ++last.count; return true; }
    if (last.kind == kind && kind != rowchange::remove && last.first + last.count == at) { ++last.count; return true; }
  }
  if (reload_changes_.size() >= most) return false;
  reload_changes_.push_back({kind, at, 1});
  return true;
}

// Inside load_records' read transaction. 1: memory now equals the file;
// 0: the log cannot tell (memory untouched, read whole instead).
int store::apply_logged_changes() {
  const std::int64_t ownfirst = own_first_, ownlast = own_last_;
  own_first_ = 0;
  own_last_ = -1;
  if (!change_log_ || log_seq_ < 0 || keys_unsorted_ || has_changes_ || !read_changes_ || !select_row_) return 0;
  const std::int64_t most = 2 * change_log_kept;
  sqlite3_bind_int64(read_changes_, 1, log_seq_);
  sqlite3_bind_int64(read_changes_, 2, most + 1);
  std::vector<std::int64_t> keys;
  std::int64_t first = -1, last = log_seq_, rows = 0, others = 0;
  bool whole = false;
  int rc;
  while ((rc = sqlite3_step(read_changes_)) == SQLITE_ROW) {
    const std::int64_t seq = sqlite3_column_int64(read_changes_, 0);
    if (first < 0) first = seq;
    last = seq;
    ++rows;
    // This instance's own commit: memory holds it already.
    if (seq >= ownfirst && seq <= ownlast) continue;
    ++others;
    if (sqlite3_column_type(read_changes_, 1) == SQLITE_NULL) {
      auto kind = reinterpret_cast<const char*>(sqlite3_column_text(read_changes_, 2));
      // The cursor is this instance's own; a change of the fields, or a
      // commit that rewrote much of the store ('all'), is read whole, the
      // fields first.
      if (!kind || std::string_view(kind) != "state") whole = fields_stale_ = true;
      continue;
    }
    keys.push_back(sqlite3_column_int64(read_changes_, 1));
  }
  sqlite3_reset(read_changes_);
  // A log that cannot be read leaves the table to be read whole, which
  // tells of a failure of the file itself.
  if (rc != SQLITE_DONE) return 0;
  // The file changed with no row of the log to say how (a writer that went
  // around the triggers), the log was pruned past what memory took in, or
  // reading the rows one by one costs more than reading them all: whole.
  if (others == 0 || first != log_seq_ + 1 || rows > most || whole) return 0;
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  if (keys.size() > records_.size() / 8 + 64) return 0;

  struct fetched {
    std::int64_t key;
    bool present;
    record r;
  };
  std::vector<fetched> got;
  got.reserve(keys.size());
  for (std::int64_t k : keys) {
    fetched f{k, false, {}};
    sqlite3_bind_int64(select_row_, 1, k);
    rc = sqlite3_step(select_row_);
    if (rc == SQLITE_ROW) {
      f.present = true;
      read_record(select_row_, f.r);
    }
    sqlite3_reset(select_row_);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return 0;
    got.push_back(std::move(f));
  }

  auto same = [](const record& a, const record& b) {
    if (a.deleted != b.deleted || a.cells.size() != b.cells.size()) return false;
    for (size_t f = 0; f < a.cells.size(); ++f)
      if (a.cells[f].text != b.cells[f].text || a.cells[f].number != b.cells[f].number) return false;
    return true;
  };
  auto at = [&](std::int64_t key) {
    return std::lower_bound(records_.begin(), records_.end(), key,
                            [](const record& r, std::int64_t k) { return r.stored_key < k; });
  };
  size_t structural = 0, inserted = 0;
  for (const fetched& f : got) {
    auto it = at(f.key);
    const bool inmemory = it != records_.end() && it->stored_key == f.key;
    structural += inmemory != f.present;
    inserted += f.present && !inmemory;
  }

  reload_changes_.clear();
  bool known = true, changed = false;
  if (structural <= 8) {
    // Rewrites and a few rows that come or go: in place, in an array with
    // room to grow, so that a new step costs a move of the records after it
    // and no new array.
    const size_t need = records_.size() + inserted;
    if (records_.capacity() < need) records_.reserve(need + need / 8 + 16);
    for (fetched& f : got) {
      auto it = at(f.key);
      const bool inmemory = it != records_.end() && it->stored_key == f.key;
      const int pos = int(it - records_.begin()) + 1;
      if (inmemory && f.present) {
        if (same(*it, f.r)) continue;
        it->cells = std::move(f.r.cells);
        it->deleted = f.r.deleted;
        changed = true;
        known = known && note_row_change(rowchange::edit, pos);
      } else if (inmemory) {
        records_.erase(it);
        changed = true;
        known = known && note_row_change(rowchange::remove, pos);
      } else if (f.present) {
        records_.insert(it, std::move(f.r));
        changed = true;
        known = known && note_row_change(rowchange::insert, pos);
      }
    }
  } else {
    // Rows come and go: one pass over memory, in key order, which costs
    // what a single insertion into the array would.
    std::vector<record> out;
    out.reserve(records_.size() + inserted + (records_.size() + inserted) / 8 + 16);
    size_t i = 0;
    for (fetched& f : got) {
      while (i < records_.size() && records_[i].stored_key < f.key) out.push_back(std::move(records_[i++]));
      const bool inmemory = i < records_.size() && records_[i].stored_key == f.key;
      if (inmemory && f.present) {
        if (same(records_[i], f.r)) {
          out.push_back(std::move(records_[i]));
        } else {
          out.push_back(std::move(f.r));
          changed = true;
          known = known && note_row_change(rowchange::edit, int(out.size()));
        }
        ++i;
      } else if (inmemory) {
        ++i;
        changed = true;
        known = known && note_row_change(rowchange::remove, int(out.size()) + 1);
      } else if (f.present) {
        out.push_back(std::move(f.r));
        changed = true;
        known = known && note_row_change(rowchange::insert, int(out.size()));
      }
    }
    while (i < records_.size()) out.push_back(std::move(records_[i++]));
    records_ = std::move(out);
  }
  if (!known) reload_changes_.clear();
  if (changed) {
    reload_changes_known_ = known;
    ++generation_;
    reload_generation_ = generation_;
  }
  log_seq_ = last;
  return 1;
}

}  // namespace zelvan
