// A store's file: creating and opening it, loading its records, and the
// transactions that write an operation's changes back or, when a commit
// fails, put memory back to what the file holds.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>
#include <unordered_map>

#include "store/filelayout.h"
#include "store/recordstore.h"

namespace zelvan {

using namespace filelayout;
namespace fs = std::filesystem;

store::store(std::string name) : name_(std::move(name)) {}

store::~store() { close(); }

bool store::execute(const std::string& sql, std::string& err) { return execute_sql(connection_, sql, err); }

// A prepared statement without results, or the same SQL run afresh when it
// could not be prepared.
bool store::run_statement(sqlite3_stmt* st, const char* sql, std::string& err) {
  if (!st) return execute(sql, err);
  const int rc = sqlite3_step(st);
  if (rc != SQLITE_DONE) err = sqlite3_errmsg(connection_);
  // The reset leaves the step's error code on the connection for failure_text().
  sqlite3_reset(st);
  return rc == SQLITE_DONE;
}

std::string store::failure_text(const std::string& what) {
  last_code_ = connection_ ? sqlite3_errcode(connection_) : SQLITE_ERROR;
  if (last_code_ == SQLITE_BUSY || last_code_ == SQLITE_LOCKED) return "Store busy: " + name_;
  std::string why = storage_failure(connection_);
  return name_ + ": " + (why.empty() ? what : why);
}

// --- opening ---------------------------------------------------------------

bool store::create(const std::string& path, const std::vector<fielddef>& fields,
                   std::string& err) {
  return create(path, fields, {}, err);
}

bool store::create(const std::string& path, const std::vector<fielddef>& fields,
                   const std::vector<std::vector<std::string>>& rows, std::string& err) {
  std::error_code ec;
  if (fs::exists(fs::symlink_status(path, ec))) { err = path + ": already exists"; return false; }
  for (auto& f : fields)
    if (!is_valid_field_name(f.name) || (f.recno && f.kind != fieldkind::number)) {
      err = "bad field name \"" + f.name + "\"";
      return false;
    }
  for (size_t i = 0; i < fields.size(); ++i)
    for (size_t j = i + 1; j < fields.size(); ++j)
      if (fields[i].name == fields[j].name) { err = "field \"" + fields[i].name + "\" twice"; return false; }
  std::vector<plain_record> records;
  records.reserve(rows.size());
  for (auto& row : rows) {
    plain_record r;
    r.texts.resize(fields.size());
    r.numbers.assign(fields.size(), 0);
    for (size_t f = 0; f < fields.size() && f < row.size(); ++f) {
      if (fields[f].kind == fieldkind::text)
        r.texts[f] = row[f].substr(0, size_t(std::max(0, fields[f].width)));
      else
        r.numbers[f] = number_from_text(fields[f].kind, row[f]);
    }
    records.push_back(std::move(r));
  }
  // Built under a name of this process alone and renamed when complete and
  // on the disk, so a crash never leaves half a store under the real name.
  std::string tmp = path + ".new-" + std::to_string(getpid());
  fs::remove(tmp, ec);
  fs::remove(tmp + "-journal", ec);
  bool ok = build_store_file(tmp, table_name_for(path), fields, records, 1, err);
  if (ok) {
    // Never over a file that appeared meanwhile.
    if (::renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) != 0) {
      err = errno == EEXIST ? std::string("already exists") : std::strerror(errno);
      ok = false;
    } else {
      // The store is there; a folder entry lost to a power cut only
      // loses the new store, never an old one.
      std::string ignored;
      sync_folder_of(path, ignored);
    }
  }
  if (!ok) {
    err = path + ": " + err;
    fs::remove(tmp, ec);
    fs::remove(tmp + "-journal", ec);
  }
  return ok;
}

bool store::take_file_lock(bool exclusive, std::string& err) {
  std::string lp = path_ + "-lock";
  lock_fd_ = db::open_lock_file(lp);
  if (lock_fd_ < 0) {
    // A read-only folder: no instance can take the store exclusively either.
    if (!exclusive) return true;
    err = path_ + ": " + std::strerror(errno);
    return false;
  }
  if (exclusive) {
    if (flock(lock_fd_, LOCK_EX | LOCK_NB) == 0) return true;
    err = path_ + ": in use by another instance";
  } else {
    // An exclusive holder is rebuilding the store; that takes moments.
    for (int i = 0; i < 300; ++i) {
      if (flock(lock_fd_, LOCK_SH | LOCK_NB) == 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    err = path_ + ": held exclusively by another instance";
  }
  ::close(lock_fd_);
  lock_fd_ = -1;
  return false;
}

void store::release_file_lock() {
  if (lock_fd_ >= 0) ::close(lock_fd_);
  lock_fd_ = -1;
}

bool store::open(const std::string& path, bool exclusive, std::string& err) {
  close();
  path_ = path;
  std::error_code ec;
  // A store is never opened through a link: its writes would land wherever
  // the link points.
  if (fs::is_symlink(fs::symlink_status(path, ec))) { err = path + ": is a link, not a store file"; return false; }
  if (!fs::is_regular_file(path, ec)) { err = path + ": no such store file"; return false; }
  if (!take_file_lock(exclusive, err)) return false;
  exclusive_ = exclusive;
  if (!open_connection(path, connection_, err)) {
    err = path + ": " + err;
    close();
    return false;
  }
  // A failure the user can put right (a full disk) is told as such, not as
  // a damaged store.
  auto unusable = [&](const std::string& why) {
    std::string system = storage_failure(connection_);
    err = path + ": " + (!system.empty() ? system : "not a valid store (" + why + ")");
    close();
    return false;
  };
  std::string why;
  layout_kind layout = layout_of(connection_, why);
  if (layout == layout_kind::chunks && !convert_chunk_layout(err)) {
    err = path + ": " + err;
    close();
    return false;
  }
  // Reading the field table first: a file that is not a store fails here,
  // before anything (such as the journal mode) is written to it.
  if (layout == layout_kind::none || !load_fields(why)) return unusable(why);
  // Every field must have its column: a column renamed or dropped by
  // another program would otherwise read as empty or fail at the first
  // write, after the calculator has shown and used it.
  std::string missing = fields_without_column(connection_, table_, fields_);
  if (!missing.empty()) {
    err = path + ": store " + name_ + " has no column for its field " + missing;
    close();
    return false;
  }
  std::string ignored;
  execute("PRAGMA journal_mode=WAL", ignored);
  cursor_ = 1;
  if (!load_records(why)) return unusable(why);
  // A file from before the change log gets one; where it cannot (a write
  // refused), every reload reads whole, as it did. Read again at once, so
  // that this connection follows it from the start.
  if (!change_log_ && records_.size() >= change_log_from_records && execute("BEGIN IMMEDIATE", ignored)) {
    const bool made = add_change_log(connection_, table_, ignored);
    execute(made ? "COMMIT" : "ROLLBACK", ignored);
    if (made && !load_records(why)) return unusable(why);
  }
  checked_at_operation_ = db::operation_counter;
  go_first();
  std::int64_t cur = query_int(connection_, "SELECT cursor FROM _state WHERE id = 1");
  if (cur >= 0) cursor_ = int(std::clamp<std::int64_t>(cur, 0, std::int64_t(records_.size()) + 1));
  committed_cursor_ = cursor_;
  return true;
}

bool store::open_readonly(const std::string& path, std::string& err) {
  close();
  path_ = path;
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) { err = path + ": no such store file"; return false; }
  if (!open_connection_readonly(path, connection_, err)) {
    err = path + ": " + err;
    close();
    return false;
  }
  std::string why;
  layout_kind layout = layout_of(connection_, why);
  if (layout == layout_kind::chunks) {
    err = path + ": written in the older layout, which is converted only where the folder can be written";
    close();
    return false;
  }
  if (layout == layout_kind::none || !load_fields(why) || !load_records(why)) {
    err = path + ": not a valid store (" + why + ")";
    close();
    return false;
  }
  checked_at_operation_ = db::operation_counter;
  go_first();
  std::int64_t cur = query_int(connection_, "SELECT cursor FROM _state WHERE id = 1");
  if (cur >= 0) cursor_ = int(std::clamp<std::int64_t>(cur, 0, std::int64_t(records_.size()) + 1));
  committed_cursor_ = cursor_;
  return true;
}

void store::close() {
  // Closed without its pending writes, as without its other changes.
  deferred_pending_ = false;
  finalize_statements();
  if (connection_) {
    std::string e;
    if (in_transaction_) execute("ROLLBACK", e);
    sqlite3_close(connection_);
  }
  connection_ = nullptr;
  in_transaction_ = false;
  release_file_lock();
  exclusive_ = false;
  records_.clear();
  fields_.clear();
  field_slots_.clear();
  ++schema_generation_;
  select_column_.clear();
  has_changes_ = emptied_ = fields_changed_ = large_delete_ = false;
  dropped_records_.clear();
  undo_log_.clear();
  snapshot_.reset();
  data_version_ = -1;
  change_log_ = keys_unsorted_ = false;
  log_seq_ = -1;
  own_first_ = 0;
  own_last_ = -1;
  cursor_ = 1;
  committed_cursor_ = -1;
}

bool store::reopen(bool exclusive, std::string& err) {
  if (path_.empty()) { err = name_ + ": not open"; return false; }
  if (!connection_) return open(path_, exclusive, err);
  if (needsflush() && !flush(err)) return false;
  if (exclusive == exclusive_) return true;
  // The database connection stays: only the lock changes, and the next use
  // still sees, through the data version, whatever another instance wrote
  // while no lock was held.
  if (lock_fd_ < 0) {
    if (!exclusive) { exclusive_ = false; return true; }
    err = path_ + ": cannot be opened for this instance alone";
    return false;
  }
  bool ok = true;
  bool needshared = !exclusive;
  if (exclusive) {
    if (flock(lock_fd_, LOCK_EX | LOCK_NB) == 0) {
      exclusive_ = true;
    } else {
      err = path_ + ": in use by another instance";
      ok = false;
      needshared = true;  // a failed upgrade may have dropped the shared lock
    }
  }
  if (needshared) {
    exclusive_ = false;
    bool got = false;
    for (int i = 0; i < 300 && !got; ++i) {
      got = flock(lock_fd_, LOCK_SH | LOCK_NB) == 0;
      if (!got) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!got && ok) { err = path_ + ": held exclusively by another instance"; ok = false; }
  }
  checked_at_operation_ = 0;
  see_other_commits();
  return ok;
}

void store::finalize_statements() {
  for (auto* st : {read_data_version_, insert_row_, set_deleted_mark_, delete_row_, move_row_, save_cursor_, begin_immediate_, commit_,
                   read_schema_version_, select_records_})
    sqlite3_finalize(st);
  read_data_version_ = insert_row_ = set_deleted_mark_ = delete_row_ = move_row_ = save_cursor_ = begin_immediate_ = commit_ = nullptr;
  read_schema_version_ = select_records_ = nullptr;
  schema_version_ = -1;
  for (auto& u : update_fields_) sqlite3_finalize(u.second);
  update_fields_.clear();
  for (auto* st : {read_changes_, read_last_change_, select_row_, prune_changes_}) sqlite3_finalize(st);
  read_changes_ = read_last_change_ = select_row_ = prune_changes_ = nullptr;
}

void store::prepare_statements() {
  finalize_statements();
  const std::string t = quote_identifier(table_);
  sqlite3_prepare_v2(connection_, "PRAGMA data_version", -1, &read_data_version_, nullptr);
  sqlite3_prepare_v2(connection_, insert_row_sql(table_, fields_).c_str(), -1, &insert_row_, nullptr);
  sqlite3_prepare_v2(connection_, ("UPDATE " + t + " SET _deleted = ?1 WHERE _order = ?2").c_str(), -1, &set_deleted_mark_, nullptr);
  sqlite3_prepare_v2(connection_, ("DELETE FROM " + t + " WHERE _order = ?1").c_str(), -1, &delete_row_, nullptr);
  sqlite3_prepare_v2(connection_, ("UPDATE " + t + " SET _order = ?1 WHERE _order = ?2").c_str(), -1, &move_row_, nullptr);
  sqlite3_prepare_v2(connection_, "UPDATE _state SET cursor = ?1 WHERE id = 1", -1, &save_cursor_, nullptr);
  sqlite3_prepare_v2(connection_, "BEGIN IMMEDIATE", -1, &begin_immediate_, nullptr);
  sqlite3_prepare_v2(connection_, "COMMIT", -1, &commit_, nullptr);
  sqlite3_prepare_v2(connection_, "PRAGMA schema_version", -1, &read_schema_version_, nullptr);
  std::string sql = "SELECT _order, _deleted";
  for (auto& f : fields_)
    if (!f.recno) sql += ", " + quote_identifier(f.name);
  sql += " FROM " + t + " ORDER BY _order";
  sqlite3_prepare_v2(connection_, sql.c_str(), -1, &select_records_, nullptr);
  prepare_log_statements();
}

bool store::load_fields(std::string& err) {
  statement q(connection_, "SELECT name, kind, width, decimals, recno FROM _fields ORDER BY ord");
  if (!q) { err = sqlite3_errmsg(connection_); return false; }
  std::vector<fielddef> f;
  int rc;
  while ((rc = sqlite3_step(q.get())) == SQLITE_ROW) {
    fielddef d;
    auto t = sqlite3_column_text(q.get(), 0);
    d.name = t ? reinterpret_cast<const char*>(t) : "";
    auto k = sqlite3_column_text(q.get(), 1);
    d.kind = kind_from_code(k ? reinterpret_cast<const char*>(k) : "C");
    d.width = std::max(1, sqlite3_column_int(q.get(), 2));
    d.decimals = std::max(0, sqlite3_column_int(q.get(), 3));
    d.recno = sqlite3_column_int(q.get(), 4) != 0 && d.kind == fieldkind::number;
    if (!is_valid_field_name(d.name)) { err = "bad field name"; return false; }
    for (auto& o : f)
      if (o.name == d.name) { err = "field " + d.name + " twice"; return false; }
    f.push_back(d);
  }
  if (rc != SQLITE_DONE) { err = sqlite3_errmsg(connection_); return false; }
  statement s(connection_, "SELECT records FROM _state WHERE id = 1");
  if (!s || sqlite3_step(s.get()) != SQLITE_ROW || !sqlite3_column_text(s.get(), 0)) {
    err = "no records table named";
    return false;
  }
  std::string table = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0));
  bool changed = f.size() != fields_.size() || table != table_;
  for (size_t i = 0; !changed && i < f.size(); ++i)
    changed = f[i].name != fields_[i].name || f[i].kind != fields_[i].kind || f[i].recno != fields_[i].recno;
  // Read at every change of the schema: a log made or dropped meanwhile
  // shows there.
  const bool logged = has_change_log(connection_, table);
  if (changed || !insert_row_) {
    fields_ = std::move(f);
    table_ = table;
    change_log_ = logged;
    rebuild_field_index();
    prepare_statements();
  } else {
    fields_ = std::move(f);  // widths and decimals may have changed
    if (logged != change_log_ || (logged && !read_changes_)) {
      change_log_ = logged;
      prepare_log_statements();
    }
  }
  if (!change_log_) log_seq_ = -1;
  log_repair_due_ = !change_log_;
  log_triggers_checked_ = false;
  fields_stale_ = false;
  return true;
}

bool store::load_records(std::string& err) {
  std::string e;
  const bool own = !in_transaction_;
  if (own && !execute("BEGIN", e)) { err = e; return false; }
  // The version is read inside the read transaction: it belongs to exactly
  // what is read.
  std::int64_t v = -1;
  if (read_data_version_ && sqlite3_step(read_data_version_) == SQLITE_ROW) v = sqlite3_column_int64(read_data_version_, 0);
  if (read_data_version_) sqlite3_reset(read_data_version_);
  // The fields are read again only when the schema changed (a field added
  // or dropped alters the table).
  std::int64_t sv = -1;
  if (read_schema_version_ && sqlite3_step(read_schema_version_) == SQLITE_ROW) sv = sqlite3_column_int64(read_schema_version_, 0);
  if (read_schema_version_) sqlite3_reset(read_schema_version_);
  bool ok = true;
  bool samefields = true;
  if (sv < 0 || sv != schema_version_ || !select_records_) {
    samefields = false;
    ok = load_fields(err);
    if (ok && read_schema_version_ && sqlite3_step(read_schema_version_) == SQLITE_ROW) sv = sqlite3_column_int64(read_schema_version_, 0);
    if (read_schema_version_) sqlite3_reset(read_schema_version_);
  }
  int logged = 0;
  if (ok) {
    if (v < 0 && read_data_version_ && sqlite3_step(read_data_version_) == SQLITE_ROW) v = sqlite3_column_int64(read_data_version_, 0);
    if (read_data_version_) sqlite3_reset(read_data_version_);
    // With the same fields, the change log may name the rows to read.
    logged = samefields ? apply_logged_changes() : 0;
    if (fields_stale_) {
      samefields = false;
      ok = load_fields(err);
    }
    if (logged > 0) {
      ++reloads_.logged;
      data_version_ = v;
      schema_version_ = sv;
    }
  } else {
    own_first_ = 0;
    own_last_ = -1;
  }
  if (ok && logged == 0) {
    sqlite3_stmt* q = select_records_;
    if (!q) {
      err = sqlite3_errmsg(connection_);
      ok = false;
    } else {
      std::vector<record> loaded;
      // Room for a few more, so that the next insertion moves records
      // rather than the whole array.
      loaded.reserve(records_.size() + records_.size() / 8 + 16);
      int rc;
      while ((rc = sqlite3_step(q)) == SQLITE_ROW) {
        record r;
        read_record(q, r);
        loaded.push_back(std::move(r));
      }
      if (rc != SQLITE_DONE) err = sqlite3_errmsg(connection_);
      sqlite3_reset(q);
      // Where the log stands for what was read, in the same transaction.
      const std::int64_t seq = rc == SQLITE_DONE ? last_logged_change() : -1;
      if (rc != SQLITE_DONE) {
        ok = false;
      } else {
        note_reload_changes(records_, loaded, samefields && !has_changes_);
        records_ = std::move(loaded);
        ++generation_;
        ++reloads_.whole;
        reload_generation_ = generation_;
        data_version_ = v;
        schema_version_ = sv;
        log_seq_ = seq;
        keys_unsorted_ = false;
      }
    }
  }
  if (own) execute(ok ? "COMMIT" : "ROLLBACK", e);
  has_changes_ = emptied_ = fields_changed_ = large_delete_ = false;
  dropped_records_.clear();
  undo_log_.clear();
  snapshot_.reset();
  cursor_ = std::clamp(cursor_, 0, int(records_.size()) + 1);
  return ok;
}

// Rows are matched by their order key, which a row keeps while rows are
// inserted and deleted around it: a merge of the two lists in key order
// gives the rows another instance inserted, deleted or rewrote. Too many
// changes count as unknown: a cache then reads everything again anyway.
void store::note_reload_changes(const std::vector<record>& before, const std::vector<record>& after, bool samefields) {
  reload_changes_.clear();
  reload_changes_known_ = false;
  if (!samefields) return;
  auto add = [&](rowchange::kind_t kind, int at) { return note_row_change(kind, at); };
  auto same = [](const record& a, const record& b) {
    if (a.deleted != b.deleted || a.cells.size() != b.cells.size()) return false;
    for (size_t f = 0; f < a.cells.size(); ++f)
      if (a.cells[f].text != b.cells[f].text || a.cells[f].number != b.cells[f].number) return false;
    return true;
  };
  auto inorder = [](const std::vector<record>& v) {
    for (size_t k = 1; k < v.size(); ++k)
      if (!(v[k - 1].stored_key < v[k].stored_key) || v[k].stored_key == 0) return false;
    return v.empty() || v[0].stored_key != 0;
  };
  if (!inorder(before) || !inorder(after)) return;
  size_t i = 0, j = 0;
  int at = 1;  // the position the next record takes in the list being made
  while (i < before.size() || j < after.size()) {
    bool ok;
    if (i < before.size() && j < after.size() && before[i].stored_key == after[j].stored_key) {
      ok = same(before[i], after[j]) || add(rowchange::edit, at);
      ++i, ++j, ++at;
    } else if (j >= after.size() || (i < before.size() && before[i].stored_key < after[j].stored_key)) {
      ok = add(rowchange::remove, at);
      ++i;
    } else {
      ok = add(rowchange::insert, at);
      ++j, ++at;
    }
    if (!ok) {
      reload_changes_.clear();
      return;
    }
  }
  reload_changes_known_ = true;
}

void store::reload_if_others_committed() {
  write_deferred();
  checked_at_operation_ = db::operation_counter;
  // Changes not yet written stay; they are laid over others' writes at the
  // commit.
  if (has_changes_ || in_transaction_ || !read_data_version_) return;
  std::int64_t v = data_version_;
  if (sqlite3_step(read_data_version_) == SQLITE_ROW) v = sqlite3_column_int64(read_data_version_, 0);
  sqlite3_reset(read_data_version_);
  if (v != data_version_) {
    std::string err;
    if (!load_records(err)) data_version_ = -1;  // tried again at the next operation
  }
}


// --- transactions ------------------------------------------------------------

// Brings the table's columns in line with the fields: dropped fields lose
// their column, new ones get one (their values follow as cell updates).
bool store::write_columns(std::string& err) {
  const std::string t = quote_identifier(table_);
  std::vector<std::pair<std::string, std::string>> cols;  // name, declared type
  {
    statement q(connection_, "SELECT name, type FROM pragma_table_info(?1)");
    if (!q) { err = failure_text(sqlite3_errmsg(connection_)); return false; }
    sqlite3_bind_text(q.get(), 1, table_.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(q.get()) == SQLITE_ROW) {
      auto n = reinterpret_cast<const char*>(sqlite3_column_text(q.get(), 0));
      auto ty = reinterpret_cast<const char*>(sqlite3_column_text(q.get(), 1));
      cols.emplace_back(n ? n : "", ty ? ty : "");
    }
  }
  for (auto& col : cols) {
    std::string& n = col.first;
    const std::string& ty = col.second;
    if (n == "_order" || n == "_deleted") continue;
    auto it = std::find_if(fields_.begin(), fields_.end(), [&](const fielddef& f) { return f.name == n; });
    if (it != fields_.end() && !it->recno && ty == column_type(*it)) continue;
    if (!execute("ALTER TABLE " + t + " DROP COLUMN " + quote_identifier(n), err)) { err = failure_text(err); return false; }
    n.clear();
  }
  for (auto& f : fields_) {
    if (f.recno) continue;
    bool there = std::any_of(cols.begin(), cols.end(), [&](const auto& c) { return c.first == f.name; });
    if (there) continue;
    if (!execute("ALTER TABLE " + t + " ADD COLUMN " + quote_identifier(f.name) + " " + column_type(f), err)) {
      err = failure_text(err);
      return false;
    }
  }
  if (!write_field_table(connection_, fields_, err)) { err = failure_text(err); return false; }
  prepare_statements();
  return true;
}

namespace {

// A field index of a set of changed fields, two bytes each.
size_t field_at(const std::string& set, size_t k) {
  return size_t((unsigned char)set[k]) | size_t((unsigned char)set[k + 1]) << 8;
}

}  // namespace

bool store::write_records(bool otherscommitted, std::string& err) {
  auto stepdone = [&](sqlite3_stmt* st) {
    int rc = st ? sqlite3_step(st) : SQLITE_ERROR;
    if (st) sqlite3_reset(st);
    return rc == SQLITE_DONE;
  };
  if (emptied_) {
    if (!execute("DELETE FROM " + quote_identifier(table_), err)) { err = failure_text(err); return false; }
  } else {
    for (auto& r : dropped_records_) {
      sqlite3_bind_int64(delete_row_, 1, r.stored_key);
      if (!stepdone(delete_row_)) { err = failure_text(sqlite3_errmsg(connection_)); return false; }
    }
  }
  // Only the cursor moved: no record to look at.
  if (!has_changes_) return save_cursor(err);
  // Records whose keys were spread out anew move through negative keys, so
  // that no two rows ever share one.
  bool moved = false;
  for (auto& r : records_) {
    if (!r.changed || !r.stored_key || r.order_key == r.stored_key) continue;
    sqlite3_bind_int64(move_row_, 1, -r.order_key);
    sqlite3_bind_int64(move_row_, 2, r.stored_key);
    if (!stepdone(move_row_)) { err = failure_text(sqlite3_errmsg(connection_)); return false; }
    moved = true;
  }
  if (moved && !execute("UPDATE " + quote_identifier(table_) + " SET _order = -_order WHERE _order < 0", err)) {
    err = failure_text(err);
    return false;
  }
  const int nf = int(fields_.size());
  for (auto& r : records_) {
    if (!r.changed) continue;
    if (!r.stored_key) {
      for (int attempt = 0; attempt < 2; ++attempt) {
        sqlite3_bind_int64(insert_row_, 1, r.order_key);
        sqlite3_bind_int(insert_row_, 2, r.deleted ? 1 : 0);
        int col = 3;
        for (int f = 0; f < nf; ++f) {
          if (fields_[f].recno) continue;
          if (fields_[f].kind == fieldkind::text)
            sqlite3_bind_text(insert_row_, col++, r.cells[f].text.data(), int(r.cells[f].text.size()), SQLITE_STATIC);
          else
            sqlite3_bind_double(insert_row_, col++, r.cells[f].number);
        }
        int rc = insert_row_ ? sqlite3_step(insert_row_) : SQLITE_ERROR;
        if (insert_row_) sqlite3_reset(insert_row_);
        if (rc == SQLITE_DONE) break;
        // Another writer took this key meanwhile: the record goes after
        // every row there is (the reload after the commit shows where).
        if (attempt == 0 && otherscommitted && (rc & 0xFF) == SQLITE_CONSTRAINT) {
          std::int64_t top = query_int(connection_, ("SELECT coalesce(max(_order), 0) FROM " + quote_identifier(table_)).c_str());
          r.order_key = std::max<std::int64_t>(top, 0) + order_key_gap;
          keys_unsorted_ = true;
          continue;
        }
        err = failure_text(sqlite3_errmsg(connection_));
        return false;
      }
      continue;
    }
    // The record's changed fields, written by one statement.
    std::string changed;
    for (int f = 0; f < nf; ++f)
      if (r.cells[f].changed && !fields_[f].recno) {
        changed += char(f & 0xFF);
        changed += char(f >> 8);
      }
    if (!changed.empty()) {
      sqlite3_stmt* st = nullptr;
      for (auto& u : update_fields_)
        if (u.first == changed) st = u.second;
      if (!st) {
        std::string sql = "UPDATE " + quote_identifier(table_) + " SET ";
        int param = 1;
        for (size_t k = 0; k < changed.size(); k += 2, ++param) {
          if (param > 1) sql += ", ";
          sql += quote_identifier(fields_[field_at(changed, k)].name) + " = ?" + std::to_string(param);
        }
        sql += " WHERE _order = ?" + std::to_string(param);
        if (sqlite3_prepare_v2(connection_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
          err = failure_text(sqlite3_errmsg(connection_));
          return false;
        }
        // A few sets recur (the stack's registers after each key); a store
        // whose writes vary more keeps only the latest.
        if (update_fields_.size() >= 32) {
          sqlite3_finalize(update_fields_.front().second);
          update_fields_.erase(update_fields_.begin());
        }
        update_fields_.emplace_back(changed, st);
      }
      int param = 1;
      for (size_t k = 0; k < changed.size(); k += 2) {
        const size_t f = field_at(changed, k);
        const cell& c = r.cells[f];
        if (fields_[f].kind == fieldkind::text)
          sqlite3_bind_text(st, param++, c.text.data(), int(c.text.size()), SQLITE_STATIC);
        else
          sqlite3_bind_double(st, param++, c.number);
      }
      sqlite3_bind_int64(st, param, r.order_key);
      if (!stepdone(st)) { err = failure_text(sqlite3_errmsg(connection_)); return false; }
    }
    if (r.deleted_mark_changed) {
      sqlite3_bind_int(set_deleted_mark_, 1, r.deleted ? 1 : 0);
      sqlite3_bind_int64(set_deleted_mark_, 2, r.order_key);
      if (!stepdone(set_deleted_mark_)) { err = failure_text(sqlite3_errmsg(connection_)); return false; }
    }
  }
  return save_cursor(err);
}

bool store::save_cursor(std::string& err) {
  if (cursor_ == committed_cursor_) return true;
  sqlite3_bind_int(save_cursor_, 1, cursor_);
  const int rc = save_cursor_ ? sqlite3_step(save_cursor_) : SQLITE_ERROR;
  if (save_cursor_) sqlite3_reset(save_cursor_);
  if (rc != SQLITE_DONE) { err = failure_text(sqlite3_errmsg(connection_)); return false; }
  return true;
}

bool store::begin(std::string& err) {
  write_deferred();
  if (!connection_ || !needsflush() || in_transaction_) return true;
  last_code_ = 0;
  if (!run_statement(begin_immediate_, "BEGIN IMMEDIATE", err)) { err = failure_text(err); return false; }
  in_transaction_ = true;
  // Read under the write lock: no commit can come between it and ours.
  transaction_version_ = data_version_;
  if (read_data_version_ && sqlite3_step(read_data_version_) == SQLITE_ROW) transaction_version_ = sqlite3_column_int64(read_data_version_, 0);
  if (read_data_version_) sqlite3_reset(read_data_version_);
  const bool others = transaction_version_ != data_version_;
  if (fields_changed_ && !write_columns(err)) return false;
  // A store grown to the size that has a log, or whose log a tool dropped,
  // gets it (once; a file that refuses it is read whole by every reader, as
  // it was before the log). Until it is, the triggers of a log dropped alone
  // would fail every write.
  if (log_repair_due_) {
    bool make = records_.size() >= change_log_from_records;
    if (!make && !log_triggers_checked_) {
      log_triggers_checked_ = true;
      make = has_change_triggers(connection_);
    }
    std::string ignored;
    if (make && add_change_log(connection_, table_, ignored)) {
      log_repair_due_ = false;
      log_made_in_transaction_ = true;
      // Followed from this commit on; with no one else's commit since memory
      // was read, the schema's only change is this one.
      change_log_ = true;
      prepare_log_statements();
      log_seq_ = last_logged_change();
      if (!others && read_schema_version_ && sqlite3_step(read_schema_version_) == SQLITE_ROW)
        schema_version_ = sqlite3_column_int64(read_schema_version_, 0);
      if (read_schema_version_) sqlite3_reset(read_schema_version_);
    } else if (make) {
      log_repair_due_ = false;
    }
  }
  // The log rows this commit writes through the triggers, so that memory,
  // which holds them already, skips them.
  const std::int64_t before = last_logged_change();
  // A commit that rewrites much of the store (a program loaded, a store
  // emptied) logs one row that has every reader read it whole, rather than
  // a row for each record: the triggers are off for its own writes.
  bool bulk = false;
  if (before >= 0 && (emptied_ || records_.size() >= 2048)) {
    size_t changed = dropped_records_.size();
    for (auto& r : records_) changed += r.changed;
    bulk = emptied_ || changed > records_.size() / 8;
  }
  if (bulk) sqlite3_db_config(connection_, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
  bool written = write_records(others, err);
  if (bulk) {
    sqlite3_db_config(connection_, SQLITE_DBCONFIG_ENABLE_TRIGGER, 1, nullptr);
    if (written && !execute("INSERT INTO _changes(row, kind) VALUES (NULL, 'all')", err)) {
      err = failure_text(err);
      written = false;
    }
  }
  if (!written) return false;
  if (before >= 0) {
    own_first_ = before + 1;
    own_last_ = last_logged_change();
    // Pruned in batches, each time the log passes a multiple of the batch,
    // so that most commits touch only the log's last page.
    constexpr std::int64_t batch = 1024;
    if (prune_changes_ && own_last_ / batch != before / batch) {
      sqlite3_bind_int64(prune_changes_, 1, own_last_ - change_log_kept);
      if (!run_statement(prune_changes_, "", err)) { err = failure_text(err); return false; }
    }
  }
  return true;
}

// What memory holds is now what the file holds.
void store::mark_committed() {
  if (has_changes_)
    for (auto& r : records_) {
      if (!r.changed) continue;
      for (auto& c : r.cells) c.changed = false;
      r.deleted_mark_changed = false;
      r.stored_key = r.order_key;
      r.changed = false;
    }
  dropped_records_.clear();
  undo_log_.clear();
  snapshot_.reset();
  has_changes_ = emptied_ = fields_changed_ = false;
  committed_cursor_ = cursor_;
}

bool store::finish(std::string& err) {
  if (!in_transaction_) return true;
  if (!run_statement(commit_, "COMMIT", err)) { err = failure_text(err); return false; }
  in_transaction_ = false;
  log_made_in_transaction_ = false;
  const bool others = transaction_version_ != data_version_;
  mark_committed();
  data_version_ = transaction_version_;
  // With nothing else logged since memory was read, memory takes in the log
  // up to this commit's own rows.
  if (!others && log_seq_ >= 0 && own_first_ == log_seq_ + 1) log_seq_ = own_last_;
  // Others' commits that this one was laid over are read in, so that memory
  // equals the file again.
  std::string e;
  if (others && !load_records(e)) data_version_ = -1;
  own_first_ = 0;
  own_last_ = -1;
  if (large_delete_) vacuum_if_sparse();
  large_delete_ = false;
  return true;
}

// After a large delete the file gives its free pages back.
void store::vacuum_if_sparse() {
  std::int64_t freepages = query_int(connection_, "PRAGMA freelist_count");
  std::int64_t pages = query_int(connection_, "PRAGMA page_count");
  if (freepages < 16 || freepages * 4 < pages) return;
  std::string e;
  if (query_int(connection_, "PRAGMA auto_vacuum") == 2)
    execute("PRAGMA incremental_vacuum", e);
  else
    execute("VACUUM", e);
  execute("PRAGMA wal_checkpoint(TRUNCATE)", e);
}

// Memory goes back to what the file held before this operation's changes.
void store::restore_committed_memory() {
  if (!has_changes_ && cursor_ == committed_cursor_) return;
  if (snapshot_) {
    fields_ = std::move(snapshot_->fields);
    records_ = std::move(snapshot_->records);
    undo_log_.resize(snapshot_->undo_mark);
    dropped_records_.resize(snapshot_->dropped_mark);
    snapshot_.reset();
    rebuild_field_index();
    prepare_statements();
  }
  for (auto& r : dropped_records_) records_.push_back(std::move(r));
  dropped_records_.clear();
  records_.erase(std::remove_if(records_.begin(), records_.end(), [](const record& r) { return r.stored_key == 0; }), records_.end());
  if (!undo_log_.empty()) {
    std::unordered_map<std::uint64_t, size_t> at;
    for (size_t i = 0; i < records_.size(); ++i) at[records_[i].identity] = i;
    for (auto u = undo_log_.rbegin(); u != undo_log_.rend(); ++u) {
      auto it = at.find(u->identity);
      if (it == at.end()) continue;
      record& r = records_[it->second];
      if (u->field < 0) r.deleted = u->old.number != 0;
      else if (u->field < int(r.cells.size())) r.cells[u->field] = u->old;
    }
    undo_log_.clear();
  }
  for (auto& r : records_) {
    r.order_key = r.stored_key;
    for (auto& c : r.cells) c.changed = false;
    r.deleted_mark_changed = false;
    r.changed = false;
  }
  std::stable_sort(records_.begin(), records_.end(), [](const record& a, const record& b) { return a.order_key < b.order_key; });
  has_changes_ = emptied_ = fields_changed_ = large_delete_ = false;
  cursor_ = std::clamp(committed_cursor_ < 0 ? 1 : committed_cursor_, 0, int(records_.size()) + 1);
  ++generation_;
}

void store::abort() {
  // Writes kept aside belong to the operation undone: in, then undone too.
  write_deferred();
  own_first_ = 0;
  own_last_ = -1;
  if (in_transaction_) {
    std::string e;
    execute("ROLLBACK", e);
    in_transaction_ = false;
  }
  if (log_made_in_transaction_) {
    // The log went with the rollback: made again at the next commit.
    log_made_in_transaction_ = false;
    change_log_ = false;
    prepare_log_statements();
    log_seq_ = -1;
    log_repair_due_ = true;
  }
  restore_committed_memory();
  // Another instance's commit may be what made this one fail.
  checked_at_operation_ = 0;
}

bool store::flush(std::string& err) {
  write_deferred();
  if (!connection_ || !needsflush()) return true;
  if (begin(err) && finish(err)) return true;
  abort();
  return false;
}

void store::discard() {
  write_deferred();
  if (!connection_) return;
  abort();
  std::string err;
  load_records(err);
}

}  // namespace zelvan
