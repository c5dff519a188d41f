// The record stores: numbered records with fixed fields and a current record,
// one SQLite database file per store.
//
// On disk a store is a plain SQLite table named after its file ("mem" in
// mem.41c): one row per record, one typed column per field, a column for the
// deleted mark and an order key, so that record numbers are positions and
// inserting a record writes one row. The field definitions and the current
// record sit in two small tables beside it; README.md describes the layout
// for users' own tools.
//
// A store keeps all its records in memory. Each operation (a key press, a
// timer tick, a window edit, a slice of a running program) starts with
// db::beginop(), which takes the working folder's operation lock (so the
// operations of all instances on a folder run one after another) and makes
// every store check on its first use whether another instance committed
// meanwhile (PRAGMA data_version) and reload if so. It ends with
// db::commitop(), which writes the changed fields back, one BEGIN
// IMMEDIATE ... COMMIT per store, and releases the lock. A commit that fails
// is rolled back in the file and in memory alike. So other instances only
// ever see whole operations, and a process killed at any moment leaves each
// file at an operation boundary.
//
// Opening: shared (any number of instances) or exclusive (only this one; the
// operations that empty, compact or restructure a store need it). Both are a
// flock() on a lock file beside the database, so an exclusive open fails at
// once while any other instance has the store open, and a shared open waits
// briefly while an exclusive holder finishes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace zelvan {

namespace db {
// Moves at every operation boundary; a store looks for other instances'
// commits once per value (kept here so that the check is inline).
extern std::uint64_t opcounter;
}  // namespace db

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
  // Opens an existing store file. Nothing is written to a file that turns
  // out not to be a store.
  bool open(const std::string& path, bool exclusive, std::string& err);
  // Closes without writing pending changes (call db::commitop first).
  void close();
  // Closes and opens the same file again, shared or exclusive. On failure the
  // store is opened shared again when possible, and false is returned.
  bool reopen(bool exclusive, std::string& err);
  bool isopen() const { return db_ != nullptr; }
  bool isexclusive() const { return exclusive_; }
  const std::string& path() const { return path_; }
  const std::string& name() const { return name_; }

  // --- current record ----------------------------------------------------
  // Records count from 1. recno() is 0 at begin-of-store and reccount()+1 at
  // end-of-store. Deleted records are passed over as if absent.
  bool go(int n);  // false (and end-of-store) when n names no visible record
  void gofirst();
  void golast();
  void skip(int k = 1);
  int recno() { touch(); return pos_; }
  bool bof() { touch(); return pos_ == 0; }
  bool eof() { touch(); return pos_ > int(recs_.size()); }
  // Visible records.
  int count();
  // Record numbers in use, deleted records included.
  int reccount() { touch(); return int(recs_.size()); }

  // --- fields ------------------------------------------------------------
  const std::vector<fielddef>& fields() { touch(); return fields_; }
  int fieldcount() { touch(); return int(fields_.size()); }
  int fieldindex(std::string_view name);  // -1 when there is no such field
  bool hasfield(std::string_view name) { return fieldindex(name) >= 0; }

  // Readers of the current record. At begin- or end-of-store, or for an
  // unknown field, they give the empty text, 0 or false.
  const std::string& raw(std::string_view field);  // as stored
  std::string text(std::string_view field);        // trimmed
  double num(std::string_view field);
  bool logical(std::string_view field);
  const std::string& raw(int field);
  double num(int field);

  // Writers of the current record; ignored at begin- or end-of-store. Texts
  // longer than the field are cut to its width. Setting a number field from
  // text takes the leading number of the text.
  void set(std::string_view field, std::string_view value);
  void setnum(std::string_view field, double value);
  void setlogical(std::string_view field, bool value);
  void set(int field, std::string_view value);
  void setnum(int field, double value);

  // Reads and writes of record n without moving the cursor (n counted from 1,
  // deleted records included). Out-of-range records read as empty.
  const std::string& rawat(int n, int field);
  double numat(int n, int field);
  void setat(int n, int field, std::string_view value);
  void setnumat(int n, int field, double value);

  // --- records -----------------------------------------------------------
  void appendblank();  // a new last record; the cursor moves to it
  // A new blank record at position n (1 to reccount()+1); the records from n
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

  // --- transactions (driven by db::beginop and db::commitop) -------------
  bool dirty() const { return changed_; }
  // Changed records, or a current record that moved since the last commit.
  bool needsflush() const { return changed_ || (db_ && pos_ != savedpos_); }
  // Writes pending changes in one transaction. On failure the file is left as
  // it was and memory is put back to it.
  bool flush(std::string& err);
  // The two halves of flush, for commits of several stores together: begin()
  // takes the write lock and writes, finish() commits; abort() rolls back
  // what begin() wrote and puts memory back.
  bool begin(std::string& err);
  bool finish(std::string& err);
  void abort();
  // Drops pending changes and reloads from the file.
  void discard();
  // Makes the next use check for other instances' commits.
  void invalidate() { checkedseq_ = 0; }
  // Changes whenever a record, a field or the structure changes, by this
  // instance or (seen at a reload) by another: caches built on the contents
  // compare it.
  std::uint64_t generation() { touch(); return gen_; }
  // Changes only when the fields change (their names, kinds or order): what
  // a field index looked up by name stays right for.
  std::uint64_t schemageneration() { touch(); return schemagen_; }
  // The SQLite result code of the last failure (SQLITE_BUSY and the like).
  int lastcode() const { return lastcode_; }

 private:
  struct cell {
    std::string s;
    double d = 0;
    bool dirty = false;
  };
  struct rec {
    std::vector<cell> c;
    std::int64_t key = 0;      // order key
    std::int64_t diskkey = 0;  // the key of its row in the file; 0: not written yet
    std::uint64_t uid = 0;     // identity in memory, for undoing a failed commit
    bool deleted = false;
    bool deldirty = false;
    bool dirty = false;        // some change of this record is pending
  };
  struct undo {
    std::uint64_t uid;
    int field;  // -1: the deleted mark
    cell old;
  };
  struct snapshot {
    std::vector<fielddef> fields;
    std::vector<rec> recs;
    size_t undomark = 0;
    size_t droppedmark = 0;
  };

  void touch() {
    if (checkedseq_ != db::opcounter && db_) recheck();
  }
  void recheck();
  bool load(std::string& err);
  bool loadschema(std::string& err);
  bool readlayout(std::string& err);
  bool convertold(std::string& err);
  void prepare();
  void finalize();
  bool lock(bool exclusive, std::string& err);
  void unlock();
  void note(rec& r, int f);
  void restructure();
  void undomemory();
  void settled();
  void rebuildmap();
  void newrec(rec& r);
  std::int64_t keybetween(int index);
  bool exec(const std::string& sql, std::string& err);
  bool run(sqlite3_stmt* st, const char* sql, std::string& err);
  std::string fail(const std::string& what);
  cell* cellat(int field);
  bool putcell(int f, cell& c, std::string_view value);
  std::string formatnumber(const fielddef& f, double d, bool fixedwidth) const;
  double numof(int index, int field) const;
  bool writeschema(std::string& err);
  bool writerecords(bool otherscommitted, std::string& err);
  void vacuumifsparse();

  std::string name_, path_, table_;
  sqlite3* db_ = nullptr;
  int lockfd_ = -1;
  bool exclusive_ = false;
  std::vector<fielddef> fields_;
  std::vector<int> column_;  // field -> column of the SELECT, -1 for a record-number field
  // Field indexes by name, open addressing on a hash of the whole name;
  // rebuilt with the fields.
  std::vector<int> fieldslots_;
  std::uint64_t schemagen_ = 1;
  std::vector<rec> recs_;
  int pos_ = 1;
  int savedpos_ = -1;
  // Pending changes since the last commit.
  bool changed_ = false;
  bool emptied_ = false;
  bool schemachanged_ = false;
  bool intx_ = false;
  bool bigdelete_ = false;
  std::vector<rec> dropped_;  // records on disk that compaction or emptying removed
  std::vector<undo> undo_;
  std::unique_ptr<snapshot> snap_;
  std::uint64_t nextuid_ = 1;
  std::int64_t txversion_ = -1;
  int lastcode_ = 0;
  std::uint64_t gen_ = 1;
  std::int64_t version_ = -1;
  std::uint64_t checkedseq_ = 0;
  sqlite3_stmt* stversion_ = nullptr;
  sqlite3_stmt* stinsert_ = nullptr;
  sqlite3_stmt* stdelmark_ = nullptr;
  sqlite3_stmt* stdrop_ = nullptr;
  sqlite3_stmt* strekey_ = nullptr;
  sqlite3_stmt* stcursor_ = nullptr;
  sqlite3_stmt* stbegin_ = nullptr;   // BEGIN IMMEDIATE and COMMIT, run at
  sqlite3_stmt* stcommit_ = nullptr;  // every commit: parsed once
  std::vector<sqlite3_stmt*> stupdate_;  // per field, prepared on first use
  static const std::string emptytext_;
};

// A field of a store taken by name, looked up again only when the store's
// fields change: for code that reads the same fields on every step of a
// running program.
class fieldref {
 public:
  fieldref(store& s, std::string_view name) : s_(s), name_(name) {}
  int index() {
    const std::uint64_t g = s_.schemageneration();
    if (g != gen_) {
      index_ = s_.fieldindex(name_);
      gen_ = g;
    }
    return index_;
  }
  operator int() { return index(); }

 private:
  store& s_;
  std::string name_;
  int index_ = -1;
  std::uint64_t gen_ = 0;
};

namespace db {

// The stores of the calculator, by name.
extern store stack, memoria, templ, flags, mapuser, tones, prgcolors, prgdictionary,
    trace, xtoa, obj, extmem, config, back_picts;

// "template" is the store's name even though C++ reserves the word.
store* byname(std::string_view name);
std::vector<store*> all();

// The working folder's operation lock, a file beside the stores; "" for none
// (stores used on their own, as the tests of this layer do).
void setoplock(const std::string& path);
// Operation boundaries. beginop() waits at most 5 s for another instance's
// operation to end; false (and nothing may change) when it does not.
bool beginop();
bool commitop();
// The last failure, for a message: "Store busy: stack" or the store's name
// with SQLite's own text.
const std::string& lasterror();
// Takes the message of a failure since the last call; false when none.
bool takefailure(std::string& message);
// A failure is waiting to be taken.
bool failurepending();
std::uint64_t opseq();

// The current store, for routines that must leave it as they found it.
store* current();
void select(store& s);

}  // namespace db

}  // namespace zelvan
