// How a store lies in its SQLite file, for the parts of the store layer that
// read and write it: the records table named after the file with its
// _order and _deleted columns and one column per field, the _fields table
// that defines the fields, and the _state table that names the records
// table and keeps the cursor. PRAGMA user_version gives the layout.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "store/recordstore.h"

namespace zelvan::filelayout {

// The version of the file layout, in PRAGMA user_version. Files without it
// (0) hold the records packed in chunks and are converted when opened.
constexpr int layout_version = 2;
// Order keys of consecutive records lie this far apart, so that many
// records can go in between before keys are handed out anew.
constexpr std::int64_t order_key_gap = std::int64_t(1) << 16;

// The field kinds as the _fields table writes them: "C", "N" and "L".
const char* kind_code(fieldkind k);
fieldkind kind_from_code(std::string_view code);
// The declared type of a field's column.
const char* column_type(const fielddef& f);
// Field names become column names, so only plain identifiers are accepted;
// a leading underscore is the layout's own.
bool is_valid_field_name(std::string_view name);
std::string quote_identifier(std::string_view id);
// The records table is named after the file: "mem" for mem.41c.
std::string table_name_for(const std::string& path);
// INSERT of a whole row: the order key, the deleted mark, then the field
// columns in field order, as parameters.
std::string insert_row_sql(const std::string& table, const std::vector<fielddef>& fields);

// A prepared statement that is finalized when it goes out of scope.
class statement {
 public:
  statement(sqlite3* db, const std::string& sql) {
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &handle_, nullptr) != SQLITE_OK) handle_ = nullptr;
  }
  ~statement() { sqlite3_finalize(handle_); }
  statement(const statement&) = delete;
  statement& operator=(const statement&) = delete;
  sqlite3_stmt* get() { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }

 private:
  sqlite3_stmt* handle_ = nullptr;
};

bool execute_sql(sqlite3* db, const std::string& sql, std::string& err);
// The first column of the first row, or -1.
std::int64_t query_int(sqlite3* db, const char* sql);
bool has_table(sqlite3* db, const char* name);

// Opens an existing file for reading and writing, with the busy timeout and
// the durability every store connection has. A link is not followed, and a
// double-quoted name that names no column is an error, never a string.
bool open_connection(const std::string& path, sqlite3*& db, std::string& err);
// Opens an existing file for reading only, in a folder where no journal or
// lock file can be made.
bool open_connection_readonly(const std::string& path, sqlite3*& db, std::string& err);

// What the system said about the last failure on the connection when it is
// something the user can act on ("disk full", "file size limit reached"),
// else "".
std::string storage_failure(sqlite3* db);
// The same for an errno.
std::string storage_failure_of(int errnum);

// The fields of `fields` that have no column of their name in `table`
// (renamed or dropped by another program), separated by ", ".
std::string fields_without_column(sqlite3* db, const std::string& table, const std::vector<fielddef>& fields);

// The value a number or logical field takes from a text: its leading
// number, or for a logical true on the words that mean yes.
double number_from_text(fieldkind kind, std::string_view text);

// Writes what the file holds to the disk, and its folder's entry (after a
// rename into it): false with the reason when the system refuses.
bool sync_file(const std::string& path, std::string& err);
bool sync_folder_of(const std::string& path, std::string& err);

enum class layout_kind {
  none,     // not a store (why says what is wrong)
  chunks,   // the chunk layout of older files
  current,  // this layout
};
// Nothing is written to find out.
layout_kind layout_of(sqlite3* db, std::string& why);

// The change log: the _changes table, one row per record row inserted,
// rewritten or deleted (by its order key), per change of _state and per
// change of _fields, numbered in commit order, and the triggers that write
// it. Triggers, so that every writer of the file (this program, an older
// build of it, any SQLite tool) logs its changes without knowing of the log;
// another instance then reads only the rows the log names. Committers keep
// the last `change_log_kept` rows.
constexpr std::int64_t change_log_kept = 4096;
// Stores of fewer records have no log: reading such a store whole costs
// about what following the log does, and the log's page would add a write
// to every commit (the stack's, at nearly every key). A store gets its log
// when it has grown to this many.
constexpr size_t change_log_from_records = 128;
// Creates what is missing of the log for the records table `table`.
bool add_change_log(sqlite3* db, const std::string& table, std::string& err);
// The table and every trigger are there, the record triggers on `table`.
bool has_change_log(sqlite3* db, const std::string& table);
// Some trigger of the log is there (whose inserts fail without the table).
bool has_change_triggers(sqlite3* db);

// Replaces the _fields table's rows with these fields.
bool write_field_table(sqlite3* db, const std::vector<fielddef>& fields, std::string& err);

// One record as the layout writes it: its cells in field order (a text
// field's value in texts, any other in numbers).
struct plain_record {
  std::vector<std::string> texts;
  std::vector<double> numbers;
  bool deleted = false;
};

// Builds a complete store file at `tmp` (which must not exist) in rollback
// mode, so that once closed it is a single file that can be renamed into
// place.
bool build_store_file(const std::string& tmp, const std::string& table, const std::vector<fielddef>& fields,
                      const std::vector<plain_record>& records, int cursor, std::string& err);

}  // namespace zelvan::filelayout
