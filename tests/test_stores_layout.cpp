// The file layout of the stores as other SQLite tools see it, the
// conversion of files of the older chunk layout, and commits that fail.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "store/stores.h"
#include "base/numformat.h"
#include "tests/support.h"

using namespace zelvan;
namespace fs = std::filesystem;
using zelvan::testing::runlines;
using zelvan::testing::shown;

namespace {

struct tempdir : zelvan::testing::tempfolder {
  tempdir() : tempfolder(true) {}
};

// A plain connection, as a user's tool would open the file.
struct sqlfile {
  sqlite3* db = nullptr;
  // The create flag lets writeoldlayout() build a new file through this same type.
  explicit sqlfile(const std::string& path) {
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  }
  ~sqlfile() { sqlite3_close(db); }
  // The rows of a query, each row its columns joined by "|".
  std::vector<std::string> rows(const std::string& sql) {
    std::vector<std::string> out;
    sqlite3_stmt* st = nullptr;
    // A query that cannot be prepared comes back as a row with SQLite's message, so the failing
    // comparison prints the cause.
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return {"error: " + std::string(sqlite3_errmsg(db))};
    while (sqlite3_step(st) == SQLITE_ROW) {
      std::string r;
      for (int c = 0; c < sqlite3_column_count(st); ++c) {
        auto t = sqlite3_column_text(st, c);
        // A null column is written out as NULL to tell it from an empty text: the values 1 and
        // null give "1|NULL".
        r += (c ? "|" : "") + std::string(t ? reinterpret_cast<const char*>(t) : "NULL");
      }
      out.push_back(r);
    }
    // The statement has to be finalized here, because sqlite3_close() refuses to close a
    // connection that still has one.
    sqlite3_finalize(st);
    return out;
  }
  std::string one(const std::string& sql) {
    auto r = rows(sql);
    return r.empty() ? "<none>" : r[0];
  }
  bool exec(const std::string& sql) { return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK; }
};

std::string slurp(const std::string& f) {
  std::ifstream in(f, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The last value of the first field marks it as the record number: it is computed from the
// position and gets no column in the table.
std::vector<fielddef> stepfields() {
  return {{"step", fieldkind::number, 5, 0, true}, {"line", fieldkind::text, 20, 0}};
}

// Goes by record number up to record_count(), which also counts records deleted but not yet
// compacted.
std::vector<std::string> lines(store& s) {
  std::vector<std::string> v;
  for (int r = 1; r <= s.record_count(); ++r) v.push_back(s.raw_in(r, s.fieldindex("line")));
  return v;
}

// A file in the chunk layout older versions wrote: fields, cursor and the
// records packed into blobs (deleted byte; texts as varint length and bytes;
// numbers as the host's doubles).
void writeoldlayout(const std::string& path, const std::vector<std::pair<double, std::string>>& recs, int cursor,
                    bool damaged = false) {
  sqlfile f(path);
  ASSERT_TRUE(f.exec(
      "CREATE TABLE fields(ord INTEGER PRIMARY KEY, name TEXT NOT NULL, kind TEXT NOT NULL, width INTEGER NOT NULL, decimals INTEGER NOT NULL);"
      "CREATE TABLE chunks(id INTEGER PRIMARY KEY, n INTEGER NOT NULL, data BLOB NOT NULL);"
      "CREATE TABLE cursor(id INTEGER PRIMARY KEY, recno INTEGER NOT NULL);"
      "INSERT INTO fields VALUES(1, 'step', 'N', 5, 0), (2, 'line', 'C', 20, 0);"));
  ASSERT_TRUE(f.exec("INSERT INTO cursor VALUES(1, " + std::to_string(cursor) + ")"));
  // Packs 64 records into a chunk, with ids from 0: 150 records make chunks of 64, 64 and 22.
  for (size_t first = 0, id = 0; first < recs.size(); first += 64, ++id) {
    std::string blob;
    size_t n = std::min<size_t>(64, recs.size() - first);
    for (size_t i = first; i < first + n; ++i) {
      // Each record is a deleted byte of 0, the eight bytes of the double, a length byte and the
      // text, so "S42" takes 1 + 8 + 1 + 3 = 13 bytes.
      blob += char(0);
      char b[8];
      std::memcpy(b, &recs[i].first, 8);
      blob.append(b, 8);
      // A varint below 128 is a single byte, so writing the length directly holds for the short
      // texts used here.
      blob += char(recs[i].second.size());
      blob += recs[i].second;
    }
    // Cuts the end off each chunk, so the last record's length byte announces more text than is
    // left.
    if (damaged) blob.resize(blob.size() - 3);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(f.db, "INSERT INTO chunks VALUES(?, ?, ?)", -1, &st, nullptr);
    sqlite3_bind_int64(st, 1, std::int64_t(id));
    sqlite3_bind_int(st, 2, int(n));
    // SQLITE_TRANSIENT makes SQLite take its own copy of the blob, so the binding does not depend
    // on the string's lifetime.
    sqlite3_bind_blob(st, 3, blob.data(), int(blob.size()), SQLITE_TRANSIENT);
    ASSERT_EQ(sqlite3_step(st), SQLITE_DONE);
    sqlite3_finalize(st);
  }
}

}  // namespace

// What the README tells users about the layout, read with plain SQL.
TEST(StoreLayout, RegistersAndStepsReadWithPlainSql) {
  zelvan::testing::tempfolder f;
  // 1/2 into R01, 3 into R03, a program of three steps.
  auto r = runlines(f.str(),
                    "key 72 41 73 81\nkey 33 82 72\nkey 74\nkey 33 82 74\n"
                    "key 03 72 41 73 03\nshow reg 1\nshow reg 3\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string r1 = shown(r.out, "reg 1"), r3 = shown(r.out, "reg 3");
  // Compared as a number because the shown text depends on the display format; the text itself is
  // then expected in the file as it is.
  ASSERT_EQ(zelvan::text_to_double(r1), 0.5);
  sqlfile mem(f.file("mem.41c"));
  EXPECT_EQ(mem.one("PRAGMA user_version"), "2");
  auto all = mem.rows("SELECT * FROM mem ORDER BY _order");
  ASSERT_EQ(all.size(), 100u);
  // The expected row starts at the separator after _order, since the value of that key is not part
  // of what is checked. It then has the deleted mark 0, register number 1, the value and 25
  // further zeros.
  std::string row1 = "|0|1|" + r1;
  for (int i = 0; i < 25; ++i) row1 += "|0";
  EXPECT_EQ(all[1].substr(all[1].find('|')), row1) << "_order, _deleted, memnumber, mem, mem1 ... mem25";
  EXPECT_EQ(mem.rows("SELECT memnumber, rtrim(mem) FROM mem WHERE NOT _deleted ORDER BY _order LIMIT 4"),
            (std::vector<std::string>{"0|0", "1|" + r1, "2|0", "3|" + r3}));
  EXPECT_EQ(mem.one("SELECT group_concat(name || ':' || kind || ':' || width, ' ') FROM (SELECT * FROM _fields ORDER BY ord LIMIT 3)"),
            "memnumber:N:5 mem:C:24 mem1:C:24");
  EXPECT_EQ(mem.one("SELECT records FROM _state"), "mem");
  EXPECT_EQ(mem.one("SELECT typeof(memnumber) || ' ' || typeof(mem) FROM mem LIMIT 1"), "integer text");

  sqlfile prog(f.file("template.41c"));
  // The step numbers are made by the query from the order of the rows, as the table holds none.
  EXPECT_EQ(prog.rows("SELECT row_number() OVER (ORDER BY _order), line FROM template WHERE NOT _deleted"),
            (std::vector<std::string>{"1|1", "2|ENTER^", "3|2"}));
  EXPECT_EQ(prog.one("SELECT name || ' ' || recno FROM _fields WHERE ord = 1"), "step 1")
      << "a step's number is its record number and has no column";
  EXPECT_EQ(prog.one("SELECT cursor FROM _state"), "3");

  // A change made with plain SQL is what the calculator reads.
  ASSERT_TRUE(mem.exec("UPDATE mem SET mem = '2.25' WHERE memnumber = 1"));
  r = runlines(f.str(), "show reg 1\n");
  EXPECT_EQ(shown(r.out, "reg 1"), "2.25");
}

TEST(StoreLayout, InsertingWritesOneRowAndKeysSpreadOnlyWhenTheyRunOut) {
  tempdir d;
  std::string err;
  store s("template");
  ASSERT_TRUE(s.create(d.file("template.41c"), stepfields(), err)) << err;
  ASSERT_TRUE(s.open(d.file("template.41c"), false, err)) << err;
  // A plain list that gets the same inserts and deletions as the store and serves as the expected
  // order.
  std::vector<std::string> model;
  for (int i = 1; i <= 1000; ++i) {
    s.appendblank();
    s.set("line", "L" + std::to_string(i));
    model.push_back("L" + std::to_string(i));
  }
  ASSERT_TRUE(s.flush(err)) << err;
  sqlfile f(d.file("template.41c"));
  // The order keys before the insert. If they are unchanged afterwards, a record put in at the top
  // did not cause the 1000 others to be rewritten.
  auto keys = f.rows("SELECT _order FROM template ORDER BY _order");

  s.insertblank(1);
  s.set("line", "TOP");
  model.insert(model.begin(), "TOP");
  ASSERT_TRUE(s.flush(err)) << err;
  auto after = f.rows("SELECT _order FROM template WHERE line <> 'TOP' ORDER BY _order");
  EXPECT_EQ(after, keys) << "the other rows keep their keys";
  // This record was number 1 before the insert; its step reads 2 now although nothing wrote to it.
  s.go(2);
  EXPECT_EQ(s.number("step"), 2) << "the step number follows the position";

  // Many inserts at one place use up the keys between two records; the
  // neighbours are given new keys and the order holds.
  std::mt19937 rng(3);
  for (int i = 0; i < 300; ++i) {
    // The first hundred inserts all go in at 2 and the next hundred at 501, which uses up the keys
    // at those two places. The rest go to random places from 1 to one past the end.
    int at = i < 100 ? 2 : i < 200 ? 501 : int(rng() % (model.size() + 1)) + 1;
    s.insertblank(at);
    s.set("line", "I" + std::to_string(i));
    model.insert(model.begin() + (at - 1), "I" + std::to_string(i));
    // Every seventh round also deletes and compacts a random record, so that keys given up are
    // mixed with keys newly taken.
    if (i % 7 == 0) {
      int del = int(rng() % model.size()) + 1;
      s.go(del);
      s.remove();
      s.compact();
      model.erase(model.begin() + (del - 1));
    }
    // Flushing only every 50 rounds makes one commit carry many inserts and deletions together.
    if (i % 50 == 0) ASSERT_TRUE(s.flush(err)) << err;
  }
  ASSERT_TRUE(s.flush(err)) << err;
  // The order is checked three times: in memory, in the file by its keys, and below after a
  // reopen.
  EXPECT_EQ(lines(s), model);
  EXPECT_EQ(f.rows("SELECT line FROM template ORDER BY _order"), model) << "the file has the same order";
  s.close();
  ASSERT_TRUE(s.open(d.file("template.41c"), false, err));
  EXPECT_EQ(lines(s), model);
}

TEST(StoreLayout, AnOldFileIsConvertedOnceAndKeepsItsRecordsAndCursor) {
  tempdir d;
  std::vector<std::pair<double, std::string>> recs;
  // 150 records fill more than two chunks, so the conversion has to join chunks in the right
  // order, the last one only partly full.
  for (int i = 1; i <= 150; ++i) recs.emplace_back(i, "S" + std::to_string(i));
  writeoldlayout(d.file("template.41c"), recs, 42);
  std::string err;
  store s("template");
  ASSERT_TRUE(s.open(d.file("template.41c"), false, err)) << err;
  EXPECT_EQ(s.record_count(), 150);
  EXPECT_EQ(s.record_number(), 42);
  s.go(150);
  EXPECT_EQ(s.text("line"), "S150");
  EXPECT_EQ(s.number("step"), 150);
  EXPECT_TRUE(s.fields()[0].recno) << "program steps are numbered by position";
  EXPECT_FALSE(fs::exists(d.file("template.41c.bak"))) << "the old file goes once the new one is in place";
  s.close();
  sqlfile f(d.file("template.41c"));
  EXPECT_EQ(f.one("PRAGMA user_version"), "2");
  EXPECT_EQ(f.one("SELECT count(*) FROM template"), "150");
  EXPECT_EQ(f.one("SELECT count(*) FROM sqlite_schema WHERE name = 'chunks'"), "0");

  // A damaged old file is refused and left as it was.
  writeoldlayout(d.file("bad.41c"), recs, 1, true);
  // The bytes are kept to show that a refused conversion writes nothing into the old file.
  std::string before = slurp(d.file("bad.41c"));
  store b("bad");
  EXPECT_FALSE(b.open(d.file("bad.41c"), false, err));
  EXPECT_NE(err.find("damaged"), std::string::npos) << err;
  EXPECT_EQ(slurp(d.file("bad.41c")), before);
}

TEST(StoreLayout, SettingAFieldToItsValueMarksNothing) {
  tempdir d;
  std::string err;
  store s("t");
  ASSERT_TRUE(s.create(d.file("t.41c"), {{"x", fieldkind::text, 20, 0}, {"n", fieldkind::number, 5, 2}, {"b", fieldkind::logical, 1, 0}}, err));
  ASSERT_TRUE(s.open(d.file("t.41c"), false, err));
  s.appendblank();
  s.set("x", "1.5");
  s.set_number("n", 2.5);
  s.setlogical("b", true);
  // Commits first, so that a pending change found below can only come from the repeated writes.
  ASSERT_TRUE(s.flush(err));
  std::uint64_t g = s.generation();
  // The same values come in through each kind of setter, also as the texts "2.5" and "T" for the
  // number and the logical field. The comparison must therefore be made on the value as it would
  // be stored.
  s.set("x", "1.5");
  s.set("n", "2.5");
  s.set_number("n", 2.5);
  s.setlogical("b", true);
  s.set("b", "T");
  EXPECT_FALSE(s.needsflush());
  EXPECT_EQ(s.generation(), g) << "nothing changed";
  // What is kept is "1.5 and more text th", 20 characters, and it differs from the stored "1.5".
  s.set("x", "1.5 and more text than the field can hold");  // cut to 20: differs
  s.set_number("n", 2.75);
  EXPECT_TRUE(s.dirty());
  EXPECT_NE(s.generation(), g);
}

// A commit the file refuses (here a trigger another program put there) is
// rolled back, and memory goes back to what the file holds: changed fields,
// appended, inserted, deleted and compacted records, the cursor.
TEST(StoreLayout, AFailedCommitPutsMemoryBackToTheFile) {
  tempdir d;
  std::string err;
  store s("t");
  ASSERT_TRUE(s.create(d.file("t.41c"), stepfields(), err));
  ASSERT_TRUE(s.open(d.file("t.41c"), false, err));
  for (int i = 1; i <= 5; ++i) {
    s.appendblank();
    s.set("line", "L" + std::to_string(i));
  }
  // The position is committed with the records, which makes 2 the place the cursor must return to
  // after the failure.
  s.go(2);
  ASSERT_TRUE(s.flush(err)) << err;
  const std::vector<std::string> before = lines(s);
  {
    sqlfile f(d.file("t.41c"));
    // The trigger stops inserts only; updates still pass, and the last part of the test relies on
    // that.
    ASSERT_TRUE(f.exec("CREATE TRIGGER no BEFORE INSERT ON t BEGIN SELECT RAISE(ABORT, 'no more rows'); END"));
  }
  db::beginop();
  // Mixes an update and a deletion, which the file would take, with two inserts it refuses. The
  // whole commit must fail together, so the first two are undone as well.
  s.go(1);
  s.set("line", "changed");
  s.go(3);
  s.remove();
  s.compact();
  s.insertblank(2);
  s.set("line", "inserted");
  s.appendblank();
  s.set("line", "appended");
  EXPECT_FALSE(s.flush(err));
  EXPECT_NE(err.find("no more rows"), std::string::npos) << err;
  EXPECT_EQ(lines(s), before);
  EXPECT_EQ(s.record_number(), 2);
  // Nothing may stay pending: a refused insert left over would be tried again and make the next
  // flush fail too.
  EXPECT_FALSE(s.needsflush());
  // The store works on: changes the file accepts go through.
  s.go(4);
  s.set("line", "fine");
  ASSERT_TRUE(s.flush(err)) << err;
  s.close();
  ASSERT_TRUE(s.open(d.file("t.41c"), false, err));
  EXPECT_EQ(lines(s), (std::vector<std::string>{"L1", "L2", "L3", "fine", "L5"}));
}

TEST(StoreLayout, ALargeDeleteGivesTheSpaceBack) {
  zelvan::testing::tempfolder f;
  ASSERT_EQ(runlines(f.str(), "").status, 0);
  {
    std::ofstream p(f.file("programs/BIG.prg"));
    // The step texts are 25 characters each, from STO 10 to STO 99 in turn, so 40000 of them make
    // 1,000,000 characters.
    for (int i = 0; i < 40000; ++i) p << "STO " << (i % 90 + 10) << " A LONGER STEP TEXT\r\n";
  }
  std::ofstream(f.file("programs/SMALL.prg")) << "LBL \"SMALL\"\r\nRTN\r\n";
  ASSERT_EQ(runlines(f.str(), "xeq BIG\nkey 03\nshow step\n").status, 0);
  auto size = [&] {
    std::error_code ec;
    // Commits may still be in the write-ahead log, so its size is counted with the file's. If
    // there is no log, the error code is set and it counts as 0.
    auto wal = fs::file_size(f.file("template.41c-wal"), ec);
    return fs::file_size(f.file("template.41c")) + (ec ? 0 : wal);
  };
  auto big = size();
  auto r = runlines(f.str(), "xeq SMALL\nshow prog\n");
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(r.out, "prog:\n01 LBL \"SMALL\"\n02 RTN\n");
  auto small = size();
  EXPECT_GT(big, 1000000u);
  // SQLite keeps the pages of deleted rows in the file for later use unless it is told to shrink
  // it, so deleting the 40000 rows alone would leave the size about where it was.
  EXPECT_LT(small, big / 10) << small << " of " << big;
}
