/*
 * Packs the pending changes of several stores into one checksummed byte string, puts it on disk
 * under a single name, and later parses it back into each store's SQLite file. redo_image()
 * appends the values in exactly the order replay_store() reads them, so the two must change
 * together. write() frames the body with an opening mark, a store count, a checksum and an end
 * mark, and recover() checks that frame before it opens a store. The journal is deleted after the
 * last store is replayed; a failed replay leaves it in place.
 */
#include "store/redojournal.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "store/filelayout.h"

namespace zelvan {

using namespace filelayout;

namespace {

constexpr char kmagic[8] = {'Z', 'L', 'V', 'R', 'E', 'D', 'O', '1'};
constexpr char kend[4] = {'E', 'N', 'D', '!'};

std::uint64_t fnv64(const char* p, size_t n) {
  // This is 64-bit FNV-1a: xor the byte in, then multiply, wrapping at 64 bits. The cast to
  // unsigned char keeps bytes above 127 from being sign-extended into the upper bits of h.
  std::uint64_t h = 14695981039346656037ull;
  for (size_t i = 0; i < n; ++i) h = (h ^ (unsigned char)p[i]) * 1099511628211ull;
  return h;
}

// Numbers go out in the host's own byte order, and reader copies them back the same way.
void put_raw(std::string& out, const void* p, size_t n) { out.append(static_cast<const char*>(p), n); }
void put_u32(std::string& out, std::uint32_t v) { put_raw(out, &v, sizeof v); }
void put_i64(std::string& out, std::int64_t v) { put_raw(out, &v, sizeof v); }
void put_f64(std::string& out, double v) { put_raw(out, &v, sizeof v); }
// The length goes first, so text may hold zero bytes or quotes: "ab" takes six bytes, four for the
// length and two for the text.
void put_str(std::string& out, const std::string& s) {
  put_u32(out, std::uint32_t(s.size()));
  out += s;
}

// Reads what the writers above wrote; every read fails past the end.
struct reader {
  const std::string& in;
  size_t at = 0;
  bool ok = true;
  bool raw(void* p, size_t n) {
    // at stays within in.size(), so the subtraction cannot wrap. Once ok is false it stays false,
    // so callers may read several values and test once.
    if (!ok || in.size() - at < n) return ok = false;
    std::memcpy(p, in.data() + at, n);
    at += n;
    return true;
  }
  std::uint32_t u32() { std::uint32_t v = 0; raw(&v, sizeof v); return v; }
  std::int64_t i64() { std::int64_t v = 0; raw(&v, sizeof v); return v; }
  double f64() { double v = 0; raw(&v, sizeof v); return v; }
  std::string str() {
    const std::uint32_t n = u32();
    if (!ok || in.size() - at < n) { ok = false; return {}; }
    std::string s = in.substr(at, n);
    at += n;
    return s;
  }
};

// One store's part of a journal, written back into its file.
bool replay_store(reader& r, std::string& err) {
  const std::string path = r.str(), table = r.str();
  const bool emptied = r.u32() != 0;
  const std::uint32_t ncols = r.u32();
  std::vector<std::string> names;
  std::vector<bool> text;
  // Testing r.ok here ends the loop at the first failed read, whatever count was given.
  for (std::uint32_t i = 0; i < ncols && r.ok; ++i) {
    names.push_back(r.str());
    text.push_back(r.u32() != 0);
  }
  std::vector<std::int64_t> deletes(r.ok ? r.u32() : 0);
  for (auto& k : deletes) k = r.i64();
  if (!r.ok) { err = "journal cut short"; return false; }

  sqlite3* db = nullptr;
  if (!open_connection(path, db, err)) { err = path + ": " + err; return false; }
  const std::string t = quote_identifier(table);
  std::string sql = "INSERT OR REPLACE INTO " + t + "(_order, _deleted", values = "?1, ?2";
  // Parameters 1 and 2 are the key and the deleted mark, so column i binds to i + 3: two columns
  // give ?1, ?2, ?3, ?4.
  for (std::uint32_t i = 0; i < ncols; ++i) {
    sql += ", " + quote_identifier(names[i]);
    values += ", ?" + std::to_string(i + 3);
  }
  sql += ") VALUES(" + values + ")";
  bool ok = execute_sql(db, "BEGIN IMMEDIATE", err);
  if (ok && emptied) ok = execute_sql(db, "DELETE FROM " + t, err);
  {
    statement del(db, "DELETE FROM " + t + " WHERE _order = ?1");
    ok = ok && bool(del);
    for (size_t i = 0; ok && i < deletes.size(); ++i) {
      sqlite3_bind_int64(del.get(), 1, deletes[i]);
      // Deleting a key that is not there also ends in SQLITE_DONE, so a store that had already
      // committed passes this step.
      ok = sqlite3_step(del.get()) == SQLITE_DONE;
      sqlite3_reset(del.get());
    }
  }
  // The row count follows the deletes in the journal, so it can be read no earlier than here.
  const std::uint32_t nrows = ok ? r.u32() : 0;
  {
    statement put(db, sql);
    ok = ok && bool(put);
    for (std::uint32_t i = 0; ok && i < nrows; ++i) {
      sqlite3_bind_int64(put.get(), 1, r.i64());
      sqlite3_bind_int(put.get(), 2, int(r.u32()));
      for (std::uint32_t c = 0; c < ncols; ++c) {
        if (text[c]) {
          const std::string s = r.str();
          sqlite3_bind_text(put.get(), int(c + 3), s.data(), int(s.size()), SQLITE_TRANSIENT);
        } else {
          sqlite3_bind_double(put.get(), int(c + 3), r.f64());
        }
      }
      // r.ok is tested before the step, so a row that was cut short is not inserted.
      ok = r.ok && sqlite3_step(put.get()) == SQLITE_DONE;
      sqlite3_reset(put.get());
    }
  }
  const bool hascursor = ok && r.u32() != 0;
  const std::int64_t cursor = hascursor ? r.i64() : 0;
  if (ok && hascursor) {
    statement cur(db, "UPDATE _state SET cursor = ?1 WHERE id = 1");
    ok = bool(cur);
    if (ok) {
      sqlite3_bind_int64(cur.get(), 1, cursor);
      ok = sqlite3_step(cur.get()) == SQLITE_DONE;
    }
  }
  ok = ok && r.ok;
  if (ok) ok = execute_sql(db, "COMMIT", err);
  if (!ok) {
    // The message is fetched before the ROLLBACK below, which would replace it on the connection.
    if (err.empty()) err = r.ok ? sqlite3_errmsg(db) : "journal cut short";
    err = path + ": " + err;
    std::string ignored;
    execute_sql(db, "ROLLBACK", ignored);
  }
  sqlite3_close(db);
  return ok;
}

}  // namespace

// The begun transaction's new contents, in the journal's form.
bool store::redo_image(std::string& out) {
  // The journal carries rows but no change of columns, so a store whose fields changed makes the
  // whole write() fail.
  if (!connection_ || fields_changed_) return false;
  put_str(out, path_);
  put_str(out, table_);
  put_u32(out, emptied_ ? 1 : 0);
  std::uint32_t ncols = 0;
  // A recno field has no column in the table and is left out of the count, the names and the cells
  // alike.
  for (auto& f : fields_) ncols += !f.recno;
  put_u32(out, ncols);
  for (auto& f : fields_)
    if (!f.recno) {
      put_str(out, f.name);
      put_u32(out, f.kind == fieldkind::text ? 1 : 0);
    }
  // Rows that go away or move: their old keys. A key that is also a new
  // key is written again below, after every delete.
  std::vector<std::int64_t> gone;
  // When the store was emptied, the replay deletes the whole table, so single keys are not needed.
  // Otherwise a row moved from key 65536 to 98304 is listed here as 65536 and written below under
  // 98304.
  if (!emptied_) {
    for (auto& r : dropped_records_) gone.push_back(r.stored_key);
    for (auto& r : records_)
      if (r.changed && r.stored_key && r.stored_key != r.order_key) gone.push_back(r.stored_key);
  }
  put_u32(out, std::uint32_t(gone.size()));
  for (auto k : gone) put_i64(out, k);
  std::uint32_t nrows = 0;
  for (auto& r : records_) nrows += r.changed;
  put_u32(out, nrows);
  const int nf = int(fields_.size());
  for (auto& r : records_) {
    if (!r.changed) continue;
    put_i64(out, r.order_key);
    put_u32(out, r.deleted ? 1 : 0);
    for (int f = 0; f < nf; ++f) {
      if (fields_[size_t(f)].recno) continue;
      if (fields_[size_t(f)].kind == fieldkind::text)
        put_str(out, r.cells[size_t(f)].text);
      else
        put_f64(out, r.cells[size_t(f)].number);
    }
  }
  const bool cursormoved = cursor_ != committed_cursor_;
  put_u32(out, cursormoved ? 1 : 0);
  if (cursormoved) put_i64(out, cursor_);
  return true;
}

namespace redojournal {

bool write(const std::string& path, const std::vector<store*>& stores) {
  std::string body(kmagic, sizeof kmagic);
  put_u32(body, std::uint32_t(stores.size()));
  for (store* s : stores)
    if (!s->redo_image(body)) return false;
  // The sum covers the body as it stands now, before the sum and the end mark are appended;
  // recover() leaves out the same twelve bytes.
  const std::uint64_t sum = fnv64(body.data(), body.size());
  put_raw(body, &sum, sizeof sum);
  put_raw(body, kend, sizeof kend);
  // Whole or not at all under its name: written aside, then renamed.
  const std::string tmp = path + ".new-" + std::to_string(getpid());
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    f.write(body.data(), std::streamsize(body.size()));
    if (!f.good()) {
      f.close();
      std::remove(tmp.c_str());
      return false;
    }
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

void remove(const std::string& path) { ::unlink(path.c_str()); }

bool recover(const std::string& path, std::string& err) {
  if (::access(path.c_str(), F_OK) != 0) return true;
  std::ifstream f(path, std::ios::binary);
  std::string in((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  const size_t tail = sizeof(std::uint64_t) + sizeof kend;
  // The size is tested first: with fewer than 8 + 12 bytes the offsets from the end would wrap.
  bool whole = in.size() >= sizeof kmagic + tail && std::memcmp(in.data(), kmagic, sizeof kmagic) == 0 &&
               std::memcmp(in.data() + in.size() - sizeof kend, kend, sizeof kend) == 0;
  if (whole) {
    std::uint64_t sum = 0;
    std::memcpy(&sum, in.data() + in.size() - tail, sizeof sum);
    whole = sum == fnv64(in.data(), in.size() - tail);
  }
  if (!whole) {
    // Renamed into place only when complete: this is no journal of ours.
    remove(path);
    return true;
  }
  // With the tail cut off, the reader's end is the end of the body, so a read cannot run into the
  // checksum.
  in.resize(in.size() - tail);
  reader r{in, sizeof kmagic};
  const std::uint32_t n = r.u32();
  for (std::uint32_t i = 0; i < n; ++i)
    if (!replay_store(r, err)) return false;
  remove(path);
  return true;
}

}  // namespace redojournal

}  // namespace zelvan
