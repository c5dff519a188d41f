/*
 * Creates, opens and examines the SQLite file behind one store: a table of records, `_fields` for
 * their layout, `_state` for the table's name and the cursor, and `_changes`, a log that triggers
 * fill. build_store_file writes a whole new file in one transaction, using the SQL makers and
 * write_field_table, and then syncs it. An existing file is opened by open_connection or
 * open_connection_readonly, and layout_of then tells which layout it has. The order of the fields
 * ties the code together: the column list, the placeholders and the bound values all follow it,
 * skipping recno fields, which have no column. Functions that take `err` or `why` leave the reason
 * there when they fail.
 */
#include "store/filelayout.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "base/numformat.h"
#include "base/textutil.h"

namespace zelvan::filelayout {

namespace fs = std::filesystem;

namespace {

// A committed operation survives the process being killed at any moment:
// in WAL mode a commit is in the log once written, and the log is flushed to
// the disk at each checkpoint rather than at each commit (a crash of the
// system itself may lose the last operations, never a file). Another
// instance's write lock is waited for, up to a point.
// Each connection would otherwise set aside room for twenty pages at its
// first read; most stores are a few pages, and an instance opens more than a
// dozen of them, so the pages are allocated as they are used instead.
void set_up_sqlite_once() {
  // sqlite3_config works only before SQLite is initialised, which the first open does, so each
  // function that opens a connection calls this first. The static makes later calls cost nothing.
  static const bool done = [] {
    sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0);
    return true;
  }();
  (void)done;
}

void configure_connection(sqlite3* db) {
  // Field names are quoted as identifiers: a name that matches no column
  // must fail the statement, not read as its own text.
  sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
  // A statement that meets another connection's lock retries for up to 5000 ms before it fails as
  // busy.
  sqlite3_busy_timeout(db, 5000);
  std::string ignore;
  // This setting belongs to the connection and is not kept in the file, so it has to be made again
  // at each open.
  execute_sql(db, "PRAGMA synchronous=NORMAL", ignore);
}

// `ord` keeps the order of the fields, and `recno` marks a field that has no column in the records
// table.
const char* create_fields_table_sql =
    "CREATE TABLE _fields(ord INTEGER PRIMARY KEY, name TEXT NOT NULL, kind TEXT NOT NULL, "
    "width INTEGER NOT NULL, decimals INTEGER NOT NULL, recno INTEGER NOT NULL DEFAULT 0)";
// The CHECK holds the table to a single row. `records` names the records table, whose name differs
// from file to file.
const char* create_state_table_sql =
    "CREATE TABLE _state(id INTEGER PRIMARY KEY CHECK (id = 1), records TEXT NOT NULL, "
    "cursor INTEGER NOT NULL)";

// A text field a and a number field b with two decimals give the columns _order, _deleted, "a"
// TEXT, "b" REAL. insert_row_sql must list the same fields in the same order.
std::string create_records_table_sql(const std::string& table, const std::vector<fielddef>& fields) {
  std::string sql = "CREATE TABLE " + quote_identifier(table) +
                    "(_order INTEGER PRIMARY KEY, _deleted INTEGER NOT NULL DEFAULT 0";
  for (auto& f : fields)
    if (!f.recno) sql += ", " + quote_identifier(f.name) + " " + column_type(f);
  return sql + ")";
}

// `row` holds the order key of a changed record and is NULL for a change of `_state` or `_fields`;
// apply_logged_changes tells the two apart by that.
const char* create_changes_table_sql =
    "CREATE TABLE IF NOT EXISTS _changes(seq INTEGER PRIMARY KEY, row INTEGER, kind TEXT NOT NULL)";

// The triggers of the change log, by name, with their bodies. A row that
// moves to another order key is logged as deleted under its old key and
// inserted under its new one.
std::vector<std::pair<std::string, std::string>> change_triggers(const std::string& table) {
  // A record moved from key 10 to key 15 logs (10, 'delete') and (15, 'insert'); one rewritten
  // under key 10 logs only (10, 'update').
  const std::string t = quote_identifier(table);
  return {
      {"_changes_insert", "AFTER INSERT ON " + t + " BEGIN INSERT INTO _changes(row, kind) VALUES (NEW._order, 'insert'); END"},
      {"_changes_update", "AFTER UPDATE ON " + t +
                              " BEGIN INSERT INTO _changes(row, kind) VALUES (OLD._order, "
                              "CASE WHEN NEW._order = OLD._order THEN 'update' ELSE 'delete' END); "
                              "INSERT INTO _changes(row, kind) SELECT NEW._order, 'insert' WHERE NEW._order <> OLD._order; END"},
      {"_changes_delete", "AFTER DELETE ON " + t + " BEGIN INSERT INTO _changes(row, kind) VALUES (OLD._order, 'delete'); END"},
      {"_changes_state", "AFTER UPDATE ON _state BEGIN INSERT INTO _changes(row, kind) VALUES (NULL, 'state'); END"},
      {"_changes_fields_insert", "AFTER INSERT ON _fields BEGIN INSERT INTO _changes(row, kind) VALUES (NULL, 'fields'); END"},
      {"_changes_fields_update", "AFTER UPDATE ON _fields BEGIN INSERT INTO _changes(row, kind) VALUES (NULL, 'fields'); END"},
      {"_changes_fields_delete", "AFTER DELETE ON _fields BEGIN INSERT INTO _changes(row, kind) VALUES (NULL, 'fields'); END"},
  };
}

// The table each trigger of the log must be on.
std::string trigger_table(const std::string& trigger, const std::string& table) {
  if (trigger == "_changes_state") return "_state";
  // rfind from position 0 tests for a prefix, so this one line covers the insert, update and
  // delete triggers of `_fields`.
  if (trigger.rfind("_changes_fields", 0) == 0) return "_fields";
  return table;
}

}  // namespace

// Can be run again on a file that already has the log. The records table, `_state` and `_fields`
// must exist by then, since triggers are put on them. A failure part way leaves the triggers made
// so far, so the call belongs inside a transaction, as in build_store_file.
bool add_change_log(sqlite3* db, const std::string& table, std::string& err) {
  if (!execute_sql(db, create_changes_table_sql, err)) return false;
  for (auto& [name, body] : change_triggers(table)) {
    // A trigger of that name on another table (the records table renamed)
    // is replaced.
    statement q(db, "SELECT tbl_name FROM sqlite_schema WHERE type = 'trigger' AND name = ?1");
    if (!q) { err = sqlite3_errmsg(db); return false; }
    sqlite3_bind_text(q.get(), 1, name.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(q.get()) == SQLITE_ROW) {
      auto on = reinterpret_cast<const char*>(sqlite3_column_text(q.get(), 0));
      // Only the table is compared, not the body: a trigger already on the right table stays as it
      // is, even if the body written here has changed since.
      if (on && trigger_table(name, table) == on) continue;
      if (!execute_sql(db, "DROP TRIGGER " + quote_identifier(name), err)) return false;
    }
    if (!execute_sql(db, "CREATE TRIGGER " + quote_identifier(name) + " " + body, err)) return false;
  }
  return true;
}

// True if even one trigger of the log is there, whatever table it is on; has_change_log asks for
// the full set. The underscores are escaped because LIKE takes a bare one as any character.
bool has_change_triggers(sqlite3* db) {
  statement q(db, "SELECT 1 FROM sqlite_schema WHERE type = 'trigger' AND name LIKE '\\_changes\\_%' ESCAPE '\\'");
  return q && sqlite3_step(q.get()) == SQLITE_ROW;
}

bool has_change_log(sqlite3* db, const std::string& table) {
  if (!has_table(db, "_changes")) return false;
  statement q(db, "SELECT name, tbl_name FROM sqlite_schema WHERE type = 'trigger' AND name LIKE '\\_changes\\_%' ESCAPE '\\'");
  if (!q) return false;
  size_t found = 0;
  const auto wanted = change_triggers(table);
  while (sqlite3_step(q.get()) == SQLITE_ROW) {
    auto n = reinterpret_cast<const char*>(sqlite3_column_text(q.get(), 0));
    auto on = reinterpret_cast<const char*>(sqlite3_column_text(q.get(), 1));
    if (!n || !on) continue;
    for (auto& w : wanted)
      if (w.first == n && trigger_table(w.first, table) == on) ++found;
  }
  // Trigger names are unique in a file, so no trigger counts twice. With one missing, or one on
  // another table, the count falls short of the seven wanted and the log is not relied on.
  return found == wanted.size();
}

const char* kind_code(fieldkind k) {
  switch (k) {
    case fieldkind::number: return "N";
    case fieldkind::logical: return "L";
    default: return "C";
  }
}

// The inverse of kind_code. An unknown code reads as text.
fieldkind kind_from_code(std::string_view code) {
  if (code == "N") return fieldkind::number;
  if (code == "L") return fieldkind::logical;
  return fieldkind::text;
}

// Numbers are bound as doubles whatever the column type. An INTEGER column stores 5.0 as the
// integer 5 but keeps 2.5 as a real, so a fraction in a field without decimals is not lost.
const char* column_type(const fielddef& f) {
  if (f.kind == fieldkind::text) return "TEXT";
  if (f.kind == fieldkind::number && f.decimals > 0) return "REAL";
  return "INTEGER";
}

// Accepts 1 to 40 characters: "mem12" passes, "2nd" and "Mem" do not. Refusing a leading
// underscore keeps field names apart from the columns _order and _deleted.
bool is_valid_field_name(std::string_view name) {
  if (name.empty() || name.size() > 40) return false;
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return !(name[0] >= '0' && name[0] <= '9') && name[0] != '_';
}

// A quote inside the name is doubled, so a"b becomes "a""b" and cannot end the identifier early.
std::string quote_identifier(std::string_view id) {
  std::string quoted = "\"";
  for (char c : id) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

std::string table_name_for(const std::string& path) {
  std::string f = fs::path(path).filename().string();
  while (!f.empty() && f[0] == '.') f.erase(0, 1);
  // The name ends at the first dot, not the last: ".my-data.old.db" has become "my-data.old.db"
  // and is cut to "my-data", then turned into "my_data".
  f = f.substr(0, f.find('.'));
  for (char& c : f)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') c = '_';
  // The prefix keeps the name off the file's own tables: "_state.db" gives "t_state". "7a.db"
  // gives "t7a", and an empty name gives "t".
  if (f.empty() || f[0] == '_' || std::isdigit(static_cast<unsigned char>(f[0]))) f = "t" + f;
  return f;
}

// Parameter 1 is the order key, 2 the deleted flag, and the columns follow from 3 on. Whoever
// binds the values must skip recno fields as this loop does.
std::string insert_row_sql(const std::string& table, const std::vector<fielddef>& fields) {
  std::string sql = "INSERT INTO " + quote_identifier(table) + "(_order, _deleted";
  std::string values = "?, ?";
  for (auto& f : fields)
    if (!f.recno) {
      sql += ", " + quote_identifier(f.name);
      values += ", ?";
    }
  return sql + ") VALUES(" + values + ")";
}

bool execute_sql(sqlite3* db, const std::string& sql, std::string& err) {
  char* msg = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg) != SQLITE_OK) {
    // `err` is written only on failure, so text already in it survives a success. The message
    // belongs to SQLite and is released with sqlite3_free, which accepts null.
    err = msg ? msg : sqlite3_errmsg(db);
    sqlite3_free(msg);
    return false;
  }
  return true;
}

// Gives -1 both for a failure and for no row, so it suits only queries whose real answer is not
// negative.
std::int64_t query_int(sqlite3* db, const char* sql) {
  statement q(db, sql);
  if (q && sqlite3_step(q.get()) == SQLITE_ROW) return sqlite3_column_int64(q.get(), 0);
  return -1;
}

bool has_table(sqlite3* db, const char* name) {
  statement q(db, "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?1");
  if (!q) return false;
  sqlite3_bind_text(q.get(), 1, name, -1, SQLITE_STATIC);
  return sqlite3_step(q.get()) == SQLITE_ROW;
}

bool open_connection(const std::string& path, sqlite3*& db, std::string& err) {
  set_up_sqlite_once();
  // Without the CREATE flag a missing file is an error and is not made empty; NOFOLLOW refuses a
  // symbolic link.
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr) != SQLITE_OK) {
    // The reason is read before the close, because a failed open usually still leaves a handle
    // that holds it. That handle has to be closed too, and the caller gets null.
    std::string why = storage_failure(db);
    err = !why.empty() ? why : db ? sqlite3_errmsg(db) : "cannot open";
    sqlite3_close(db);
    db = nullptr;
    return false;
  }
  configure_connection(db);
  return true;
}

namespace {

// A path as the path of a file: URI, with every byte that URIs reserve
// written as %XX.
std::string file_uri(const std::string& path, const char* query) {
  static const char* hex = "0123456789ABCDEF";
  std::string u = "file:";
  // The unsigned char matters for bytes above 127, which would otherwise give a negative index
  // into `hex`. A space (0x20) becomes %20, and a question mark becomes %3F so that it does not
  // start the query part.
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      u += char(c);
    } else {
      u += '%';
      u += hex[c >> 4];
      u += hex[c & 15];
    }
  }
  return u + "?" + query;
}

bool try_open(const std::string& uri, sqlite3*& db, std::string& err) {
  set_up_sqlite_once();
  if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOFOLLOW,
                      nullptr) == SQLITE_OK) {
    // The same identifier quoting as every other connection.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    // Opening alone does not read the file. Counting the schema forces a read, so a file that is
    // no database, or one whose WAL index cannot be used, fails here and not at a later statement.
    if (query_int(db, "SELECT count(*) FROM sqlite_schema") >= 0) return true;
  }
  err = db ? sqlite3_errmsg(db) : "cannot open";
  sqlite3_close(db);
  db = nullptr;
  return false;
}

}  // namespace

bool open_connection_readonly(const std::string& path, sqlite3*& db, std::string& err) {
  // A store in WAL mode is read through its -shm index, which a folder that
  // cannot be written cannot hold. Without a -wal file holding changes the
  // main file is all there is, and it can be read as a file that does not
  // change.
  if (try_open(file_uri(path, "mode=ro"), db, err)) return true;
  std::error_code ec;
  const std::string wal = path + "-wal";
  // An immutable open ignores the -wal file, so with changes still in it the reader would get an
  // older state without notice. That case is refused instead.
  if (fs::exists(wal, ec) && fs::file_size(wal, ec) > 0) {
    err = "its latest changes lie in " + fs::path(wal).filename().string() +
          ", which is read only where the folder can be written";
    return false;
  }
  if (!try_open(file_uri(path, "mode=ro&immutable=1"), db, err)) return false;
  sqlite3_busy_timeout(db, 5000);
  return true;
}

// An empty result means the error is not about space or size, and callers then use their own
// message.
std::string storage_failure_of(int errnum) {
  if (errnum == ENOSPC || errnum == EDQUOT) return "disk full";
  if (errnum == EFBIG) return "file size limit reached";
  return "";
}

std::string storage_failure(sqlite3* db) {
  if (!db) return "";
  std::string why = storage_failure_of(sqlite3_system_errno(db));
  // The mask reduces an extended result code to its primary code.
  if (why.empty() && (sqlite3_errcode(db) & 0xFF) == SQLITE_FULL) why = "disk full";
  return why;
}

std::string fields_without_column(sqlite3* db, const std::string& table, const std::vector<fielddef>& fields) {
  std::vector<std::string> columns;
  statement q(db, "SELECT name FROM pragma_table_info(?1)");
  if (q) {
    sqlite3_bind_text(q.get(), 1, table.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(q.get()) == SQLITE_ROW)
      if (auto n = sqlite3_column_text(q.get(), 0)) columns.emplace_back(reinterpret_cast<const char*>(n));
  }
  std::string missing;
  for (auto& f : fields) {
    if (f.recno) continue;
    bool there = false;
    for (auto& c : columns) there = there || c == f.name;
    if (!there) missing += (missing.empty() ? "" : ", ") + f.name;
  }
  return missing;
}

double number_from_text(fieldkind kind, std::string_view text) {
  if (kind == fieldkind::logical) {
    // Only the listed spellings count as true; "yes", for example, gives 0.
    std::string v = to_upper(trim(text));
    return (v == "T" || v == "TRUE" || v == "Y" || v == "1" || v == ".T.") ? 1 : 0;
  }
  return text_to_double(std::string(text));
}

bool sync_file(const std::string& path, std::string& err) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) { err = std::strerror(errno); return false; }
  bool ok = ::fsync(fd) == 0;
  if (!ok) {
    err = storage_failure_of(errno);
    if (err.empty()) err = std::strerror(errno);
  }
  ::close(fd);
  return ok;
}

bool sync_folder_of(const std::string& path, std::string& err) {
  std::string dir = fs::path(path).parent_path().string();
  // A path without a folder part, such as "a.db", has an empty parent and means the current
  // folder.
  int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) { err = std::strerror(errno); return false; }
  // Some file systems cannot sync a folder; the rename stands there anyway.
  bool ok = ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS;
  if (!ok) {
    err = storage_failure_of(errno);
    if (err.empty()) err = std::strerror(errno);
  }
  ::close(fd);
  return ok;
}

layout_kind layout_of(sqlite3* db, std::string& why) {
  // A file that never set user_version reads as 0, so the chunks layout is recognised by its
  // tables as well. `why` is filled in only when the answer is none.
  std::int64_t version = query_int(db, "PRAGMA user_version");
  if (version < 0) { why = sqlite3_errmsg(db); return layout_kind::none; }
  if (version == layout_version) {
    if (has_table(db, "_state") && has_table(db, "_fields")) return layout_kind::current;
    why = "its tables are missing";
    return layout_kind::none;
  }
  if (version == 0 && has_table(db, "chunks") && has_table(db, "fields")) return layout_kind::chunks;
  why = version > layout_version ? "made by a newer version" : "no store tables";
  return layout_kind::none;
}

// Replaces the whole table, so it should run inside a transaction: a failure after the DELETE
// would otherwise leave the list incomplete. Where the change log exists, these writes are logged
// as 'fields', which makes other instances read the store whole.
bool write_field_table(sqlite3* db, const std::vector<fielddef>& fields, std::string& err) {
  if (!execute_sql(db, "DELETE FROM _fields", err)) return false;
  statement ins(db, "INSERT INTO _fields(ord, name, kind, width, decimals, recno) VALUES(?,?,?,?,?,?)");
  if (!ins) { err = sqlite3_errmsg(db); return false; }
  int ord = 1;
  for (auto& f : fields) {
    sqlite3_bind_int(ins.get(), 1, ord++);
    sqlite3_bind_text(ins.get(), 2, f.name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(ins.get(), 3, kind_code(f.kind), -1, SQLITE_STATIC);
    sqlite3_bind_int(ins.get(), 4, f.width);
    sqlite3_bind_int(ins.get(), 5, f.decimals);
    sqlite3_bind_int(ins.get(), 6, f.recno ? 1 : 0);
    if (sqlite3_step(ins.get()) != SQLITE_DONE) { err = sqlite3_errmsg(db); return false; }
    // A statement that has been stepped must be reset before new values can be bound to it.
    sqlite3_reset(ins.get());
  }
  return true;
}

// A failure does not remove the file at `tmp`; that is left to the caller.
bool build_store_file(const std::string& tmp, const std::string& table, const std::vector<fielddef>& fields,
                      const std::vector<plain_record>& records, int cursor, std::string& err) {
  sqlite3* db = nullptr;
  set_up_sqlite_once();
  if (sqlite3_open_v2(tmp.c_str(), &db,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE | SQLITE_OPEN_NOFOLLOW,
                      nullptr) != SQLITE_OK) {
    std::string why = storage_failure(db);
    err = !why.empty() ? why : db ? sqlite3_errmsg(db) : "cannot create";
    sqlite3_close(db);
    return false;
  }
  sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
  sqlite3_busy_timeout(db, 5000);
  // auto_vacuum takes effect only if set before the first table is created, so it comes ahead of
  // everything else. The chain stops at the first failure, with `err` from that step.
  bool ok = execute_sql(db, "PRAGMA auto_vacuum=INCREMENTAL", err) && execute_sql(db, "BEGIN", err) &&
            execute_sql(db, create_fields_table_sql, err) && execute_sql(db, create_state_table_sql, err) &&
            execute_sql(db, create_records_table_sql(table, fields), err) && write_field_table(db, fields, err);
  if (ok) {
    statement st(db, "INSERT INTO _state(id, records, cursor) VALUES(1, ?1, ?2)");
    ok = bool(st);
    if (ok) {
      sqlite3_bind_text(st.get(), 1, table.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(st.get(), 2, cursor);
      ok = sqlite3_step(st.get()) == SQLITE_DONE;
    }
    if (!ok) err = sqlite3_errmsg(db);
  }
  if (ok && !records.empty()) {
    statement ins(db, insert_row_sql(table, fields));
    ok = bool(ins);
    std::int64_t key = 0;
    for (size_t i = 0; ok && i < records.size(); ++i) {
      const plain_record& r = records[i];
      // Keys run gap, 2 × gap, 3 × gap and so on, leaving unused keys between neighbours for
      // records inserted later.
      sqlite3_bind_int64(ins.get(), 1, key += order_key_gap);
      sqlite3_bind_int(ins.get(), 2, r.deleted ? 1 : 0);
      // `col` advances only for fields that have a column, while `f` counts all fields. The texts
      // and numbers of a record are therefore indexed by field position, recno fields included.
      int col = 3;
      for (size_t f = 0; f < fields.size(); ++f) {
        if (fields[f].recno) continue;
        if (fields[f].kind == fieldkind::text)
          sqlite3_bind_text(ins.get(), col++, r.texts[f].data(), int(r.texts[f].size()), SQLITE_STATIC);
        else
          sqlite3_bind_double(ins.get(), col++, r.numbers[f]);
      }
      ok = sqlite3_step(ins.get()) == SQLITE_DONE;
      sqlite3_reset(ins.get());
    }
    if (!ok) err = sqlite3_errmsg(db);
  }
  // The log starts after the first records: a new file has no changes.
  ok = ok && (records.size() < change_log_from_records || add_change_log(db, table, err)) &&
       execute_sql(db, "PRAGMA user_version=" + std::to_string(layout_version), err) &&
       execute_sql(db, "COMMIT", err);
  // user_version is written in the same transaction as the tables, so an unfinished file never
  // passes for a current one. No ROLLBACK is needed, because closing the connection drops an open
  // transaction. A full disk is reported in preference to SQLite's own text.
  if (!ok) {
    std::string why = storage_failure(db);
    if (!why.empty()) err = why;
  }
  // sqlite3_close refuses while a statement is still open, so the statements above live in blocks
  // that end before it. A failed close does not replace an earlier error.
  if (sqlite3_close(db) != SQLITE_OK && ok) {
    err = "cannot be closed";
    ok = false;
  }
  // The commit has synced the file already; this catches a system that
  // only reports a failed write at the sync.
  return ok && sync_file(tmp, err);
}

}  // namespace zelvan::filelayout
