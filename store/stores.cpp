/*
 * Keeps each store as an array of records in memory, backed by one SQLite file. open() locks the
 * file, converts an older layout and loads the records; the setters change memory and mark cells
 * through note(). begin() writes the marked changes under SQLite's write lock, then finish()
 * commits them, or abort() rolls back and restores memory from the undo data. recheck() reloads
 * the records when the file's data version shows another connection's commit. The db functions at
 * the end run this over a group of stores: beginop() takes a lock shared between processes, and
 * commitop() begins, finishes and releases.
 */
#include "store/stores.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unordered_map>

#include "base/textutil.h"
#include "base/numformat.h"

namespace zelvan {

namespace db {
// Counting starts at 1, so a checkedseq_ of 0, as reopen() and abort() set it, matches no
// operation.
std::uint64_t opcounter = 1;
}  // namespace db

namespace fs = std::filesystem;
using clk = std::chrono::steady_clock;

// raw() and rawat() return references; this gives them something that outlives the call when there
// is no cell to refer to.
const std::string store::emptytext_;

namespace {

// FNV-1a: field names are short, and every character counts.
inline std::uint32_t namehash(std::string_view n) {
  std::uint32_t h = 2166136261u;
  for (unsigned char c : n) h = (h ^ c) * 16777619u;
  return h;
}

// The version of the file layout, in PRAGMA user_version. Files without it
// (0) hold the records packed in chunks and are converted when opened.
constexpr int klayout = 2;
// Order keys of consecutive records lie this far apart, so that many
// records can go in between before keys are handed out anew.
constexpr std::int64_t kgap = std::int64_t(1) << 16;

const char* kindname(fieldkind k) {
  switch (k) {
    case fieldkind::number: return "N";
    case fieldkind::logical: return "L";
    default: return "C";
  }
}

// Reverses kindname(). An unknown letter is read as text, just as kindname() writes "C" for
// whatever is neither number nor logical.
fieldkind kindof(std::string_view s) {
  if (s == "N") return fieldkind::number;
  if (s == "L") return fieldkind::logical;
  return fieldkind::text;
}

// writeschema() compares this text with the type declared in the file, so changing a word here
// would make it replace existing columns. An INTEGER column still holds 2.5 as a real, because
// SQLite converts only when nothing is lost.
const char* columntype(const fielddef& f) {
  if (f.kind == fieldkind::text) return "TEXT";
  if (f.kind == fieldkind::number && f.decimals > 0) return "REAL";
  return "INTEGER";
}

// Field names become column names, so only plain identifiers are accepted;
// a leading underscore is the layout's own.
bool validname(std::string_view n) {
  // The same test is applied to names read from a file, since they end up in SQL as column names.
  // "step2" passes; "2step", "_order" and "Step" do not.
  if (n.empty() || n.size() > 40) return false;
  for (char c : n)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return !(n[0] >= '0' && n[0] <= '9') && n[0] != '_';
}

std::string ident(std::string_view id) {
  // A quote inside the name is doubled, as SQL asks: a"b becomes "a""b".
  std::string r = "\"";
  for (char c : id) r += c == '"' ? std::string("\"\"") : std::string(1, c);
  return r + "\"";
}

// The records table is named after the file: "mem" for mem.41c.
std::string tablefor(const std::string& path) {
  std::string f = fs::path(path).filename().string();
  while (!f.empty() && f[0] == '.') f.erase(0, 1);
  // Cut at the first dot, then made into an identifier: ".my-prog.41c" gives "my_prog", "41.dat"
  // gives "t41", and a name with nothing left gives "t".
  f = f.substr(0, f.find('.'));
  for (char& c : f)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') c = '_';
  if (f.empty() || f[0] == '_' || std::isdigit(static_cast<unsigned char>(f[0]))) f = "t" + f;
  return f;
}

class stmt {
 public:
  stmt(sqlite3* db, const std::string& sql) {
    // A statement that cannot be prepared becomes null, which the bool test reports. Finalizing
    // null does nothing, so the destructor needs no check.
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s_, nullptr) != SQLITE_OK) s_ = nullptr;
  }
  ~stmt() { sqlite3_finalize(s_); }
  sqlite3_stmt* get() { return s_; }
  explicit operator bool() const { return s_ != nullptr; }

 private:
  sqlite3_stmt* s_ = nullptr;
};

bool exec(sqlite3* db, const std::string& sql, std::string& err) {
  char* msg = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg) != SQLITE_OK) {
    // msg belongs to SQLite and has to be released with sqlite3_free() after it is copied; it may
    // be null, and then the connection's own message is used.
    err = msg ? msg : sqlite3_errmsg(db);
    sqlite3_free(msg);
    return false;
  }
  return true;
}

std::int64_t pragmaint(sqlite3* db, const char* sql) {
  stmt q(db, sql);
  if (q && sqlite3_step(q.get()) == SQLITE_ROW) return sqlite3_column_int64(q.get(), 0);
  return -1;
}

bool hastable(sqlite3* db, const char* name) {
  stmt q(db, "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?1");
  if (!q) return false;
  sqlite3_bind_text(q.get(), 1, name, -1, SQLITE_STATIC);
  return sqlite3_step(q.get()) == SQLITE_ROW;
}

void configure(sqlite3* db) {
  // SQLite retries a locked file for up to five seconds before it reports SQLITE_BUSY.
  sqlite3_busy_timeout(db, 5000);
  std::string ignore;
  // A committed operation must survive a power cut.
  exec(db, "PRAGMA synchronous=FULL", ignore);
}

// Widths, field order and the recno mark are kept here because the columns of the records table do
// not express them. A recno field has a row in this table but no column in the other.
const char* kfieldssql =
    "CREATE TABLE _fields(ord INTEGER PRIMARY KEY, name TEXT NOT NULL, kind TEXT NOT NULL, "
    "width INTEGER NOT NULL, decimals INTEGER NOT NULL, recno INTEGER NOT NULL DEFAULT 0)";
// The check on id limits the table to one row, which names the records table and holds the cursor.
const char* kstatesql =
    "CREATE TABLE _state(id INTEGER PRIMARY KEY CHECK (id = 1), records TEXT NOT NULL, "
    "cursor INTEGER NOT NULL)";

// An INTEGER PRIMARY KEY is SQLite's own row id, so sorting and finding rows by _order needs no
// further index.
std::string createtablesql(const std::string& table, const std::vector<fielddef>& fields) {
  std::string sql = "CREATE TABLE " + ident(table) +
                    "(_order INTEGER PRIMARY KEY, _deleted INTEGER NOT NULL DEFAULT 0";
  for (auto& f : fields)
    if (!f.recno) sql += ", " + ident(f.name) + " " + columntype(f);
  return sql + ")";
}

bool writefields(sqlite3* db, const std::vector<fielddef>& fields, std::string& err) {
  // The table is rewritten whole, with ord counted from 1 in the order of the vector. Both callers
  // have a transaction open, so a reader does not see it half filled.
  if (!exec(db, "DELETE FROM _fields", err)) return false;
  stmt ins(db, "INSERT INTO _fields(ord, name, kind, width, decimals, recno) VALUES(?,?,?,?,?,?)");
  if (!ins) { err = sqlite3_errmsg(db); return false; }
  int ord = 1;
  for (auto& f : fields) {
    sqlite3_bind_int(ins.get(), 1, ord++);
    sqlite3_bind_text(ins.get(), 2, f.name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(ins.get(), 3, kindname(f.kind), -1, SQLITE_STATIC);
    sqlite3_bind_int(ins.get(), 4, f.width);
    sqlite3_bind_int(ins.get(), 5, f.decimals);
    sqlite3_bind_int(ins.get(), 6, f.recno ? 1 : 0);
    if (sqlite3_step(ins.get()) != SQLITE_DONE) { err = sqlite3_errmsg(db); return false; }
    sqlite3_reset(ins.get());
  }
  return true;
}

// One record as the layout writes it: its cells in field order.
struct plainrec {
  // Both arrays have one entry for each field, whatever its kind, so a field's index works in
  // either; buildfile() relies on that.
  std::vector<std::string> s;
  std::vector<double> d;
  bool deleted = false;
};

// Builds a complete store file at `tmp` (which must not exist) in rollback
// mode, so that once closed it is a single file that can be renamed into
// place.
bool buildfile(const std::string& tmp, const std::string& table, const std::vector<fielddef>& fields,
               const std::vector<plainrec>& recs, int cursor, std::string& err) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(tmp.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE, nullptr) !=
      SQLITE_OK) {
    err = db ? sqlite3_errmsg(db) : "cannot create";
    sqlite3_close(db);
    return false;
  }
  sqlite3_busy_timeout(db, 5000);
  // SQLite takes the auto_vacuum mode for a new file only before the first table exists, so it
  // comes ahead of the rest. vacuumifsparse() tests for this mode later.
  bool ok = exec(db, "PRAGMA auto_vacuum=INCREMENTAL", err) && exec(db, "BEGIN", err) &&
            exec(db, kfieldssql, err) && exec(db, kstatesql, err) &&
            exec(db, createtablesql(table, fields), err) && writefields(db, fields, err);
  if (ok) {
    stmt st(db, "INSERT INTO _state(id, records, cursor) VALUES(1, ?1, ?2)");
    ok = bool(st);
    if (ok) {
      sqlite3_bind_text(st.get(), 1, table.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(st.get(), 2, cursor);
      ok = sqlite3_step(st.get()) == SQLITE_DONE;
    }
    if (!ok) err = sqlite3_errmsg(db);
  }
  if (ok && !recs.empty()) {
    std::string sql = "INSERT INTO " + ident(table) + "(_order, _deleted";
    std::string vals = "?, ?";
    for (auto& f : fields)
      if (!f.recno) { sql += ", " + ident(f.name); vals += ", ?"; }
    stmt ins(db, sql + ") VALUES(" + vals + ")");
    ok = bool(ins);
    std::int64_t key = 0;
    for (size_t i = 0; ok && i < recs.size(); ++i) {
      // Keys start one gap above zero: 65536, 131072, 196608. That leaves room in front of the
      // first record and keeps 0 free to mean that a record has no row yet.
      sqlite3_bind_int64(ins.get(), 1, key += kgap);
      sqlite3_bind_int(ins.get(), 2, recs[i].deleted ? 1 : 0);
      int col = 3;
      for (size_t f = 0; f < fields.size(); ++f) {
        // col advances only for fields that have a column, so it stays in step with the names
        // listed in the statement.
        if (fields[f].recno) continue;
        if (fields[f].kind == fieldkind::text)
          sqlite3_bind_text(ins.get(), col++, recs[i].s[f].data(), int(recs[i].s[f].size()), SQLITE_STATIC);
        else
          sqlite3_bind_double(ins.get(), col++, recs[i].d[f]);
      }
      ok = sqlite3_step(ins.get()) == SQLITE_DONE;
      sqlite3_reset(ins.get());
    }
    if (!ok) err = sqlite3_errmsg(db);
  }
  // The layout number is written in the same transaction as the tables, so a file that carries it
  // also has them.
  ok = ok && exec(db, "PRAGMA user_version=" + std::to_string(klayout), err) && exec(db, "COMMIT", err);
  // sqlite3_close() refuses while statements are open; the blocks above have finalized theirs by
  // now.
  if (sqlite3_close(db) != SQLITE_OK) ok = false;
  return ok;
}

// --- the chunk layout of older files, read only for their conversion -------

bool getvarint(const unsigned char*& p, const unsigned char* end, std::uint64_t& v) {
  v = 0;
  // Seven bits come from each byte, lowest first, and a set high bit means another byte follows.
  // The bytes AC 02 give 44 + 2 * 128 = 300. A tenth byte that still asks for more is an error.
  for (int shift = 0; shift < 64; shift += 7) {
    if (p >= end) return false;
    unsigned char c = *p++;
    v |= std::uint64_t(c & 0x7F) << shift;
    if (!(c & 0x80)) return true;
  }
  return false;
}

bool readchunks(sqlite3* db, const std::vector<fielddef>& fields, std::vector<plainrec>& out, std::string& err) {
  stmt q(db, "SELECT id, n, data FROM chunks ORDER BY id");
  if (!q) { err = sqlite3_errmsg(db); return false; }
  int rc;
  // Chunks must be numbered 0, 1, 2 and so on without a gap; a missing one would otherwise shift
  // the later records unnoticed.
  std::int64_t expect = 0;
  while ((rc = sqlite3_step(q.get())) == SQLITE_ROW) {
    std::int64_t id = sqlite3_column_int64(q.get(), 0);
    int n = sqlite3_column_int(q.get(), 1);
    auto* p = static_cast<const unsigned char*>(sqlite3_column_blob(q.get(), 2));
    const unsigned char* end = p + sqlite3_column_bytes(q.get(), 2);
    // SQLite returns null for an empty blob, which is acceptable for a chunk of no records and an
    // error for one that claims some.
    if (id != expect++ || n < 0 || n > 64 || (n > 0 && !p)) { err = "damaged records"; return false; }
    for (int i = 0; i < n; ++i) {
      plainrec r;
      r.s.resize(fields.size());
      r.d.resize(fields.size());
      if (p >= end) { err = "damaged records"; return false; }
      r.deleted = *p++ != 0;
      for (size_t f = 0; f < fields.size(); ++f) {
        if (fields[f].kind == fieldkind::text) {
          std::uint64_t len;
          // The length is compared with the bytes left before p moves, so p cannot pass the end,
          // however large the length is.
          if (!getvarint(p, end, len) || len > size_t(end - p)) { err = "damaged records"; return false; }
          r.s[f].assign(reinterpret_cast<const char*>(p), len);
          p += len;
        } else {
          if (end - p < 8) { err = "damaged records"; return false; }
          std::memcpy(&r.d[f], p, 8);  // the old layout wrote the host's doubles
          p += 8;
        }
      }
      out.push_back(std::move(r));
    }
    // Bytes left over after n records mean that the fields and the data do not agree.
    if (p != end) { err = "damaged records"; return false; }
  }
  if (rc != SQLITE_DONE) { err = sqlite3_errmsg(db); return false; }
  return true;
}

// The old table has no recno column, so the mark stays unset here and convertold() adds it where
// it belongs. Widths below 1 and negative decimals are raised to their minimum.
bool readoldfields(sqlite3* db, std::vector<fielddef>& f, std::string& err) {
  stmt q(db, "SELECT name, kind, width, decimals FROM fields ORDER BY ord");
  if (!q) { err = sqlite3_errmsg(db); return false; }
  int rc;
  while ((rc = sqlite3_step(q.get())) == SQLITE_ROW) {
    fielddef d;
    auto t = sqlite3_column_text(q.get(), 0);
    d.name = t ? reinterpret_cast<const char*>(t) : "";
    auto k = sqlite3_column_text(q.get(), 1);
    d.kind = kindof(k ? reinterpret_cast<const char*>(k) : "C");
    d.width = std::max(1, sqlite3_column_int(q.get(), 2));
    d.decimals = std::max(0, sqlite3_column_int(q.get(), 3));
    if (!validname(d.name)) { err = "bad field name"; return false; }
    f.push_back(d);
  }
  if (rc != SQLITE_DONE) { err = sqlite3_errmsg(db); return false; }
  return true;
}

}  // namespace

store::store(std::string name) : name_(std::move(name)) {}

store::~store() { close(); }

// The qualification is needed: a plain exec here would find this member again instead of the free
// function.
bool store::exec(const std::string& sql, std::string& err) { return zelvan::exec(db_, sql, err); }

// A prepared statement without results, or the same SQL run afresh when it
// could not be prepared.
bool store::run(sqlite3_stmt* st, const char* sql, std::string& err) {
  if (!st) return exec(sql, err);
  const int rc = sqlite3_step(st);
  if (rc != SQLITE_DONE) err = sqlite3_errmsg(db_);
  // The reset leaves the step's error code on the connection for fail().
  sqlite3_reset(st);
  return rc == SQLITE_DONE;
}

// Call this straight after the SQLite call that failed, since it reads the connection's latest
// error code. Busy and locked replace the caller's text with one common message.
std::string store::fail(const std::string& what) {
  lastcode_ = db_ ? sqlite3_errcode(db_) : SQLITE_ERROR;
  if (lastcode_ == SQLITE_BUSY || lastcode_ == SQLITE_LOCKED) return "Store busy: " + name_;
  return name_ + ": " + what;
}

// --- opening ---------------------------------------------------------------

bool store::create(const std::string& path, const std::vector<fielddef>& fields,
                   std::string& err) {
  std::error_code ec;
  if (fs::exists(path, ec)) { err = path + ": already exists"; return false; }
  for (auto& f : fields)
    if (!validname(f.name) || (f.recno && f.kind != fieldkind::number)) {
      err = "bad field name \"" + f.name + "\"";
      return false;
    }
  for (size_t i = 0; i < fields.size(); ++i)
    for (size_t j = i + 1; j < fields.size(); ++j)
      if (fields[i].name == fields[j].name) { err = "field \"" + fields[i].name + "\" twice"; return false; }
  // Built under a name of this process alone and renamed when complete, so a
  // crash never leaves half a store under the real name.
  std::string tmp = path + ".new-" + std::to_string(getpid());
  // A process with the same id may have died and left these behind.
  fs::remove(tmp, ec);
  fs::remove(tmp + "-journal", ec);
  bool ok = buildfile(tmp, tablefor(path), fields, {}, 1, err);
  if (ok) {
    fs::rename(tmp, path, ec);
    if (ec) { err = ec.message(); ok = false; }
  }
  if (!ok) {
    err = path + ": " + err;
    fs::remove(tmp, ec);
    fs::remove(tmp + "-journal", ec);
  }
  return ok;
}

bool store::lock(bool exclusive, std::string& err) {
  // The lock has its own file, so it stays valid when convertold() renames a new file over the
  // store.
  std::string lp = path_ + "-lock";
  lockfd_ = ::open(lp.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (lockfd_ < 0) {
    // A read-only folder: no instance can take the store exclusively either.
    if (!exclusive) return true;
    err = path_ + ": " + std::strerror(errno);
    return false;
  }
  if (exclusive) {
    if (flock(lockfd_, LOCK_EX | LOCK_NB) == 0) return true;
    err = path_ + ": in use by another instance";
  } else {
    // An exclusive holder is rebuilding the store; that takes moments.
    for (int i = 0; i < 300; ++i) {
      // Up to 300 tries with 10 ms between them, about three seconds in all.
      if (flock(lockfd_, LOCK_SH | LOCK_NB) == 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    err = path_ + ": held exclusively by another instance";
  }
  ::close(lockfd_);
  lockfd_ = -1;
  return false;
}

void store::unlock() {
  // Closing the descriptor gives up the flock with it, so there is no separate unlock call.
  if (lockfd_ >= 0) ::close(lockfd_);
  lockfd_ = -1;
}

namespace {

// 2: this layout; 1: the chunk layout of older files; 0: no store (why says
// what is wrong); nothing is written to find out.
int layoutof(sqlite3* db, std::string& why) {
  // SQLite reports 0 for a file that never had the number set, so 0 alone says nothing and the old
  // tables have to be looked for.
  std::int64_t v = pragmaint(db, "PRAGMA user_version");
  if (v < 0) { why = sqlite3_errmsg(db); return 0; }
  if (v == klayout) {
    if (hastable(db, "_state") && hastable(db, "_fields")) return 2;
    why = "its tables are missing";
    return 0;
  }
  if (v == 0 && hastable(db, "chunks") && hastable(db, "fields")) return 1;
  why = v > klayout ? "made by a newer version" : "no store tables";
  return 0;
}

bool opendb(const std::string& path, sqlite3*& db, std::string& err) {
  // SQLITE_OPEN_CREATE is left out, so a missing file is an error rather than a new empty
  // database. SQLite may hand out a handle even when opening fails, and that has to be closed too.
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    err = db ? sqlite3_errmsg(db) : "cannot open";
    sqlite3_close(db);
    db = nullptr;
    return false;
  }
  configure(db);
  return true;
}

}  // namespace

bool store::open(const std::string& path, bool exclusive, std::string& err) {
  // Closing first drops whatever the store held, including changes not yet written; reopen()
  // flushes before it gets here.
  close();
  path_ = path;
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) { err = path + ": no such store file"; return false; }
  // The lock comes before the database connection, so a store that is being rebuilt is not opened
  // halfway.
  if (!lock(exclusive, err)) return false;
  exclusive_ = exclusive;
  if (!opendb(path, db_, err)) {
    err = path + ": " + err;
    close();
    return false;
  }
  std::string why;
  int layout = layoutof(db_, why);
  if (layout == 1 && !convertold(err)) {
    err = path + ": " + err;
    close();
    return false;
  }
  // Reading the field table first: a file that is not a store fails here,
  // before anything (such as the journal mode) is written to it.
  if (layout == 0 || !loadschema(why)) {
    err = path + ": not a valid store (" + why + ")";
    close();
    return false;
  }
  std::string e2;
  // Failure is let pass: the transactions below work in other journal modes as well.
  exec("PRAGMA journal_mode=WAL", e2);
  pos_ = 1;
  if (!load(err)) {
    err = path + ": not a valid store (" + err + ")";
    close();
    return false;
  }
  checkedseq_ = db::opcounter;
  gofirst();
  // If no cursor can be read, the first record chosen by gofirst() stands.
  std::int64_t cur = pragmaint(db_, "SELECT cursor FROM _state WHERE id = 1");
  // Positions run from 0, before the first record, to size + 1, after the last. With three
  // records, a stored 9 becomes 4.
  if (cur >= 0) pos_ = int(std::clamp<std::int64_t>(cur, 0, std::int64_t(recs_.size()) + 1));
  // Equal positions mean there is no cursor move to write, so opening a store does not by itself
  // change its file.
  savedpos_ = pos_;
  return true;
}

// The file holds the records in the chunk layout of older versions: it is
// rebuilt in this layout beside the old one and renamed over it, the old
// file staying as NAME.bak until the new one is in place. One instance
// converts; others opening the store meanwhile wait for it on the lock.
bool store::convertold(std::string& err) {
  // The connection is given up before the lock, because another instance may replace the file
  // while the lock is free. It is opened again once the lock is held.
  sqlite3_close(db_);
  db_ = nullptr;
  const bool held = lockfd_ >= 0 && !exclusive_;
  if (held) {
    // The shared lock is released before asking for the exclusive one: two instances that each
    // kept theirs while waiting would block each other until the deadline.
    flock(lockfd_, LOCK_UN);
    auto deadline = clk::now() + std::chrono::seconds(5);
    while (flock(lockfd_, LOCK_EX | LOCK_NB) != 0) {
      if (clk::now() > deadline) {
        flock(lockfd_, LOCK_SH);
        err = "in use by another instance, which keeps it from being converted";
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  // A lock that was shared on entry is shared again on each way out below, in agreement with
  // exclusive_, which is still false.
  auto back = [&] {
    if (held) flock(lockfd_, LOCK_SH);
  };
  if (!opendb(path_, db_, err)) { back(); return false; }
  std::string why;
  int layout = layoutof(db_, why);
  if (layout == 2) { back(); return true; }  // another instance converted it meanwhile
  if (layout != 1) { err = "not a valid store (" + why + ")"; back(); return false; }

  std::vector<fielddef> fields;
  std::vector<plainrec> recs;
  // One read transaction, so that fields, chunks and cursor come from the same state of the file.
  if (!exec("BEGIN", err)) { back(); return false; }
  bool ok = readoldfields(db_, fields, err) && readchunks(db_, fields, recs, err);
  // Without a cursor table the position is 1; a table without its row gives -1, which becomes 0
  // below.
  std::int64_t cursor = hastable(db_, "cursor") ? pragmaint(db_, "SELECT recno FROM cursor WHERE id = 1") : 1;
  std::string e2;
  exec("COMMIT", e2);
  if (!ok) { err = "not a valid store (" + err + ")"; back(); return false; }
  std::string table = tablefor(path_);
  // A program step's number is its record number.
  if (table == "template")
    for (auto& f : fields)
      if (f.name == "step" && f.kind == fieldkind::number) f.recno = true;

  std::error_code ec;
  std::string tmp = path_ + ".convert-" + std::to_string(getpid());
  fs::remove(tmp, ec);
  fs::remove(tmp + "-journal", ec);
  if (!buildfile(tmp, table, fields, recs, int(std::max<std::int64_t>(cursor, 0)), err)) {
    fs::remove(tmp, ec);
    back();
    return false;
  }
  // The last connection to the old file folds its write-ahead log into it;
  // a log left beside it would be read as the new file's.
  sqlite3_close(db_);
  db_ = nullptr;
  // SQLite removes the log when the last connection closes, so one that still has content shows
  // that somebody else has the file open.
  if (fs::exists(path_ + "-wal", ec) && fs::file_size(path_ + "-wal", ec) > 0) {
    fs::remove(tmp, ec);
    err = "open in another program, which keeps it from being converted";
    back();
    return false;
  }
  fs::remove(path_ + "-wal", ec);
  fs::remove(path_ + "-shm", ec);
  std::string bak = path_ + ".bak";
  fs::remove(bak, ec);
  // A hard link keeps the old contents under the second name without copying them; the copy is for
  // file systems that cannot link. The rename then swaps the new file in, with no moment at which
  // path_ is absent.
  if (::link(path_.c_str(), bak.c_str()) != 0) fs::copy_file(path_, bak, fs::copy_options::overwrite_existing, ec);
  fs::rename(tmp, path_, ec);
  if (ec) {
    err = "cannot put the converted store in place: " + ec.message();
    fs::remove(tmp, ec);
    fs::remove(bak, ec);
    back();
    if (!opendb(path_, db_, e2)) db_ = nullptr;
    return false;
  }
  fs::remove(bak, ec);
  // A connection still refers to the file it opened, so the replaced store needs a new one.
  ok = opendb(path_, db_, err);
  back();
  return ok;
}

void store::close() {
  // Statements go before the connection, because sqlite3_close() fails while any is left.
  finalize();
  if (db_) {
    std::string e;
    if (intx_) exec("ROLLBACK", e);
    sqlite3_close(db_);
  }
  db_ = nullptr;
  intx_ = false;
  // The lock is freed after the connection is closed, so whoever gets it next does not meet this
  // one.
  unlock();
  exclusive_ = false;
  recs_.clear();
  fields_.clear();
  fieldslots_.clear();
  ++schemagen_;
  column_.clear();
  changed_ = emptied_ = schemachanged_ = bigdelete_ = false;
  dropped_.clear();
  undo_.clear();
  snap_.reset();
  // -1 matches no data version and no cursor position: nothing is known about the file from here
  // on.
  version_ = -1;
  pos_ = 1;
  savedpos_ = -1;
}

bool store::reopen(bool exclusive, std::string& err) {
  if (path_.empty()) { err = name_ + ": not open"; return false; }
  // A store that was closed but still knows its path goes through a full open().
  if (!db_) return open(path_, exclusive, err);
  if (needsflush() && !flush(err)) return false;
  if (exclusive == exclusive_) return true;
  // The database connection stays: only the lock changes, and the next use
  // still sees, through the data version, whatever another instance wrote
  // while no lock was held.
  if (lockfd_ < 0) {
    // No lock file could be opened, which lock() allows for shared use in a read-only folder.
    // Exclusive use cannot be promised there.
    if (!exclusive) { exclusive_ = false; return true; }
    err = path_ + ": cannot be opened for this instance alone";
    return false;
  }
  bool ok = true;
  bool needshared = !exclusive;
  if (exclusive) {
    if (flock(lockfd_, LOCK_EX | LOCK_NB) == 0) {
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
      got = flock(lockfd_, LOCK_SH | LOCK_NB) == 0;
      if (!got) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The test of ok keeps the first message: a failed exclusive request is reported as such, even
    // if the shared lock does not come back either.
    if (!got && ok) { err = path_ + ": held exclusively by another instance"; ok = false; }
  }
  // 0 matches no operation, so what memory holds no longer counts as checked.
  checkedseq_ = 0;
  touch();
  return ok;
}

void store::finalize() {
  for (auto* st : {stversion_, stinsert_, stdelmark_, stdrop_, strekey_, stcursor_, stbegin_, stcommit_})
    sqlite3_finalize(st);
  stversion_ = stinsert_ = stdelmark_ = stdrop_ = strekey_ = stcursor_ = stbegin_ = stcommit_ = nullptr;
  // There is one slot for each field, and slots not used yet hold null, which SQLite accepts here.
  for (auto* st : stupdate_) sqlite3_finalize(st);
  stupdate_.clear();
}

void store::prepare() {
  finalize();
  const std::string t = ident(table_);
  // This number changes when another connection commits and stays the same for this connection's
  // own commits, so it detects foreign writes.
  sqlite3_prepare_v2(db_, "PRAGMA data_version", -1, &stversion_, nullptr);
  std::string sql = "INSERT INTO " + t + "(_order, _deleted";
  std::string vals = "?, ?";
  for (auto& f : fields_)
    if (!f.recno) { sql += ", " + ident(f.name); vals += ", ?"; }
  sql += ") VALUES(" + vals + ")";
  sqlite3_prepare_v2(db_, sql.c_str(), -1, &stinsert_, nullptr);
  sqlite3_prepare_v2(db_, ("UPDATE " + t + " SET _deleted = ?1 WHERE _order = ?2").c_str(), -1, &stdelmark_, nullptr);
  sqlite3_prepare_v2(db_, ("DELETE FROM " + t + " WHERE _order = ?1").c_str(), -1, &stdrop_, nullptr);
  sqlite3_prepare_v2(db_, ("UPDATE " + t + " SET _order = ?1 WHERE _order = ?2").c_str(), -1, &strekey_, nullptr);
  sqlite3_prepare_v2(db_, "UPDATE _state SET cursor = ?1 WHERE id = 1", -1, &stcursor_, nullptr);
  sqlite3_prepare_v2(db_, "BEGIN IMMEDIATE", -1, &stbegin_, nullptr);
  sqlite3_prepare_v2(db_, "COMMIT", -1, &stcommit_, nullptr);
  // The UPDATE for a field is prepared by writerecords() when a cell of that field first changes.
  // Preparing afresh discards them all, since a field's index may mean another column now.
  stupdate_.assign(fields_.size(), nullptr);
}

void store::rebuildmap() {
  column_.clear();
  // Columns 0 and 1 of the SELECT in load() are _order and _deleted. For fields a, b (recno) and c
  // the map is 2, -1, 3.
  int col = 2;
  for (int i = 0; i < int(fields_.size()); ++i) column_.push_back(fields_[i].recno ? -1 : col++);
  // At most half the slots in use, so a probe ends soon.
  size_t n = 16;
  while (n < fields_.size() * 2) n *= 2;
  fieldslots_.assign(n, -1);
  for (int i = 0; i < int(fields_.size()); ++i) {
    // n is a power of two, so the mask does the work of a remainder. Nine fields need at least 18
    // slots and get 32. A collision moves on to the next free slot, as fieldindex() does when
    // searching.
    size_t h = namehash(fields_[i].name) & (n - 1);
    while (fieldslots_[h] >= 0) h = (h + 1) & (n - 1);
    fieldslots_[h] = i;
  }
  ++schemagen_;
}

bool store::loadschema(std::string& err) {
  stmt q(db_, "SELECT name, kind, width, decimals, recno FROM _fields ORDER BY ord");
  if (!q) { err = sqlite3_errmsg(db_); return false; }
  std::vector<fielddef> f;
  int rc;
  while ((rc = sqlite3_step(q.get())) == SQLITE_ROW) {
    fielddef d;
    auto t = sqlite3_column_text(q.get(), 0);
    d.name = t ? reinterpret_cast<const char*>(t) : "";
    auto k = sqlite3_column_text(q.get(), 1);
    d.kind = kindof(k ? reinterpret_cast<const char*>(k) : "C");
    d.width = std::max(1, sqlite3_column_int(q.get(), 2));
    d.decimals = std::max(0, sqlite3_column_int(q.get(), 3));
    d.recno = sqlite3_column_int(q.get(), 4) != 0 && d.kind == fieldkind::number;
    if (!validname(d.name)) { err = "bad field name"; return false; }
    for (auto& o : f)
      if (o.name == d.name) { err = "field " + d.name + " twice"; return false; }
    f.push_back(d);
  }
  if (rc != SQLITE_DONE) { err = sqlite3_errmsg(db_); return false; }
  // The name of the records table comes from the file and not from its path, so a store that was
  // renamed still opens.
  stmt s(db_, "SELECT records FROM _state WHERE id = 1");
  if (!s || sqlite3_step(s.get()) != SQLITE_ROW || !sqlite3_column_text(s.get(), 0)) {
    err = "no records table named";
    return false;
  }
  std::string table = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0));
  // The hash table, the column map and the prepared statements depend on names, kinds, recno marks
  // and the table name. When those are the same, they are kept and a reload costs less.
  bool changed = f.size() != fields_.size() || table != table_;
  for (size_t i = 0; !changed && i < f.size(); ++i)
    changed = f[i].name != fields_[i].name || f[i].kind != fields_[i].kind || f[i].recno != fields_[i].recno;
  if (changed || !stinsert_) {
    fields_ = std::move(f);
    table_ = table;
    rebuildmap();
    prepare();
  } else {
    fields_ = std::move(f);  // widths and decimals may have changed
  }
  return true;
}

void store::newrec(rec& r) {
  r.c.resize(fields_.size());
  // The uid stays with a record while its position changes; undomemory() finds records by it.
  r.uid = nextuid_++;
  r.dirty = true;
}

bool store::load(std::string& err) {
  std::string e;
  // SQLite does not nest BEGIN, so inside a transaction that is already open the reads simply join
  // it.
  const bool own = !intx_;
  if (own && !exec("BEGIN", e)) { err = e; return false; }
  // The version is read inside the read transaction: it belongs to exactly
  // what is read.
  std::int64_t v = -1;
  if (stversion_ && sqlite3_step(stversion_) == SQLITE_ROW) v = sqlite3_column_int64(stversion_, 0);
  if (stversion_) sqlite3_reset(stversion_);
  bool ok = loadschema(err);
  if (ok) {
    // loadschema() may have prepared the version statement a moment ago, so a read that failed
    // above is tried again here.
    if (v < 0 && stversion_ && sqlite3_step(stversion_) == SQLITE_ROW) v = sqlite3_column_int64(stversion_, 0);
    if (stversion_) sqlite3_reset(stversion_);
    std::string sql = "SELECT _order, _deleted";
    for (auto& f : fields_)
      if (!f.recno) sql += ", " + ident(f.name);
    sql += " FROM " + ident(table_) + " ORDER BY _order";
    stmt q(db_, sql);
    if (!q) {
      err = sqlite3_errmsg(db_);
      ok = false;
    } else {
      std::vector<rec> recs;
      int rc;
      const int nf = int(fields_.size());
      while ((rc = sqlite3_step(q.get())) == SQLITE_ROW) {
        rec r;
        r.c.resize(nf);
        r.uid = nextuid_++;
        r.key = r.diskkey = sqlite3_column_int64(q.get(), 0);
        r.deleted = sqlite3_column_int(q.get(), 1) != 0;
        for (int f = 0; f < nf; ++f) {
          int col = column_[f];
          // A recno field has no column; numof() derives its value from the position.
          if (col < 0) continue;
          if (fields_[f].kind == fieldkind::text) {
            auto* t = reinterpret_cast<const char*>(sqlite3_column_text(q.get(), col));
            // A NULL in the table leaves the cell as an empty text.
            if (t) r.c[f].s.assign(t, size_t(sqlite3_column_bytes(q.get(), col)));
          } else {
            r.c[f].d = sqlite3_column_double(q.get(), col);
          }
        }
        recs.push_back(std::move(r));
      }
      if (rc != SQLITE_DONE) {
        err = sqlite3_errmsg(db_);
        ok = false;
      } else {
        // The new array replaces the old one only after the last row was read, so an error midway
        // does not leave half the records.
        recs_ = std::move(recs);
        ++gen_;
        version_ = v;
      }
    }
  }
  if (own) exec(ok ? "COMMIT" : "ROLLBACK", e);
  // Loading discards pending changes together with their undo data. That is why finish() calls
  // settled() before it loads, and why recheck() returns early while changes are waiting.
  changed_ = emptied_ = schemachanged_ = bigdelete_ = false;
  dropped_.clear();
  undo_.clear();
  snap_.reset();
  pos_ = std::clamp(pos_, 0, int(recs_.size()) + 1);
  return ok;
}

void store::recheck() {
  checkedseq_ = db::opcounter;
  // Changes not yet written stay; they are laid over others' writes at the
  // commit.
  if (changed_ || intx_ || !stversion_) return;
  std::int64_t v = version_;
  if (sqlite3_step(stversion_) == SQLITE_ROW) v = sqlite3_column_int64(stversion_, 0);
  // The reset ends the statement's read, so that it does not stay open between operations.
  sqlite3_reset(stversion_);
  if (v != version_) {
    std::string err;
    if (!load(err)) version_ = -1;  // tried again at the next operation
  }
}

// --- cursor ----------------------------------------------------------------

bool store::go(int n) {
  touch();
  if (n >= 1 && n <= int(recs_.size()) && !recs_[n - 1].deleted) {
    pos_ = n;
    return true;
  }
  // A miss does not leave the cursor where it was: it goes behind the last record, as at the end
  // of a file.
  pos_ = int(recs_.size()) + 1;
  return false;
}

void store::gofirst() {
  touch();
  pos_ = 1;
  while (pos_ <= int(recs_.size()) && recs_[pos_ - 1].deleted) ++pos_;
}

void store::golast() {
  touch();
  int p = int(recs_.size());
  while (p >= 1 && recs_[p - 1].deleted) --p;
  // When no undeleted record exists the cursor goes behind the last one, not to 0.
  pos_ = p >= 1 ? p : int(recs_.size()) + 1;
}

void store::skip(int k) {
  touch();
  int n = int(recs_.size());
  // Deleted records do not count as steps. With record 2 of 3 deleted, one step from 1 reaches 3,
  // the next reaches 4, and further ones stay there. Going back stops at 0 in the same way.
  while (k > 0) {
    if (pos_ > n) return;
    ++pos_;
    while (pos_ <= n && recs_[pos_ - 1].deleted) ++pos_;
    --k;
  }
  while (k < 0) {
    if (pos_ <= 0) return;
    // A cursor further out is first brought to the end position, so that one step back means the
    // last undeleted record.
    if (pos_ > n + 1) pos_ = n + 1;
    --pos_;
    while (pos_ >= 1 && recs_[pos_ - 1].deleted) --pos_;
    ++k;
  }
}

int store::count() {
  touch();
  // Counts undeleted records, so the result can be smaller than the highest record number.
  int c = 0;
  for (auto& r : recs_) c += !r.deleted;
  return c;
}

// --- fields ----------------------------------------------------------------

int store::fieldindex(std::string_view name) {
  touch();
  // Routines look their fields up by name on every step of a running
  // program: one hash of the name and, mostly, one comparison.
  const size_t n = fieldslots_.size();
  if (n == 0) return -1;
  // An empty slot proves that the name is absent, because rebuildmap() enters all fields anew and
  // none is taken out singly. With at least half the slots empty, the loop comes to an end.
  for (size_t h = namehash(name) & (n - 1);; h = (h + 1) & (n - 1)) {
    const int i = fieldslots_[h];
    if (i < 0) return -1;
    if (fields_[i].name == name) return i;
  }
}

// Null covers a cursor before or after the records as well as field -1, so the result of
// fieldindex() can be passed on untested. The pointer holds until records or fields are added,
// removed or reloaded.
store::cell* store::cellat(int field) {
  touch();
  if (pos_ < 1 || pos_ > int(recs_.size()) || field < 0 || field >= int(fields_.size())) return nullptr;
  return &recs_[pos_ - 1].c[field];
}

double store::numof(int index, int field) const {
  const fielddef& f = fields_[field];
  // The index counts from 0 and record numbers from 1. Inserting a record thus renumbers those
  // after it without a change to their rows. Callers check the index and the field beforehand.
  if (f.recno) return index + 1;
  const cell& c = recs_[index].c[field];
  return f.kind == fieldkind::text ? val(c.s) : c.d;
}

const std::string& store::raw(int field) {
  cell* c = cellat(field);
  // A number field gives the empty text here; text() is the one that formats it.
  return c && fields_[field].kind == fieldkind::text ? c->s : emptytext_;
}
double store::num(int field) {
  cell* c = cellat(field);
  return c ? numof(pos_ - 1, field) : 0;
}
const std::string& store::raw(std::string_view field) { return raw(fieldindex(field)); }
std::string store::text(std::string_view field) {
  int f = fieldindex(field);
  if (f >= 0 && fields_[f].kind != fieldkind::text) {
    cell* c = cellat(f);
    return c ? formatnumber(fields_[f], numof(pos_ - 1, f), false) : std::string();
  }
  // With f = -1 raw() yields the empty text, so an unknown field reads as blank.
  return trim(raw(f));
}
double store::num(std::string_view field) { return num(fieldindex(field)); }
bool store::logical(std::string_view field) { return num(fieldindex(field)) != 0; }

// Called before a change of field f (-1: the deleted mark) of r: keeps what
// a failed commit puts back, and marks what the next commit writes.
void store::note(rec& r, int f) {
  if (f >= 0) {
    cell& c = r.c[f];
    if (!c.dirty) {
      // Only the first change of a cell since the last commit is kept, so the entry holds the
      // file's value: 1 changed to 2 and then to 3 saves 1. A record without a row needs no entry,
      // as undomemory() removes it, and a snapshot already covers the rest.
      if (r.diskkey && !snap_) undo_.push_back({r.uid, f, cell{c.s, c.d, false}});
      c.dirty = true;
    }
  } else if (!r.deldirty) {
    // The deleted mark travels in the number of an otherwise unused cell, under field -1.
    if (r.diskkey && !snap_) undo_.push_back({r.uid, -1, cell{std::string(), r.deleted ? 1.0 : 0.0, false}});
    r.deldirty = true;
  }
  r.dirty = true;
  changed_ = true;
  ++gen_;
}

// Sets cell c of field f from a text, as the field's kind reads it; false,
// changing nothing, when it already holds that value.
bool store::putcell(int f, cell& c, std::string_view value) {
  // The cell is compared here and not yet changed. Callers run note() after a true result, while
  // the old value is still there to be kept, and assign afterwards.
  const fielddef& fd = fields_[f];
  if (fd.recno) return false;
  if (fd.kind == fieldkind::text) {
    // The text is cut before it is compared: with width 3, "abcd" over a stored "abc" is no
    // change.
    if (int(value.size()) > fd.width) value = value.substr(0, fd.width);
    return c.s != value;
  }
  double d;
  if (fd.kind == fieldkind::logical) {
    std::string v = upper(trim(value));
    // These spellings, in either case and with blanks around them, mean true; any other text means
    // false.
    d = (v == "T" || v == "TRUE" || v == "Y" || v == "1" || v == ".T.") ? 1 : 0;
  } else {
    d = val(std::string(value));
  }
  return c.d != d;
}

namespace {
std::string numbertext(double v) {
  char buf[40];
  // Fifteen significant digits turn 0.1 into "0.1"; seventeen would show the rounding of the
  // binary value.
  std::snprintf(buf, sizeof buf, "%.15g", v);
  return buf;
}
}  // namespace

void store::setat(int n, int field, std::string_view value) {
  touch();
  if (n < 1 || n > int(recs_.size()) || field < 0 || field >= int(fields_.size())) return;
  rec& r = recs_[n - 1];
  cell& c = r.c[field];
  if (!putcell(field, c, value)) return;
  // The order matters: note() copies the old cell, so it has to run before the assignment below.
  note(r, field);
  const fielddef& fd = fields_[field];
  if (fd.kind == fieldkind::text) {
    c.s.assign(value.substr(0, std::min<size_t>(value.size(), size_t(fd.width))));
  } else if (fd.kind == fieldkind::logical) {
    c.d = c.d != 0 ? 0 : 1;  // putcell said it differs, and a logical has two values
  } else {
    c.d = val(std::string(value));
  }
}

void store::setnumat(int n, int field, double value) {
  touch();
  if (n < 1 || n > int(recs_.size()) || field < 0 || field >= int(fields_.size())) return;
  const fielddef& fd = fields_[field];
  if (fd.recno) return;
  if (fd.kind == fieldkind::text) {
    // Through setat(), so that the digits are cut to the field's width like other text.
    setat(n, field, numbertext(value));
    return;
  }
  // Logicals are stored as exactly 0 or 1; the flip in setat() depends on it.
  if (fd.kind == fieldkind::logical) value = value != 0 ? 1 : 0;
  rec& r = recs_[n - 1];
  if (r.c[field].d == value) return;
  note(r, field);
  r.c[field].d = value;
}

void store::set(int field, std::string_view value) {
  if (cellat(field)) setat(pos_, field, value);
}
void store::setnum(int field, double value) {
  if (cellat(field)) setnumat(pos_, field, value);
}
void store::set(std::string_view field, std::string_view value) { set(fieldindex(field), value); }
void store::setnum(std::string_view field, double value) { setnum(fieldindex(field), value); }
void store::setlogical(std::string_view field, bool value) { setnum(fieldindex(field), value ? 1 : 0); }

const std::string& store::rawat(int n, int field) {
  touch();
  if (n < 1 || n > int(recs_.size()) || field < 0 || field >= int(fields_.size())) return emptytext_;
  // There is no check of the kind here: for a number this is the cell's text, which load() leaves
  // empty.
  return recs_[n - 1].c[field].s;
}
double store::numat(int n, int field) {
  touch();
  if (n < 1 || n > int(recs_.size()) || field < 0 || field >= int(fields_.size())) return 0;
  return numof(n - 1, field);
}

// --- records ---------------------------------------------------------------

void store::appendblank() {
  touch();
  if (!db_) return;
  rec r;
  newrec(r);
  // recs_ is ordered by key, so the last record has the largest one and a full gap above it is
  // free.
  r.key = recs_.empty() ? kgap : recs_.back().key + kgap;
  recs_.push_back(std::move(r));
  changed_ = true;
  ++gen_;
  pos_ = int(recs_.size());
}

// The order key for a new record in front of recs_[i]: halfway between its
// neighbours; when they have no key left between them, the keys of a window
// of records around it, grown until it has room, are spread out anew.
std::int64_t store::keybetween(int i) {
  const int n = int(recs_.size());
  std::int64_t lo = i > 0 ? recs_[i - 1].key : 0, hi = recs_[i].key;
  // Keys 65536 and 131072 give 98304. Inserting in front of the same record halves the gap each
  // time, so a gap of 65536 takes sixteen such insertions before it is down to 1.
  if (hi - lo >= 2) return lo + (hi - lo) / 2;
  for (int w = 1;; w *= 2) {
    int a = std::max(0, i - w), b = std::min(n, i + w);
    std::int64_t low = a > 0 ? recs_[a - 1].key : 0;
    // The new record counts too. For keys 65536, 65537, 196608 and i = 1 the window holds the
    // first two: count is 3, the step is 196608 / 4 = 49152, and the keys become 49152, 98304 for
    // the new record, and 147456.
    std::int64_t count = (b - a) + 1;
    std::int64_t high = b < n ? recs_[b].key : low + kgap * (count + 1);
    std::int64_t step = (high - low) / (count + 1);
    // A step below 64 would fill up again soon, so the window doubles. Once it covers all records
    // there is nothing to widen, and high was chosen above to make the step a full gap.
    if (step < 64 && !(a == 0 && b == n)) continue;
    std::int64_t k = low, mine = 0;
    for (int j = a; j < b; ++j) {
      if (j == i) mine = k += step;
      k += step;
      rec& r = recs_[j];
      if (r.key != k) {
        r.key = k;
        // The record is marked, but none of its cells: writerecords() then changes just its key.
        // No undo entry is needed, since diskkey still holds the old key.
        r.dirty = true;
      }
    }
    changed_ = true;
    return mine;
  }
}

void store::insertblank(int n) {
  touch();
  if (!db_) return;
  n = std::clamp(n, 1, int(recs_.size()) + 1);
  if (n == int(recs_.size()) + 1) {
    appendblank();
    return;
  }
  rec r;
  newrec(r);
  // The key is computed before the insertion, while n - 1 still indexes the record that will
  // follow the new one.
  r.key = keybetween(n - 1);
  recs_.insert(recs_.begin() + (n - 1), std::move(r));
  changed_ = true;
  ++gen_;
  pos_ = n;
}

void store::remove() {
  touch();
  if (pos_ < 1 || pos_ > int(recs_.size())) return;
  rec& r = recs_[pos_ - 1];
  if (r.deleted) return;
  note(r, -1);
  // The record is merely marked and keeps its number and its row; compact() takes marked records
  // out.
  r.deleted = true;
}

void store::compact() {
  touch();
  if (!db_) return;
  int n = int(recs_.size());
  // With nothing to remove, the store is not marked as changed and nothing is written.
  if (std::none_of(recs_.begin(), recs_.end(), [](const rec& r) { return r.deleted; })) return;
  // The cursor keeps its record, or moves to the next one that survives.
  int before = 0;
  // Counts the survivors in front of the cursor. With 2 and 4 of five records deleted and the
  // cursor on 4, two survive before it, so it goes to 3, where the old record 5 now is.
  for (int i = 0; i < std::min(pos_ - 1, n); ++i) before += !recs_[i].deleted;
  // In place: a new array of every record would cost more than the moves.
  size_t kept = 0;
  for (size_t i = 0; i < recs_.size(); ++i) {
    rec& r = recs_[i];
    if (r.deleted) {
      // Records with a row are kept aside, both for the DELETE at the commit and for an abort. One
      // that was not yet written just disappears.
      if (r.diskkey) dropped_.push_back(std::move(r));
      continue;
    }
    // Without the test a record could be moved onto itself, which may leave its texts empty.
    if (kept != i) recs_[kept] = std::move(r);
    ++kept;
  }
  recs_.erase(recs_.begin() + std::ptrdiff_t(kept), recs_.end());
  changed_ = true;
  bigdelete_ = true;
  ++gen_;
  if (pos_ > 0) pos_ = pos_ > n ? int(recs_.size()) + 1 : std::min(before + 1, int(recs_.size()) + 1);
}

void store::empty() {
  touch();
  if (!db_) return;
  // The commit clears the table with a single DELETE; these copies are kept so that undomemory()
  // can bring the records back.
  for (auto& r : recs_)
    if (r.diskkey) dropped_.push_back(std::move(r));
  recs_.clear();
  emptied_ = true;
  changed_ = true;
  bigdelete_ = true;
  ++gen_;
  pos_ = 1;
}

bool store::locate(const std::function<bool()>& test, bool fromcurrent) {
  touch();
  // The search starts on the current record, not after it; to find the next match a caller skips
  // one first.
  int start = fromcurrent ? std::max(pos_, 1) : 1;
  for (int i = start; i <= int(recs_.size()); ++i) {
    if (recs_[i - 1].deleted) continue;
    // The cursor is set before each test because the test takes no argument and can read the
    // candidate through it.
    pos_ = i;
    if (test()) return true;
  }
  pos_ = int(recs_.size()) + 1;
  return false;
}

// --- structure ---------------------------------------------------------------

// Field changes alter the table at the next commit; what memory held before
// is kept whole, for a commit that fails.
void store::restructure() {
  // Only the first structural change since the last commit takes the copy; later ones would store
  // a state already altered.
  if (!snap_) {
    snap_ = std::make_unique<snapshot>();
    snap_->fields = fields_;
    snap_->recs = recs_;
    // Entries up to these marks predate the copy and are still needed after it is restored. What
    // comes later is covered by the copy and gets cut off.
    snap_->undomark = undo_.size();
    snap_->droppedmark = dropped_.size();
  }
  schemachanged_ = true;
  changed_ = true;
}

bool store::addfield(const fielddef& f, std::string_view fill) {
  touch();
  if (!db_ || !validname(f.name) || f.recno || fieldindex(f.name) >= 0) return false;
  restructure();
  fields_.push_back(f);
  // Must follow each change of fields_: the hash table and the column map hold indexes into it.
  rebuildmap();
  ++gen_;
  const int nf = int(fields_.size()) - 1;
  for (int i = 0; i < int(recs_.size()); ++i) {
    rec& r = recs_[i];
    r.c.emplace_back();
    // Every row gets the new column's value at the commit.
    r.c.back().dirty = true;
    r.dirty = true;
    if (fields_[nf].kind == fieldkind::text)
      r.c.back().s.assign(fill.substr(0, std::min<size_t>(fill.size(), size_t(f.width))));
    else if (putcell(nf, r.c.back(), fill)) {
      std::string v = upper(trim(fill));
      r.c.back().d = f.kind == fieldkind::logical
                         ? ((v == "T" || v == "TRUE" || v == "Y" || v == "1" || v == ".T.") ? 1 : 0)
                         : val(std::string(fill));
    }
  }
  return true;
}

bool store::dropfield(std::string_view name) {
  int f = fieldindex(name);
  if (f < 0) return false;
  restructure();
  fields_.erase(fields_.begin() + f);
  // The cells stay parallel to fields_, so the same index is erased from each record.
  for (auto& r : recs_) r.c.erase(r.c.begin() + f);
  rebuildmap();
  ++gen_;
  return true;
}

// --- transactions ------------------------------------------------------------

// Brings the table's columns in line with the fields: dropped fields lose
// their column, new ones get one (their values follow as cell updates).
bool store::writeschema(std::string& err) {
  const std::string t = ident(table_);
  std::vector<std::pair<std::string, std::string>> cols;  // name, declared type
  {
    // The block finalizes this query before the table is altered.
    stmt q(db_, "SELECT name, type FROM pragma_table_info(?1)");
    if (!q) { err = fail(sqlite3_errmsg(db_)); return false; }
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
    // A column stays when a stored field has the same name and declared type. Otherwise it is
    // dropped, even when the name lives on with another type.
    if (it != fields_.end() && !it->recno && ty == columntype(*it)) continue;
    if (!exec("ALTER TABLE " + t + " DROP COLUMN " + ident(n), err)) { err = fail(err); return false; }
    // With its name cleared, the dropped column is not found by the second loop, which adds it
    // again if a field still wants that name.
    n.clear();
  }
  for (auto& f : fields_) {
    if (f.recno) continue;
    bool there = std::any_of(cols.begin(), cols.end(), [&](const auto& c) { return c.first == f.name; });
    if (there) continue;
    if (!exec("ALTER TABLE " + t + " ADD COLUMN " + ident(f.name) + " " + columntype(f), err)) {
      err = fail(err);
      return false;
    }
  }
  if (!writefields(db_, fields_, err)) { err = fail(err); return false; }
  // The INSERT lists the columns by name, so the statements made for the old fields no longer fit.
  prepare();
  return true;
}

bool store::writerecords(bool otherscommitted, std::string& err) {
  // Resets the statement whatever the outcome, so that it can be bound again. A null statement
  // counts as a failure.
  auto stepdone = [&](sqlite3_stmt* st) {
    int rc = st ? sqlite3_step(st) : SQLITE_ERROR;
    if (st) sqlite3_reset(st);
    return rc == SQLITE_DONE;
  };
  if (emptied_) {
    if (!exec("DELETE FROM " + ident(table_), err)) { err = fail(err); return false; }
  } else {
    // Deletes go first, so that their keys are free before other records move or are inserted.
    for (auto& r : dropped_) {
      sqlite3_bind_int64(stdrop_, 1, r.diskkey);
      if (!stepdone(stdrop_)) { err = fail(sqlite3_errmsg(db_)); return false; }
    }
  }
  // Records whose keys were spread out anew move through negative keys, so
  // that no two rows ever share one.
  bool moved = false;
  for (auto& r : recs_) {
    if (!r.dirty || !r.diskkey || r.key == r.diskkey) continue;
    // A record going from 65536 to 49152 is stored as -49152 for now, because the row at 49152 may
    // not have moved away yet. The UPDATE after the loop turns all the signs round together.
    sqlite3_bind_int64(strekey_, 1, -r.key);
    sqlite3_bind_int64(strekey_, 2, r.diskkey);
    if (!stepdone(strekey_)) { err = fail(sqlite3_errmsg(db_)); return false; }
    moved = true;
  }
  if (moved && !exec("UPDATE " + ident(table_) + " SET _order = -_order WHERE _order < 0", err)) {
    err = fail(err);
    return false;
  }
  const int nf = int(fields_.size());
  for (auto& r : recs_) {
    if (!r.dirty) continue;
    if (!r.diskkey) {
      for (int attempt = 0; attempt < 2; ++attempt) {
        sqlite3_bind_int64(stinsert_, 1, r.key);
        sqlite3_bind_int(stinsert_, 2, r.deleted ? 1 : 0);
        int col = 3;
        for (int f = 0; f < nf; ++f) {
          if (fields_[f].recno) continue;
          if (fields_[f].kind == fieldkind::text)
            sqlite3_bind_text(stinsert_, col++, r.c[f].s.data(), int(r.c[f].s.size()), SQLITE_STATIC);
          else
            sqlite3_bind_double(stinsert_, col++, r.c[f].d);
        }
        int rc = stinsert_ ? sqlite3_step(stinsert_) : SQLITE_ERROR;
        if (stinsert_) sqlite3_reset(stinsert_);
        if (rc == SQLITE_DONE) break;
        // Another writer took this key meanwhile: the record goes after
        // every row there is (the reload after the commit shows where).
        if (attempt == 0 && otherscommitted && (rc & 0xFF) == SQLITE_CONSTRAINT) {
          std::int64_t top = pragmaint(db_, ("SELECT coalesce(max(_order), 0) FROM " + ident(table_)).c_str());
          // With 196608 as the highest key in the file, the record gets 262144 and the insert is
          // tried once more.
          r.key = std::max<std::int64_t>(top, 0) + kgap;
          continue;
        }
        err = fail(sqlite3_errmsg(db_));
        return false;
      }
      continue;
    }
    for (int f = 0; f < nf; ++f) {
      // Only changed cells are written, so what another instance wrote to other cells of the same
      // row survives. If that row was deleted meanwhile, the UPDATE matches nothing and still
      // counts as done.
      const cell& c = r.c[f];
      if (!c.dirty || fields_[f].recno) continue;
      sqlite3_stmt*& st = stupdate_[f];
      if (!st) {
        std::string sql = "UPDATE " + ident(table_) + " SET " + ident(fields_[f].name) + " = ?1 WHERE _order = ?2";
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
          err = fail(sqlite3_errmsg(db_));
          return false;
        }
      }
      if (fields_[f].kind == fieldkind::text)
        sqlite3_bind_text(st, 1, c.s.data(), int(c.s.size()), SQLITE_STATIC);
      else
        sqlite3_bind_double(st, 1, c.d);
      // The row already has its new key from the step above, so r.key finds it and diskkey would
      // not.
      sqlite3_bind_int64(st, 2, r.key);
      if (!stepdone(st)) { err = fail(sqlite3_errmsg(db_)); return false; }
    }
    if (r.deldirty) {
      sqlite3_bind_int(stdelmark_, 1, r.deleted ? 1 : 0);
      sqlite3_bind_int64(stdelmark_, 2, r.key);
      if (!stepdone(stdelmark_)) { err = fail(sqlite3_errmsg(db_)); return false; }
    }
  }
  // Moving the cursor is a change of its own and is written even when no record changed.
  if (pos_ != savedpos_) {
    sqlite3_bind_int(stcursor_, 1, pos_);
    if (!stepdone(stcursor_)) { err = fail(sqlite3_errmsg(db_)); return false; }
  }
  return true;
}

bool store::begin(std::string& err) {
  // With nothing to write no transaction is opened; finish() then sees intx_ unset and succeeds as
  // well.
  if (!db_ || !needsflush() || intx_) return true;
  lastcode_ = 0;
  if (!run(stbegin_, "BEGIN IMMEDIATE", err)) { err = fail(err); return false; }
  // Set as soon as the transaction exists, so that abort() rolls it back when one of the steps
  // below fails.
  intx_ = true;
  // Read under the write lock: no commit can come between it and ours.
  txversion_ = version_;
  if (stversion_ && sqlite3_step(stversion_) == SQLITE_ROW) txversion_ = sqlite3_column_int64(stversion_, 0);
  if (stversion_) sqlite3_reset(stversion_);
  const bool others = txversion_ != version_;
  // Columns come before records: the inserts and updates name the new ones, and writeschema()
  // prepares the statements again.
  if (schemachanged_ && !writeschema(err)) return false;
  return writerecords(others, err);
}

// What memory holds is now what the file holds.
void store::settled() {
  if (changed_)
    for (auto& r : recs_) {
      if (!r.dirty) continue;
      for (auto& c : r.c) c.dirty = false;
      r.deldirty = false;
      // From here on the record counts as stored under this key, so the next change leads to an
      // UPDATE rather than an INSERT.
      r.diskkey = r.key;
      r.dirty = false;
    }
  dropped_.clear();
  undo_.clear();
  snap_.reset();
  changed_ = emptied_ = schemachanged_ = false;
  savedpos_ = pos_;
}

bool store::finish(std::string& err) {
  if (!intx_) return true;
  // On failure intx_ stays set, which tells abort() that there is still a transaction to roll
  // back.
  if (!run(stcommit_, "COMMIT", err)) { err = fail(err); return false; }
  intx_ = false;
  const bool others = txversion_ != version_;
  settled();
  version_ = txversion_;
  // Others' commits that this one was laid over are read in, so that memory
  // equals the file again.
  std::string e;
  // -1 matches no data version, so if the reading fails, recheck() tries it again.
  if (others && !load(e)) version_ = -1;
  // This has to wait until the commit is through, since VACUUM cannot run inside a transaction.
  if (bigdelete_) vacuumifsparse();
  bigdelete_ = false;
  return true;
}

// After a large delete the file gives its free pages back.
void store::vacuumifsparse() {
  std::int64_t freepages = pragmaint(db_, "PRAGMA freelist_count");
  std::int64_t pages = pragmaint(db_, "PRAGMA page_count");
  // Fewer than 16 free pages, or less than a quarter of the file, is not worth the work. Of 100
  // pages, 30 free ones lead to a vacuum (120 against 100) and 20 do not.
  if (freepages < 16 || freepages * 4 < pages) return;
  std::string e;
  // 2 is SQLite's incremental mode, which buildfile() sets. Other files are rewritten whole.
  if (pragmaint(db_, "PRAGMA auto_vacuum") == 2)
    exec("PRAGMA incremental_vacuum", e);
  else
    exec("VACUUM", e);
  // In WAL mode the smaller size is at first only in the log. The checkpoint carries it into the
  // main file and cuts the log to nothing.
  exec("PRAGMA wal_checkpoint(TRUNCATE)", e);
}

// Memory goes back to what the file held before this operation's changes.
void store::undomemory() {
  if (!changed_ && pos_ == savedpos_) return;
  // The snapshot goes back first, because the undo entries below carry field numbers from before
  // the fields changed.
  if (snap_) {
    fields_ = std::move(snap_->fields);
    recs_ = std::move(snap_->recs);
    undo_.resize(snap_->undomark);
    dropped_.resize(snap_->droppedmark);
    snap_.reset();
    rebuildmap();
    prepare();
  }
  // Removed records are put at the end for now; the sort below returns them to their places by
  // key.
  for (auto& r : dropped_) recs_.push_back(std::move(r));
  dropped_.clear();
  // Records without a row were created by the operation that failed, so they go.
  recs_.erase(std::remove_if(recs_.begin(), recs_.end(), [](const rec& r) { return r.diskkey == 0; }), recs_.end());
  if (!undo_.empty()) {
    std::unordered_map<std::uint64_t, size_t> at;
    for (size_t i = 0; i < recs_.size(); ++i) at[recs_[i].uid] = i;
    // Entries are applied from the newest to the oldest, so the earliest value of a cell is the
    // one that remains.
    for (auto u = undo_.rbegin(); u != undo_.rend(); ++u) {
      auto it = at.find(u->uid);
      if (it == at.end()) continue;
      rec& r = recs_[it->second];
      if (u->field < 0) r.deleted = u->old.d != 0;
      else if (u->field < int(r.c.size())) r.c[u->field] = u->old;
    }
    undo_.clear();
  }
  for (auto& r : recs_) {
    // This also takes back the keys that keybetween() spread out, which have no undo entries.
    r.key = r.diskkey;
    for (auto& c : r.c) c.dirty = false;
    r.deldirty = false;
    r.dirty = false;
  }
  std::stable_sort(recs_.begin(), recs_.end(), [](const rec& a, const rec& b) { return a.key < b.key; });
  changed_ = emptied_ = schemachanged_ = bigdelete_ = false;
  // A store whose position was not saved yet starts at the first record.
  pos_ = std::clamp(savedpos_ < 0 ? 1 : savedpos_, 0, int(recs_.size()) + 1);
  ++gen_;
}

void store::abort() {
  if (intx_) {
    std::string e;
    exec("ROLLBACK", e);
    intx_ = false;
  }
  undomemory();
  // Another instance's commit may be what made this one fail.
  checkedseq_ = 0;
}

bool store::flush(std::string& err) {
  if (!db_ || !needsflush()) return true;
  // The commit of a single store. commitop() calls the same two steps separately, so that several
  // stores have all written before the first commits.
  if (begin(err) && finish(err)) return true;
  abort();
  return false;
}

void store::discard() {
  if (!db_) return;
  abort();
  std::string err;
  // Besides undoing its own changes, the store takes in what the file holds now; an error in
  // reading is not reported.
  load(err);
}


// --- text files ------------------------------------------------------------

std::string store::formatnumber(const fielddef& f, double d, bool fixedwidth) const {
  char buf[64];
  if (f.kind == fieldkind::logical) return d != 0 ? "T" : "F";
  // With two decimals 3.14159 gives "3.14". Without decimals 5 gives "5", 2.5 stays "2.5", and
  // 1e15 gives "1e+15", since whole numbers are written out only below that size.
  if (f.decimals > 0)
    std::snprintf(buf, sizeof buf, "%.*f", f.decimals, d);
  else if (std::fabs(d) < 1e15 && d == std::floor(d))
    std::snprintf(buf, sizeof buf, "%.0f", d);
  else
    std::snprintf(buf, sizeof buf, "%.15g", d);
  std::string s = buf;
  // A negative zero would otherwise print with its sign.
  if (s == "-0") s = "0";
  // Padding comes on the left. A number that is too long keeps its length here, and copyto()
  // decides what to do with it.
  if (fixedwidth && int(s.size()) < f.width) s.insert(0, f.width - s.size(), ' ');
  return s;
}

namespace {
std::vector<int> selectfields(store& st, const std::vector<std::string>& only, std::string& err) {
  std::vector<int> idx;
  // An empty list selects all fields in their order. An unknown name sets err and returns nothing,
  // so callers test err and not the size of the result.
  if (only.empty()) {
    for (int i = 0; i < st.fieldcount(); ++i) idx.push_back(i);
    return idx;
  }
  for (auto& n : only) {
    int f = st.fieldindex(n);
    if (f < 0) { err = "no field " + n; return {}; }
    idx.push_back(f);
  }
  return idx;
}
}  // namespace

bool store::copyto(const std::string& file, fileform form, std::string& err,
                   const std::vector<std::string>& only) {
  touch();
  if (!db_) { err = name_ + ": not open"; return false; }
  std::string e;
  auto idx = selectfields(*this, only, e);
  if (!e.empty()) { err = e; return false; }
  // The text is written beside the target and renamed at the end, so an existing file keeps its
  // contents until the new one is complete.
  std::string tmp = file + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) { err = file + ": cannot write"; return false; }
    for (size_t ri = 0; ri < recs_.size(); ++ri) {
      const rec& r = recs_[ri];
      if (r.deleted) continue;
      std::string line;
      bool first = true;
      for (int f : idx) {
        const fielddef& fd = fields_[f];
        const cell& c = r.c[f];
        if (form == fileform::fixed) {
          if (fd.kind == fieldkind::text) {
            std::string v = c.s.substr(0, fd.width);
            // Each text takes exactly its width, cut or filled with blanks, because appendfrom()
            // splits fixed lines by width alone.
            v.resize(fd.width, ' ');
            line += v;
          } else {
            std::string v = formatnumber(fd, numof(int(ri), f), true);
            // A number wider than its field becomes asterisks: cut off, it would read as a
            // different number.
            if (int(v.size()) > fd.width) v = std::string(fd.width, '*');
            line += v;
          }
          continue;
        }
        if (!first) line += form == fileform::comma ? "," : " ";
        first = false;
        if (fd.kind == fieldkind::text) {
          std::string v = trim(c.s);
          if (form == fileform::comma) {
            std::string q = "\"";
            // Quotes inside are doubled: say "hi" is written as "say ""hi""", and appendfrom()
            // reads it back.
            for (char ch : v) q += ch == '"' ? std::string("\"\"") : std::string(1, ch);
            line += q + "\"";
          } else {
            line += v;
          }
        } else {
          line += formatnumber(fd, numof(int(ri), f), false);
        }
      }
      out << line << "\r\n";
    }
    // Errors in writing may show up only when the buffer goes out, so it is flushed before the
    // state is tested.
    out.flush();
    if (!out) { err = file + ": cannot write"; return false; }
  }
  std::error_code ec;
  fs::rename(tmp, file, ec);
  if (ec) { err = file + ": " + ec.message(); fs::remove(tmp, ec); return false; }
  return true;
}

bool store::appendfrom(const std::string& file, fileform form, std::string& err,
                       const std::vector<std::string>& only, bool restinlast) {
  touch();
  if (!db_) { err = name_ + ": not open"; return false; }
  std::ifstream in(file, std::ios::binary);
  if (!in) { err = file + ": cannot read"; return false; }
  std::string e;
  auto idx = selectfields(*this, only, e);
  if (!e.empty()) { err = e; return false; }
  // Parse everything first: a file that cannot be read adds nothing.
  std::vector<std::vector<std::string>> rows;
  std::string line;
  while (std::getline(in, line)) {
    // Lines may end in CR LF or LF; getline() takes the LF and this takes the CR.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Blank lines and a lone end-of-file character, as old text files carry, make no record.
    if (line.empty() || line == "\x1a") continue;
    std::vector<std::string> vals;
    if (form == fileform::fixed) {
      size_t p = 0;
      for (int f : idx) {
        int w = fields_[f].width;
        // Widths 3 and 2 split "abcde" into "abc" and "de"; a line that ends early gives empty
        // values for the remaining fields.
        vals.push_back(p < line.size() ? line.substr(p, w) : std::string());
        p += w;
      }
    } else if (form == fileform::blank) {
      size_t p = 0;
      for (size_t k = 0; k < idx.size(); ++k) {
        while (p < line.size() && line[p] == ' ') ++p;
        // The last field takes the rest of the line, blanks included: for two fields, "10 two
        // words" gives "10" and "two words".
        if (restinlast && k + 1 == idx.size()) {
          vals.push_back(rtrim(line.substr(std::min(p, line.size()))));
          break;
        }
        size_t q = line.find(' ', p);
        if (q == std::string::npos) q = line.size();
        vals.push_back(line.substr(std::min(p, line.size()), q - std::min(p, line.size())));
        p = q;
      }
    } else {
      // p one past the size means the line is used up, while p equal to the size still stands for
      // an empty value. So "a," gives "a" and an empty text, and "a" gives just one value.
      size_t p = 0;
      while (vals.size() < idx.size() && p <= line.size()) {
        while (p < line.size() && line[p] == ' ') ++p;
        std::string v;
        if (p < line.size() && line[p] == '"') {
          ++p;
          while (p < line.size()) {
            if (line[p] == '"') {
              // Two quotes in a row stand for one, so "a""b" is read as a"b; a single one closes
              // the value.
              if (p + 1 < line.size() && line[p + 1] == '"') { v += '"'; p += 2; continue; }
              ++p;
              break;
            }
            v += line[p++];
          }
          // Whatever stands between the closing quote and the next comma is skipped.
          size_t q = line.find(',', p);
          p = q == std::string::npos ? line.size() + 1 : q + 1;
        } else {
          size_t q = line.find(',', p);
          if (q == std::string::npos) q = line.size();
          v = trim(line.substr(p, q - p));
          p = q + 1;
        }
        vals.push_back(v);
      }
    }
    rows.push_back(std::move(vals));
  }
  // Reaching the end of the file also stops the loop; bad() tells a real read error from that.
  if (in.bad()) { err = file + ": read error"; return false; }
  for (auto& vals : rows) {
    // This adds records in memory only; they reach the file with the next commit, and an abort
    // takes them back.
    appendblank();
    for (size_t k = 0; k < vals.size() && k < idx.size(); ++k) setat(pos_, idx[k], vals[k]);
  }
  return true;
}


// --- the calculator's stores -------------------------------------------------

namespace db {

store stack("stack"), memoria("memoria"), templ("template"), flags("flags"),
    mapuser("mapuser"), tones("tones"), prgcolors("prgcolors"),
    prgdictionary("prgdictionary"), trace("trace"), xtoa("xtoa"), obj("obj"),
    extmem("extmem"), config("config"), back_picts("back_picts");

namespace {
// failed() sets both. takefailure() hands out the second one once and clears it, while the first
// stays for lasterror() until the next failure.
std::string g_lasterror, g_failure;
store* g_current = &stack;

// The operation lock: one file the operation holds, and one an instance
// holds only while it waits for the first. An instance that ends an
// operation and starts the next at once (a running program does so every few
// milliseconds) must queue behind the one already waiting, so no instance
// waits long.
std::string g_lockpath;
int g_opfd = -1, g_queuefd = -1;
pid_t g_lockpid = 0;
bool g_held = false;

void droplockfiles() {
  // Descriptors inherited by a child process are closed without unlocking:
  // the lock is its parent's.
  if (g_held && g_lockpid == getpid() && g_opfd >= 0) flock(g_opfd, LOCK_UN);
  if (g_opfd >= 0) ::close(g_opfd);
  if (g_queuefd >= 0) ::close(g_queuefd);
  g_opfd = g_queuefd = -1;
  g_held = false;
}

bool lockby(int fd, clk::time_point deadline) {
  // The waits are 20, 40, 80 microseconds and so on up to 640, then 1000 each time. Errors other
  // than a held lock or an interrupted call end the attempt at once.
  for (int us = 20;; us = std::min(us * 2, 1000)) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    if (clk::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(us));
  }
}

void failed(const std::string& msg) {
  g_lasterror = msg;
  g_failure = msg;
}
}  // namespace

std::vector<store*> all() {
  return {&stack, &memoria, &templ, &flags, &mapuser, &tones, &prgcolors, &prgdictionary,
          &trace, &xtoa, &obj, &extmem, &config, &back_picts};
}

store* byname(std::string_view name) {
  for (store* s : all())
    if (s->name() == name) return s;
  return nullptr;
}

void setoplock(const std::string& path) {
  // Setting the same path again in the same process changes nothing, so a lock that is held stays
  // held.
  if (path == g_lockpath && g_lockpid == getpid()) return;
  droplockfiles();
  g_lockpath = path;
  // The files themselves are opened by the next beginop().
  g_lockpid = getpid();
}

bool beginop() {
  // Each operation gets a new number, so that stores checked during an earlier one are checked
  // again.
  ++db::opcounter;
  if (g_lockpath.empty()) return true;
  // After a fork the descriptors share the parent's lock, so the child closes them and opens its
  // own.
  if (g_lockpid != getpid()) {
    droplockfiles();
    g_lockpid = getpid();
  }
  // Operations do not nest by count: a second call joins the lock already held, and one commitop()
  // releases it.
  if (g_held) return true;
  if (g_opfd < 0) {
    g_opfd = ::open(g_lockpath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    g_queuefd = ::open((g_lockpath + "-queue").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (g_opfd < 0 || g_queuefd < 0) {
      // A folder that cannot be written holds no lock, and no store there
      // can be written either.
      droplockfiles();
      return true;
    }
  }
  // Both waits share this deadline, so the caller waits about five seconds in all and not for each
  // lock.
  auto deadline = clk::now() + std::chrono::seconds(5);
  bool got = lockby(g_queuefd, deadline);
  if (got) {
    got = lockby(g_opfd, deadline);
    // The place in the queue is given up whether or not the main lock was obtained, so the next
    // one waiting can move up.
    flock(g_queuefd, LOCK_UN);
  }
  if (!got) {
    failed("Store busy: another instance keeps the working folder");
    return false;
  }
  g_held = true;
  return true;
}

bool commitop() {
  bool ok = true;
  std::string err;
  std::vector<store*> begun;
  auto stores = all();
  // Every store takes its write lock and writes before any commits, so that
  // a failure anywhere leaves all of them as they were.
  for (store* s : stores) {
    if (!s->isopen() || !s->needsflush()) continue;
    if (!s->begin(err)) { ok = false; break; }
    // Only stores that began are finished below; the others have no transaction open.
    begun.push_back(s);
  }
  if (!ok) {
    // All open stores are put back, including those not reached yet, since their changes belong to
    // the same failed operation.
    for (store* s : stores)
      if (s->isopen()) s->abort();
  } else {
    for (store* s : begun) {
      std::string e;
      if (!s->finish(e)) {
        s->abort();
        // The first message is the one reported when more than one store fails.
        if (ok) err = e;
        ok = false;
      }
    }
  }
  if (g_held && g_lockpid == getpid()) {
    // The lock is held until the last store has committed or been put back, so another process
    // that takes the same lock starts after that.
    flock(g_opfd, LOCK_UN);
    g_held = false;
  }
  if (!ok) failed(err);
  // The next operation looks again for other instances' writes.
  ++db::opcounter;
  return ok;
}

const std::string& lasterror() { return g_lasterror; }

bool takefailure(std::string& message) {
  // An empty text means there is nothing to report, and message is then left as it was.
  if (g_failure.empty()) return false;
  message = g_failure;
  g_failure.clear();
  return true;
}

bool failurepending() { return !g_failure.empty(); }

std::uint64_t opseq() { return db::opcounter; }

store* current() { return g_current; }
void select(store& s) { g_current = &s; }

}  // namespace db

}  // namespace zelvan
