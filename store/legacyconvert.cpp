// Store files of the older chunk layout (PRAGMA user_version 0): a table
// "fields" with the field definitions, a table "chunks" whose rows pack up to
// 64 records each into a blob, and a table "cursor". They are read only to be
// rebuilt in the current layout when first opened.
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "store/filelayout.h"
#include "store/recordstore.h"

namespace zelvan {

using namespace filelayout;
namespace fs = std::filesystem;

namespace {

// A chunk packs its records one after the other: a byte for the deleted
// mark, then each field in order, a text as its length (a little-endian
// base-128 varint) and its bytes, any other field as 8 bytes of a double.
bool read_varint(const unsigned char*& p, const unsigned char* end, std::uint64_t& value) {
  value = 0;
  for (int shift = 0; shift < 64; shift += 7) {
    if (p >= end) return false;
    unsigned char c = *p++;
    value |= std::uint64_t(c & 0x7F) << shift;
    if (!(c & 0x80)) return true;
  }
  return false;
}

bool read_chunk_records(sqlite3* db, const std::vector<fielddef>& fields, std::vector<plain_record>& out,
                        std::string& err) {
  statement q(db, "SELECT id, n, data FROM chunks ORDER BY id");
  if (!q) { err = sqlite3_errmsg(db); return false; }
  int rc;
  std::int64_t expect = 0;
  while ((rc = sqlite3_step(q.get())) == SQLITE_ROW) {
    std::int64_t id = sqlite3_column_int64(q.get(), 0);
    int n = sqlite3_column_int(q.get(), 1);
    auto* p = static_cast<const unsigned char*>(sqlite3_column_blob(q.get(), 2));
    const unsigned char* end = p + sqlite3_column_bytes(q.get(), 2);
    if (id != expect++ || n < 0 || n > 64 || (n > 0 && !p)) { err = "damaged records"; return false; }
    for (int i = 0; i < n; ++i) {
      plain_record r;
      r.texts.resize(fields.size());
      r.numbers.resize(fields.size());
      if (p >= end) { err = "damaged records"; return false; }
      r.deleted = *p++ != 0;
      for (size_t f = 0; f < fields.size(); ++f) {
        if (fields[f].kind == fieldkind::text) {
          std::uint64_t len;
          if (!read_varint(p, end, len) || len > size_t(end - p)) { err = "damaged records"; return false; }
          r.texts[f].assign(reinterpret_cast<const char*>(p), len);
          p += len;
        } else {
          if (end - p < 8) { err = "damaged records"; return false; }
          std::memcpy(&r.numbers[f], p, 8);  // the old layout wrote the host's doubles
          p += 8;
        }
      }
      out.push_back(std::move(r));
    }
    if (p != end) { err = "damaged records"; return false; }
  }
  if (rc != SQLITE_DONE) { err = sqlite3_errmsg(db); return false; }
  return true;
}

bool read_chunk_fields(sqlite3* db, std::vector<fielddef>& fields, std::string& err) {
  statement q(db, "SELECT name, kind, width, decimals FROM fields ORDER BY ord");
  if (!q) { err = sqlite3_errmsg(db); return false; }
  int rc;
  while ((rc = sqlite3_step(q.get())) == SQLITE_ROW) {
    fielddef d;
    auto name = sqlite3_column_text(q.get(), 0);
    d.name = name ? reinterpret_cast<const char*>(name) : "";
    auto kind = sqlite3_column_text(q.get(), 1);
    d.kind = kind_from_code(kind ? reinterpret_cast<const char*>(kind) : "C");
    d.width = std::max(1, sqlite3_column_int(q.get(), 2));
    d.decimals = std::max(0, sqlite3_column_int(q.get(), 3));
    if (!is_valid_field_name(d.name)) { err = "bad field name"; return false; }
    fields.push_back(d);
  }
  if (rc != SQLITE_DONE) { err = sqlite3_errmsg(db); return false; }
  return true;
}

}  // namespace

// The file is rebuilt in this layout beside the old one and renamed over
// it, the old file staying as NAME.bak until the new one is in place. One
// instance converts; others opening the store meanwhile wait for it on the
// lock.
bool store::convert_chunk_layout(std::string& err) {
  using steady_clock = std::chrono::steady_clock;
  sqlite3_close(connection_);
  connection_ = nullptr;
  const bool held = lock_fd_ >= 0 && !exclusive_;
  if (held) {
    flock(lock_fd_, LOCK_UN);
    auto deadline = steady_clock::now() + std::chrono::seconds(5);
    while (flock(lock_fd_, LOCK_EX | LOCK_NB) != 0) {
      if (steady_clock::now() > deadline) {
        flock(lock_fd_, LOCK_SH);
        err = "in use by another instance, which keeps it from being converted";
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  auto share_again = [&] {
    if (held) flock(lock_fd_, LOCK_SH);
  };
  if (!open_connection(path_, connection_, err)) { share_again(); return false; }
  std::string why;
  layout_kind layout = layout_of(connection_, why);
  if (layout == layout_kind::current) { share_again(); return true; }  // another instance converted it meanwhile
  if (layout != layout_kind::chunks) { err = "not a valid store (" + why + ")"; share_again(); return false; }

  std::vector<fielddef> fields;
  std::vector<plain_record> records;
  if (!execute("BEGIN", err)) { share_again(); return false; }
  bool ok = read_chunk_fields(connection_, fields, err) && read_chunk_records(connection_, fields, records, err);
  std::int64_t cursor =
      has_table(connection_, "cursor") ? query_int(connection_, "SELECT recno FROM cursor WHERE id = 1") : 1;
  std::string ignored;
  execute("COMMIT", ignored);
  if (!ok) { err = "not a valid store (" + err + ")"; share_again(); return false; }
  std::string table = table_name_for(path_);
  // A program step's number is its record number.
  if (table == "template")
    for (auto& f : fields)
      if (f.name == "step" && f.kind == fieldkind::number) f.recno = true;

  std::error_code ec;
  std::string tmp = path_ + ".convert-" + std::to_string(getpid());
  fs::remove(tmp, ec);
  fs::remove(tmp + "-journal", ec);
  if (!build_store_file(tmp, table, fields, records, int(std::max<std::int64_t>(cursor, 0)), err)) {
    fs::remove(tmp, ec);
    share_again();
    return false;
  }
  // The last connection to the old file folds its write-ahead log into it;
  // a log left beside it would be read as the new file's.
  sqlite3_close(connection_);
  connection_ = nullptr;
  if (fs::exists(path_ + "-wal", ec) && fs::file_size(path_ + "-wal", ec) > 0) {
    fs::remove(tmp, ec);
    err = "open in another program, which keeps it from being converted";
    share_again();
    return false;
  }
  fs::remove(path_ + "-wal", ec);
  fs::remove(path_ + "-shm", ec);
  std::string bak = path_ + ".bak";
  fs::remove(bak, ec);
  if (::link(path_.c_str(), bak.c_str()) != 0) fs::copy_file(path_, bak, fs::copy_options::overwrite_existing, ec);
  fs::rename(tmp, path_, ec);
  if (ec) {
    err = "cannot put the converted store in place: " + ec.message();
    fs::remove(tmp, ec);
    fs::remove(bak, ec);
    share_again();
    if (!open_connection(path_, connection_, ignored)) connection_ = nullptr;
    return false;
  }
  fs::remove(bak, ec);
  ok = open_connection(path_, connection_, err);
  share_again();
  return ok;
}

}  // namespace zelvan
