// The alpha register functions: ASTO and ARCL from their prompts (shifted
// keys in alpha mode, by name, in programs), the quoted form of alpha data,
// AROT, ALENG, ATOX, XTOA and the character table, POSA, ANUM and AVIEW.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "state/calcstate.h"
#include "state/commands.h"
#include "store/stores.h"
#include "base/textutil.h"
#include "operations/alphafns.h"
#include "state/programmemory.h"
#include "program/runner.h"
#include "program/xeqtable.h"
#include "tests/support.h"

using namespace zelvan;
using zelvan::testing::runlines;
using zelvan::testing::shown;

namespace {

class AlphaFns : public zelvan::testing::calctest {
 protected:
  std::string stk(const char* f) { return db::stack.rawat(1, db::stack.fieldindex(f)); }
  void setstk(const char* f, const std::string& v) { db::stack.setat(1, db::stack.fieldindex(f), v); }
  std::string reg(int n) { return db::memoria.rawat(n + 1, db::memoria.fieldindex("mem")); }
  void setreg(int n, const std::string& v) { db::memoria.setat(n + 1, db::memoria.fieldindex("mem"), v); }
  std::string alpha() { return rtrim(stk("alpha")); }
  void run(rid r, const std::string& command = "") {
    cs.preslinea = command;
    callroutine(r);
  }
};

}  // namespace

TEST(AlphaKeys, AstoAndArclFromTheShiftedKeysInAlphaMode) {
  zelvan::testing::tempfolder f;
  // ALPHA, ABCDEFGH, shifted STO 0 5 (ASTO 05), CLA, shifted RCL 0 5 (ARCL 05).
  auto r = runlines(f.str(),
                    "key 4\ntype ABCDEFGH\nkey 31 33 82 63\nshow reg 5\nshow display\n"
                    "key 31 44\nkey 31 34 82 63\nshow alpha\nshow annunciators\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(shown(r.out, "reg 5"), "ABCDEF");
  EXPECT_EQ(shown(r.out, "alpha"), "ABCDEF");
  EXPECT_EQ(shown(r.out, "annunciators"), "ALPHA") << "alpha mode stays on through the prompts";
}

TEST(AlphaKeys, DigitsAreQuotedAndComeBackAsText) {
  zelvan::testing::tempfolder f;
  // By name: XEQ ASTO opens its prompt; "." 6 4 names ST X.
  auto r = runlines(f.str(),
                    "key 4\ntype 123\nkey 4\nxeq ASTO\nkey 82 63\nshow reg 5\n"
                    "xeq ASTO\nkey 83 64\nshow x\n"
                    "xeq CLA\nxeq ARCL\nkey 82 63\nshow alpha\n"
                    "key 72 41\nxeq ARCL\nkey 83 64\nshow alpha\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(shown(r.out, "reg 5"), "\"123   \"");
  EXPECT_EQ(shown(r.out, "x"), "\"123   \"") << "a stack register takes the quoted form too";
  EXPECT_EQ(shown(r.out, "alpha"), "1231.0000") << "ARCL 05 gives back 123, ARCL X the number 1";
}

TEST(AlphaKeys, ProgramStepsReadTheirAddress) {
  zelvan::testing::tempfolder f;
  // In program mode: "AB" ASTO 07 ARCL 07 ARCL 07.
  auto r = runlines(f.str(),
                    "key 3\nkey 4\ntype AB\nkey 4\nxeq ASTO\nkey 82 52\nxeq ARCL\nkey 82 52\n"
                    "xeq ARCL\nkey 82 52\nkey 3\nshow prog\nkey 31 43 84\nshow alpha\nshow reg 7\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("02 ASTO 07\n03 ARCL 07\n"), std::string::npos) << r.out;
  EXPECT_EQ(shown(r.out, "alpha"), "ABABAB");
}

TEST_F(AlphaFns, ArclWritesNumbersInFixWithTheDisplayDigits) {
  setreg(3, "2.5");
  struct {
    const char* format;
    int digits;
    const char* before;
    const char* after;
  } cases[] = {
      {"fix", 2, "", "2.50"},
      {"sci", 2, "", "2.50"},
      {"eng", 3, "X", "X2.500"},
      {"fix", 4, "ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOPQRST2.50"},
  };
  for (auto& c : cases) {
    cs.fix = std::string(c.format) == "fix";
    cs.sci = std::string(c.format) == "sci";
    cs.eng = std::string(c.format) == "eng";
    cs.numdec = c.digits;
    setstk("alpha", c.before);
    run(rid::prarcl, "ARCL 03");
    EXPECT_EQ(alpha(), c.after) << c.format << " " << c.digits;
  }
  cs.numdec = 3;
  setreg(3, "12345");
  setstk("alpha", "");
  run(rid::prarcl, "ARCL 03");
  EXPECT_EQ(alpha(), "12345.000");
}

TEST_F(AlphaFns, AstoAndArclWithIndirectAndColumnAddresses) {
  setstk("alpha", "HELLO_");  // the entry cursor is not part of the text
  setreg(9, "4.02");
  run(rid::prasto, "ASTO IND 09");
  EXPECT_EQ(db::memoria.rawat(5, db::memoria.fieldindex("mem2")), "HELLO ");
  EXPECT_EQ(alpha(), "HELLO");
  setstk("z", "4.02");
  setstk("alpha", "");
  run(rid::prarcl, "ARCL IND Z");
  EXPECT_EQ(alpha(), "HELLO");
  setreg(99, "WORLD");
  run(rid::prarcl, "ARCL 99");
  EXPECT_EQ(alpha(), "HELLOWORLD") << "R99 is the last of the 100 registers";
  cs.hayerror = false;
  run(rid::prasto, "ASTO IND 05");  // R05 holds 0: R00
  EXPECT_FALSE(cs.hayerror);
  setreg(9, "500");
  run(rid::prarcl, "ARCL IND 09");
  EXPECT_EQ(cs.msgsent, "NONEXISTENT");
  EXPECT_EQ(alpha(), "HELLOWORLD");
}

TEST_F(AlphaFns, AshfAndArot) {
  setstk("alpha", "ABCDEFGHIJ");
  cs.disablestack = "SI";
  run(rid::ashf);
  EXPECT_EQ(alpha(), "GHIJ");
  EXPECT_EQ(cs.disablestack, "SI") << "ASHF leaves the lift alone";
  struct {
    const char* x;
    const char* after;
  } rot[] = {{"2", "CDEAB"}, {"-1", "EABCD"}, {"7.9", "CDEAB"}, {"0", "ABCDE"}, {"-5", "ABCDE"},
             {"1E99", "ABCDE"}, {"1000000000000001", "BCDEA"}};
  for (auto& c : rot) {
    setstk("alpha", "ABCDE");
    setstk("x", c.x);
    run(rid::arot);
    EXPECT_EQ(alpha(), c.after) << c.x;
  }
  setstk("alpha", "");
  run(rid::arot);
  EXPECT_EQ(alpha(), "");
}

TEST_F(AlphaFns, AlengAndAtoxLiftAndKeepLastX) {
  setstk("alpha", "ABC");
  setstk("x", "7");
  setstk("y", "8");
  run(rid::aleng);
  EXPECT_EQ(stk("x"), "     3.0000000000000");
  EXPECT_EQ(stk("l"), "7");
  EXPECT_EQ(stk("y"), "7");
  EXPECT_EQ(stk("z"), "8");

  int codea = -1;
  ASSERT_TRUE(codeofchar('A', codea));
  EXPECT_EQ(codea, 65);
  setstk("alpha", "AB");
  run(rid::atox);
  EXPECT_EQ(stk("x"), "65");
  EXPECT_EQ(alpha(), "B");
  setstk("alpha", "\xA0Z");
  run(rid::atox);
  EXPECT_EQ(stk("x"), "32") << "the keyed blank is code 32";
  EXPECT_EQ(alpha(), "Z");
  setstk("alpha", "");
  run(rid::atox);
  EXPECT_EQ(stk("x"), "0") << "an empty register has no character";
}

TEST_F(AlphaFns, XtoaAppendsFromTheTable) {
  struct {
    const char* x;
    const char* after;
  } cases[] = {{"65", "ABA"}, {"32", "AB\xA0"}, {"65.9", "ABA"}, {"300", "AB"}, {"-1", "AB"},
               {"\"ABC\"", "AB\xA4"} /* alpha data reads as 0 */};
  for (auto& c : cases) {
    setstk("alpha", "AB");
    setstk("x", c.x);
    run(rid::xtoa);
    EXPECT_EQ(alpha(), c.after) << c.x;
    EXPECT_EQ(stk("x"), c.x) << "X is not changed";
  }
  setstk("alpha", "ABCDEFGHIJKLMNOPQRSTUVWX");
  setstk("x", "66");
  run(rid::xtoa);
  EXPECT_EQ(alpha(), "ABCDEFGHIJKLMNOPQRSTUVWX") << "a full register takes no more";
  // A table edited by the user: the first record with the code wins.
  store& t = db::xtoa;
  t.setat(66, t.fieldindex("ascii"), "#");
  setstk("alpha", "");
  setstk("x", "65");
  run(rid::xtoa);
  EXPECT_EQ(alpha(), "#");
  int code = 0;
  ASSERT_TRUE(codeofchar('#', code));
  EXPECT_EQ(code, 35) << "looking a character up takes the first record that holds it";
}

TEST_F(AlphaFns, PosaFindsCodesAndText) {
  struct {
    const char* alpha;
    const char* x;
    const char* after;
  } cases[] = {
      {"ABC", "66", "1"},          {"ABC", "\"BC\"", "-1"},  {"ABC", "BC", "1"},
      {"ABC", "XY", "-1"},         {"ABC", "300", "300"},    {"ABC", "-1", "-1"},
      {"A\xA0" "B", "32", "1"},    {"ABC", "90", "-1"},      {"12345", "\"23    \"", "1"},
  };
  for (auto& c : cases) {
    setstk("alpha", c.alpha);
    setstk("x", c.x);
    cs.disablestack = "SI";
    run(rid::posa);
    EXPECT_EQ(stk("x"), c.after) << c.alpha << " / " << c.x;
    EXPECT_EQ(cs.disablestack, "SI");
  }
}

TEST_F(AlphaFns, AnumTakesTheFirstNumber) {
  struct {
    const char* alpha;
    const char* x;
  } cases[] = {
      {"PRICE\xA0" "12.50\xA0" "EUR", "12.50"},
      {"12-5", "12"},
      {"T-5", "9"},
      {"E5", "5"},
      {"-3.5X", "-3.5"},
      {"1.5E3E", "1.5"},
      {"A.B", "9"},
      {"7.5.3", "7.5"},
      {"2E-3", "2E-3"},
      {"", "9"},
  };
  for (auto& c : cases) {
    setstk("alpha", c.alpha);
    setstk("x", "9");
    setstk("l", "L");
    run(rid::anum);
    EXPECT_EQ(stk("x"), c.x) << c.alpha;
    EXPECT_EQ(stk("l"), "L");
  }
}

TEST_F(AlphaFns, AviewShowsTheRegister) {
  setstk("alpha", "HI\xA0THERE");
  cs.disp_expo = "05";
  run(rid::aview);
  EXPECT_TRUE(cs.msgstatus && cs.viewstatus);
  EXPECT_EQ(cs.msgsent, "HI\xA0THERE");
  EXPECT_EQ(cs.disp_expo, "");
  EXPECT_FALSE(cs.hayerror);
}

TEST_F(AlphaFns, TextStepFormsInTheirOrder) {
  struct {
    std::vector<std::string> steps;
    const char* alpha;
  } cases[] = {
      {{"\"ABCDEFGHIJKLMNO\""}, "ABCDEFGHIJKLMNO"},
      {{"^A B  "}, "A B"},  // blanks kept as they are, the trailing ones dropped
      {{"\"AB\"", "->CDEFGHIJKLMNOPQRSTU"}, "ABCDEFGHIJKLMNOPQ"},
      {{"\"ABCDEFGHIJKLMNO\"", "\"|PQRSTUVWXYZ\""}, "ABCDEFGHIJKLMNOPQRSTUVWX"},
      {{"'X Y'", ">-'Z'", ">\"W\""}, "X\xA0YZW"},
      {{"\"|\"\""}, "\""},  // an append step of one quote character: form 1 before form 3
      {{"12"}, ""},           // a number, not text
  };
  for (auto& c : cases) {
    setstk("alpha", "");
    replaceprogram(c.steps);
    db::templ.go(1);
    cs.run = "SI";
    run_program();
    EXPECT_EQ(alpha(), c.alpha) << c.steps[0];
  }
}

TEST(ModuleNames, EveryAlphaFileAndTimeNameHasItsRoutine) {
  const char* names[] = {
      "ASTO", "ARCL", "ASHF", "AROT", "ALENG", "AVIEW", "ATOX", "XTOA", "POSA", "ANUM",
      "CRFLAS", "CRFLD", "PURFL", "RESZFL", "CLFL", "SEEKPT", "SEEKPTA", "RCLPT", "RCLPTA",
      "GETX", "SAVEX", "GETR", "SAVER", "GETRX", "SAVERX", "APPREC", "INSREC", "DELREC",
      "APPCHR", "INSCHR", "DELCHR", "ARCLREC", "GETREC", "POSFL", "GETSUB", "PACK",
      "DATE", "TIME", "DOW", "DATE+", "DDAYS", "ADATE", "ATIME", "ATIME24", "MDY", "DMY",
      "CLK12", "CLK24", "CLKTD", "CLKT", "SECONDS", "CLOCK", "SW"};
  for (const char* n : names) {
    const cmdrow* row = findxeq(n);
    ASSERT_NE(row, nullptr) << n;
    EXPECT_NE(routineof(row->proc), nullptr) << n;
  }
  for (rid r : {rid::swrs, rid::swsplit, rid::clocktick, rid::swtick}) EXPECT_FALSE(notyet(r)) << routinename(r);
}
