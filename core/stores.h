// The record stores: numbered records with fixed fields and a current record,
// one SQLite database file per store.
//
// A store keeps all its records in memory. Each operation (a key press, a
// timer tick, a window edit, a slice of a running program) starts with
// db::beginop(), which makes every store check on its first use whether
// another instance committed meanwhile (PRAGMA data_version) and reload if so,
// and ends with db::commitop(), which writes what changed back in one
// transaction per store. So other instances only ever see whole operations,
// and a process killed at any moment leaves each file at an operation
// boundary.
//
// Opening: shared (any number of instances) or exclusive (only this one; the
// operations that empty, compact or restructure a store need it). Both are a
// flock() on a lock file beside the database, so an exclusive open fails at
// once while any other instance has the store open, and a shared open waits
// briefly while an exclusive holder finishes.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace zelvan {

enum class fieldkind { text, number, logical };

struct fielddef {
  std::string name;
  fieldkind kind = fieldkind::text;
  int width = 20;    // characters; for numbers, the width in fixed-width files
  int decimals = 0;  // numbers only: decimals in text files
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
  bool dirty() const { return rewrite_ || !dirtychunks_.empty() || firstnew_ >= 0; }
  // Changed records, or a current record that moved since the last commit.
  bool needsflush() const { return dirty() || (db_ && pos_ != savedpos_); }
  // Writes pending changes in one transaction.
  bool flush(std::string& err);
  // Drops pending changes and reloads from the file.
  void discard();
  // Makes the next use check for other instances' commits.
  void invalidate() { checkedseq_ = 0; }
  // Changes whenever a record, a field or the structure changes, by this
  // instance or (seen at a reload) by another: caches built on the contents
  // compare it.
  std::uint64_t generation() { touch(); return gen_; }

 private:
  struct cell {
    std::string s;
    double d = 0;
    bool dirty = false;
  };
  struct rec {
    std::vector<cell> c;
    bool deleted = false;
    bool deldirty = false;
  };

  void touch();
  bool load(std::string& err);
  bool loadschema(std::string& err);
  void prepare();
  void finalize();
  bool lock(bool exclusive, std::string& err);
  void unlock();
  void markdirty(int r, int f);
  cell* cellat(int field);
  void forgetchanges();
  void restructure();
  bool fullrewrite(std::string& err);
  bool writechunk(int chunk, std::string& err);
  bool mergeothers(std::string& err);
  std::string encodechunk(const std::vector<rec>& recs, int first, int n) const;
  bool decodechunk(const unsigned char* p, size_t size, int n, std::vector<rec>& out) const;
  bool readrecords(std::vector<rec>& recs, std::string& err);
  void putcell(int f, cell& c, std::string_view value);
  std::string formatnumber(const fielddef& f, double d, bool fixedwidth) const;

  std::string name_, path_;
  sqlite3* db_ = nullptr;
  int lockfd_ = -1;
  bool exclusive_ = false;
  std::vector<fielddef> fields_;
  std::vector<std::pair<std::string, int>> fieldmap_;  // sorted by name
  std::vector<rec> recs_;
  int pos_ = 1;
  std::vector<std::pair<int, int>> dirtylist_;  // (record index, field index)
  int firstnew_ = -1;      // index of the first appended record not yet written
  bool rewrite_ = false;   // structure changed: the whole file is rewritten
  struct cachedfield {
    std::string name;
    int index = -1;
    std::uint64_t gen = 0;
  };
  cachedfield fieldcache_[16];
  std::uint64_t schemagen_ = 1;
  std::uint64_t gen_ = 1;
  std::int64_t version_ = -1;
  std::uint64_t checkedseq_ = 0;
  sqlite3_stmt* stversion_ = nullptr;
  void closecursor();
  sqlite3_stmt* stcursor_ = nullptr;
  int savedpos_ = -1;
  sqlite3_stmt* stputchunk_ = nullptr;
  sqlite3_stmt* stcutchunks_ = nullptr;
  std::set<int> dirtychunks_;
  static const std::string emptytext_;
};

namespace db {

// The stores of the calculator, by name.
extern store stack, memoria, templ, flags, mapuser, tones, prgcolors, prgdictionary,
    trace, xtoa, obj, extmem, config, back_picts;

// "template" is the store's name even though C++ reserves the word.
store* byname(std::string_view name);
std::vector<store*> all();

// Operation boundaries.
void beginop();
bool commitop();
// The last commit failure, for a message.
const std::string& lasterror();
std::uint64_t opseq();

// The current store, for routines that must leave it as they found it.
store* current();
void select(store& s);

}  // namespace db

}  // namespace zelvan
