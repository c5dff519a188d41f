// The alpha register functions: ASTO and ARCL from their prompts (shifted
// keys in alpha mode, by name, in programs), the quoted form of alpha data,
// AROT, ALENG, ATOX, XTOA and the character table, POSA, ANUM and AVIEW.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "state/commands.h"
#include "program/xeqtable.h"
#include "app/headless.h"
#include "tests/observe.h"

using namespace zelvan;
using zelvan::testing::runlines;
using zelvan::testing::shown;
using zelvan::testing::addresskeys;
using zelvan::testing::calcfolder;
using zelvan::testing::errorshown;
using zelvan::testing::livecalc;
using zelvan::testing::storefile;

namespace {

// A calculator running on a folder; the stack, alpha and registers are set
// as the side windows set them, the functions run by XEQ.
class AlphaFns : public ::testing::Test {
 protected:
  void SetUp() override { c_ = std::make_unique<livecalc>(f_.str(), h_); }
  void TearDown() override { c_.reset(); }
  std::string stk(const char* f) { return c_->stack(f); }
  void setstk(const char* f, const std::string& v) { storefile(f_.file("dat/stack.41c")).set(1, f, v); }
  std::string reg(int n, int col = 0) { return f_.reg(n, col); }
  void setreg(int n, const std::string& v) { f_.setreg(n, v); }
  std::string alpha() {
    std::string a = stk("alpha");
    return a.substr(0, a.find_last_not_of(' ') + 1);
  }
  // A function by name; `address` completes its prompt.
  void run(const std::string& name, const std::string& address = "") {
    c_->xeq(name);
    if (!address.empty()) c_->keys(addresskeys(address));
  }
  // ENTER (the lift disabled); the stack is then the test's to set.
  void enter() { c_->keys("41"); }
  // Whether a keyed number lifts now; ENTER then ends the digit it keyed.
  std::string liftnow() {
    std::string l = c_->lift();
    c_->keys("41");
    return l;
  }
  calcfolder f_;
  headless h_;
  std::unique_ptr<livecalc> c_;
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

// ARCL appends a number as the display shows it in the current mode; past
// 24 characters the register keeps the rightmost ones.
TEST_F(AlphaFns, ArclWritesNumbersAsTheDisplayShowsThem) {
  setreg(3, "2.5");
  struct {
    const char* format;
    const char* digits;
    const char* before;
    const char* after;
  } cases[] = {
      {"FIX", "2", "", "2.50"},
      {"SCI", "2", "", "2.50E0"},
      {"ENG", "3", "X", "X2.500E0"},
      {"FIX", "4", "ABCDEFGHIJKLMNOPQRST", "CDEFGHIJKLMNOPQRST2.5000"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(std::string(c.format) + " " + c.digits);
    run(c.format, c.digits);
    setstk("alpha", c.before);
    run("ARCL", "03");
    EXPECT_EQ(alpha(), c.after);
  }
  run("FIX", "3");
  setreg(3, "12345");
  setstk("alpha", "");
  run("ARCL", "03");
  EXPECT_EQ(alpha(), "12345.000");
}

TEST_F(AlphaFns, AstoAndArclWithIndirectAndColumnAddresses) {
  setstk("alpha", "HELLO_");  // the entry cursor is not part of the text
  setreg(9, "4.02");
  run("ASTO", "IND 09");
  EXPECT_EQ(reg(4, 2), "HELLO ");
  EXPECT_EQ(alpha(), "HELLO");
  setstk("z", "4.02");
  setstk("alpha", "");
  run("ARCL", "IND Z");
  EXPECT_EQ(alpha(), "HELLO");
  setreg(99, "WORLD");
  run("ARCL", "99");
  EXPECT_EQ(alpha(), "HELLOWORLD") << "R99 is the last of the 100 registers";
  run("ASTO", "IND 05");  // R05 holds 0: R00
  EXPECT_EQ(errorshown(livecalc::display()), "");
  EXPECT_EQ(reg(0), "HELLOW");
  setreg(9, "500");
  run("ARCL", "IND 09");
  EXPECT_EQ(livecalc::display(), "NONEXISTENT");
  EXPECT_EQ(alpha(), "HELLOWORLD");
}

TEST_F(AlphaFns, AshfAndArot) {
  enter();
  setstk("alpha", "ABCDEFGHIJ");
  setstk("x", "1");
  setstk("y", "2");
  setstk("z", "3");
  run("ASHF");
  EXPECT_EQ(alpha(), "GHIJ");
  EXPECT_EQ(liftnow(), "lifts") << "ASHF enables the lift";
  struct {
    const char* x;
    const char* after;
  } rot[] = {{"2", "CDEAB"}, {"-1", "EABCD"}, {"7.9", "CDEAB"}, {"0", "ABCDE"}, {"-5", "ABCDE"},
             {"1E99", "ABCDE"}, {"1000000000000001", "BCDEA"}};
  for (auto& c : rot) {
    setstk("alpha", "ABCDE");
    setstk("x", c.x);
    run("AROT");
    EXPECT_EQ(alpha(), c.after) << c.x;
  }
  setstk("alpha", "");
  run("AROT");
  EXPECT_EQ(alpha(), "");
}

TEST_F(AlphaFns, AlengAndAtoxLiftAndKeepLastX) {
  setstk("alpha", "ABC");
  setstk("x", "7");
  setstk("y", "8");
  run("ALENG");
  EXPECT_VALUE(stk("x"), "3");
  EXPECT_VALUE(stk("l"), "7");
  EXPECT_VALUE(stk("y"), "7");
  EXPECT_VALUE(stk("z"), "8");

  // The code of A is 65.
  setstk("alpha", "AB");
  run("ATOX");
  EXPECT_VALUE(stk("x"), "65");
  EXPECT_EQ(alpha(), "B");
  setstk("alpha", "\xA0Z");
  run("ATOX");
  EXPECT_VALUE(stk("x"), "32") << "the keyed blank is code 32";
  EXPECT_EQ(alpha(), "Z");
  setstk("alpha", "");
  run("ATOX");
  EXPECT_VALUE(stk("x"), "0") << "an empty register has no character";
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
    run("XTOA");
    EXPECT_EQ(alpha(), c.after) << c.x;
    EXPECT_VALUE(stk("x"), c.x) << "X is not changed";
  }
  setstk("alpha", "ABCDEFGHIJKLMNOPQRSTUVWX");
  setstk("x", "66");
  run("XTOA");
  EXPECT_EQ(alpha(), "BCDEFGHIJKLMNOPQRSTUVWXB") << "a full register pushes its first character out";
  // A table edited by the user: the first record with the code wins.
  storefile(f_.file("dat/xtoa.41c")).set(66, "ascii", "#");
  setstk("alpha", "");
  setstk("x", "65");
  run("XTOA");
  EXPECT_EQ(alpha(), "#");
  setstk("alpha", "#");
  run("ATOX");
  EXPECT_VALUE(stk("x"), "35") << "looking a character up takes the first record that holds it";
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
    SCOPED_TRACE(std::string(c.alpha) + " / " + c.x);
    enter();
    setstk("alpha", c.alpha);
    setstk("x", c.x);
    setstk("y", "7");
    setstk("z", "8");
    run("POSA");
    EXPECT_VALUE(stk("x"), c.after);
    EXPECT_EQ(liftnow(), "lifts");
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
    run("ANUM");
    EXPECT_VALUE(stk("x"), c.x) << c.alpha;
    EXPECT_VALUE(stk("l"), "L");
  }
}

TEST_F(AlphaFns, AviewShowsTheRegister) {
  // SCI 4 of 1E5 has "05" in the exponent box.
  run("SCI", "4");
  setstk("x", "1E5");
  c_->keys("41");
  ASSERT_EQ(livecalc::expo(), "05");
  setstk("alpha", "HI\xA0THERE");
  run("AVIEW");
  EXPECT_EQ(livecalc::display(), "HI\xA0THERE");
  EXPECT_EQ(livecalc::expo(), "");
  // The message stays on show, as a VIEW does.
  EXPECT_EQ(livecalc::state("viewstatus"), "true");
  run("FIX", "4");
}

TEST_F(AlphaFns, TextStepFormsInTheirOrder) {
  struct {
    std::vector<std::string> steps;
    const char* alpha;
  } cases[] = {
      {{"\"ABCDEFGHIJKLMNO\""}, "ABCDEFGHIJKLMNO"},
      {{"^A B  "}, "A B"},  // blanks kept as they are, the trailing ones dropped
      {{"\"AB\"", "->CDEFGHIJKLMNOPQRSTU"}, "ABCDEFGHIJKLMNOPQ"},
      // Past 24 characters the first ones are pushed out.
      {{"\"ABCDEFGHIJKLMNO\"", "\"|PQRSTUVWXYZ\""}, "CDEFGHIJKLMNOPQRSTUVWXYZ"},
      {{"'X Y'", ">-'Z'", ">\"W\""}, "X\xA0YZW"},
      {{"\"|\"\""}, "\""},  // an append step of one quote character: form 1 before form 3
      {{"12"}, ""},           // a number, not text
  };
  for (auto& c : cases) {
    setstk("alpha", "");
    f_.setprogram(c.steps);
    c_->keys("31 34 83 82 82 72 84");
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
    const command_row* row = find_xeq_name(n);
    ASSERT_NE(row, nullptr) << n;
    EXPECT_NE(routineof(row->keyboard_routine), nullptr) << n;
  }
  for (routine_id r : {routine_id::start_or_stop_stopwatch, routine_id::store_split_time, routine_id::tick_clock_display, routine_id::tick_stopwatch}) EXPECT_FALSE(notyet(r)) << routinename(r);
}
