/*
 * Exercises the record store through its own calls: cursor movement, cutting to field widths,
 * deletion and compaction, changes of the field list, text export and import, and sharing a file
 * between connections and processes. A test creates a store file in a temporary folder, opens it
 * and edits records in memory; flush() then commits the edits. Where two store objects share a
 * file, db::beginop() begins the next operation, and the tests read the other side's commits only
 * after it. Two tests fork child processes, to kill a writer in the middle of its work and to let
 * two writers compete.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <thread>

#include "store/stores.h"
#include "tests/support.h"

using namespace zelvan;
namespace fs = std::filesystem;

namespace {

struct tempdir : zelvan::testing::tempfolder {
  tempdir() : tempfolder(true) {}
};

// Field order matters here: "line" is the second field and so has index 1, which the reload test
// uses as a constant. Texts longer than 20 characters are cut.
std::vector<fielddef> stepfields() {
  return {{"step", fieldkind::number, 5, 0}, {"line", fieldkind::text, 20, 0}};
}

// A store of n records, line = "L<i>", step = i.
void fill(store& s, int n) {
  // appendblank() makes the new record the current one, so both writes go into it, and the cursor
  // ends on the last record added.
  for (int i = 1; i <= n; ++i) {
    s.appendblank();
    s.set_number("step", i);
    s.set("line", "L" + std::to_string(i));
  }
  // A failing ASSERT leaves only this helper, not the test that called it; the test then goes on
  // with whatever was stored.
  std::string err;
  ASSERT_TRUE(s.flush(err)) << err;
}

// Binary mode keeps the carriage returns, which the export test compares byte for byte. A file
// that cannot be opened gives an empty string.
std::string slurp(const std::string& f) {
  std::ifstream in(f, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

TEST(Store, CursorMovesOverRecordsAndStopsAtBothEnds) {
  tempdir d;
  std::string err;
  store s("t");
  ASSERT_TRUE(s.create(d.file("a.41c"), stepfields(), err)) << err;
  ASSERT_TRUE(s.open(d.file("a.41c"), false, err)) << err;
  EXPECT_TRUE(s.at_end()) << "an empty store has its cursor at end-of-store";
  fill(s, 3);
  s.go_first();
  EXPECT_EQ(s.record_number(), 1);
  EXPECT_EQ(s.text("line"), "L1");
  s.skip();
  s.skip();
  EXPECT_EQ(s.number("step"), 3);
  s.skip();
  EXPECT_TRUE(s.at_end());
  // Positions run from 0 to one past the last record: with three records, 0 is before the first
  // and 4 is the end.
  EXPECT_EQ(s.record_number(), 4);
  EXPECT_EQ(s.text("line"), "") << "end-of-store reads as blank";
  s.set("line", "lost");  // ignored: no record there
  // One step back from the end lands on the last record, 4 to 3, so the end counts as a position
  // of its own.
  s.skip(-1);
  EXPECT_EQ(s.record_number(), 3);
  s.go_first();
  s.skip(-1);
  EXPECT_TRUE(s.at_begin());
  EXPECT_EQ(s.record_number(), 0);
  // The position before the first record is left in the same way, from 0 to 1.
  s.skip();
  EXPECT_EQ(s.record_number(), 1);
  // A number past the last record returns false and also moves the cursor to the end; it does not
  // stay on record 1.
  EXPECT_FALSE(s.go(7));
  EXPECT_TRUE(s.at_end());
  EXPECT_TRUE(s.go(2));
  s.go_last();
  EXPECT_EQ(s.record_number(), 3);
  EXPECT_EQ(s.count(), 3);
}

TEST(Store, TextsAreCutToTheirWidthAndReadersTrim) {
  tempdir d;
  std::string err;
  store s("t");
  ASSERT_TRUE(s.create(d.file("a.41c"), stepfields(), err));
  ASSERT_TRUE(s.open(d.file("a.41c"), false, err));
  s.appendblank();
  // The text is shorter than the 20 characters of the field, and raw() gives it back without
  // padding. Only text() takes the blanks away.
  s.set("line", "   0.5000000000000");
  EXPECT_EQ(s.raw("line"), "   0.5000000000000") << "leading blanks stay in the store";
  EXPECT_EQ(s.text("line"), "0.5000000000000");
  // Thirty characters go in and the first 20 stay; the cut makes no error.
  s.set("line", "123456789012345678901234567890");
  EXPECT_EQ(s.raw("line"), "12345678901234567890");
  // A text given to a number field is read as a number: leading blanks are passed over and reading
  // ends at the first character that cannot belong to it, so "  42abc" gives 42.
  s.set("step", "  42abc");
  EXPECT_EQ(s.number("step"), 42);
}

TEST(Store, DeletedRecordsAreHiddenUntilCompaction) {
  tempdir d;
  std::string err;
  store s("t");
  ASSERT_TRUE(s.create(d.file("a.41c"), stepfields(), err));
  ASSERT_TRUE(s.open(d.file("a.41c"), false, err));
  fill(s, 4);
  // Records 2 and 1 are removed, leaving 3 and 4. count() leaves deleted records out while
  // record_count() still includes them, hence 2 against 4.
  s.go(2);
  s.remove();
  s.go(1);
  s.remove();
  EXPECT_EQ(s.count(), 2);
  EXPECT_EQ(s.record_count(), 4) << "record numbers stay fixed until compaction";
  s.go_first();
  EXPECT_EQ(s.record_number(), 3);
  s.skip(-1);
  EXPECT_TRUE(s.at_begin()) << "skipping back passes over deleted records";
  // A deleted record cannot be reached by its number either, although that number is still taken.
  EXPECT_FALSE(s.go(2));
  EXPECT_FALSE(s.locate([&] { return s.text("line") == "L2"; }));
  EXPECT_TRUE(s.locate([&] { return s.text("line") == "L4"; }));
  EXPECT_EQ(s.record_number(), 4);
  ASSERT_TRUE(s.flush(err)) << err;

  // Another connection sees the deletions too.
  store o("t");
  ASSERT_TRUE(o.open(d.file("a.41c"), false, err)) << err;
  EXPECT_EQ(o.count(), 2);
  o.close();

  // The two deleted records ahead of it go away, so the record numbered 4 becomes number 2 while
  // the cursor stays on it.
  s.go(4);
  s.compact();
  EXPECT_EQ(s.record_count(), 2);
  EXPECT_EQ(s.record_number(), 2) << "the cursor keeps its record through compaction";
  s.go_first();
  EXPECT_EQ(s.text("line"), "L3");
  ASSERT_TRUE(s.flush(err)) << err;
  // Closing and opening again reads the records from the file, which shows that the compaction was
  // committed and not just done in memory.
  s.close();
  ASSERT_TRUE(s.open(d.file("a.41c"), false, err));
  EXPECT_EQ(s.record_count(), 2);
  s.go(2);
  EXPECT_EQ(s.text("line"), "L4");
}

TEST(Store, LocateFromTheCurrentRecord) {
  tempdir d;
  std::string err;
  store s("t");
  ASSERT_TRUE(s.create(d.file("a.41c"), stepfields(), err));
  ASSERT_TRUE(s.open(d.file("a.41c"), false, err));
  fill(s, 6);
  s.go(3);
  s.set("line", "LBL");
  s.go(5);
  s.set("line", "LBL");
  // The cursor stands between the two labels, so the results tell the two kinds of search apart:
  // with true the search goes on from record 4 and finds 5, with false it starts again at the
  // first record and finds 3.
  s.go(4);
  ASSERT_TRUE(s.locate([&] { return s.text("line") == "LBL"; }, true));
  EXPECT_EQ(s.record_number(), 5);
  ASSERT_TRUE(s.locate([&] { return s.text("line") == "LBL"; }, false));
  EXPECT_EQ(s.record_number(), 3);
}

TEST(Store, FieldsAddedAndDroppedKeepTheirOrderAndValues) {
  tempdir d;
  std::string err;
  store s("stack");
  ASSERT_TRUE(s.create(d.file("s.41c"), {{"x", fieldkind::text, 24, 0}, {"y", fieldkind::text, 24, 0}}, err));
  // The second argument asks for exclusive use; both tests that add and drop fields open their
  // store this way.
  ASSERT_TRUE(s.open(d.file("s.41c"), true, err));
  s.appendblank();
  s.set("x", "1");
  s.set("y", "2");
  // Adds st04 to st07 after x and y. The second argument of addfield() is the value that the
  // record already present gets, which is why st04 reads "0" later without having been set.
  for (int lvl = 4; lvl <= 7; ++lvl) {
    char n[8];
    std::snprintf(n, sizeof n, "st%02d", lvl);
    ASSERT_TRUE(s.addfield({n, fieldkind::text, 20, 0}, "0"));
  }
  EXPECT_FALSE(s.addfield({"st05", fieldkind::text, 20, 0})) << "no field twice";
  s.set("st06", "6");
  ASSERT_TRUE(s.dropfield("st07"));
  ASSERT_TRUE(s.flush(err)) << err;
  s.close();

  ASSERT_TRUE(s.open(d.file("s.41c"), false, err)) << err;
  // The names are taken after a reopen, so they show the order kept in the file: the added fields
  // follow the first two, and dropping st07 leaves no gap.
  std::vector<std::string> names;
  for (auto& f : s.fields()) names.push_back(f.name);
  EXPECT_EQ(names, (std::vector<std::string>{"x", "y", "st04", "st05", "st06"}));
  s.go_first();
  EXPECT_EQ(s.text("x"), "1");
  EXPECT_EQ(s.text("st04"), "0");
  EXPECT_EQ(s.text("st06"), "6");
  EXPECT_FALSE(s.hasfield("st07"));
}

// Field lookups by name, and the indexes taken from them, must follow every
// change of the fields: added or dropped here, or another file opened.
TEST(Store, FieldsByNameFollowChangesOfTheFields) {
  tempdir d;
  std::string err;
  std::vector<fielddef> many;
  // The names f0 to f39 match their positions, so each expected index can be read from the name.
  for (int i = 0; i < 40; ++i) many.push_back({"f" + std::to_string(i), fieldkind::text, 8, 0});
  store s("stack");
  ASSERT_TRUE(s.create(d.file("many.41c"), many, err)) << err;
  ASSERT_TRUE(s.open(d.file("many.41c"), true, err)) << err;
  for (int i = 0; i < 40; ++i) EXPECT_EQ(s.fieldindex("f" + std::to_string(i)), i);
  // Near misses: an empty name, a bare prefix, one past the last, another case and a trailing
  // blank. A lookup has to match the whole name exactly.
  for (const char* absent : {"", "f", "f40", "F1", "f1 ", "x"}) EXPECT_EQ(s.fieldindex(absent), -1) << absent;

  // A fieldref is bound to a store and a name, and the name need not exist yet. Its index is -1
  // until a field of that name appears, and it has to follow later changes by itself.
  fieldref f39(s, "f39"), late(s, "late");
  EXPECT_EQ(f39.index(), 39);
  EXPECT_EQ(late.index(), -1);
  ASSERT_TRUE(s.addfield({"late", fieldkind::text, 8, 0}));
  EXPECT_EQ(late.index(), 40);
  // Dropping the first field moves the others down by one: f39 from 39 to 38, and late from 40 to
  // 39.
  ASSERT_TRUE(s.dropfield("f0"));
  EXPECT_EQ(f39.index(), 38);
  EXPECT_EQ(late.index(), 39);
  s.appendblank();
  s.set(f39, "last");
  EXPECT_EQ(s.text("f39"), "last");
  ASSERT_TRUE(s.flush(err)) << err;

  // The same store object on another file with the fields the other way round.
  std::vector<fielddef> back(many.rbegin(), many.rend());
  ASSERT_TRUE(s.create(d.file("back.41c"), back, err)) << err;
  s.close();
  EXPECT_EQ(f39.index(), -1) << "a closed store has no fields";
  ASSERT_TRUE(s.open(d.file("back.41c"), false, err)) << err;
  // In the reversed file f39 comes first and f0 last. The field "late" was added only to the other
  // file, so its reference goes back to -1.
  EXPECT_EQ(f39.index(), 0);
  EXPECT_EQ(late.index(), -1);
  EXPECT_EQ(s.fieldindex("f0"), 39);
}

TEST(Store, TextFilesInTheThreeFormsRoundTrip) {
  tempdir d;
  std::string err;
  // The widths 4, 12 and 6 make a fixed line of 22 characters before its line end.
  std::vector<fielddef> f = {{"keycod", fieldkind::text, 4, 0},
                             {"keyproc", fieldkind::text, 12, 0},
                             {"n", fieldkind::number, 6, 2}};
  store s("t");
  ASSERT_TRUE(s.create(d.file("a.41c"), f, err));
  ASSERT_TRUE(s.open(d.file("a.41c"), false, err));
  s.appendblank();
  s.set("keycod", "-12");
  s.set("keyproc", "SIN");
  s.set_number("n", 1.5);
  s.appendblank();
  s.set("keycod", "84");
  s.set("keyproc", "A,B");
  s.set_number("n", -20);
  s.appendblank();
  s.remove();  // a deleted record is not written

  // Fixed form pads texts on the right and numbers on the left to the field width. The value
  // -20.00 fills its six characters, so nothing separates it from the text field but that field's
  // own padding.
  ASSERT_TRUE(s.copyto(d.file("a.sdf"), fileform::fixed, err)) << err;
  EXPECT_EQ(slurp(d.file("a.sdf")), "-12 SIN           1.50\r\n84  A,B         -20.00\r\n");
  // Texts are quoted and numbers are not; the quotes keep the comma in "A,B" from splitting the
  // field when the file is read back.
  ASSERT_TRUE(s.copyto(d.file("a.csv"), fileform::comma, err)) << err;
  EXPECT_EQ(slurp(d.file("a.csv")), "\"-12\",\"SIN\",1.50\r\n\"84\",\"A,B\",-20.00\r\n");
  // The list picks the fields and sets their order, here the reverse of the store's, and leaves
  // the number out.
  ASSERT_TRUE(s.copyto(d.file("a.txt"), fileform::blank, err, {"keyproc", "keycod"})) << err;
  EXPECT_EQ(slurp(d.file("a.txt")), "SIN -12\r\nA,B 84\r\n");

  // Reads both exports into fresh stores with the same fields. Each must give the two undeleted
  // records back with equal values.
  for (auto form : {fileform::fixed, fileform::comma}) {
    store t("t2");
    std::string name = form == fileform::fixed ? "b.41c" : "c.41c";
    ASSERT_TRUE(t.create(d.file(name), f, err));
    ASSERT_TRUE(t.open(d.file(name), false, err));
    ASSERT_TRUE(t.appendfrom(d.file(form == fileform::fixed ? "a.sdf" : "a.csv"), form, err)) << err;
    ASSERT_EQ(t.count(), 2);
    // The second record is the harder one, with a comma inside its text and a number that fills
    // its whole width.
    t.go(2);
    EXPECT_EQ(t.text("keycod"), "84");
    EXPECT_EQ(t.text("keyproc"), "A,B");
    EXPECT_EQ(t.number("n"), -20);
  }

  // Blank-separated: words go into the fields in turn; the last may take the rest.
  std::ofstream(d.file("cfg.txt")) << "FIX display format at start\nDEG\n";
  store c("c");
  ASSERT_TRUE(c.create(d.file("cfg.41c"), {{"value", fieldkind::text, 20, 0}, {"comment", fieldkind::text, 40, 0}}, err));
  ASSERT_TRUE(c.open(d.file("cfg.41c"), false, err));
  // The final true lets the last field take the rest of the line: FIX goes into value and the four
  // words after it into comment. The second line has a single word, so its comment stays blank.
  ASSERT_TRUE(c.appendfrom(d.file("cfg.txt"), fileform::blank, err, {}, true));
  c.go(1);
  EXPECT_EQ(c.text("value"), "FIX");
  EXPECT_EQ(c.text("comment"), "display format at start");
  c.go(2);
  EXPECT_EQ(c.text("comment"), "");
  // A missing input file is reported by returning false, with the file name in the message.
  EXPECT_FALSE(c.appendfrom(d.file("missing.txt"), fileform::blank, err));
  EXPECT_NE(err.find("missing.txt"), std::string::npos);
}

TEST(Store, CommittedWritesAreSeenByAnotherConnection) {
  tempdir d;
  std::string err;
  store a("t"), b("t");
  ASSERT_TRUE(a.create(d.file("a.41c"), stepfields(), err));
  ASSERT_TRUE(a.open(d.file("a.41c"), false, err));
  fill(a, 2);
  // Opened after the first commit, so b starts with both records in memory.
  ASSERT_TRUE(b.open(d.file("a.41c"), false, err));
  b.go(2);
  db::beginop();
  a.go(2);
  a.set("line", "changed");
  EXPECT_EQ(b.text("line"), "L2") << "nothing is visible before the commit";
  ASSERT_TRUE(a.flush(err));
  // Only with a new operation does b look for commits by others; before it, b goes on reading the
  // texts it had.
  db::beginop();
  EXPECT_EQ(b.text("line"), "changed");
  EXPECT_EQ(b.record_number(), 2) << "a reload keeps the cursor";
  // Appends by both sides are all kept.
  db::beginop();
  // Both sides append while each knows of two records, so each takes its new one for number 3. On
  // commit b's record must go behind a's and become number 4 instead of replacing it.
  a.appendblank();
  a.set("line", "from a");
  b.appendblank();
  b.set("line", "from b");
  ASSERT_TRUE(a.flush(err));
  ASSERT_TRUE(b.flush(err));
  db::beginop();
  EXPECT_EQ(a.record_count(), 4);
  a.go(3);
  EXPECT_EQ(a.text("line"), "from a");
  a.go(4);
  EXPECT_EQ(a.text("line"), "from b");
  // Two fields of one record written by both at once: each keeps its write,
  // and for the same field the later commit stands.
  db::beginop();
  a.go(1);
  b.go(1);
  // Both change record 1, a in two fields and b in one, and b commits last. The step ends as 20
  // but the line stays a's, so a commit may write only the fields that were changed; writing the
  // whole record would bring b's older line back.
  a.set("line", "line by a");
  a.set_number("step", 10);
  b.set_number("step", 20);
  ASSERT_TRUE(a.flush(err));
  ASSERT_TRUE(b.flush(err));
  db::beginop();
  a.go(1);
  EXPECT_EQ(a.text("line"), "line by a");
  EXPECT_EQ(a.number("step"), 20);
  EXPECT_EQ(b.text("line"), "line by a");
}

TEST(Store, ExclusiveOpenFailsWhileAnotherHoldsTheStore) {
  tempdir d;
  std::string err;
  store a("t"), b("t");
  ASSERT_TRUE(a.create(d.file("a.41c"), stepfields(), err));
  ASSERT_TRUE(a.open(d.file("a.41c"), false, err));
  EXPECT_FALSE(b.open(d.file("a.41c"), true, err));
  EXPECT_NE(err.find("in use"), std::string::npos) << err;
  EXPECT_TRUE(b.open(d.file("a.41c"), false, err)) << "shared opens go together";
  b.close();
  a.close();
  ASSERT_TRUE(b.open(d.file("a.41c"), true, err)) << err;
  // A steady clock is used because the wait is measured, and changes of the system time must not
  // affect it.
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_FALSE(a.open(d.file("a.41c"), false, err)) << "a shared open waits, then gives up";
  EXPECT_GT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(500));
  // reopen() goes from exclusive back to shared.
  ASSERT_TRUE(b.reopen(false, err)) << err;
  EXPECT_TRUE(a.open(d.file("a.41c"), false, err)) << err;
  // An upgrade refused while the other holds the store leaves this one
  // working shared; once the other is gone it succeeds.
  EXPECT_FALSE(a.reopen(true, err));
  EXPECT_FALSE(a.isexclusive());
  // Both stores are open shared here. A commit by a that reaches b shows that the refused upgrade
  // left a's connection able to write.
  db::beginop();
  a.appendblank();
  a.set("line", "still shared");
  ASSERT_TRUE(a.flush(err)) << err;
  db::beginop();
  b.go_last();
  EXPECT_EQ(b.text("line"), "still shared");
  b.close();
  EXPECT_TRUE(a.reopen(true, err)) << err;
  // The upgrade took hold: a now keeps others out.
  EXPECT_FALSE(b.open(d.file("a.41c"), true, err));
}

TEST(Store, AFileThatIsNotAStoreIsRefusedAndLeftUntouched) {
  tempdir d;
  std::string err;
  const std::string junk = "this is not a database, just some text\n";
  std::ofstream(d.file("bad.41c"), std::ios::binary) << junk;
  // Makes a file of zero bytes. SQLite accepts such a file as a new empty database, so it has to
  // be refused by a check of the store's own, and its size must still be 0 afterwards.
  std::ofstream(d.file("empty.41c"), std::ios::binary);
  store s("t");
  EXPECT_FALSE(s.open(d.file("bad.41c"), false, err));
  EXPECT_NE(err.find("bad.41c"), std::string::npos) << err;
  EXPECT_EQ(slurp(d.file("bad.41c")), junk);
  EXPECT_FALSE(s.open(d.file("empty.41c"), false, err));
  EXPECT_EQ(fs::file_size(d.file("empty.41c")), 0u);
  EXPECT_FALSE(s.open(d.file("none.41c"), false, err));
  EXPECT_FALSE(fs::exists(d.file("none.41c"))) << "opening never creates a store";
  EXPECT_FALSE(s.create(d.file("bad.41c"), stepfields(), err)) << "create never overwrites";
}

// A process killed at any moment leaves the store at an operation boundary:
// every operation writes the same counter into two fields of two records.
TEST(Store, AKilledProcessLeavesWholeOperations) {
  tempdir d;
  std::string err;
  {
    // This store is destroyed at the end of the block, before the first fork, because an SQLite
    // connection must not be carried into a child process.
    store s("t");
    ASSERT_TRUE(s.create(d.file("k.41c"), stepfields(), err));
    ASSERT_TRUE(s.open(d.file("k.41c"), false, err));
    fill(s, 2);
  }
  // The fixed seed repeats the same series of delays; where in an operation the kill falls still
  // depends on the scheduler.
  std::mt19937 rng(7);
  for (int round = 0; round < 8; ++round) {
    // The child reports through this pipe that its first commit is done. Without it the parent
    // could kill the child before it had written anything.
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(report[0]);
      store s("t");
      std::string e;
      // The child leaves by _exit, which skips the destructors and exit handlers copied from the
      // test process. Its codes tell the causes apart: 3 for open, 4 for flush, 5 for the pipe.
      if (!s.open(d.file("k.41c"), false, e)) _exit(3);
      for (long i = 1;; ++i) {
        if (i == 2) {
          // The first operation is committed: the parent may kill from now on.
          char c = 1;
          if (write(report[1], &c, 1) != 1) _exit(5);
        }
        db::beginop();
        // One operation puts the counter into both fields of record 1, into record 2 and into a
        // new last record. The single flush() below commits them together, so a reader must find
        // the same number in all of them.
        s.go(1);
        s.set("line", std::to_string(i));
        s.set_number("step", double(i));
        s.go(2);
        s.set("line", std::to_string(i));
        s.appendblank();
        s.set("line", std::to_string(i));
        if (!s.flush(e)) _exit(4);
      }
    }
    ::close(report[1]);
    char c = 0;
    // The parent has closed its own write end by now, so if the child dies early this read returns
    // 0 at the end of the pipe instead of waiting for ever.
    ASSERT_EQ(read(report[0], &c, 1), 1) << "the writer ended before its first commit";
    ::close(report[0]);
    // Waits for less than 40 milliseconds, so the kill comes at varying points of the child's
    // loop.
    std::this_thread::sleep_for(std::chrono::microseconds(rng() % 40000));
    kill(pid, SIGKILL);
    int status = 0;
    // Waiting until the child is gone makes sure that its file locks are released before the store
    // is opened again.
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself: " << status;

    store s("t");
    ASSERT_TRUE(s.open(d.file("k.41c"), false, err)) << err;
    s.go(1);
    std::string a = s.text("line");
    double n = s.number("step");
    s.go(2);
    EXPECT_EQ(s.text("line"), a) << "round " << round;
    // The step is a number and the line a text: after operation 17 they hold 17 and "17", so the
    // number is turned into text to compare them.
    EXPECT_EQ(std::to_string(long(n)), a);
    s.go_last();
    // The last record was appended by the operation that wrote records 1 and 2, so it bears the
    // same counter. Earlier rounds leave their records in front of it.
    if (s.record_number() > 2) EXPECT_EQ(s.text("line"), a);
  }
}

TEST(Store, TheCurrentRecordSurvivesAReopen) {
  tempdir d;
  std::string err;
  {
    store s("t");
    ASSERT_TRUE(s.create(d.file("a.41c"), stepfields(), err));
    ASSERT_TRUE(s.open(d.file("a.41c"), false, err));
    fill(s, 5);
    db::beginop();
    s.go(4);
    ASSERT_TRUE(s.flush(err)) << err;  // a move alone is written too
  }
  store s("t");
  ASSERT_TRUE(s.open(d.file("a.41c"), false, err));
  // The store opens on the record that was current at the last commit, not on the first.
  EXPECT_EQ(s.record_number(), 4);
  // Two steps from record 4 of five lead past the last one, to position 6.
  s.skip();
  s.skip();
  ASSERT_TRUE(s.flush(err));
  s.close();
  ASSERT_TRUE(s.open(d.file("a.41c"), false, err));
  EXPECT_TRUE(s.at_end()) << "end-of-store is a position like any other";
}

// Two processes writing the same store at once, each its own records: no
// write is lost and every append of both is kept.
TEST(Store, TwoWritersAtOnceLoseNothing) {
  tempdir d;
  std::string err;
  {
    store s("t");
    ASSERT_TRUE(s.create(d.file("w.41c"), stepfields(), err));
    ASSERT_TRUE(s.open(d.file("w.41c"), false, err));
    fill(s, 2);
  }
  const int rounds = 300;
  pid_t kids[2];
  for (int k = 0; k < 2; ++k) {
    kids[k] = fork();
    ASSERT_GE(kids[k], 0);
    if (kids[k] == 0) {
      store s("t");
      std::string e;
      if (!s.open(d.file("w.41c"), false, e)) _exit(3);
      for (int i = 1; i <= rounds; ++i) {
        db::beginop();
        // Child 0 writes record 1 and child 1 writes record 2, so a step below the final count
        // would mean that one process had overwritten the other's commit with older values.
        s.go(k + 1);
        s.set_number("step", i);
        s.go_last();
        s.appendblank();
        s.set("line", "w" + std::to_string(k));
        if (!s.flush(e)) _exit(4);
      }
      // Without this the child would go on with the loop and fork a child of its own.
      _exit(0);
    }
  }
  for (pid_t p : kids) {
    int status = 0;
    waitpid(p, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  store s("t");
  ASSERT_TRUE(s.open(d.file("w.41c"), false, err));
  // The two first records and 300 appended by each child make 602.
  EXPECT_EQ(s.record_count(), 2 + 2 * rounds);
  s.go(1);
  EXPECT_EQ(s.number("step"), rounds);
  s.go(2);
  EXPECT_EQ(s.number("step"), rounds);
  int w0 = 0, w1 = 0;
  // Counts the appended records by writer. Their order is left open, since it depends on how the
  // two processes took turns.
  for (s.go(3); !s.at_end(); s.skip()) {
    w0 += s.text("line") == "w0";
    w1 += s.text("line") == "w1";
  }
  EXPECT_EQ(w0, rounds);
  EXPECT_EQ(w1, rounds);
}

// Another connection's commit, read in at a reload, comes with the records
// it inserted, removed and rewrote: replayed on the texts as they were, they
// give the texts as they are. Changes not from that one reload give nothing.
TEST(Store, AReloadTellsWhichRecordsAnotherConnectionChanged) {
  // An edit made through a, with a name for failure messages. The cases share one file, so each
  // edit starts from the records the one before it left.
  struct editcase {
    const char* name;
    std::function<void(store&)> edit;
  };
  const std::vector<editcase> cases = {
      {"one rewritten", [](store& a) { a.go(7); a.set("line", "new 7"); }},
      {"one inserted in the middle", [](store& a) { a.insertblank(10); a.set("line", "ins"); }},
      {"two inserted apart", [](store& a) {
         a.insertblank(3); a.set("line", "ins3");
         a.insertblank(20); a.set("line", "ins20");
       }},
      {"one deleted", [](store& a) { a.go(5); a.remove(); a.compact(); }},
      {"appended and rewritten", [](store& a) {
         a.go(1); a.set("line", "first");
         a.appendblank(); a.set("line", "last");
       }},
      {"nothing", [](store&) {}},
  };
  tempdir d;
  std::string err;
  store a("t"), b("t");
  ASSERT_TRUE(a.create(d.file("a.41c"), stepfields(), err));
  ASSERT_TRUE(a.open(d.file("a.41c"), false, err));
  fill(a, 30);
  ASSERT_TRUE(b.open(d.file("a.41c"), false, err));
  // The index of "line" in stepfields().
  const int li = 1;
  auto texts = [&](store& s) {
    std::vector<std::string> t;
    for (int r = 1; r <= s.record_count(); ++r) t.push_back(s.raw_in(r, li));
    return t;
  };
  for (const editcase& c : cases) {
    SCOPED_TRACE(c.name);
    // Brings b up to date with the previous case first, so that the texts and the generation noted
    // next belong together.
    db::beginop();
    std::vector<std::string> seen = texts(b);
    const std::uint64_t g = b.generation();
    c.edit(a);
    ASSERT_TRUE(a.flush(err)) << err;
    db::beginop();
    const std::vector<std::string> now = texts(b);
    const auto* changes = b.reload_changes_since(g);
    // A flush without changes must not look like a change to b: the generation stays the same and
    // there is nothing to replay.
    if (std::string(c.name) == "nothing") {
      EXPECT_EQ(b.generation(), g);
      continue;
    }
    ASSERT_NE(changes, nullptr);
    for (const store::rowchange& ch : *changes) {
      // Record numbers start at 1 and the vector at 0. Inserting or erasing makes this iterator
      // invalid, so the loop below goes by number instead.
      const auto at = seen.begin() + (ch.first - 1);
      // Inserted records come in as placeholders, which the loop below fills. After an insert at 3
      // and one at 20, the 20 already counts the record added at 3, so the entries have to be
      // applied in their order.
      if (ch.kind == store::rowchange::insert) seen.insert(at, size_t(ch.count), "?");
      if (ch.kind == store::rowchange::remove) seen.erase(at, at + ch.count);
      // Inserted and rewritten records take their text from the new state at the same number. Any
      // record changed but missing from the list keeps its old text and fails the comparison.
      for (int k = 0; ch.kind != store::rowchange::remove && k < ch.count; ++k)
        seen[size_t(ch.first - 1 + k)] = now[size_t(ch.first - 1 + k)];
    }
    EXPECT_EQ(seen, now);
    // Two is what the largest cases need, such as two inserts apart. A list that reported the
    // whole store as replaced could pass the replay but says nothing useful, so its length is
    // checked too.
    EXPECT_LE(changes->size(), 2u) << "only the records touched";
    // Asked for from any other generation, the changes are not known.
    EXPECT_EQ(b.reload_changes_since(g - 1), nullptr);
  }
}
