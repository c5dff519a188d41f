// User key assignments: ASN, PASN, what an assigned key does in run and
// program mode, CLKEYS, and the assignment file.
#include <gtest/gtest.h>

#include <sys/file.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "input/userkeys.h"
#include "program/xeqtable.h"
#include "app/headless.h"
#include "tests/observe.h"

using namespace zelvan;
using zelvan::testing::runlines;
using zelvan::testing::shown;
using zelvan::testing::plainvalue;
using folder = zelvan::testing::tempfolder;
using zelvan::testing::calcfolder;
using zelvan::testing::livecalc;
using zelvan::testing::storefile;

namespace {

// "ASN", ALPHA, the name, ALPHA; then `keys` (the key to assign).
std::string asnlines(const std::string& name, const std::string& keys) {
  return "key 31 32 04\n" + (name.empty() ? std::string() : "type " + name + "\n") + "key 04\nkey " + keys + "\n";
}

// A calculator running on a folder: PASN runs by XEQ on X and alpha as the
// stack window sets them, an assigned key is pressed in user mode, and the
// assignments are read from their store.
class KeyMap : public ::testing::Test {
 protected:
  void SetUp() override { c_ = std::make_unique<livecalc>(f_.str(), h); }
  void TearDown() override { c_.reset(); }
  std::string proc(const std::string& code) {
    storefile m(f_.file("dat/mapuser.41c"));
    auto codes = m.visible("keycod"), procs = m.visible("keyproc");
    for (size_t r = 0; r < codes.size(); ++r)
      if (trimmed(codes[r]) == code) return trimmed(procs[r]);
    return "<no record>";
  }
  static std::string trimmed(const std::string& x) {
    size_t a = x.find_first_not_of(' ');
    return a == std::string::npos ? "" : x.substr(a, x.find_last_not_of(' ') - a + 1);
  }
  void setstk(const char* fld, const std::string& v) { storefile(f_.file("dat/stack.41c")).set(1, fld, v); }
  std::string stk(const char* fld) { return zelvan::testing::value(c_->stack(fld)); }
  void assign(const std::string& code, const std::string& name) {
    setstk("x", code);
    setstk("alpha", name);
    c_->xeq("PASN");
  }
  // The assigned key `code` ("11", "-25" shifted) pressed in user mode.
  void runkey(const std::string& code) {
    userkeys(true);
    if (code[0] == '-') c_->keys("31 " + code.substr(1));
    else c_->keys(code);
    userkeys(false);
  }
  // The USER key, pressed until the USER annunciator is as asked.
  void userkeys(bool on) {
    if ((livecalc::annunciators().find("USER") != std::string::npos) != on) c_->keys("2");
  }
  int records() { return storefile(f_.file("dat/mapuser.41c")).records(); }
  calcfolder f_;
  headless h;
  std::unique_ptr<livecalc> c_;
};

// The table of names the assignments know.
class KeyNames : public zelvan::testing::calctest {};

}  // namespace

TEST(UserKeys, AsnSinToKey15) {
  folder f;
  auto r = runlines(f.str(), "key 72\n" + asnlines("SIN", "15") +
                                 "key 02\nkey 74 82\nkey 15\nshow x\nkey 03\nkey 15\nshow prog\nkey 03\nkey 02\nkey 15\nshow x\n");
  ASSERT_EQ(r.status, 0) << r.err;
  // In user mode key 15 is SIN (of 1 in degrees) and records SIN as a step;
  // without user mode it is LN again.
  EXPECT_NE(zelvan::testing::asvalues(r.out).find("x: 0.5\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("prog:\n01 SIN\n"), std::string::npos) << r.out;
  EXPECT_VALUE(shown(r.out, "x"), "-0.6931471806");
}

TEST(UserKeys, AsnWithoutANameRemovesTheAssignment) {
  folder f;
  auto r = runlines(f.str(), asnlines("COS", "31 23") + asnlines("", "31 23") + "xeq CLKEYS\n" +
                                 asnlines("TAN", "31 23") + asnlines("", "31 23") +
                                 "key 31 41 64\nshow display\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(shown(r.out, "display"), "CAT EMPTY");
}

TEST(UserKeys, TheAssignmentMessageIsOnShowForTheCommandDelay) {
  // The display as the window would paint it while the key waits.
  struct watch : headless {
    std::vector<std::string> shown;
    void redraw() override {
      headless::redraw();
      shown.push_back(livecalc::display());
    }
  };
  folder f;
  watch w;
  livecalc c(f.str(), w);
  c.keys("31 32 4 4 31 23");
  EXPECT_NE(std::find(w.shown.begin(), w.shown.end(), "ASN NULL -23"), w.shown.end());
  c.keys("31 32 4");
  c.keys("23 24");  // H and I in alpha mode
  c.keys("4 15");
  EXPECT_NE(std::find(w.shown.begin(), w.shown.end(), "ASN HI 15"), w.shown.end());
  // The assignment is over and nothing is on show but X.
  EXPECT_TRUE(zelvan::testing::numbershown(livecalc::display())) << livecalc::display();
  EXPECT_EQ(storefile(f.file("dat/mapuser.41c")).get(5, "keyproc").substr(0, 2), "HI");
}

TEST(UserKeys, BackArrowCancelsAWaitingAsnAndKeysWithoutANameAreIgnored) {
  folder f;
  auto r = runlines(f.str(), "key 31 32\nkey 15\nshow display\nkey 44\nkey 31 32 04\ntype COS\nkey 04\nkey 44\n"
                             "key 15\nshow display\nkey 44\nkey 31 41 64\nshow display\n");
  ASSERT_EQ(r.status, 0) << r.err;
  // Key 15 at the open prompt does nothing; back-arrow closes the prompt,
  // and after a name it cancels the assignment: key 15 is LN and no key is
  // assigned.
  EXPECT_NE(r.out.find("display: ASN _\n"), std::string::npos) << r.out;
  EXPECT_EQ(zelvan::testing::shownat(r.out, "display", 1), "DATA ERROR") << "LN of 0: no ASN waits for the key";
  EXPECT_EQ(shown(r.out, "display"), "CAT EMPTY");
}

TEST(UserKeys, APromptAssignmentOpensItsPromptAndRecordsTheStep) {
  folder f;
  auto r = runlines(f.str(), asnlines("FIX", "11") + "key 02\nkey 11\nshow display\nkey 73\nkey 03\nkey 11\nkey 62\n" +
                                 asnlines("FOO", "12") + "key 12\nshow prog\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("display: FIX _\n"), std::string::npos) << r.out;
  // A name the dictionary does not know becomes an XEQ of the global label.
  EXPECT_NE(r.out.find("prog:\n01 FIX 4\n02 XEQ \"FOO\"\n"), std::string::npos) << r.out;
}

TEST(UserKeys, ANameThatIsNoFunctionRunsItsGlobalLabel) {
  folder f;
  std::filesystem::create_directories(f.file("programs"));
  {
    std::ofstream o(f.file("programs/p.prg"), std::ios::binary);
    o << "LBL \"SIN\"\r\n7\r\nRTN\r\nLBL \"SINUS\"\r\n5\r\nRTN\r\n";
  }
  auto r = runlines(f.str(), "xeq P\n" + asnlines("SINUS", "11") + "key 82\nkey 02\nkey 11\nshow x\nshow y\n" +
                                 asnlines("NOLABEL", "12") + "key 12\nshow x\nshow display\n");
  ASSERT_EQ(r.status, 0) << r.err;
  // SINUS runs from its own label, not SIN's; a name with no label does
  // nothing at all (key 12 does not compute 1/X either).
  EXPECT_VALUE(shown(r.out, "y"), "0");
  EXPECT_NE(zelvan::testing::asvalues(r.out).find("x: 5\ny: 0\n"), std::string::npos) << r.out;
  EXPECT_VALUE(shown(r.out, "x"), "5");
  EXPECT_EQ(shown(r.out, "display"), "5.0000");
}

TEST_F(KeyMap, NamesAreComparedInFull) {
  // ATIME, not ATIME24: in 12-hour form.
  c_->xeq("CLK12");
  assign("11", "ATIME");
  setstk("alpha", "");
  setstk("x", "13.3");
  runkey("11");
  EXPECT_EQ(c_->stack("alpha").substr(0, 14), "01:30:00.00 PM");
  // Without regard to case, except the first group.
  assign("12", "sqrt");
  setstk("x", "16");
  runkey("12");
  EXPECT_EQ(stk("x"), "4");
  assign("13", "enter>");
  setstk("x", "5");
  setstk("x1", "0");
  runkey("13");
  EXPECT_EQ(stk("x1"), "0") << "enter> is no ENTER>";
  assign("13", "ENTER>");
  setstk("x", "5");
  runkey("13");
  EXPECT_EQ(stk("x1"), "5");
  // NULL is no assignment: the key's own function (LOG) runs.
  assign("14", "NULL");
  setstk("x", "100");
  runkey("14");
  EXPECT_EQ(stk("x"), "2");
}

TEST_F(KeyNames, EveryNameOfTheTableRunsSomething) {
  // Each function, prompt and plotter name is one XEQ knows.
  for (const std::string& name : usernames())
    if (name != "NULL") EXPECT_NE(find_xeq_name(name), nullptr) << name;
  EXPECT_EQ(usernames().size(), 196u);
}

TEST_F(KeyMap, SpecialNames) {
  clockreading c;
  c.hour = 13;
  c.minute = 2;
  c.second = 3;
  c.hundredths = 45;
  h.fixclock(c);
  assign("21", "CLK24");
  runkey("21");
  c_->xeq("TIME");
  EXPECT_EQ(livecalc::display(), "13:02:03");
  c_->keys("44");
  assign("21", "clk12");
  runkey("21");
  c_->xeq("TIME");
  EXPECT_EQ(livecalc::display(), " 1:02:03 PM");
  c_->keys("44");
  assign("22", "CLKTD");
  runkey("22");
  c_->xeq("CLOCK");
  c_->tick(timerid::clock);
  EXPECT_EQ(livecalc::display(), " 1:02 PM 01/01") << "the clock shows the date";
  c_->keys("44");
  // SECONDS lifts the stack and puts the seconds since midnight into X.
  c.hour = 1;
  h.fixclock(c);
  assign("23", "SECONDS");
  setstk("x", "9");
  runkey("23");
  EXPECT_EQ(stk("x"), "3723.45");
  EXPECT_EQ(stk("y"), "9");
  // RTN puts the pointer on step 00; OFF switches off.
  f_.setprogram({"A", "B", "C"});
  c_->keys("31 34 83 82 82 74");  // GTO .003
  ASSERT_EQ(c_->stepnumber(), 3);
  assign("24", "RTN");
  runkey("24");
  EXPECT_EQ(c_->stepnumber(), 0);
  assign("25", "OFF");
  userkeys(true);
  c_->keys("25");
  EXPECT_EQ(livecalc::annunciators(), "");
  setstk("x", "7");
  c_->keys("73");
  EXPECT_EQ(stk("x"), "7") << "no key but ON works";
  c_->keys("1");
  EXPECT_EQ(livecalc::display(), "7.0000");
}

TEST_F(KeyMap, PasnAndClkeys) {
  assign("-25", "COS");
  EXPECT_EQ(proc("-25"), "COS");
  assign("11", "LN");
  EXPECT_EQ(proc("11"), "LN");
  assign("11", "");
  EXPECT_EQ(proc("11"), "NULL");
  // A code no key has changes nothing.
  assign("19", "TAN");
  {
    storefile m(f_.file("dat/mapuser.41c"));
    for (auto& p : m.visible("keyproc")) EXPECT_NE(trimmed(p), "TAN");
  }
  c_->xeq("CLKEYS");
  EXPECT_EQ(proc("-25"), "NULL");
  EXPECT_EQ(storefile(f_.file("dat/mapuser.41c")).cursor(), 1);
  EXPECT_EQ(records(), 68);
}

TEST(UserKeys, AfterClkeysTheKeysAreTheirOwnAgain) {
  folder f;
  auto r = runlines(f.str(), asnlines("COS", "15") + "xeq CLKEYS\nkey 02\nkey 72\nkey 15\nshow x\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_VALUE(shown(r.out, "x"), "0");  // LN 1
}

// The user key window's "Save" and "Load" of an assignment file.
TEST_F(KeyMap, TheAssignmentFileRoundTrip) {
  assign("11", "SIN");
  assign("-84", "SINUS");
  std::string err;
  const std::string file = f_.file("keys.asn");
  bool ok = false;
  c_->menu([&] { ok = save_key_assignments(file, err); });
  ASSERT_TRUE(ok) << err;
  std::string text;
  {
    std::ifstream in(file, std::ios::binary);
    std::getline(in, text);
  }
  EXPECT_EQ(text, "11  SIN            \r");
  c_->xeq("CLKEYS");
  c_->menu([&] { ok = load_key_assignments(file, err); });
  ASSERT_TRUE(ok) << err;
  EXPECT_EQ(proc("11"), "SIN");
  EXPECT_EQ(proc("-84"), "SINUS");
  EXPECT_EQ(records(), 68);
  int fd = ::open(f_.file("dat/mapuser.41c-lock").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(flock(fd, LOCK_SH | LOCK_NB), 0) << "no instance holds the assignments alone";
  ::close(fd);
}

TEST_F(KeyMap, AnAssignmentFileThatCannotBeReadChangesNothing) {
  assign("11", "SIN");
  const std::string file = f_.file("bad.asn");
  auto write = [&](const std::string& d) {
    std::ofstream o(file, std::ios::binary | std::ios::trunc);
    o << d;
  };
  std::string err;
  bool ok = true;
  c_->menu([&] { ok = load_key_assignments(f_.file("missing.asn"), err); });
  EXPECT_FALSE(ok);
  for (const std::string& d : {std::string("11  COS\r\n12  ") + std::string(30, 'A') + "\r\n",
                               std::string("11  COS\r\n    TAN\r\n"), std::string("11  C\x01S\r\n")}) {
    write(d);
    c_->menu([&] { ok = load_key_assignments(file, err); });
    EXPECT_FALSE(ok);
    EXPECT_EQ(proc("11"), "SIN");
    EXPECT_EQ(records(), 68);
  }
  // Another instance on the folder, as its lock.
  instancelock other(f_.str());
  ASSERT_TRUE(other.held()) << other.failure();
  write("11  COS\r\n");
  c_->menu([&] { ok = load_key_assignments(file, err); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(proc("11"), "SIN");
  EXPECT_EQ(h.messages.back(), "Option is not available with\n instances > 1");
}

TEST(UserKeys, AnAssignedDigitKeyEndsTheNumberBeingTyped) {
  folder f;
  auto r = runlines(f.str(), asnlines("SIN", "72") + asnlines("COS", "31 42") +
                                 "key 02\nkey 74 82 72\nshow x\nkey 03\nkey 74 63\nkey 72\nkey 62\nkey 31 42\nkey 03\n"
                                 "show prog\n");
  ASSERT_EQ(r.status, 0) << r.err;
  // 30 typed, then the key of the digit 1 runs its SIN on it; in program
  // mode the typed 35 is recorded before the assigned step, and a shifted
  // assigned key does the same.
  EXPECT_NE(zelvan::testing::asvalues(r.out).find("x: 0.5\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("prog:\n01 35\n02 SIN\n03 4\n04 COS\n"), std::string::npos) << r.out;
}
