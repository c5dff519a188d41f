// One record store: its records in memory with the cursor and the fields
// (records.cpp), its SQLite file and the transactions that write it
// (persistence.cpp, with the layout in filelayout.h and the conversion of
// older files in legacyconvert.cpp), and its copies to and from text files
// (storetext.cpp).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "store/operationlock.h"

struct sqlite3;
struct sqlite3_stmt;

namespace zelvan {

enum class fieldkind { text, number, logical };

struct fielddef {
  std::string name;
  fieldkind kind = fieldkind::text;
  int width = 20;    // characters; for numbers, the width in fixed-width files
  int decimals = 0;  // numbers only: decimals in text files
  // A number field that always holds the record number (a program step's
  // number): it has no column on disk, so inserting or deleting a record
  // renumbers nothing. Writes to it are ignored.
  bool recno = false;
};

// The three text forms stores are copied to and from.
enum class fileform {
  fixed,  // each field filled out to its width, no separator
  blank,  // fields trimmed, separated by one blank
  comma,  // fields separated by commas, texts between double quotes
};

class store {
 public:
  explicit store(std::string name);
  ~store();
  store(const store&) = delete;
  store& operator=(const store&) = delete;

  // --- opening -----------------------------------------------------------
  // Makes a new store file with these fields and no records. Fails when the
  // file exists. The file appears complete or not at all.
  bool create(const std::string& path, const std::vector<fielddef>& fields,
              std::string& err);
  // The same with its first records, each given as texts in field order
  // (set as set() sets them): the file appears with all of them or not at
  // all, so a process killed while it is made leaves nothing under `path`.
  bool create(const std::string& path, const std::vector<fielddef>& fields,
              const std::vector<std::vector<std::string>>& rows, std::string& err);
  // Opens an existing store file. Nothing is written to a file that turns
  // out not to be a store.
  bool open(const std::string& path, bool exclusive, std::string& err);
  // Opens an existing store file only to read it, as in a folder this user
  // cannot write: no lock file, no journal; a commit of changes fails.
  bool open_readonly(const std::string& path, std::string& err);
  // Closes without writing pending changes (call db::commitop first).
  void close();
  // Closes and opens the same file again, shared or exclusive. On failure the
  // store is opened shared again when possible, and false is returned.
  bool reopen(bool exclusive, std::string& err);
  bool isopen() const { return connection_ != nullptr; }
  bool isexclusive() const { return exclusive_; }
  const std::string& path() const { return path_; }
  const std::string& name() const { return name_; }

  // --- current record ----------------------------------------------------
  // Records count from 1. record_number() is 0 at begin-of-store and record_count()+1 at
  // end-of-store. Deleted records are passed over as if absent.
  bool go(int n);  // false (and end-of-store) when n names no visible record
  void go_first();
  void go_last();
  void skip(int k = 1);
  int record_number() { see_other_commits(); return cursor_; }
  bool at_begin() { see_other_commits(); return cursor_ == 0; }
  bool at_end() { see_other_commits(); return cursor_ > int(records_.size()); }
  // Visible records.
  int count();
  // Record numbers in use, deleted records included.
  int record_count() { see_other_commits(); return int(records_.size()); }

  // --- fields ------------------------------------------------------------
  const std::vector<fielddef>& fields() { see_other_commits(); return fields_; }
  int fieldcount() { see_other_commits(); return int(fields_.size()); }
  int fieldindex(std::string_view name);  // -1 when there is no such field
  bool hasfield(std::string_view name) { return fieldindex(name) >= 0; }

  // Readers of the current record. At begin- or end-of-store, or for an
  // unknown field, they give the empty text, 0 or false.
  const std::string& raw(std::string_view field);  // as stored
  std::string text(std::string_view field);        // trimmed
  double number(std::string_view field);
  bool logical(std::string_view field);
  const std::string& raw(int field);
  double number(int field);

  // Writers of the current record; ignored at begin- or end-of-store. Texts
  // longer than the field are cut to its width. Setting a number field from
  // text takes the leading number of the text.
  void set(std::string_view field, std::string_view value);
  void set_number(std::string_view field, double value);
  void setlogical(std::string_view field, bool value);
  void set(int field, std::string_view value);
  void set_number(int field, double value);

  // Reads and writes of record n without moving the cursor (n counted from 1,
  // deleted records included). Out-of-range records read as empty.
  const std::string& raw_in(int n, int field);
  double number_in(int n, int field);
  void set_in(int n, int field, std::string_view value);
  void set_number_in(int n, int field, double value);

  // --- records -----------------------------------------------------------
  void appendblank();  // a new last record; the cursor moves to it
  // A new blank record at position n (1 to record_count()+1); the records from n
  // on move down by one. The cursor moves to it.
  void insertblank(int n);
  void remove();       // marks the current record deleted; cursor stays put
  void compact();      // drops deleted records, renumbering the rest
  void empty();        // drops every record
  // Finds the first visible record (from the top, or from the current record
  // onward) for which test() is true, with the cursor on the record under
  // test. Not found leaves the cursor at end-of-store.
  bool locate(const std::function<bool()>& test, bool fromcurrent = false);

  // --- structure ---------------------------------------------------------
  // New fields go after the last one, filled with `fill` in every record.
  bool addfield(const fielddef& f, std::string_view fill = "");
  bool dropfield(std::string_view name);

  // --- text files --------------------------------------------------------
  // Writes every visible record, one line each. `only` limits and orders the
  // fields (empty: all).
  bool copyto(const std::string& file, fileform form, std::string& err,
              const std::vector<std::string>& only = {});
  // Appends one record per line of the file. In the blank form, when
  // `restinlast` is set, the last field takes the rest of the line.
  bool appendfrom(const std::string& file, fileform form, std::string& err,
                  const std::vector<std::string>& only = {}, bool restinlast = false);

  // --- writes kept aside ---------------------------------------------------
  // A layer above that keeps this store's values decoded (state/value.h)
  // keeps their writes aside and hands them over when `write(owner)` is
  // called: before the store is next read as text, changed in any other way,
  // or committed. One owner at a time; a new one has the last one write first.
  void defer_write(void (*write)(void*), void* owner) {
    if (deferred_pending_ && owner != deferred_owner_) write_deferred();
    deferred_write_ = write;
    deferred_owner_ = owner;
    deferred_pending_ = true;
  }

  // --- transactions (driven by db::beginop and db::commitop) -------------
  bool dirty() { write_deferred(); return has_changes_; }
  // Changed records, or a current record that moved since the last commit.
  bool needsflush() {
    write_deferred();
    return has_changes_ || (connection_ && cursor_ != committed_cursor_);
  }
  // Writes pending changes in one transaction. On failure the file is left as
  // it was and memory is put back to it.
  bool flush(std::string& err);
  // The two halves of flush, for commits of several stores together: begin()
  // takes the write lock and writes, finish() commits; abort() rolls back
  // what begin() wrote and puts memory back.
  bool begin(std::string& err);
  bool finish(std::string& err);
  void abort();
  // The new contents of every record the begun transaction changes, for the
  // redo journal (redojournal.h); false when its fields changed.
  bool redo_image(std::string& out);
  // Drops pending changes and reloads from the file.
  void discard();
  // Makes the next use check for other instances' commits.
  void invalidate() { checked_at_operation_ = 0; }
  // Changes whenever a record, a field or the structure changes, by this
  // instance or (seen at a reload) by another: caches built on the contents
  // compare it.
  std::uint64_t generation() { see_other_commits(); return generation_; }
  // What the last reload changed, for caches that follow records instead of
  // reading them all again: each entry inserted, removed or rewrote `count`
  // records from `first` on, applied in order, numbered as the records were
  // at that point. Given only when the generation moved by that reload
  // alone since `since`, with the same fields; nullptr otherwise.
  struct rowchange {
    enum kind_t : unsigned char { insert, remove, edit } kind;
    int first;
    int count;
  };
  const std::vector<rowchange>* reload_changes_since(std::uint64_t since) {
    see_other_commits();
    if (!reload_changes_known_ || since + 1 != generation_ || reload_generation_ != generation_) return nullptr;
    return &reload_changes_;
  }
  // Changes only when the fields change (their names, kinds or order): what
  // a field index looked up by name stays right for.
  std::uint64_t schemageneration() { see_other_commits(); return schema_generation_; }
  // The SQLite result code of the last failure (SQLITE_BUSY and the like).
  int last_sqlite_code() const { return last_code_; }
  // How this store took in other instances' commits so far: reading every
  // record, or only the rows the file's change log names.
  struct reloadcounts {
    std::uint64_t whole = 0;
    std::uint64_t logged = 0;
  };
  reloadcounts reloads() const { return reloads_; }
  // The file's change log is there and followed.
  bool follows_change_log() const { return change_log_; }

 private:
  struct cell {
    std::string text;
    double number = 0;
    bool changed = false;  // the next commit writes it
  };
  struct record {
    std::vector<cell> cells;
    std::int64_t order_key = 0;
    std::int64_t stored_key = 0;  // the order key of its row in the file; 0: not written yet
    std::uint64_t identity = 0;   // in memory, for undoing a failed commit
    bool deleted = false;
    bool deleted_mark_changed = false;
    bool changed = false;         // some change of this record is pending
  };
  // What a change replaced, for putting memory back after a failed commit.
  struct undo_entry {
    std::uint64_t identity;
    int field;  // -1: the deleted mark
    cell old;
  };
  // Memory as it was before the first field change of an operation.
  struct memory_snapshot {
    std::vector<fielddef> fields;
    std::vector<record> records;
    size_t undo_mark = 0;
    size_t dropped_mark = 0;
  };

  void write_deferred() {
    if (!deferred_pending_) return;
    deferred_pending_ = false;
    deferred_write_(deferred_owner_);
  }

  // Once per operation: reloads when another instance committed meanwhile.
  void see_other_commits() {
    if (checked_at_operation_ != db::operation_counter && connection_) reload_if_others_committed();
  }

  // records.cpp: records, cursor and fields in memory.
  void rebuild_field_index();
  void init_new_record(record& r);
  cell* current_cell(int field);
  double number_at(int index, int field) const;
  bool would_change(int field, const cell& c, std::string_view value) const;
  void note_change(record& r, int field);
  std::int64_t order_key_before(int index);
  void begin_field_change();
  std::string format_number(const fielddef& f, double value, bool fixedwidth) const;

  // persistence.cpp: the file, loading and the transactions.
  void reload_if_others_committed();
  bool load_records(std::string& err);
  bool load_fields(std::string& err);
  void prepare_statements();
  void finalize_statements();
  bool take_file_lock(bool exclusive, std::string& err);
  void release_file_lock();
  bool execute(const std::string& sql, std::string& err);
  bool run_statement(sqlite3_stmt* st, const char* sql, std::string& err);
  std::string failure_text(const std::string& what);
  bool write_columns(std::string& err);
  bool write_records(bool otherscommitted, std::string& err);
  bool save_cursor(std::string& err);
  void mark_committed();
  void restore_committed_memory();
  void vacuum_if_sparse();

  // legacyconvert.cpp: files of the older chunk layout.
  bool convert_chunk_layout(std::string& err);

  std::string name_, path_, table_;
  sqlite3* connection_ = nullptr;
  int lock_fd_ = -1;
  bool exclusive_ = false;
  std::vector<fielddef> fields_;
  // Field -> column of the SELECT that loads the records, -1 for a
  // record-number field.
  std::vector<int> select_column_;
  // Field indexes by name, open addressing on a hash of the whole name;
  // rebuilt with the fields.
  std::vector<int> field_slots_;
  std::uint64_t schema_generation_ = 1;
  std::vector<record> records_;
  int cursor_ = 1;
  int committed_cursor_ = -1;
  // Pending changes since the last commit.
  bool has_changes_ = false;
  bool emptied_ = false;
  bool fields_changed_ = false;
  bool in_transaction_ = false;
  bool large_delete_ = false;
  std::vector<record> dropped_records_;  // records on disk that compaction or emptying removed
  std::vector<undo_entry> undo_log_;
  std::unique_ptr<memory_snapshot> snapshot_;
  std::uint64_t next_identity_ = 1;
  std::int64_t transaction_version_ = -1;
  int last_code_ = 0;
  std::uint64_t generation_ = 1;
  // The last reload's changes against memory before it (reload_changes_since).
  std::vector<rowchange> reload_changes_;
  std::uint64_t reload_generation_ = 0;
  bool reload_changes_known_ = false;
  void note_reload_changes(const std::vector<record>& before, const std::vector<record>& after, bool samefields);
  bool note_row_change(rowchange::kind_t kind, int at);
  // The change log of the file (filelayout.h): there and complete; the last
  // sequence number memory has taken in (-1: unknown); the rows this
  // instance's begun commit logs, which a reload after it skips; records
  // whose order is not their keys' (a key taken again after a clash), which
  // only a whole reload puts right.
  bool change_log_ = false;
  std::int64_t log_seq_ = -1;
  std::int64_t own_first_ = 0, own_last_ = -1;
  bool keys_unsorted_ = false;
  // The log named a change of _fields that altered no table (a tool's).
  bool fields_stale_ = false;
  // A log found missing is made again once, at the next commit.
  bool log_repair_due_ = false;
  bool log_made_in_transaction_ = false;
  bool log_triggers_checked_ = false;
  reloadcounts reloads_;
  sqlite3_stmt* read_changes_ = nullptr;
  sqlite3_stmt* read_last_change_ = nullptr;
  sqlite3_stmt* select_row_ = nullptr;
  sqlite3_stmt* prune_changes_ = nullptr;
  void prepare_log_statements();
  std::int64_t last_logged_change();
  int apply_logged_changes();
  void read_record(sqlite3_stmt* q, record& r);
  std::int64_t data_version_ = -1;
  std::uint64_t checked_at_operation_ = 0;
  sqlite3_stmt* read_data_version_ = nullptr;
  // Kept prepared across reloads: the schema's version (the fields are read
  // again only when it moved) and the SELECT of every record.
  sqlite3_stmt* read_schema_version_ = nullptr;
  sqlite3_stmt* select_records_ = nullptr;
  std::int64_t schema_version_ = -1;
  sqlite3_stmt* insert_row_ = nullptr;
  sqlite3_stmt* set_deleted_mark_ = nullptr;
  sqlite3_stmt* delete_row_ = nullptr;
  sqlite3_stmt* move_row_ = nullptr;
  sqlite3_stmt* save_cursor_ = nullptr;
  sqlite3_stmt* begin_immediate_ = nullptr;  // BEGIN IMMEDIATE and COMMIT, run at
  sqlite3_stmt* commit_ = nullptr;           // every commit: parsed once
  // Per set of fields changed together in one record (the field indexes,
  // two bytes each), prepared on first use: a record's changes are one
  // UPDATE, so one trigger run and one log row.
  std::vector<std::pair<std::string, sqlite3_stmt*>> update_fields_;
  void (*deferred_write_)(void*) = nullptr;
  void* deferred_owner_ = nullptr;
  bool deferred_pending_ = false;
  static const std::string empty_text_;
};

// A field of a store taken by name, looked up again only when the store's
// fields change: for code that reads the same fields on every step of a
// running program.
class fieldref {
 public:
  fieldref(store& s, std::string_view name) : store_(s), name_(name) {}
  int index() {
    const std::uint64_t g = store_.schemageneration();
    if (g != schema_generation_) {
      index_ = store_.fieldindex(name_);
      schema_generation_ = g;
    }
    return index_;
  }
  operator int() { return index(); }

 private:
  store& store_;
  std::string name_;
  int index_ = -1;
  std::uint64_t schema_generation_ = 0;
};

}  // namespace zelvan
