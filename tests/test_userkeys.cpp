// User key assignments: ASN, PASN, what an assigned key does in run and
// program mode, CLKEYS, and the assignment file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "state/calcstate.h"
#include "state/commands.h"
#include "session/startup.h"
#include "store/stores.h"
#include "base/textutil.h"
#include "operations/stack.h"
#include "input/keys.h"
#include "input/userkeys.h"
#include "state/programmemory.h"
#include "program/xeqtable.h"
#include "tests/support.h"

using namespace zelvan;
using zelvan::testing::runlines;
using zelvan::testing::shown;
using folder = zelvan::testing::tempfolder;

namespace {

// PASN and CLKEYS by their routine names.
void pasn() { callroutine(rid::assign_key_from_alpha); }
void clkeys() { callroutine(rid::clear_key_assignments); }

// "ASN", ALPHA, the name, ALPHA; then `keys` (the key to assign).
std::string asnlines(const std::string& name, const std::string& keys) {
  return "key 31 32 04\n" + (name.empty() ? std::string() : "type " + name + "\n") + "key 04\nkey " + keys + "\n";
}

class KeyMap : public zelvan::testing::calctest {
 protected:
  void SetUp() override {
    calctest::SetUp();
    cs.delaygto = cs.delayview = cs.delaycld = cs.delaycommand = 0;
  }
  std::string proc(const std::string& code) {
    store& m = db::mapuser;
    for (int r = 1; r <= m.reccount(); ++r)
      if (trim(m.rawat(r, m.fieldindex("keycod"))) == code) return trim(m.rawat(r, m.fieldindex("keyproc")));
    return "<no record>";
  }
  void assign(const std::string& code, const std::string& name) {
    stackput("x", code);
    stackput("alpha", name);
    pasn();
  }
  // Runs the assignment of `code` as a user-mode key does; the routines it
  // called, by name.
  std::vector<std::string> runkey(const std::string& code) {
    clearcalls();
    run_key_assignment(code);
    return routinecalls();
  }
  static bool called(const std::vector<std::string>& v, const char* n) {
    return std::find(v.begin(), v.end(), n) != v.end();
  }
};

}  // namespace

TEST(UserKeys, AsnSinToKey15) {
  folder f;
  auto r = runlines(f.str(), "key 72\n" + asnlines("SIN", "15") +
                                 "key 02\nkey 74 82\nkey 15\nshow x\nkey 03\nkey 15\nshow prog\nkey 03\nkey 02\nkey 15\nshow x\n");
  ASSERT_EQ(r.status, 0) << r.err;
  // In user mode key 15 is SIN (of 1 in degrees) and records SIN as a step;
  // without user mode it is LN again.
  EXPECT_NE(r.out.find("x: 0.5\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("prog:\n01 SIN\n"), std::string::npos) << r.out;
  EXPECT_EQ(shown(r.out, "x").substr(0, 7), "-0.6931");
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
  // The message as the window would paint it while the key waits.
  struct watch : headless {
    std::vector<std::string> shown;
    void redraw() override {
      headless::redraw();
      if (cs.msgstatus) shown.push_back(cs.msgsent);
    }
  };
  folder f;
  watch w;
  setplatform(&w);
  std::string err;
  ASSERT_TRUE(startup(f.str(), err)) << err;
  db::beginop();
  for (int k : {31, 32, 4, 4, 31, 23}) {
    db::commitop();
    presskey(k);
    db::beginop();
  }
  EXPECT_NE(std::find(w.shown.begin(), w.shown.end(), "ASN NULL -23"), w.shown.end());
  for (int k : {31, 32, 4}) presskey(k);
  for (int k : {23, 24}) presskey(k);  // H and I in alpha mode
  for (int k : {4, 15}) presskey(k);
  EXPECT_NE(std::find(w.shown.begin(), w.shown.end(), "ASN HI 15"), w.shown.end());
  EXPECT_FALSE(cs.inasn);
  EXPECT_FALSE(cs.msgstatus);
  db::commitop();
  shutdown();
  setplatform(nullptr);
}

TEST(UserKeys, BackArrowCancelsAWaitingAsnAndKeysWithoutANameAreIgnored) {
  folder f;
  auto r = runlines(f.str(), "key 31 32\nkey 15\nshow display\nkey 44\nkey 31 32 04\ntype COS\nkey 04\nkey 44\n"
                             "key 15\nkey 31 41 64\nshow display\nshow state inasn\n");
  ASSERT_EQ(r.status, 0) << r.err;
  // Key 15 at the open prompt does nothing; back-arrow closes the prompt,
  // and after a name it cancels the assignment: key 15 is LN and no key is
  // assigned.
  EXPECT_NE(r.out.find("display: ASN _\n"), std::string::npos) << r.out;
  EXPECT_EQ(shown(r.out, "display"), "CAT EMPTY");
  EXPECT_EQ(shown(r.out, "state inasn"), "false");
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
  EXPECT_EQ(shown(r.out, "y"), "0");
  EXPECT_NE(r.out.find("x: 5\ny: 0\n"), std::string::npos) << r.out;
  EXPECT_EQ(shown(r.out, "x"), "5");
  EXPECT_EQ(shown(r.out, "display"), "5.0000");
}

TEST_F(KeyMap, NamesAreComparedInFull) {
  assign("11", "ATIME");
  auto c = runkey("11");
  EXPECT_TRUE(called(c, "atime"));
  EXPECT_FALSE(called(c, "atime24"));
  EXPECT_TRUE(cs.assigned);
  // Without regard to case, except the first group.
  stackput("x", "2");
  assign("12", "sqrt");
  stackput("x", "16");
  runkey("12");
  EXPECT_EQ(stackval("x"), 4);
  assign("13", "enter>");
  c = runkey("13");
  EXPECT_FALSE(called(c, "entercol"));
  assign("13", "ENTER>");
  EXPECT_TRUE(called(runkey("13"), "entercol"));
  // NULL is no assignment: the key's own function is left to run.
  assign("14", "NULL");
  runkey("14");
  EXPECT_FALSE(cs.assigned);
}

TEST_F(KeyMap, EveryNameOfTheTableRunsSomething) {
  // Each function, prompt and plotter name is one XEQ knows.
  for (const std::string& name : usernames())
    if (name != "NULL") EXPECT_NE(findxeq(name), nullptr) << name;
  EXPECT_EQ(usernames().size(), 196u);
}

TEST_F(KeyMap, SpecialNames) {
  assign("21", "CLK24");
  runkey("21");
  EXPECT_FALSE(cs.clock12);
  assign("21", "clk12");
  runkey("21");
  EXPECT_TRUE(cs.clock12);
  assign("22", "CLKTD");
  runkey("22");
  EXPECT_TRUE(cs.clockdate);
  // SECONDS lifts the stack and puts the seconds since midnight into X.
  clockreading c;
  c.hour = 1;
  c.minute = 2;
  c.second = 3;
  c.hundredths = 45;
  h.fixclock(c);
  assign("23", "SECONDS");
  stackput("x", "9");
  runkey("23");
  EXPECT_EQ(trim(stackget("x")), "3723.45");
  EXPECT_EQ(trim(stackget("y")), "9");
  // RTN puts the pointer on step 1; OFF switches off.
  replaceprogram({"A", "B", "C"});
  db::templ.go(3);
  assign("24", "RTN");
  runkey("24");
  EXPECT_EQ(pointerstep(), 1);
  assign("25", "OFF");
  runkey("25");
  EXPECT_EQ(cs.power, "OFF");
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
  for (int r = 1; r <= db::mapuser.reccount(); ++r)
    EXPECT_NE(trim(db::mapuser.rawat(r, db::mapuser.fieldindex("keyproc"))), "TAN");
  clkeys();
  EXPECT_EQ(proc("-25"), "NULL");
  EXPECT_EQ(db::mapuser.recno(), 1);
  EXPECT_EQ(db::mapuser.reccount(), 68);
}

TEST(UserKeys, AfterClkeysTheKeysAreTheirOwnAgain) {
  folder f;
  auto r = runlines(f.str(), asnlines("COS", "15") + "xeq CLKEYS\nkey 02\nkey 72\nkey 15\nshow x\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(shown(r.out, "x"), "0");  // LN 1
}

TEST_F(KeyMap, TheAssignmentFileRoundTrip) {
  assign("11", "SIN");
  assign("-84", "SINUS");
  std::string err;
  const std::string file = f.file("keys.asn");
  ASSERT_TRUE(save_key_assignments(file, err)) << err;
  std::string text;
  {
    std::ifstream in(file, std::ios::binary);
    std::getline(in, text);
  }
  EXPECT_EQ(text, "11  SIN            \r");
  clkeys();
  ASSERT_TRUE(load_key_assignments(file, err)) << err;
  EXPECT_EQ(proc("11"), "SIN");
  EXPECT_EQ(proc("-84"), "SINUS");
  EXPECT_EQ(db::mapuser.reccount(), 68);
  EXPECT_FALSE(db::mapuser.isexclusive());
}

TEST_F(KeyMap, AnAssignmentFileThatCannotBeReadChangesNothing) {
  assign("11", "SIN");
  const std::string file = f.file("bad.asn");
  auto write = [&](const std::string& d) {
    std::ofstream o(file, std::ios::binary | std::ios::trunc);
    o << d;
  };
  std::string err;
  EXPECT_FALSE(load_key_assignments(f.file("missing.asn"), err));
  for (const std::string& d : {std::string("11  COS\r\n12  ") + std::string(30, 'A') + "\r\n",
                               std::string("11  COS\r\n    TAN\r\n"), std::string("11  C\x01S\r\n")}) {
    write(d);
    EXPECT_FALSE(load_key_assignments(file, err));
    EXPECT_EQ(proc("11"), "SIN");
    EXPECT_EQ(db::mapuser.reccount(), 68);
  }
  setconfigvalue(30, "2");
  write("11  COS\r\n");
  EXPECT_FALSE(load_key_assignments(file, err));
  EXPECT_EQ(proc("11"), "SIN");
  EXPECT_EQ(h.messages.back(), "Option is not available with\n instances > 1");
  setconfigvalue(30, "1");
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
  EXPECT_NE(r.out.find("x: 0.5\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("prog:\n01 35\n02 SIN\n03 4\n04 COS\n"), std::string::npos) << r.out;
}
