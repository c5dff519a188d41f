// Extended-memory files: creating and selecting files, the pointer and its
// forms, data and ASCII records, the failure messages and lift rules, file
// names from alpha that must stay inside extendedmem, GETSUB and PACK, and
// a file that survives a restart.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/headless.h"
#include "tests/observe.h"

using namespace zelvan;
using zelvan::testing::runlines;
using zelvan::testing::shown;
using zelvan::testing::calcfolder;
using zelvan::testing::errorshown;
using zelvan::testing::livecalc;
using zelvan::testing::storefile;
namespace fs = std::filesystem;

namespace {

// A calculator running on a folder: the stack and alpha are set as the
// stack window sets them, the functions run by XEQ, and the extended-memory
// files are read as the store files they are.
class Xmem : public ::testing::Test {
 protected:
  void SetUp() override { c_ = std::make_unique<livecalc>(f.str(), h_); }
  void TearDown() override { c_.reset(); }

  std::string stk(const char* field) { return c_->stack(field); }
  void setstk(const char* field, const std::string& v) { storefile(f.file("dat/stack.41c")).set(1, field, v); }
  void setalpha(const std::string& a) { setstk("alpha", a); }
  std::string alpha() {
    std::string a = stk("alpha");
    return a.substr(0, a.find_last_not_of(' ') + 1);
  }
  std::string reg(int n) { return f.reg(n); }
  void setreg(int n, const std::string& v) { f.setreg(n, v); }
  // Runs a function by name; the error it shows ("" none).
  void run(const std::string& name) { c_->xeq(name); }
  std::string msg() { return errorshown(livecalc::display()); }
  // The current file (configuration record 33 names it).
  std::string current() {
    std::string v = storefile(f.file("dat/config.41c")).get(33, "value");
    return v.substr(0, v.find_last_not_of(' ') + 1);
  }
  // The current file: "register|length|data" per record, the header first.
  std::vector<std::string> file() {
    std::vector<std::string> v;
    storefile s(f.file("extendedmem/" + current()));
    auto regs = s.visible("register"), lens = s.visible("length"), data = s.visible("data");
    auto t = [](const std::string& x) { return zelvan::testing::value(x) == "" ? std::string() : trimmed(x); };
    for (size_t i = 0; i < regs.size(); ++i) v.push_back(t(regs[i]) + "|" + t(lens[i]) + "|" + t(data[i]));
    return v;
  }
  static std::string trimmed(const std::string& x) {
    size_t a = x.find_first_not_of(' ');
    return a == std::string::npos ? "" : x.substr(a, x.find_last_not_of(' ') - a + 1);
  }
  std::string ptr() { return file().at(0).substr(2); }
  // The header's pointer text, as the file's own record holds it.
  void setptr(const std::string& p) { storefile(f.file("extendedmem/" + current())).set(1, "data", p); }
  void create(const std::string& fn, const std::string& name, const std::string& n) {
    setalpha(name);
    setstk("x", n);
    run(fn);
  }
  void seek(const std::string& p) {
    setstk("x", p);
    run("SEEKPT");
  }
  // ENTER, which disables the lift; the stack is the test's to set after it.
  void enter() { c_->keys("41"); }
  // Whether a keyed number lifts now; the digit it keys is then ended by
  // ENTER, and the test sets the stack it needs afresh.
  std::string liftnow() {
    std::string l = c_->lift();
    c_->keys("41");
    return l;
  }

  calcfolder f;
  headless h_;
  std::unique_ptr<livecalc> c_;
};

}  // namespace

TEST_F(Xmem, CrfldMakesADataFileCurrent) {
  create("CRFLD", "abc", "3");
  EXPECT_EQ(msg(), "");
  EXPECT_EQ(file(), (std::vector<std::string>{"||0", "000||0", "001||0", "002||0"}));
  EXPECT_EQ(current(), "abc.dat");
  EXPECT_TRUE(fs::is_regular_file(f.file("extendedmem/abc.dat")));
  enter();
  create("CRFLAS", "ABC", "2");
  EXPECT_EQ(msg(), "DUP FL");
  EXPECT_EQ(liftnow(), "no lift") << "an error leaves the lift as it was";
  EXPECT_FALSE(fs::exists(f.file("extendedmem/abc.asc")));
  EXPECT_EQ(current(), "abc.dat");

  enter();
  create("CRFLAS", "Notes", "2.5");
  EXPECT_EQ(msg(), "");
  EXPECT_EQ(liftnow(), "lifts");
  EXPECT_EQ(current(), "notes.asc");
  EXPECT_EQ(file(), (std::vector<std::string>{"||0", "000|000|", "001|000|"}));
  create("CRFLD", "empty", "0");
  EXPECT_EQ(file(), (std::vector<std::string>{"||0"}));
  create("CRFLD", "", "3");
  EXPECT_EQ(msg(), "") << "an empty name does nothing";
  EXPECT_EQ(current(), "empty.dat");
}

TEST_F(Xmem, NamesNeverLeaveTheFolder) {
  create("CRFLD", "keep", "1");
  const std::vector<std::string> bad = {"../evil", "a/b", "..", ".hidden", "x\\y", "a..b", std::string("a\x01", 2)};
  for (auto& n : bad) {
    create("CRFLD", n, "2");
    // A hidden name is a name error; the others name no file of the folder.
    EXPECT_EQ(msg(), n[0] == '.' ? "NAME ERR" : "NONEXISTENT") << n;
    EXPECT_EQ(current(), "keep.dat") << n;
    setalpha(n);
    run("PURFL");
    EXPECT_EQ(msg(), "FL NOT FOUND") << n;
    run("SEEKPTA");
    EXPECT_EQ(msg(), "FL NOT FOUND") << n;
  }
  EXPECT_FALSE(fs::exists(f.file("evil.dat")));
  EXPECT_FALSE(fs::exists(f.file("extendedmem/a")));
  size_t files = 0;
  for (auto& e : fs::directory_iterator(f.file("extendedmem")))
    if (e.path().extension() == ".dat" || e.path().extension() == ".asc") ++files;
  EXPECT_EQ(files, 1u);
}

TEST_F(Xmem, NoCurrentFileIsNonexistent) {
  for (const char* r : {"RESZFL", "CLFL", "SEEKPT", "RCLPT", "GETX", "SAVEX", "GETR",
                "SAVER", "GETRX", "SAVERX", "APPREC", "INSREC", "DELREC",
                "APPCHR", "INSCHR", "DELCHR", "ARCLREC", "GETREC", "POSFL",
                "GETSUB"}) {
    setalpha("");
    setstk("x", "1");
    run(r);
    EXPECT_EQ(msg(), "NONEXISTENT") << r;
    EXPECT_VALUE(stk("x"), "1") << r;
  }
}

TEST_F(Xmem, GetxToTheEndOfTheFile) {
  create("CRFLD", "d", "2");
  setstk("x", "5");
  setstk("y", "6");
  run("GETX");
  EXPECT_VALUE(stk("x"), "0");
  EXPECT_VALUE(stk("y"), "5") << "GETX lifts";
  EXPECT_EQ(ptr(), "1");
  run("GETX");
  EXPECT_EQ(ptr(), "2") << "one past the end";
  setstk("x", "7");
  run("GETX");
  EXPECT_EQ(msg(), "END OF FL");
  EXPECT_VALUE(stk("x"), "7");
  // SAVEX writes the text of X unchanged and steps on.
  seek("1");
  setstk("x", "\"AB    \"");
  run("SAVEX");
  EXPECT_EQ(file()[2], "001||\"AB    \"");
  EXPECT_EQ(ptr(), "2");
  run("SAVEX");
  EXPECT_EQ(msg(), "END OF FL");
  run("RCLPT");
  EXPECT_VALUE(stk("x"), "2");
}

TEST_F(Xmem, SeekptChecksRecordAndCharacter) {
  create("CRFLAS", "t", "2");
  setalpha("ABCDEF");
  seek("0");
  run("APPCHR");
  seek("0.006");
  EXPECT_EQ(msg(), "") << "the end of the record is a position";
  EXPECT_EQ(ptr(), "0.006");
  seek("0.007");
  EXPECT_EQ(msg(), "END OF REC");
  EXPECT_EQ(ptr(), "0.006");
  seek("2");
  EXPECT_EQ(msg(), "END OF FL");
  seek("-1");
  EXPECT_EQ(msg(), "END OF FL");
  seek("1000");
  EXPECT_EQ(msg(), "END OF FL");
  create("CRFLD", "d", "2");
  seek("1.9");
  EXPECT_EQ(msg(), "") << "a data file has no character positions";
  // SEEKPTA selects by name; RCLPTA hands the stored text on.
  setalpha("T");
  setstk("x", "1");
  run("SEEKPTA");
  EXPECT_EQ(current(), "t.asc");
  EXPECT_EQ(ptr(), "1");
  setalpha("d");
  run("RCLPTA");
  EXPECT_EQ(current(), "d.dat");
  EXPECT_VALUE(stk("x"), "1.9");
  setalpha("nosuch");
  run("SEEKPTA");
  EXPECT_EQ(msg(), "FL NOT FOUND");
  setstk("x", "3");
  run("RCLPTA");
  EXPECT_EQ(msg(), "FL NOT FOUND");
  EXPECT_VALUE(stk("x"), "3");
  EXPECT_EQ(current(), "d.dat");
}

TEST_F(Xmem, AsciiRecordsAndCharacters) {
  create("CRFLAS", "t", "0");
  setalpha("ABC");
  run("APPREC");
  EXPECT_EQ(ptr(), "000.000");
  EXPECT_EQ(file()[1], "000|003|ABC");
  setalpha("DEF");
  run("APPCHR");
  EXPECT_EQ(file()[1], "000|006|ABCDEF");
  EXPECT_EQ(ptr(), "0.006");
  seek("0.002");
  setalpha("XY");
  run("INSCHR");
  EXPECT_EQ(file()[1], "000|008|ABXYCDEF");
  EXPECT_EQ(ptr(), "0.004");
  seek("0.008");
  run("INSCHR");
  EXPECT_EQ(file()[1], "000|010|ABXYCDEFXY") << "at the end INSCHR appends";
  EXPECT_EQ(ptr(), "0.010");
  // DELCHR with 5 at character 4 of ABCDEF removes EF.
  setalpha("ABCDEF");
  run("APPREC");
  seek("1.004");
  setstk("x", "5");
  run("DELCHR");
  EXPECT_EQ(file()[2], "001|004|ABCD");
  EXPECT_EQ(ptr(), "1.004");
  EXPECT_VALUE(stk("x"), "5");
  // INSREC at record 0 renumbers the rest.
  seek("0");
  setalpha("NEW");
  run("INSREC");
  EXPECT_EQ(file(), (std::vector<std::string>{"||0", "000|003|NEW", "001|010|ABXYCDEFXY", "002|004|ABCD"}));
  seek("1");
  run("DELREC");
  EXPECT_EQ(file(), (std::vector<std::string>{"||1", "000|003|NEW", "001|004|ABCD"}));
  // INSREC past the end changes nothing.
  seek("1");
  setptr("5");
  run("INSREC");
  EXPECT_EQ(msg(), "END OF FL");
  EXPECT_EQ(file().size(), 3u);
}

TEST_F(Xmem, CharacterFunctionsNeedAnAsciiFile) {
  create("CRFLD", "d", "2");
  for (const char* r : {"APPCHR", "INSCHR", "DELCHR"}) {
    run(r);
    EXPECT_EQ(msg(), "FL TYPE ERR") << r;
  }
  create("CRFLAS", "t", "2");
  setalpha("");
  for (const char* r : {"GETR", "SAVER", "GETRX", "SAVERX"}) {
    enter();
    setstk("x", "2");
    setstk("y", "3");
    setstk("z", "4");
    run(r);
    EXPECT_EQ(msg(), "FL TYPE ERR") << r;
    EXPECT_EQ(liftnow(), "no lift") << r;
  }
}

TEST_F(Xmem, GetrecTwiceReadsALongRecordInPieces) {
  create("CRFLAS", "t", "0");
  setalpha("ABCDEFGHIJKLMNOPQRSTUVWX");
  run("APPREC");
  setalpha("YZ0123456789abcdefghijkl");
  seek("0");
  run("APPCHR");
  setalpha("mnop");
  run("APPCHR");
  seek("0");
  run("GETREC");
  EXPECT_EQ(alpha(), "ABCDEFGHIJKLMNOPQRSTUVWX");
  EXPECT_EQ(ptr(), "0.024");
  run("GETREC");
  EXPECT_EQ(alpha(), "YZ0123456789abcdefghijkl");
  EXPECT_EQ(ptr(), "0.048");
  setalpha("12345678901234567890");
  run("ARCLREC");
  EXPECT_EQ(alpha(), "12345678901234567890mnop");
  EXPECT_EQ(ptr(), "0.052");
  // Past the end of the file: the pointer is written again, GETREC empties
  // alpha.
  seek("0");
  setptr("4.007");
  run("ARCLREC");
  EXPECT_EQ(alpha(), "12345678901234567890mnop");
  EXPECT_EQ(ptr(), "4.007");
  run("GETREC");
  EXPECT_EQ(alpha(), "");
}

TEST_F(Xmem, PosflFindsTextInRecordsOnly) {
  create("CRFLAS", "t", "0");
  for (const char* r : {"APPLE", "BANANA", "CHERRY PIE"}) {
    setalpha(r);
    run("APPREC");
  }
  setalpha("ANA");
  enter();
  run("POSFL");
  EXPECT_VALUE(stk("x"), "  1.001");
  EXPECT_EQ(ptr(), "1.001");
  EXPECT_EQ(liftnow(), "lifts");
  setalpha("002");  // the pointer text of APPREC, which lives in the header
  setptr("002.000");
  run("POSFL");
  EXPECT_VALUE(stk("x"), "-1");
  EXPECT_EQ(ptr(), "002.000");
}

TEST_F(Xmem, RegistersToAndFromADataFile) {
  create("CRFLD", "d", "3");
  storefile(f.file("mem.41c")).setcursor(1);
  for (int k = 0; k < 100; ++k) setreg(k, std::to_string(k * 10));
  setstk("x", "1.002");
  seek("1");
  setstk("x", "4.005");
  run("SAVERX");  // R04, R05 into records 001, 002
  EXPECT_EQ(file(), (std::vector<std::string>{"||1", "000||0", "001||40", "002||50"}));
  setstk("x", "98.099");
  seek("0");
  setstk("x", "98.099");
  run("GETRX");
  EXPECT_EQ(reg(98), "0");
  EXPECT_EQ(reg(99), "40");
  setstk("x", "5.004");  // eee below bbb: nothing
  run("GETRX");
  EXPECT_EQ(reg(5), "50");
  // SAVER needs a record for every register.
  setalpha("");
  run("SAVER");
  EXPECT_EQ(msg(), "END OF FL");
  run("GETR");
  EXPECT_EQ(msg(), "");
  EXPECT_EQ(reg(0), "0");
  EXPECT_EQ(reg(1), "40");
  EXPECT_EQ(reg(2), "50");
  EXPECT_EQ(reg(3), "30") << "registers past the file keep their values";
  EXPECT_EQ(ptr(), "3");
  setstk("x", "100");
  run("RESZFL");
  setreg(7, "\"AB    \"");
  setalpha("D");  // by name, X kept
  setstk("x", "42");
  run("SAVER");
  EXPECT_EQ(msg(), "");
  EXPECT_VALUE(stk("x"), "42");
  EXPECT_EQ(file()[8], "007||\"AB    \"");
  EXPECT_EQ(ptr(), "100");
}

TEST_F(Xmem, ReszflAndClflKeepTheHeader) {
  create("CRFLAS", "t", "2");
  seek("1");
  setstk("x", "4");
  run("RESZFL");
  EXPECT_EQ(file(), (std::vector<std::string>{"||1", "000|000|", "001|000|", "002|000|", "003|000|"}));
  run("RESZFL");
  EXPECT_EQ(file().size(), 5u);
  setstk("x", "1");
  run("RESZFL");
  EXPECT_EQ(file(), (std::vector<std::string>{"||1", "000|000|"}));
  setstk("x", "1001");
  run("RESZFL");
  EXPECT_EQ(msg(), "NO ROOM");
  EXPECT_EQ(file().size(), 2u);
  run("CLFL");
  EXPECT_EQ(file(), (std::vector<std::string>{"||1"}));
}

TEST_F(Xmem, PurflRemovesEveryKindAndTheCurrentFileGoesWithIt) {
  create("CRFLD", "gone", "1");
  create("CRFLAS", "other", "1");
  std::ofstream(f.file("extendedmem/GONE.prg")) << "LBL \"GONE\"\n";
  create("CRFLAS", "gone2", "1");
  setalpha("GONE");
  run("PURFL");
  EXPECT_EQ(msg(), "");
  EXPECT_FALSE(fs::exists(f.file("extendedmem/gone.dat")));
  EXPECT_FALSE(fs::exists(f.file("extendedmem/GONE.prg")));
  EXPECT_TRUE(fs::exists(f.file("extendedmem/other.asc")));
  run("PURFL");
  EXPECT_EQ(msg(), "FL NOT FOUND");
  setalpha("gone2");
  run("PURFL");
  EXPECT_EQ(current(), "") << "no file is current once it is gone";
  run("GETX");
  EXPECT_EQ(msg(), "NONEXISTENT");
}

TEST_F(Xmem, AFileThatIsNoStoreIsRefused) {
  create("CRFLD", "good", "1");
  std::ofstream(f.file("extendedmem/bad.dat")) << "not a database at all\n";
  setalpha("bad");
  setstk("x", "0");
  run("SEEKPTA");
  EXPECT_EQ(msg(), "NONEXISTENT");
  EXPECT_EQ(current(), "good.dat");
  run("GETX");
  EXPECT_EQ(msg(), "") << "the current file is still open";
}

TEST_F(Xmem, GetsubReplacesTheLastProgram) {
  f.setprogram({"LBL \"KEEP\"", "1", "RTN", "LBL \"OLD\"", "2", "END"});
  create("CRFLAS", "prog", "0");
  for (const char* r : {"3", "ENTER^", "4", "+"}) {
    setalpha(r);
    run("APPREC");
  }
  run("GETSUB");
  EXPECT_EQ(f.steps(), (std::vector<std::string>{"LBL \"KEEP\"", "1", "RTN", "LBL \"PROG\"", "3", "ENTER^", "4", "+"}));
  f.setprogram({"1", "2"});
  run("GETSUB");
  EXPECT_EQ(f.steps().size(), 5u) << "without a global label all of memory goes";
  EXPECT_EQ(f.steps().at(0), "LBL \"PROG\"");
}

TEST_F(Xmem, PackKeepsTheSteps) {
  f.setprogram({"LBL \"A\"", "1", "2"});
  run("PACK");
  EXPECT_EQ(msg(), "");
  EXPECT_EQ(f.steps(), (std::vector<std::string>{"LBL \"A\"", "1", "2"}));
  EXPECT_EQ(c_->stepnumber(), 1);
}

TEST(XmemRestart, ADataFileAndItsPointerSurviveARestart) {
  zelvan::testing::tempfolder f;
  // abc, 3 CRFLD; 7 SAVEX; 8 SAVEX; restart; RCLPT; 0 SEEKPT; GETX GETX; RCLPT.
  auto r = runlines(f.str(),
                    "key 4\ntype ABC\nkey 4\nkey 74\nxeq CRFLD\nkey 52\nxeq SAVEX\nkey 53\nxeq SAVEX\n"
                    "restart\nshow config 33\nxeq RCLPT\nshow display\nshow x\n"
                    "key 82\nxeq SEEKPT\nxeq GETX\nxeq GETX\nshow x\nshow y\nxeq RCLPT\nshow x\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(shown(r.out, "config 33"), "abc.dat");
  // The file is current again: RCLPT reads its pointer as it was left.
  EXPECT_TRUE(zelvan::testing::numbershown(zelvan::testing::shownat(r.out, "display", 0))) << r.out;
  EXPECT_VALUE(zelvan::testing::shownat(r.out, "x", 0), "2");
  EXPECT_VALUE(zelvan::testing::shownat(r.out, "x", 1), "8");
  EXPECT_VALUE(shown(r.out, "y"), "7");
  EXPECT_VALUE(shown(r.out, "x"), "2");
}

// No file is current after such a start: GETX has nothing to read.
TEST(XmemRestart, ACurrentFileThatIsGoneLeavesNoCurrentFile) {
  zelvan::testing::tempfolder f;
  auto r = runlines(f.str(), "config 33 ../../etc/passwd\nrestart\nxeq GETX\nshow display\n"
                             "config 33 missing.dat\nrestart\nxeq GETX\nshow display\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(zelvan::testing::shownat(r.out, "display", 0), "NONEXISTENT");
  EXPECT_EQ(zelvan::testing::shownat(r.out, "display", 1), "NONEXISTENT");
}

// A link in extendedmem that leads outside it names no file, at start-up
// (configuration record 33) and by name from alpha alike.
TEST(XmemRestart, LinksOutOfTheFolderAreNoFiles) {
  zelvan::testing::tempfolder f;
  ASSERT_EQ(runlines(f.str(), "key 4\ntype ABC\nkey 4\nkey 74\nxeq CRFLD\n").status, 0);
  const std::string outside = f.str() + "-outside.dat";
  fs::rename(f.file("extendedmem/abc.dat"), outside);
  fs::create_symlink(outside, f.file("extendedmem/abc.dat"));
  auto r = runlines(f.str(), "xeq GETX\nshow display\nkey 4\ntype ABC\nkey 4\nxeq PURFL\nshow display\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(zelvan::testing::shownat(r.out, "display", 0), "NONEXISTENT");
  EXPECT_EQ(shown(r.out, "display"), "FL NOT FOUND");
  EXPECT_TRUE(fs::exists(outside));
  fs::remove(outside);
}
