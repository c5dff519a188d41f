/*
 * Keeps a full copy of each open store's records in memory, backed by an SQLite file. Accessors
 * work on that copy; edits are noted as dirty cells and chunks, and flush writes them in one
 * transaction, merging what other instances committed meanwhile. The counter g_opseq numbers
 * operations, so that touch looks for foreign commits once per operation. Callers bracket their
 * work with db::beginop and db::commitop. A lock file beside the store separates shared users from
 * an exclusive one.
 */
#include "core/stores.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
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

#include "core/textutil.h"
#include "display/format.h"

namespace zelvan {

namespace fs = std::filesystem;

const std::string store::emptytext_;

namespace {

// Counts operations and only grows. A store whose checkedseq_ equals it has already looked for
// other instances' commits.
std::uint64_t g_opseq = 1;

const char* kindname(fieldkind k) {
  switch (k) {
    case fieldkind::number: return "N";
    case fieldkind::logical: return "L";
    default: return "C";
  }
}

fieldkind kindof(std::string_view s) {
  if (s == "N") return fieldkind::number;
  if (s == "L") return fieldkind::logical;
  return fieldkind::text;
}

// Field names become column names, so only plain identifiers are accepted.
bool validname(std::string_view n) {
  // Accepts 1 to 40 lower-case letters, digits and underscores, without a leading digit: sub1
  // passes, 1sub and Sub do not.
  if (n.empty() || n.size() > 40) return false;
  for (char c : n)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return !(n[0] >= '0' && n[0] <= '9');
}

// Owns a prepared statement for one scope. A failed prepare leaves it null, which the bool test
// reports and sqlite3_finalize accepts.
class stmt {
 public:
  stmt(sqlite3* db, const std::string& sql) {
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s_, nullptr) != SQLITE_OK) s_ = nullptr;
  }
  ~stmt() { sqlite3_finalize(s_); }
  sqlite3_stmt* get() { return s_; }
  explicit operator bool() const { return s_ != nullptr; }

 private:
  sqlite3_stmt* s_ = nullptr;
};

bool exec(sqlite3* db, const char* sql, std::string& err) {
  char* msg = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) != SQLITE_OK) {
    err = msg ? msg : sqlite3_errmsg(db);
    sqlite3_free(msg);
    return false;
  }
  return true;
}

// Records are kept on disk in chunks of consecutive records, one table row
// a chunk: inserting or deleting a step at the top of a long program, or
// loading one, rewrites a few hundred rows instead of one row a record.
constexpr int kchunk = 64;

const char* kchunksql = "CREATE TABLE chunks(id INTEGER PRIMARY KEY, n INTEGER NOT NULL, data BLOB NOT NULL)";
// The current record survives a restart: the program pointer is one.
const char* kcursorsql = "CREATE TABLE IF NOT EXISTS cursor(id INTEGER PRIMARY KEY, recno INTEGER NOT NULL)";

// Writes seven bits a byte, lowest first, with the top bit set while more follow: 300 becomes AC
// 02 in hex.
void putvarint(std::string& out, std::uint64_t v) {
  while (v >= 0x80) {
    out += char(0x80 | (v & 0x7F));
    v >>= 7;
  }
  out += char(v);
}

// Reads what putvarint wrote and moves p past it. False when the bytes run out or the tenth byte
// still announces another.
bool getvarint(const unsigned char*& p, const unsigned char* end, std::uint64_t& v) {
  v = 0;
  for (int shift = 0; shift < 64; shift += 7) {
    if (p >= end) return false;
    unsigned char c = *p++;
    v |= std::uint64_t(c & 0x7F) << shift;
    if (!(c & 0x80)) return true;
  }
  return false;
}

// Replaces the whole field table, so it must run inside the caller's transaction, as create and
// flush provide. The ord numbers keep the field order, on which the cells of encoded records
// depend.
bool writefields(sqlite3* db, const std::vector<fielddef>& fields, std::string& err) {
  if (!exec(db, "DELETE FROM fields", err)) return false;
  stmt ins(db, "INSERT INTO fields(ord, name, kind, width, decimals) VALUES(?,?,?,?,?)");
  if (!ins) { err = sqlite3_errmsg(db); return false; }
  int ord = 1;
  for (auto& f : fields) {
    sqlite3_bind_int(ins.get(), 1, ord++);
    sqlite3_bind_text(ins.get(), 2, f.name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(ins.get(), 3, kindname(f.kind), -1, SQLITE_STATIC);
    sqlite3_bind_int(ins.get(), 4, f.width);
    sqlite3_bind_int(ins.get(), 5, f.decimals);
    if (sqlite3_step(ins.get()) != SQLITE_DONE) { err = sqlite3_errmsg(db); return false; }
    sqlite3_reset(ins.get());
  }
  return true;
}

void configure(sqlite3* db) {
  // Wait up to five seconds for another connection's lock before a statement fails as busy.
  sqlite3_busy_timeout(db, 5000);
  std::string ignore;
  // A committed operation must survive a power cut.
  exec(db, "PRAGMA synchronous=FULL", ignore);
}

}  // namespace

store::store(std::string name) : name_(std::move(name)) {}

store::~store() { close(); }

// --- opening ---------------------------------------------------------------

bool store::create(const std::string& path, const std::vector<fielddef>& fields,
                   std::string& err) {
  std::error_code ec;
  if (fs::exists(path, ec)) { err = path + ": already exists"; return false; }
  for (auto& f : fields)
    if (!validname(f.name)) { err = "bad field name \"" + f.name + "\""; return false; }
  std::string tmp = path + ".new";
  fs::remove(tmp, ec);
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(tmp.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    err = path + ": " + (db ? sqlite3_errmsg(db) : "cannot create");
    // SQLite can hand back a handle even when opening fails, and it has to be closed.
    sqlite3_close(db);
    return false;
  }
  // Built under a temporary name in rollback mode and renamed when complete,
  // so a crash never leaves half a store under the real name.
  bool ok = exec(db, "BEGIN", err) &&
            exec(db, "CREATE TABLE fields(ord INTEGER PRIMARY KEY, name TEXT NOT NULL, kind TEXT NOT NULL, width INTEGER NOT NULL, decimals INTEGER NOT NULL)", err) &&
            exec(db, kchunksql, err) && exec(db, kcursorsql, err) && writefields(db, fields, err) &&
            exec(db, "COMMIT", err) && exec(db, "PRAGMA journal_mode=WAL", err);
  sqlite3_close(db);
  if (!ok) {
    err = path + ": " + err;
    fs::remove(tmp, ec);
    return false;
  }
  fs::rename(tmp, path, ec);
  if (ec) { err = path + ": " + ec.message(); fs::remove(tmp, ec); return false; }
  fs::remove(tmp + "-wal", ec);
  fs::remove(tmp + "-shm", ec);
  return true;
}

// Takes a flock on a file beside the store, separate from SQLite's own locks; it lasts as long as
// lockfd_ stays open. An exclusive request fails at once, a shared one tries 300 times at 10 ms,
// about three seconds.
bool store::lock(bool exclusive, std::string& err) {
  std::string lp = path_ + "-lock";
  // Close-on-exec keeps a program started from here from inheriting the descriptor, which would
  // hold the lock after this store has closed its own.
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
  if (lockfd_ >= 0) ::close(lockfd_);
  lockfd_ = -1;
}

// Closes what was open, then goes on in order: lock, connection, field table, records, saved
// cursor. A failure on the way undoes the steps before it; path_ is kept, so reopen can try again.
bool store::open(const std::string& path, bool exclusive, std::string& err) {
  close();
  path_ = path;
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) { err = path + ": no such store file"; return false; }
  if (!lock(exclusive, err)) return false;
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    err = path + ": " + (db_ ? sqlite3_errmsg(db_) : "cannot open");
    sqlite3_close(db_);
    db_ = nullptr;
    unlock();
    return false;
  }
  configure(db_);
  exclusive_ = exclusive;
  // Reading the field table first: a file that is not a store fails here,
  // before anything (such as the journal mode) is written to it.
  if (!loadschema(err)) {
    err = path + ": not a valid store (" + err + ")";
    close();
    return false;
  }
  std::string e2;
  exec(db_, "PRAGMA journal_mode=WAL", e2);
  pos_ = 1;
  if (!load(err)) {
    err = path + ": " + err;
    close();
    return false;
  }
  checkedseq_ = g_opseq;
  gofirst();
  {
    // The position set by gofirst stands unless a saved one is found. That one is clamped, since
    // fewer records may be there now: with 10 records, 0 is before the first and 11 past the last.
    std::string e3;
    exec(db_, kcursorsql, e3);
    stmt q(db_, "SELECT recno FROM cursor WHERE id = 1");
    if (q && sqlite3_step(q.get()) == SQLITE_ROW)
      pos_ = std::clamp(sqlite3_column_int(q.get(), 0), 0, int(recs_.size()) + 1);
    sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO cursor(id, recno) VALUES(1, ?1)", -1, &stcursor_, nullptr);
  }
  savedpos_ = pos_;
  return true;
}

// Writes nothing: pending changes are dropped, so flush comes first when they count. Statements
// are finalized before the connection, because sqlite3_close refuses while any are left.
void store::close() {
  finalize();
  closecursor();
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
  unlock();
  exclusive_ = false;
  forgetchanges();
  recs_.clear();
  fields_.clear();
  fieldmap_.clear();
  version_ = -1;
  pos_ = 1;
}

// Switches an open store between shared and exclusive use; a closed one is opened again from
// path_. Pending changes are flushed first, and if that fails the lock stays as it was.
bool store::reopen(bool exclusive, std::string& err) {
  if (path_.empty()) { err = name_ + ": not open"; return false; }
  if (!db_) return open(path_, exclusive, err);
  std::string flusherr;
  if (dirty() && !flush(flusherr)) { err = flusherr; return false; }
  if (exclusive == exclusive_) return true;
  // The database connection stays: only the lock changes, and the next use
  // still sees, through the data version, whatever another instance wrote
  // while no lock was held.
  if (lockfd_ < 0) {
    // No descriptor means lock could not open its file: shared use goes on without one, exclusive
    // use is refused.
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
  // Reached by a downgrade as well as by a refused upgrade; in the second case ok is already
  // false, and the message about the upgrade is kept.
  if (needshared) {
    exclusive_ = false;
    bool got = false;
    for (int i = 0; i < 300 && !got; ++i) {
      got = flock(lockfd_, LOCK_SH | LOCK_NB) == 0;
      if (!got) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!got && ok) { err = path_ + ": held exclusively by another instance"; ok = false; }
  }
  // Operation numbers start at 1, so 0 makes touch check the version now.
  checkedseq_ = 0;
  touch();
  return ok;
}

void store::finalize() {
  for (auto* st : {stversion_, stputchunk_, stcutchunks_}) sqlite3_finalize(st);
  stversion_ = stputchunk_ = stcutchunks_ = nullptr;
}

// Kept apart from finalize, which prepare calls on a schema change: prepare does not rebuild the
// cursor statement, so it has to survive that.
void store::closecursor() {
  sqlite3_finalize(stcursor_);
  stcursor_ = nullptr;
}

void store::prepare() {
  finalize();
  // The data version changes when another connection commits, not through commits of this one, so
  // a difference means foreign writes.
  sqlite3_prepare_v2(db_, "PRAGMA data_version", -1, &stversion_, nullptr);
  sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO chunks(id, n, data) VALUES(?1, ?2, ?3)", -1, &stputchunk_, nullptr);
  sqlite3_prepare_v2(db_, "DELETE FROM chunks WHERE id >= ?1", -1, &stcutchunks_, nullptr);
}

// Each record is a deleted byte and then its fields in order: text as a length and its bytes,
// other kinds as the 8 raw bytes of the double. Text AB and a number take 1 + 1 + 2 + 8 = 12
// bytes. Names and kinds are not stored, so the bytes are readable only with the field list they
// were written with.
std::string store::encodechunk(const std::vector<rec>& recs, int first, int n) const {
  std::string out;
  for (int i = first; i < first + n; ++i) {
    const rec& r = recs[i];
    out += char(r.deleted ? 1 : 0);
    for (size_t f = 0; f < fields_.size(); ++f) {
      if (fields_[f].kind == fieldkind::text) {
        putvarint(out, r.c[f].s.size());
        out += r.c[f].s;
      } else {
        char b[8];
        std::memcpy(b, &r.c[f].d, 8);
        out.append(b, 8);
      }
    }
  }
  return out;
}

// Reverses encodechunk and appends n records to out. On false, records decoded so far remain in
// out; callers then throw the vector away.
bool store::decodechunk(const unsigned char* p, size_t size, int n, std::vector<rec>& out) const {
  const unsigned char* end = p + size;
  for (int i = 0; i < n; ++i) {
    rec r;
    if (p >= end) return false;
    r.deleted = *p++ != 0;
    r.c.resize(fields_.size());
    for (size_t f = 0; f < fields_.size(); ++f) {
      if (fields_[f].kind == fieldkind::text) {
        std::uint64_t len;
        // Compared with the bytes left before anything is copied, so a damaged length cannot read
        // past the end.
        if (!getvarint(p, end, len) || len > size_t(end - p)) return false;
        r.c[f].s.assign(reinterpret_cast<const char*>(p), len);
        p += len;
      } else {
        if (end - p < 8) return false;
        std::memcpy(&r.c[f].d, p, 8);
        p += 8;
      }
    }
    out.push_back(std::move(r));
  }
  return p == end;
}

bool store::readrecords(std::vector<rec>& recs, std::string& err) {
  stmt q(db_, "SELECT id, n, data FROM chunks ORDER BY id");
  if (!q) { err = sqlite3_errmsg(db_); return false; }
  int rc;
  std::int64_t expect = 0;
  while ((rc = sqlite3_step(q.get())) == SQLITE_ROW) {
    std::int64_t id = sqlite3_column_int64(q.get(), 0);
    int n = sqlite3_column_int(q.get(), 1);
    auto* data = static_cast<const unsigned char*>(sqlite3_column_blob(q.get(), 2));
    size_t size = size_t(sqlite3_column_bytes(q.get(), 2));
    // Chunk ids run 0, 1, 2 without gaps; a missing row would shift the numbers of the records
    // after it, so it counts as damage. Data may be null only for an empty chunk.
    if (id != expect || n < 0 || n > kchunk || (n > 0 && !data) ||
        !decodechunk(data, size, n, recs)) {
      err = "damaged records";
      return false;
    }
    ++expect;
  }
  if (rc != SQLITE_DONE) { err = sqlite3_errmsg(db_); return false; }
  return true;
}

// Reads the field table into a new list and replaces fields_ only when each row was good.
// schemagen_ rises with each successful call, which makes the entries cached by fieldindex stale.
bool store::loadschema(std::string& err) {
  stmt q(db_, "SELECT name, kind, width, decimals FROM fields ORDER BY ord");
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
    if (!validname(d.name)) { err = "bad field name"; return false; }
    f.push_back(d);
  }
  if (rc != SQLITE_DONE) { err = sqlite3_errmsg(db_); return false; }
  bool changed = f.size() != fields_.size();
  for (size_t i = 0; !changed && i < f.size(); ++i)
    changed = f[i].name != fields_[i].name || f[i].kind != fields_[i].kind;
  fields_ = std::move(f);
  fieldmap_.clear();
  for (int i = 0; i < int(fields_.size()); ++i) fieldmap_.emplace_back(fields_[i].name, i);
  std::sort(fieldmap_.begin(), fieldmap_.end());
  ++schemagen_;
  // At the first open no statements exist yet; preparing them here gives load its version query.
  if (changed || !stputchunk_) prepare();
  return true;
}

bool store::load(std::string& err) {
  // The version is taken before the read: a commit that slips in between
  // only causes one more reload later.
  if (stversion_ && sqlite3_step(stversion_) == SQLITE_ROW) version_ = sqlite3_column_int64(stversion_, 0);
  if (stversion_) sqlite3_reset(stversion_);
  std::string e;
  // One read transaction lets the field table and the chunks come from the same commit.
  if (!exec(db_, "BEGIN", e)) { err = e; return false; }
  bool ok = loadschema(err);
  if (ok) {
    std::vector<rec> recs;
    ok = readrecords(recs, err);
    if (ok) {
      recs_ = std::move(recs);
      ++gen_;
    }
  }
  exec(db_, ok ? "COMMIT" : "ROLLBACK", e);
  // Changes noted against the old records are void now, so load must not run while some are still
  // wanted; touch checks for them first.
  forgetchanges();
  pos_ = std::clamp(pos_, 0, int(recs_.size()) + 1);
  return ok;
}

// Accessors call this before they look at records. The first call in an operation compares the
// data version and reloads if another instance committed; further calls return at once. A reload
// replaces recs_, so a pointer to a cell must be taken after it.
void store::touch() {
  if (checkedseq_ == g_opseq || !db_) return;
  checkedseq_ = g_opseq;
  // Pending changes that a failed commit left behind are written first.
  if (dirty()) return;
  if (!stversion_) return;
  std::int64_t v = version_;
  if (sqlite3_step(stversion_) == SQLITE_ROW) v = sqlite3_column_int64(stversion_, 0);
  sqlite3_reset(stversion_);
  if (v != version_) {
    std::string err;
    load(err);
  }
}

// --- cursor ----------------------------------------------------------------

bool store::go(int n) {
  touch();
  // A deleted record cannot be reached by number; like a number out of range, it puts the cursor
  // past the end.
  if (n >= 1 && n <= int(recs_.size()) && !recs_[n - 1].deleted) {
    pos_ = n;
    return true;
  }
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
  pos_ = p >= 1 ? p : int(recs_.size()) + 1;
}

// Deleted records do not count as steps: with record 2 of 4 deleted, skip(2) from 1 lands on 4.
// The cursor stops at 0 or one past the last record.
void store::skip(int k) {
  touch();
  int n = int(recs_.size());
  while (k > 0) {
    if (pos_ > n) return;
    ++pos_;
    while (pos_ <= n && recs_[pos_ - 1].deleted) ++pos_;
    --k;
  }
  while (k < 0) {
    if (pos_ <= 0) return;
    if (pos_ > n + 1) pos_ = n + 1;
    --pos_;
    while (pos_ >= 1 && recs_[pos_ - 1].deleted) --pos_;
    ++k;
  }
}

int store::count() {
  touch();
  int c = 0;
  for (auto& r : recs_) c += !r.deleted;
  return c;
}

// --- fields ----------------------------------------------------------------

int store::fieldindex(std::string_view name) {
  touch();
  // Routines look their fields up by name on every step of a running
  // program; a small cache keyed by the name's text keeps that cheap.
  size_t h = name.empty() ? 0 : (size_t(name[0]) * 7 + size_t(name.back()) * 3 + name.size()) & 15;
  // One of 16 slots, shared by names with the same hash, the newer replacing the older: x falls in
  // slot 1, y in slot 11. A slot counts only while its gen matches schemagen_; failed lookups are
  // kept too, as -1.
  auto& e = fieldcache_[h];
  if (e.gen == schemagen_ && e.name == name) return e.index;
  auto it = std::lower_bound(fieldmap_.begin(), fieldmap_.end(), name,
                             [](const auto& p, std::string_view n) { return p.first < n; });
  int idx = (it != fieldmap_.end() && it->first == name) ? it->second : -1;
  e.name.assign(name);
  e.index = idx;
  e.gen = schemagen_;
  return idx;
}

// The common gate to the current record. An unknown field arrives as -1 and gives null, as does a
// cursor off the records, so reads then yield empty or 0 and writes do nothing. The pointer holds
// until recs_ changes.
store::cell* store::cellat(int field) {
  touch();
  if (pos_ < 1 || pos_ > int(recs_.size()) || field < 0 || field >= int(fields_.size())) return nullptr;
  return &recs_[pos_ - 1].c[field];
}

const std::string& store::raw(int field) {
  cell* c = cellat(field);
  return c && fields_[field].kind == fieldkind::text ? c->s : emptytext_;
}
double store::num(int field) {
  cell* c = cellat(field);
  if (!c) return 0;
  return fields_[field].kind == fieldkind::text ? val(c->s) : c->d;
}
const std::string& store::raw(std::string_view field) { return raw(fieldindex(field)); }
std::string store::text(std::string_view field) {
  int f = fieldindex(field);
  if (f >= 0 && fields_[f].kind != fieldkind::text) {
    cell* c = cellat(f);
    return c ? formatnumber(fields_[f], c->d, false) : std::string();
  }
  return trim(raw(f));
}
double store::num(std::string_view field) { return num(fieldindex(field)); }
bool store::logical(std::string_view field) { return num(fieldindex(field)) != 0; }

// Notes a change at record index r; f is a field, or -1 for the deleted mark. The chunk tells
// flush what to write, the list tells mergeothers which cells are this instance's own. When
// rewrite_ is set, everything is written anyway.
void store::markdirty(int r, int f) {
  if (rewrite_) return;
  dirtychunks_.insert(r / kchunk);
  // Appended records are merged whole, so single cells of theirs need no entry.
  if (firstnew_ >= 0 && r >= firstnew_) return;
  if (f < 0) {
    if (recs_[r].deldirty) return;
    recs_[r].deldirty = true;
  } else {
    cell& c = recs_[r].c[f];
    if (c.dirty) return;
    c.dirty = true;
  }
  dirtylist_.emplace_back(r, f);
}

// Converts value to the kind of the field but does not note the change; callers use markdirty or
// work on records already due for writing.
void store::putcell(int f, cell& c, std::string_view value) {
  ++gen_;
  const fielddef& fd = fields_[f];
  if (fd.kind == fieldkind::text) {
    if (int(value.size()) > fd.width) value = value.substr(0, fd.width);
    c.s.assign(value);
  } else if (fd.kind == fieldkind::logical) {
    std::string v = upper(trim(value));
    // Anything outside this list is false, YES included.
    c.d = (v == "T" || v == "TRUE" || v == "Y" || v == "1" || v == ".T.") ? 1 : 0;
  } else {
    c.d = val(std::string(value));
  }
}

void store::set(int field, std::string_view value) {
  cell* c = cellat(field);
  if (!c) return;
  putcell(field, *c, value);
  markdirty(pos_ - 1, field);
}
void store::setnum(int field, double value) {
  cell* c = cellat(field);
  if (!c) return;
  // A text field gets up to 15 significant digits, so 0.1 is stored as 0.1; the field's width can
  // still cut them.
  if (fields_[field].kind == fieldkind::text) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15g", value);
    putcell(field, *c, buf);
  } else {
    c->d = value;
    ++gen_;
  }
  markdirty(pos_ - 1, field);
}
void store::set(std::string_view field, std::string_view value) { set(fieldindex(field), value); }
void store::setnum(std::string_view field, double value) { setnum(fieldindex(field), value); }
void store::setlogical(std::string_view field, bool value) { setnum(fieldindex(field), value ? 1 : 0); }

const std::string& store::rawat(int n, int field) {
  touch();
  if (n < 1 || n > int(recs_.size()) || field < 0 || field >= int(fields_.size())) return emptytext_;
  return recs_[n - 1].c[field].s;
}
double store::numat(int n, int field) {
  touch();
  if (n < 1 || n > int(recs_.size()) || field < 0 || field >= int(fields_.size())) return 0;
  auto& c = recs_[n - 1].c[field];
  return fields_[field].kind == fieldkind::text ? val(c.s) : c.d;
}
void store::setat(int n, int field, std::string_view value) {
  touch();
  if (n < 1 || n > int(recs_.size()) || field < 0 || field >= int(fields_.size())) return;
  putcell(field, recs_[n - 1].c[field], value);
  markdirty(n - 1, field);
}
// Lends the cursor to setnum for record n and puts the old value back; an n out of range writes
// nothing.
void store::setnumat(int n, int field, double value) {
  int save = pos_;
  pos_ = n;
  setnum(field, value);
  pos_ = save;
}

// --- records ---------------------------------------------------------------

void store::appendblank() {
  touch();
  if (!db_) return;
  rec r;
  r.c.resize(fields_.size());
  recs_.push_back(std::move(r));
  ++gen_;
  // Marks where this operation's own records begin; mergeothers moves them behind records another
  // instance appended.
  if (firstnew_ < 0 && !rewrite_) firstnew_ = int(recs_.size()) - 1;
  pos_ = int(recs_.size());
  markdirty(pos_ - 1, -1);
}

// Only marks the record, so the numbers of the others stand until compact.
void store::remove() {
  touch();
  if (pos_ < 1 || pos_ > int(recs_.size())) return;
  rec& r = recs_[pos_ - 1];
  if (r.deleted) return;
  r.deleted = true;
  ++gen_;
  markdirty(pos_ - 1, -1);
}

void store::compact() {
  touch();
  restructure();
  int n = int(recs_.size());
  // The cursor keeps its record, or moves to the next one that survives.
  int before = 0;
  // Live records before the cursor give its new place. Of 5 records with record 2 deleted, a
  // cursor at 4 counts records 1 and 3 and goes to 3; a cursor at the deleted 2 counts one and
  // goes to 2, the former record 3.
  for (int i = 0; i < std::min(pos_ - 1, n); ++i) before += !recs_[i].deleted;
  std::vector<rec> kept;
  for (auto& r : recs_)
    if (!r.deleted) kept.push_back(std::move(r));
  recs_ = std::move(kept);
  ++gen_;
  if (pos_ > 0) pos_ = pos_ > n ? int(recs_.size()) + 1 : std::min(before + 1, int(recs_.size()) + 1);
}

// The file keeps its records until flush, whose full rewrite then deletes the chunks.
void store::empty() {
  touch();
  restructure();
  recs_.clear();
  ++gen_;
  pos_ = 1;
}

// Moves the cursor to each live record in turn and calls test there, which reads fields the usual
// way and should leave the cursor alone. fromcurrent includes the current record. Without a match
// the cursor ends past the last record.
bool store::locate(const std::function<bool()>& test, bool fromcurrent) {
  touch();
  int start = fromcurrent ? std::max(pos_, 1) : 1;
  for (int i = start; i <= int(recs_.size()); ++i) {
    if (recs_[i - 1].deleted) continue;
    pos_ = i;
    if (test()) return true;
  }
  pos_ = int(recs_.size()) + 1;
  return false;
}

// --- structure ---------------------------------------------------------------

bool store::addfield(const fielddef& f, std::string_view fill) {
  touch();
  if (!db_ || !validname(f.name) || fieldindex(f.name) >= 0) return false;
  restructure();
  fields_.push_back(f);
  fieldmap_.emplace_back(f.name, int(fields_.size()) - 1);
  std::sort(fieldmap_.begin(), fieldmap_.end());
  ++schemagen_;
  ++gen_;
  // Deleted records get the cell as well, since encodechunk writes every field of every record.
  for (auto& r : recs_) {
    r.c.emplace_back();
    putcell(int(fields_.size()) - 1, r.c.back(), fill);
  }
  return true;
}

bool store::dropfield(std::string_view name) {
  int f = fieldindex(name);
  if (f < 0) return false;
  restructure();
  fields_.erase(fields_.begin() + f);
  // Later fields move down by one, so the map is rebuilt and indexes obtained earlier are stale.
  for (auto& r : recs_) r.c.erase(r.c.begin() + f);
  fieldmap_.clear();
  for (int i = 0; i < int(fields_.size()); ++i) fieldmap_.emplace_back(fields_[i].name, i);
  std::sort(fieldmap_.begin(), fieldmap_.end());
  ++schemagen_;
  ++gen_;
  return true;
}

// --- transactions ------------------------------------------------------------

void store::forgetchanges() {
  // Clears just the flags that were set instead of visiting every cell. The records may have been
  // replaced by fewer, hence the bounds checks.
  for (auto [r, f] : dirtylist_) {
    if (r >= int(recs_.size())) continue;
    if (f < 0) recs_[r].deldirty = false;
    else if (f < int(recs_[r].c.size())) recs_[r].c[f].dirty = false;
  }
  dirtylist_.clear();
  dirtychunks_.clear();
  firstnew_ = -1;
  rewrite_ = false;
}

// Compaction, emptying and field changes write the whole store at the next
// commit, so the record of single changes is dropped before records move.
void store::restructure() {
  forgetchanges();
  rewrite_ = true;
}

bool store::writechunk(int c, std::string& err) {
  int first = c * kchunk;
  // The last chunk may be short: of 130 records, chunk 2 holds two. A chunk wholly past the end
  // writes nothing.
  int n = std::min(kchunk, int(recs_.size()) - first);
  if (n <= 0) return true;
  std::string data = encodechunk(recs_, first, n);
  sqlite3_bind_int64(stputchunk_, 1, c);
  sqlite3_bind_int(stputchunk_, 2, n);
  sqlite3_bind_blob(stputchunk_, 3, data.data(), int(data.size()), SQLITE_STATIC);
  int rc = sqlite3_step(stputchunk_);
  sqlite3_reset(stputchunk_);
  if (rc != SQLITE_DONE) { err = sqlite3_errmsg(db_); return false; }
  return true;
}

// Needs the caller's transaction. 130 records make (130 + 63) / 64 = 3 chunks, ids 0 to 2; rows
// from id 3 on are cut, or the tail of a longer store would come back at the next load.
bool store::fullrewrite(std::string& err) {
  if (!writefields(db_, fields_, err)) return false;
  int chunks = (int(recs_.size()) + kchunk - 1) / kchunk;
  for (int c = 0; c < chunks; ++c)
    if (!writechunk(c, err)) return false;
  sqlite3_bind_int64(stcutchunks_, 1, chunks);
  int rc = sqlite3_step(stcutchunks_);
  sqlite3_reset(stcutchunks_);
  if (rc != SQLITE_DONE) { err = sqlite3_errmsg(db_); return false; }
  return true;
}

// Another instance committed since this one last read the file: its writes
// are taken in, and this operation's own changes laid over them field by
// field, so the later write stands for each field and both instances'
// appended records are kept.
bool store::mergeothers(std::string& err) {
  std::vector<fielddef> mine = fields_;
  if (!loadschema(err)) return false;
  bool sameschema = mine.size() == fields_.size();
  for (size_t i = 0; sameschema && i < mine.size(); ++i)
    sameschema = mine[i].name == fields_[i].name && mine[i].kind == fields_[i].kind;
  if (!sameschema || rewrite_) {
    // A store restructured meanwhile: this instance's view is written whole.
    fields_ = mine;
    fieldmap_.clear();
    for (int i = 0; i < int(fields_.size()); ++i) fieldmap_.emplace_back(fields_[i].name, i);
    std::sort(fieldmap_.begin(), fieldmap_.end());
    ++schemagen_;
    rewrite_ = true;
    return true;
  }
  std::vector<rec> disk;
  if (!readrecords(disk, err)) return false;
  // Records from base on are this operation's appends. If both instances started with 10 records
  // and the other added 2, disk has 12 and this instance's new record 11 becomes 13.
  int base = firstnew_ >= 0 ? firstnew_ : int(recs_.size());
  for (auto [r, f] : dirtylist_) {
    // Own appends follow whole below; a change to a record that is gone from the file is dropped.
    if (r >= base || r >= int(disk.size())) continue;
    if (f < 0) disk[r].deleted = recs_[r].deleted;
    else disk[r].c[f] = recs_[r].c[f];
  }
  for (int i = base; i < int(recs_.size()); ++i) disk.push_back(recs_[i]);
  recs_ = std::move(disk);
  ++gen_;
  pos_ = std::clamp(pos_, 0, int(recs_.size()) + 1);
  // Records may now sit in other chunks than dirtychunks_ says, so everything is written.
  rewrite_ = true;
  return true;
}

// Writes pending changes and the cursor in one transaction. On failure it rolls back the file but
// keeps the changes in memory as pending, so a later flush can try again.
bool store::flush(std::string& err) {
  if (!db_ || !needsflush()) return true;
  // The write lock is taken before the version is read, so no commit can slip in between the check
  // and the writes.
  if (!exec(db_, "BEGIN IMMEDIATE", err)) { err = path_ + ": " + err; return false; }
  std::int64_t now = version_;
  if (sqlite3_step(stversion_) == SQLITE_ROW) now = sqlite3_column_int64(stversion_, 0);
  sqlite3_reset(stversion_);
  bool ok = true;
  bool datadirty = dirty();
  // Only the cursor moved: others' writes are left for the next reload.
  bool othersunseen = now != version_ && !datadirty;
  if (now != version_ && datadirty) ok = mergeothers(err);
  if (ok && rewrite_) {
    ok = fullrewrite(err);
  } else if (ok) {
    for (int c : dirtychunks_)
      if (ok) ok = writechunk(c, err);
  }
  if (ok && pos_ != savedpos_ && stcursor_) {
    sqlite3_bind_int(stcursor_, 1, pos_);
    if (sqlite3_step(stcursor_) != SQLITE_DONE) { err = sqlite3_errmsg(db_); ok = false; }
    sqlite3_reset(stcursor_);
  }
  std::string e2;
  if (ok && !exec(db_, "COMMIT", err)) ok = false;
  if (!ok) {
    exec(db_, "ROLLBACK", e2);
    err = path_ + ": " + err;
    return false;
  }
  savedpos_ = pos_;
  forgetchanges();
  // What is on disk now is exactly this view, unless others' writes were
  // passed over above.
  if (!othersunseen && sqlite3_step(stversion_) == SQLITE_ROW) version_ = sqlite3_column_int64(stversion_, 0);
  sqlite3_reset(stversion_);
  return true;
}

// Drops pending edits by reading the file again; load also clears the lists of changes.
void store::discard() {
  if (!db_) return;
  std::string err;
  for (auto& r : recs_)
    for (auto& c : r.c) c.dirty = false;
  load(err);
}

// --- text files ------------------------------------------------------------

std::string store::formatnumber(const fielddef& f, double d, bool fixedwidth) const {
  char buf[64];
  if (f.kind == fieldkind::logical) return d != 0 ? "T" : "F";
  // 3.5 with 2 decimals gives 3.50. Without decimals a whole value prints as an integer, and
  // others keep up to 15 digits: 0.25 stays 0.25.
  if (f.decimals > 0)
    std::snprintf(buf, sizeof buf, "%.*f", f.decimals, d);
  else if (std::fabs(d) < 1e15 && d == std::floor(d))
    std::snprintf(buf, sizeof buf, "%.0f", d);
  else
    std::snprintf(buf, sizeof buf, "%.15g", d);
  std::string s = buf;
  if (s == "-0") s = "0";
  if (fixedwidth && int(s.size()) < f.width) s.insert(0, f.width - s.size(), ' ');
  return s;
}

namespace {
// An empty list selects all fields, otherwise the order asked for is kept. Failure shows in err,
// because an empty result alone is no proof of one.
std::vector<int> selectfields(store& st, const std::vector<std::string>& only, std::string& err) {
  std::vector<int> idx;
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
  // Written beside the target and renamed at the end, so a failed write leaves an existing file as
  // it was. The inner block closes the stream before the rename.
  std::string tmp = file + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) { err = file + ": cannot write"; return false; }
    for (auto& r : recs_) {
      if (r.deleted) continue;
      std::string line;
      bool first = true;
      for (int f : idx) {
        const fielddef& fd = fields_[f];
        const cell& c = r.c[f];
        if (form == fileform::fixed) {
          if (fd.kind == fieldkind::text) {
            std::string v = c.s.substr(0, fd.width);
            v.resize(fd.width, ' ');
            line += v;
          } else {
            std::string v = formatnumber(fd, c.d, true);
            // A cut number would read as another value, so 1234 in width 3 becomes three
            // asterisks.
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
            for (char ch : v) q += ch == '"' ? std::string("\"\"") : std::string(1, ch);
            line += q + "\"";
          } else {
            line += v;
          }
        } else {
          line += formatnumber(fd, c.d, false);
        }
      }
      out << line << "\r\n";
    }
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
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line == "\x1a") continue;
    std::vector<std::string> vals;
    if (form == fileform::fixed) {
      size_t p = 0;
      for (int f : idx) {
        int w = fields_[f].width;
        vals.push_back(p < line.size() ? line.substr(p, w) : std::string());
        p += w;
      }
    } else if (form == fileform::blank) {
      size_t p = 0;
      for (size_t k = 0; k < idx.size(); ++k) {
        while (p < line.size() && line[p] == ' ') ++p;
        // The last field takes the rest of the line with its inner blanks: for two fields, 10 LBL
        // A gives 10 and LBL A.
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
      size_t p = 0;
      // A position one beyond the size means no more values; a position at the size follows a
      // trailing comma and adds an empty one, so 5 and a comma give 5 and an empty value.
      while (vals.size() < idx.size() && p <= line.size()) {
        while (p < line.size() && line[p] == ' ') ++p;
        std::string v;
        if (p < line.size() && line[p] == '"') {
          ++p;
          while (p < line.size()) {
            if (line[p] == '"') {
              if (p + 1 < line.size() && line[p + 1] == '"') { v += '"'; p += 2; continue; }
              ++p;
              break;
            }
            v += line[p++];
          }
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
  if (in.bad()) { err = file + ": read error"; return false; }
  for (auto& vals : rows) {
    // Notes the new record's chunk, so the putcell below needs no markdirty. Fields outside idx
    // stay blank.
    appendblank();
    for (size_t k = 0; k < vals.size() && k < idx.size(); ++k)
      putcell(idx[k], recs_[pos_ - 1].c[idx[k]], vals[k]);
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
std::string g_lasterror;
store* g_current = &stack;
}  // namespace

std::vector<store*> all() {
  // commitop and byname see only what is listed here, so a store left out would not be written at
  // the end of an operation.
  return {&stack, &memoria, &templ, &flags, &mapuser, &tones, &prgcolors, &prgdictionary,
          &trace, &xtoa, &obj, &extmem, &config, &back_picts};
}

store* byname(std::string_view name) {
  for (store* s : all())
    if (s->name() == name) return s;
  return nullptr;
}

// A new number makes the next touch of each open store look for other instances' commits.
void beginop() { ++g_opseq; }

// Each store commits in its own transaction. One failure does not keep the others from committing;
// the result is then false and lasterror holds the last message.
bool commitop() {
  bool ok = true;
  for (store* s : all()) {
    if (!s->isopen() || !s->needsflush()) continue;
    std::string err;
    if (!s->flush(err)) {
      ok = false;
      g_lasterror = err;
    }
  }
  // The next operation looks again for other instances' writes.
  ++g_opseq;
  return ok;
}

const std::string& lasterror() { return g_lasterror; }
std::uint64_t opseq() { return g_opseq; }

store* current() { return g_current; }
void select(store& s) { g_current = &s; }

}  // namespace db

}  // namespace zelvan
