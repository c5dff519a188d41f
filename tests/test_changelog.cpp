// Another connection's commits taken in through the file's change log: after
// every kind of change, and after changes the log cannot vouch for, the
// reader's records equal what a fresh load of the file gives, and the reader
// read only the changed rows where the log allows it.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <string>
#include <vector>

#include "store/filelayout.h"
#include "store/stores.h"
#include "tests/support.h"

using namespace zelvan;

namespace {

struct tempdir : zelvan::testing::tempfolder {
  tempdir() : tempfolder(true) {}
};

std::vector<fielddef> logfields() {
  return {{"step", fieldkind::number, 5, 0, true}, {"line", fieldkind::text, 20, 0}, {"weight", fieldkind::number, 8, 2}};
}

// Every record, deleted ones included, as one text each.
std::vector<std::string> contents(store& s) {
  std::vector<std::string> out;
  for (int n = 1; n <= s.record_count(); ++n) {
    std::string row = s.go(n) ? "" : "(deleted) ";
    for (int f = 0; f < s.fieldcount(); ++f) row += s.raw_in(n, f) + "|" + std::to_string(s.number_in(n, f)) + "|";
    out.push_back(row);
  }
  return out;
}

// Read only, so that it makes nothing missing in the file.
std::vector<std::string> fresh(const std::string& path) {
  store c("t");
  std::string err;
  EXPECT_TRUE(c.open_readonly(path, err)) << err;
  return contents(c);
}

void fill(store& s, int n) {
  for (int i = 1; i <= n; ++i) {
    s.appendblank();
    s.set("line", "L" + std::to_string(i));
    s.set_number("weight", i * 0.25);
  }
  std::string err;
  ASSERT_TRUE(s.flush(err)) << err;
}

// The file as a plain SQLite connection sees it, as another program would.
struct rawfile {
  sqlite3* db = nullptr;
  explicit rawfile(const std::string& path, bool triggers = true) {
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_busy_timeout(db, 5000);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, triggers ? 1 : 0, nullptr);
  }
  ~rawfile() { sqlite3_close(db); }
  void run(const std::string& sql) {
    char* msg = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg), SQLITE_OK) << sql << ": " << (msg ? msg : "");
    sqlite3_free(msg);
  }
  std::string one(const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    std::string v = "?";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
      v = sqlite3_column_text(st, 0) ? reinterpret_cast<const char*>(sqlite3_column_text(st, 0)) : "NULL";
    sqlite3_finalize(st);
    return v;
  }
};

// The _order of record n (1-based, deleted included) of table "a".
std::string keyof(int n) { return "(SELECT _order FROM a ORDER BY _order LIMIT 1 OFFSET " + std::to_string(n - 1) + ")"; }

struct changecase {
  const char* name;
  std::function<void(store& writer, const std::string& path)> change;
  bool logged;  // the reader takes it in through the log
};

// A writer and a reader on one file of `records` records.
struct twoconnections {
  tempdir d;
  const std::string path = d.file("a.41c");
  store a{"t"}, b{"t"};

  explicit twoconnections(int records) {
    std::string err;
    EXPECT_TRUE(a.create(path, logfields(), err)) << err;
    EXPECT_TRUE(a.open(path, false, err)) << err;
    fill(a, records);
    EXPECT_TRUE(b.open(path, false, err)) << err;
  }

  // The case's change committed, then the reader's next operation: it must
  // equal a fresh load, having read the file through the log or whole as the
  // case says. Gives what the reader then holds.
  std::vector<std::string> takein(const changecase& c) {
    db::beginop();
    contents(b);
    const store::reloadcounts before = b.reloads();
    db::beginop();
    c.change(a, path);
    std::string err;
    EXPECT_TRUE(a.flush(err)) << err;
    db::beginop();
    std::vector<std::string> seen = contents(b);
    EXPECT_EQ(seen, fresh(path));
    EXPECT_EQ(b.reloads().logged, before.logged + (c.logged ? 1 : 0));
    EXPECT_EQ(b.reloads().whole, before.whole + (c.logged ? 0 : 1));
    return seen;
  }
};

}  // namespace

// One writer, one reader on the same file: each change, then the reader's
// next operation.
TEST(ChangeLog, AReaderTakesInWhatAnotherConnectionCommitted) {
  const int line = 1, weight = 2;
  const std::vector<changecase> cases = {
      {"one record rewritten", [&](store& a, const std::string&) { a.set_in(7, line, "new 7"); }, true},
      {"one number rewritten", [&](store& a, const std::string&) { a.set_number_in(3, weight, 99.5); }, true},
      {"one inserted in the middle", [&](store& a, const std::string&) { a.insertblank(15); a.set(line, "ins 15"); }, true},
      {"one removed from the middle", [&](store& a, const std::string&) { a.go(9); a.remove(); a.compact(); }, true},
      {"one marked deleted", [&](store& a, const std::string&) { a.go(4); a.remove(); }, true},
      {"appended at the end", [&](store& a, const std::string&) { a.appendblank(); a.set(line, "last"); }, true},
      {"inserts and removals all over", [&](store& a, const std::string&) {
         for (int k = 0; k < 12; ++k) { a.insertblank(2 + 3 * k); a.set(line, "m" + std::to_string(k)); }
         for (int k = 0; k < 5; ++k) { a.go(130 - 4 * k); a.remove(); }
         a.compact();
       }, true},
      {"many inserted at one place, keys handed out anew", [&](store& a, const std::string&) {
         for (int k = 0; k < 40; ++k) { a.insertblank(6); a.set(line, "s" + std::to_string(k)); }
       }, true},
      {"only the cursor moved", [&](store& a, const std::string&) { a.go(2); }, true},
      {"a write of a program that knows no log (an older build, a tool)", [&](store&, const std::string& path) {
         rawfile f(path);
         f.run("UPDATE a SET line = 'tool' WHERE _order = " + keyof(5));
         f.run("INSERT INTO a(_order, _deleted, line, weight) VALUES(" + keyof(8) + " + 1, 0, 'tool ins', 1.5)");
         f.run("DELETE FROM a WHERE _order = " + keyof(20));
       }, true},
      {"a redo of rows as the journal writes them", [&](store&, const std::string& path) {
         rawfile f(path);
         f.run("INSERT OR REPLACE INTO a(_order, _deleted, line, weight) SELECT _order, 0, 'redone', 2 FROM a WHERE _order = " + keyof(3));
       }, true},
  };
  twoconnections t(150);
  EXPECT_TRUE(t.b.follows_change_log());
  for (const changecase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> seen = t.takein(c);
    // The writer took in the tool's writes too.
    db::beginop();
    EXPECT_EQ(contents(t.a), seen);
  }
  // The log names rows by key and kind, readable by any tool.
  rawfile f(t.path);
  EXPECT_EQ(f.one("SELECT kind FROM _changes WHERE row IS NULL ORDER BY seq DESC LIMIT 1"), "state");
  EXPECT_EQ(f.one("SELECT count(*) > 0 FROM _changes WHERE kind = 'delete'"), "1");
}

// Changes the log cannot vouch for make the reader read the whole table, and
// it is right afterwards.
TEST(ChangeLog, WhatTheLogCannotVouchForIsReadWhole) {
  const int line = 1;
  const std::vector<changecase> cases = {
      {"more commits than the log keeps", [&](store& a, const std::string&) {
         std::string err;
         for (int i = 0; i < 2 * int(filelayout::change_log_kept) + 300; ++i) {
           a.set_in(1 + i % 30, line, "E" + std::to_string(i));
           ASSERT_TRUE(a.flush(err)) << err;
         }
       }, false},
      {"a tool's write with its triggers switched off", [&](store&, const std::string& path) {
         rawfile f(path, false);
         f.run("UPDATE a SET line = 'quiet' WHERE _order = " + keyof(6));
         f.run("DELETE FROM a WHERE _order = " + keyof(12));
       }, false},
      {"the log emptied by a tool, then a write", [&](store&, const std::string& path) {
         rawfile f(path);
         f.run("DELETE FROM _changes");
         f.run("UPDATE a SET line = 'after' WHERE _order = " + keyof(2));
       }, false},
      {"a field's width changed by a tool", [&](store&, const std::string& path) {
         rawfile f(path);
         f.run("UPDATE _fields SET width = 30 WHERE name = 'line'");
       }, false},
      {"the log and its triggers dropped by a tool, then a write", [&](store&, const std::string& path) {
         rawfile f(path);
         f.run("DROP TABLE _changes");
         for (const char* t : {"_changes_insert", "_changes_update", "_changes_delete", "_changes_state",
                               "_changes_fields_insert", "_changes_fields_update", "_changes_fields_delete"})
           f.run(std::string("DROP TRIGGER ") + t);
         f.run("UPDATE a SET line = 'nolog' WHERE _order = " + keyof(3));
       }, false},
      // The writer's commit makes the log again.
      {"a write to a file without a log", [&](store& a, const std::string&) { a.set_in(4, line, "still seen"); }, false},
      {"a write once the log is back", [&](store& a, const std::string&) { a.set_in(5, line, "logged again"); }, true},
      // The triggers left would fail every write; the writer's commit makes
      // the table again.
      {"the log's table dropped alone", [&](store&, const std::string& path) { rawfile(path).run("DROP TABLE _changes"); }, false},
      {"a write after that", [&](store& a, const std::string&) { a.set_in(6, line, "table back"); }, false},
      {"and the next", [&](store& a, const std::string&) { a.set_in(7, line, "followed"); }, true},
  };
  twoconnections t(150);
  for (const changecase& c : cases) {
    SCOPED_TRACE(c.name);
    t.takein(c);
    EXPECT_EQ(t.b.fields()[1].width, std::stoi(rawfile(t.path).one("SELECT width FROM _fields WHERE name = 'line'")));
  }
  EXPECT_TRUE(t.b.follows_change_log()) << "the log was made again";
}

// Commits keep the log to a bounded length.
TEST(ChangeLog, TheLogStaysShort) {
  tempdir d;
  const std::string path = d.file("a.41c");
  std::string err;
  store a("t");
  ASSERT_TRUE(a.create(path, logfields(), err)) << err;
  ASSERT_TRUE(a.open(path, false, err)) << err;
  fill(a, 150);
  for (int i = 0; i < 3 * int(filelayout::change_log_kept); ++i) {
    a.set_in(1 + i % 10, 1, "P" + std::to_string(i));
    a.set_in(1 + (i + 5) % 10, 1, "Q" + std::to_string(i));
    ASSERT_TRUE(a.flush(err)) << err;
  }
  rawfile f(path);
  const long rows = std::stol(f.one("SELECT count(*) FROM _changes"));
  EXPECT_GE(rows, filelayout::change_log_kept);
  EXPECT_LE(rows, filelayout::change_log_kept + 1100);
}

// A file made before the log gets it when opened, keeps its records and
// cursor, and its readers follow the log from then on.
TEST(ChangeLog, AFileFromBeforeTheLogGetsOneWhenOpened) {
  tempdir d;
  const std::string path = d.file("a.41c");
  std::string err;
  std::vector<std::string> before;
  {
    store a("t");
    ASSERT_TRUE(a.create(path, logfields(), err)) << err;
    ASSERT_TRUE(a.open(path, false, err)) << err;
    fill(a, 150);
    a.go(7);
    ASSERT_TRUE(a.flush(err)) << err;
    before = contents(a);
  }
  {
    rawfile f(path);
    f.run("DROP TABLE _changes");
    for (const char* t : {"_changes_insert", "_changes_update", "_changes_delete", "_changes_state",
                          "_changes_fields_insert", "_changes_fields_update", "_changes_fields_delete"})
      f.run(std::string("DROP TRIGGER IF EXISTS ") + t);
    EXPECT_EQ(f.one("SELECT count(*) FROM sqlite_schema WHERE name LIKE '\\_changes%' ESCAPE '\\'"), "0");
  }
  store a("t"), b("t");
  ASSERT_TRUE(a.open(path, false, err)) << err;
  EXPECT_TRUE(a.follows_change_log());
  EXPECT_EQ(a.record_number(), 7);
  EXPECT_EQ(contents(a), before);
  ASSERT_TRUE(b.open(path, false, err)) << err;
  db::beginop();
  const store::reloadcounts seen = b.reloads();
  a.insertblank(10);
  a.set("line", "new");
  ASSERT_TRUE(a.flush(err)) << err;
  db::beginop();
  EXPECT_EQ(contents(b), fresh(path));
  EXPECT_EQ(b.reloads().logged, seen.logged + 1);
}

// Two connections that both change the file, each with changes of its own
// pending while the other commits, in a long random run: after every round
// both equal a fresh load.
TEST(ChangeLog, TwoWritersStayEqualToTheFile) {
  twoconnections t(150);
  store &a = t.a, &b = t.b;
  const std::string& path = t.path;
  std::string err;
  unsigned seed = 2718;
  auto next = [&](int n) {
    seed = seed * 1103515245u + 12345u;
    return int((seed >> 8) % unsigned(n));
  };
  auto edit = [&](store& s, int round) {
    const int n = s.record_count();
    const int what = next(10);
    if (what < 4 || n < 5) {
      s.insertblank(1 + next(n + 1));
      s.set("line", "r" + std::to_string(round));
    } else if (what < 6) {
      s.go(1 + next(n));
      s.remove();
      if (next(2) == 0) s.compact();
    } else {
      s.set_in(1 + next(n), 1, "w" + std::to_string(round));
      s.set_number_in(1 + next(n), 2, round / 4.0);
    }
  };
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    db::beginop();
    store& first = next(2) ? a : b;
    store& second = &first == &a ? b : a;
    edit(first, round);
    if (next(3)) edit(second, round);  // pending while the first commits
    ASSERT_TRUE(first.flush(err)) << err;
    ASSERT_TRUE(second.flush(err)) << err;
    db::beginop();
    const std::vector<std::string> file = fresh(path);
    ASSERT_EQ(contents(a), file);
    ASSERT_EQ(contents(b), file);
  }
  EXPECT_GT(a.reloads().logged + b.reloads().logged, 200u) << "most rounds followed the log";
}

// A store too small to gain from a log has none, and its readers read it
// whole; grown to the size that has one, its next commit makes it.
TEST(ChangeLog, AStoreGetsItsLogWhenItHasGrown) {
  twoconnections t(20);
  store &a = t.a, &b = t.b;
  const std::string& path = t.path;
  std::string err;
  EXPECT_FALSE(a.follows_change_log());
  EXPECT_EQ(rawfile(path).one("SELECT count(*) FROM sqlite_schema WHERE name LIKE '\\_changes%' ESCAPE '\\'"), "0");
  db::beginop();
  store::reloadcounts seen = b.reloads();
  a.set_in(3, 1, "small");
  ASSERT_TRUE(a.flush(err)) << err;
  db::beginop();
  EXPECT_EQ(contents(b), fresh(path));
  EXPECT_EQ(b.reloads().whole, seen.whole + 1);
  // Grown: the commit that passes the size makes the log, the next is followed.
  db::beginop();
  fill(a, int(filelayout::change_log_from_records));
  db::beginop();
  EXPECT_EQ(contents(b), fresh(path));
  EXPECT_TRUE(b.follows_change_log());
  seen = b.reloads();
  db::beginop();
  a.set_in(30, 1, "large");
  ASSERT_TRUE(a.flush(err)) << err;
  db::beginop();
  EXPECT_EQ(contents(b), fresh(path));
  EXPECT_EQ(b.reloads().logged, seen.logged + 1);
}

// A commit that makes the log and then fails takes the log back with it; the
// store goes on as one without a log and makes it at its next commit.
TEST(ChangeLog, AFailedCommitTakesItsNewLogBackWithIt) {
  twoconnections t(10);
  store &a = t.a, &b = t.b;
  const std::string& path = t.path;
  std::string err;
  // Another program's rule refuses one of the records to come.
  rawfile(path).run("CREATE TRIGGER refuse BEFORE INSERT ON a WHEN NEW.line = 'boom' BEGIN SELECT RAISE(ABORT, 'refused'); END");
  db::beginop();
  const std::vector<std::string> before = contents(a);
  for (int i = 0; i < int(filelayout::change_log_from_records); ++i) {
    a.appendblank();
    a.set("line", i == 50 ? "boom" : "g" + std::to_string(i));
  }
  EXPECT_FALSE(a.flush(err));
  EXPECT_FALSE(a.follows_change_log());
  EXPECT_EQ(contents(a), before);
  EXPECT_EQ(rawfile(path).one("SELECT count(*) FROM sqlite_schema WHERE name = '_changes'"), "0");
  rawfile(path).run("DROP TRIGGER refuse");
  db::beginop();
  fill(a, int(filelayout::change_log_from_records));
  EXPECT_TRUE(a.follows_change_log());
  db::beginop();
  EXPECT_EQ(contents(b), fresh(path));
  EXPECT_EQ(contents(a), fresh(path));
  const store::reloadcounts seen = b.reloads();
  db::beginop();
  a.set_in(100, 1, "after");
  ASSERT_TRUE(a.flush(err)) << err;
  db::beginop();
  EXPECT_EQ(contents(b), fresh(path));
  EXPECT_EQ(b.reloads().logged, seen.logged + 1);
}

// A commit that rewrites much of the store logs one row for all of it, and
// its readers read the store whole; a small change after it is followed.
TEST(ChangeLog, ABigCommitIsLoggedAsOneRow) {
  const int line = 1;
  const std::vector<changecase> cases = {
      {"a store emptied and filled anew", [&](store& a, const std::string&) {
         a.empty();
         for (int i = 0; i < 3000; ++i) { a.appendblank(); a.set(line, "n" + std::to_string(i)); }
       }, false},
      {"a third of the records rewritten", [&](store& a, const std::string&) {
         for (int n = 1; n <= 1000; ++n) a.set_in(3 * n, line, "third " + std::to_string(n));
       }, false},
      {"ten rewritten", [&](store& a, const std::string&) {
         for (int n = 1; n <= 10; ++n) a.set_in(200 * n, line, "ten " + std::to_string(n));
       }, true},
  };
  twoconnections t(3000);
  for (const changecase& c : cases) {
    SCOPED_TRACE(c.name);
    const long logged = std::stol(rawfile(t.path).one("SELECT count(*) FROM _changes"));
    t.takein(c);
    EXPECT_LE(std::stol(rawfile(t.path).one("SELECT count(*) FROM _changes")) - logged, 10);
    // No record lost or doubled (the last case, followed through the log,
    // shows the writer's triggers on again).
    EXPECT_EQ(rawfile(t.path).one("SELECT count(*) FROM a"), "3000");
  }
}
