// The stack as its user works it: lift and drop over the extra levels, the
// arithmetic with its precision paths and its range, rolls, clears, LAST X,
// ENTER, the trace form of a value. Values are compared as values; the
// texts results are stored with are pinned in StoredNumberTexts only.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/numformat.h"
#include "base/textutil.h"
#include "operations/stack.h"
#include "store/stores.h"
#include "tests/support.h"

using namespace zelvan;
using zelvan::testing::formatkeys;
using zelvan::testing::runlines;
using zelvan::testing::shown;
using zelvan::testing::valueof;
using folder = zelvan::testing::tempfolder;

namespace {

// A started calculator worked through its keys and the window's paste.
class EngineStack : public zelvan::testing::keyedcalc {
 protected:
  // T, Z, Y and X by pasting them one after the other, each lifting the
  // stack as a number keyed after a value does.
  void fill(const std::string& t, const std::string& z, const std::string& y, const std::string& x) {
    for (const std::string* v : {&t, &z, &y, &x}) ASSERT_TRUE(paste(*v)) << *v;
  }
  // Extra stack levels beyond T: STACK with the count of all levels.
  void levels(int count) {
    keyin(std::to_string(count));
    xeq("STACK");
    ASSERT_EQ(laststlevelnow(), count - 1);
  }
  int laststlevelnow() {
    int n = 0;
    inop([&] { n = top_stack_level(); });
    return n;
  }
  bool showsanumber() { return is_number_text(display()); }
};

struct arith {
  const char* y;
  const char* x;
  const char* op;  // its key
  const char* want;
  bool storedy = false;  // Y as a stored result text (from the stores)
};

// Ordinary paths write fixed text with 13 decimals; the precision paths and
// division write a mantissa, E and an exponent. Both the values here and
// the texts in StoredNumberTexts.
const arith karith[] = {
    {"2", "3", "61", "5.0000000000000"},
    {"5", "3", "51", "2.0000000000000"},
    {"2", "3", "71", "6.0000000000000"},
    {"0.5", "0.5", "71", "0.2500000000000"},
    {"0.1", "0.2", "61", "0.3000000000000"},
    {"    1.5000000000000", "1.5", "61", "3.0000000000000", true},
    {"1E-5", "2E-5", "61", "3E-5"},
    {"1E-5", "1E-5", "51", "0"},
    {"1E-10", "1E-10", "71", "1E-20"},
    {"0", "5", "71", "0"},
    {"0.00001", "0.00001", "71", "1E-10"},
    // Division always normalises: the whole quotient to ten digits.
    {"1", "3", "81", "3.333333333E-1"},
    {"2", "3", "81", "6.666666667E-1"},
    {"1", "725170000", "81", "1.378986996E-9"},
    {"0.0001", "9000000000", "81", "1.111111111E-14"},
    {"32881265.88", "32881266", "51", "-0.1200000000000"},
    {"0.000123456", "0.000654321", "71", "8.077985338E-8"},
    {"1.000000001", "0.0000000005", "61", "1.0000000020000"},
    {"6", "3", "81", "2.0000000000000"},
    {"1E10", "4", "81", "2.5E9"},
};

TEST_F(EngineStack, ArithmeticGivesTheValuesOfItsPaths) {
  for (const arith& r : karith) {
    SCOPED_TRACE(std::string(r.y) + " key " + r.op + " " + r.x);
    fill("8", "7", r.y, r.x);
    if (r.storedy) {
      storestack("y", r.y);
      restart();
    }
    press(r.op);
    EXPECT_EQ(value("x"), valueof(r.want)) << stacktext("x");
    EXPECT_EQ(value("l"), valueof(r.x));
    EXPECT_EQ(value("y"), valueof("7"));
    EXPECT_EQ(value("z"), valueof("8"));
    EXPECT_EQ(value("t"), valueof("8"));
    EXPECT_TRUE(showsanumber()) << display();
    EXPECT_TRUE(liftsnext());
  }
}

struct ranged {
  const char* y;
  const char* x;
  const char* op;
  const char* clear;  // X with flag 24 clear; nullptr: OUT OF RANGE
  const char* set;    // X with flag 24 set
};

TEST_F(EngineStack, ResultsBeyondTheRangeAreOutOfRangeUnlessFlag24IsSet) {
  // Beyond 9.999999999E99 the four keys refuse the result and change
  // nothing; flag 24 holds it at the largest value. Below 1E-99 it is 0.
  const ranged rows[] = {
      {"9E99", "9E99", "61", nullptr, "9.999999999E99"},
      {"-9E99", "9E99", "51", nullptr, "-9.999999999E99"},
      {"9E99", "9", "61", "9E99", "9E99"},
      {"9.999999999E99", "4E89", "61", "9.999999999E99", "9.999999999E99"},
      {"9.999999999E99", "5E89", "61", nullptr, "9.999999999E99"},
      {"1E99", "1E99", "71", nullptr, "9.999999999E99"},
      {"-1E99", "1E99", "71", nullptr, "-9.999999999E99"},
      {"1E-99", "1E-99", "71", "0", "0"},
      {"1E-60", "1E60", "81", "0", "0"},
      {"1E60", "1E-60", "81", nullptr, "9.999999999E99"},
      {"-1E60", "1E-60", "81", nullptr, "-9.999999999E99"},
      {"900000000000", "900000000000", "71", "8.1E23", "8.1E23"},
  };
  for (bool flag : {false, true}) {
    press(flag ? "31 52 73 62" : "31 53 73 62");  // SF 24 or CF 24
    for (const ranged& r : rows) {
      SCOPED_TRACE(std::string(r.y) + " key " + r.op + " " + r.x + (flag ? " flag 24 set" : " flag 24 clear"));
      // Z 7 and LAST X 5 under Y and X.
      lastxthenclear("5");
      ASSERT_TRUE(paste("7"));
      ASSERT_TRUE(paste(r.y));
      ASSERT_TRUE(paste(r.x));
      press(r.op);
      const char* want = flag ? r.set : r.clear;
      if (!want) {
        EXPECT_EQ(display(), "OUT OF RANGE");
        EXPECT_EQ(value("x"), valueof(r.x));
        EXPECT_EQ(value("y"), valueof(r.y));
        EXPECT_EQ(value("z"), valueof("7"));
        EXPECT_EQ(value("l"), valueof("5"));
        press("44");
        continue;
      }
      EXPECT_TRUE(showsanumber()) << display();
      EXPECT_EQ(value("x"), valueof(want)) << stacktext("x");
      EXPECT_EQ(value("y"), valueof("7"));
    }
  }
}

TEST_F(EngineStack, ThreeExponentDigitsReachE999) {
  config(31, "3");
  restart();
  fill("0", "0", "1E300", "1E300");
  press("71");
  EXPECT_TRUE(showsanumber()) << display();
  EXPECT_EQ(value("x"), valueof("1E600"));
  EXPECT_EQ(expo(), "600");
  fill("0", "0", "-2.5E100", "4");
  press("71");
  EXPECT_EQ(value("x"), valueof("-1E101"));
  fill("0", "0", "1E500", "1E500");
  press("71");
  EXPECT_EQ(display(), "OUT OF RANGE");
  press("44");
  fill("0", "0", "1E-500", "1E-500");
  press("71");
  EXPECT_TRUE(value("x").iszero()) << stacktext("x");
}

TEST_F(EngineStack, OperandsOfVeryDifferentSizeKeepTheLargerOne) {
  // Relative to the smaller exponent the larger operand lies far beyond the
  // range; the result must not be clamped on the way.
  auto near = [](const decimal& got, const char* want, const char* tolerance) {
    return ((got / valueof(want)) - decimal(1)).abs() < valueof(tolerance);
  };
  fill("0", "0", "1E60", "1E-50");
  press("61");
  EXPECT_TRUE(near(value("x"), "1E60", "1E-12")) << stacktext("x");
  fill("0", "0", "2.5E-40", "1E70");
  press("51");
  EXPECT_TRUE(near(value("x"), "-1E70", "1E-12")) << stacktext("x");
}

TEST_F(EngineStack, SmallMantissasCountTheirExponentsOnce) {
  // 1E-16 (written 0.00000000001E-5) times 1E-11 is 1E-27.
  fill("0", "0", "0.00000000001", "0.00000000001E-5");
  press("71");
  const decimal x = value("x");
  EXPECT_TRUE(((x / valueof("1E-27")) - decimal(1)).abs() < valueof("1E-9")) << stacktext("x");
}

TEST_F(EngineStack, DivisionByZeroShowsDataErrorAndKeepsTheStack) {
  // 1 in Y, 0 in X from CLX: the stack lift is disabled.
  lastxthenclear("9");
  ASSERT_TRUE(paste("1"));
  press("41 31 44");  // ENTER, CLX
  press("81");
  EXPECT_EQ(display(), "DATA ERROR");
  EXPECT_EQ(value("x"), valueof("0"));
  EXPECT_EQ(value("y"), valueof("1"));
  // A failing function changes nothing, LAST X included.
  EXPECT_EQ(value("l"), valueof("9"));
  // The message stays until a key takes it away; the lift is still
  // disabled: a number keyed now replaces X.
  press("31 31");
  EXPECT_EQ(display(), "DATA ERROR");
  press("44");
  press("63");
  press("41");
  EXPECT_EQ(value("y"), valueof("5"));
  EXPECT_EQ(value("z"), valueof("1"));

  // A zero mantissa with an exponent is a zero divisor too; alpha data is
  // no number at all.
  ASSERT_TRUE(paste("1"));
  ASSERT_TRUE(paste("0E5"));
  press("81");
  EXPECT_EQ(display(), "DATA ERROR") << "0E5";
  EXPECT_EQ(value("y"), valueof("1"));
  press("44");
  press("04");
  type("HELLO");
  press("31 33 83 64 04");  // ASTO ST X
  ASSERT_EQ(stacktext("x"), "HELLO");
  press("81");
  EXPECT_EQ(display(), "ALPHA DATA") << "HELLO";
  EXPECT_EQ(value("y"), valueof("1"));
  press("44");

  // In a program the error stops the run on the division.
  load({"1", "ENTER^", "CLX", "/", "7"});
  press("84");
  EXPECT_EQ(display(), "DATA ERROR");
  EXPECT_EQ(step(), "04 /");
  EXPECT_EQ(value("x"), valueof("0"));
}

TEST_F(EngineStack, NegativeResultsReadBackAsTheirValues) {
  const arith rows[] = {{"1", "-4", "81", "-0.25"},    {"-1", "3", "81", "-0.3333333333"},
                        {"-1E-5", "2E-5", "51", "-3E-5"}, {"-2E-7", "3", "71", "-6E-7"},
                        {"-3", "0.00001", "71", "-3E-5"}};
  for (const arith& r : rows) {
    SCOPED_TRACE(std::string(r.y) + " key " + r.op + " " + r.x);
    fill("0", "0", r.y, r.x);
    press(r.op);
    EXPECT_EQ(value("x"), valueof(r.want)) << stacktext("x");
  }
}

TEST_F(EngineStack, DropDuplicatesTheTopLevel) {
  // + takes Y and X and drops the rest: T stays where it was as well.
  fill("4", "3", "2", "1");
  press("61");
  EXPECT_EQ(value("x"), valueof("3"));
  EXPECT_EQ(value("y"), valueof("3"));
  EXPECT_EQ(value("z"), valueof("4"));
  EXPECT_EQ(value("t"), valueof("4"));

  // Over extra levels: each moves down one, the top one is kept.
  levels(8);
  for (const char* v : {"14", "13", "12", "11", "10", "0", "0", "0"}) ASSERT_TRUE(paste(v));
  ASSERT_EQ(stacktext("st07"), "14");
  press("61");
  EXPECT_EQ(value("z"), valueof("10"));
  EXPECT_EQ(value("t"), valueof("11"));
  EXPECT_EQ(value("st04"), valueof("12"));
  EXPECT_EQ(value("st05"), valueof("13"));
  EXPECT_EQ(value("st06"), valueof("14"));
  EXPECT_EQ(value("st07"), valueof("14"));
}

TEST_F(EngineStack, LiftMovesEveryLevelUp) {
  // ENTER lifts.
  fill("4", "3", "2", "1");
  press("41");
  EXPECT_EQ(value("x"), valueof("1"));
  EXPECT_EQ(value("y"), valueof("1"));
  EXPECT_EQ(value("z"), valueof("2"));
  EXPECT_EQ(value("t"), valueof("3"));

  // One extra level: T goes into st04, the old st04 is lost; CLST clears it.
  levels(5);
  for (const char* v : {"99", "4", "3", "2", "1"}) ASSERT_TRUE(paste(v));
  ASSERT_EQ(value("st04"), valueof("99"));
  press("41");
  EXPECT_EQ(value("st04"), valueof("4"));
  EXPECT_EQ(value("t"), valueof("3"));
  xeq("CLST");
  for (const char* f : {"x", "y", "z", "t", "st04"}) EXPECT_TRUE(value(f).iszero()) << f;
}

TEST_F(EngineStack, LiftOverManyLevels) {
  levels(7);
  for (const char* v : {"7", "6", "5", "4", "3", "2", "1"}) ASSERT_TRUE(paste(v));
  ASSERT_EQ(value("st06"), valueof("7"));
  press("41");
  EXPECT_EQ(value("st04"), valueof("4"));
  EXPECT_EQ(value("st05"), valueof("5"));
  EXPECT_EQ(value("st06"), valueof("6"));
}

TEST_F(EngineStack, RollsAndExchangeTouchOnlyTheFourLevels) {
  levels(6);
  struct roll {
    const char* name;  // XEQ by name; "" for the key
    const char* key;
    const char* want;  // X Y Z T after, from 0 2 3 4
  } rows[] = {{"", "22", "2340"}, {"R^", "", "4023"}, {"", "21", "2034"}};
  for (const roll& r : rows) {
    SCOPED_TRACE(*r.name ? r.name : r.key);
    // 6 5 4 3 2 and 0 from CLX (the lift disabled), LAST X 9.
    for (const char* v : {"6", "5", "4", "3", "2"}) ASSERT_TRUE(paste(v));
    lastxthenclear("9");
    if (*r.name)
      xeq(r.name);
    else
      press(r.key);
    std::string got;
    for (const char* f : {"x", "y", "z", "t"}) got += std::to_string(value(f).toint());
    EXPECT_EQ(got, r.want);
    EXPECT_EQ(value("st04"), valueof("5"));
    EXPECT_EQ(value("st05"), valueof("6"));
    EXPECT_EQ(value("l"), valueof("9"));
    EXPECT_TRUE(liftsnext());
  }
}

TEST_F(EngineStack, TheLiftFlagAfterEachOperation) {
  // ENTER copies X and disables the lift: the next number replaces X.
  fill("0", "9", "8", "2");
  press("41");
  EXPECT_EQ(value("y"), valueof("2"));
  EXPECT_EQ(value("z"), valueof("8"));
  press("74");
  EXPECT_EQ(display(), "3_");
  EXPECT_EQ(value("y"), valueof("2")) << "the 3 replaces the copy";
  EXPECT_EQ(value("z"), valueof("8"));
  press("41");

  // CLX ends a number being typed and disables the lift.
  press("63 64");
  ASSERT_EQ(state("entrandonumero"), "SI");
  press("31 44");
  EXPECT_TRUE(value("x").iszero());
  EXPECT_EQ(state("entrandonumero"), "NO");
  EXPECT_FALSE(liftsnext());

  // LAST X right after CLX replaces X; after arithmetic it lifts.
  ASSERT_TRUE(paste("7"));
  lastxthenclear("5");
  press("31 83");
  EXPECT_EQ(value("x"), valueof("5"));
  EXPECT_EQ(value("y"), valueof("7"));
  EXPECT_TRUE(liftsnext());
  fill("0", "0", "7", "5");
  press("61");  // 7 + 5, LAST X 5
  press("31 83");
  EXPECT_EQ(value("x"), valueof("5"));
  EXPECT_EQ(value("y"), valueof("12"));

  // Arithmetic after ENTER enables the lift again: 2 ENTER + is 4, and a
  // number keyed after it lifts.
  fill("0", "0", "0", "2");
  press("41 61");
  EXPECT_EQ(value("x"), valueof("4"));
  EXPECT_TRUE(liftsnext());

  // CLLAST leaves the lift alone; CLST disables it, as CLX does.
  fill("0", "0", "0", "3");
  press("41");
  xeq("CLLAST");
  EXPECT_TRUE(value("l").iszero());
  EXPECT_FALSE(liftsnext());
  fill("0", "0", "0", "3");
  press("41");
  xeq("CLST");
  EXPECT_EQ(state("disablestack"), "SI");
  fill("0", "0", "0", "3");
  xeq("CLST");
  EXPECT_EQ(state("disablestack"), "SI");
}

TEST_F(EngineStack, CompositeClearEmptiesStackAlphaAndLastX) {
  lastxthenclear("3");
  fill("4", "0", "0", "1");
  press("04");
  type("ABC");
  press("04");
  press(formatkeys('S', 2));
  ASSERT_EQ(display(), "1.00");
  xeq("CL*");
  for (const char* fl : {"x", "y", "z", "t", "l"}) EXPECT_TRUE(value(fl).iszero()) << fl;
  EXPECT_EQ(stacktext("alpha"), "");
  // Back in FIX 4.
  EXPECT_EQ(display(), "0.0000");
  EXPECT_EQ(expo(), "");
  ASSERT_TRUE(paste("12345"));
  EXPECT_EQ(display(), "12345.0000");
}

TEST(EngineTrace, FormOfAValue) {
  // The trace shows X, Y, Z and T in the display's format, without the
  // exponent; alpha data as it is.
  folder f(true);
  {
    std::FILE* p = std::fopen(f.file("p.txt").c_str(), "w");
    ASSERT_NE(p, nullptr);
    std::fputs("3.14159\n\"1.5JUNK\"\nASTO X\nCLA\n\"HELLO\"\nASTO X\n12345\nSCI 2\nENG 2\n", p);
    std::fclose(p);
  }
  auto r = runlines(f.str(), "import " + f.file("p.txt") + "\ntrace on\nkey 84\nshow trace\n");
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> lines;
  {
    std::istringstream in(r.out.substr(r.out.find("trace:\n") + 7));
    for (std::string l; std::getline(in, l);) lines.push_back(l);
  }
  ASSERT_GE(lines.size(), 9u) << r.out;
  auto has = [&](size_t n, const std::string& what) {
    EXPECT_NE(lines[n].find(" " + what + " "), std::string::npos) << lines[n];
  };
  has(0, "3.1416");    // 3.14159 in FIX 4
  has(2, "1.5JUN");    // alpha data in X
  has(5, "HELLO");
  has(6, "12345.0000");
  has(7, "1.23");      // SCI 2 of 12345
  has(8, "12.3");      // ENG 2 of 12345
}

TEST_F(EngineStack, AnErrorPutsTheMessageOnShow) {
  xeq("FOO");
  EXPECT_EQ(display(), "NONEXISTENT");
  press("31");
  EXPECT_EQ(display(), "NONEXISTENT");
  press("31 44");
  ASSERT_TRUE(paste("2.5"));
  EXPECT_EQ(value("x"), valueof("2.5"));
  EXPECT_EQ(display(), "2.5000");
}

// --- the store edge: the texts results are stored with ----------------------------------
//
// Register and stack files written before keep reading the same, so the
// texts the arithmetic writes are part of the stores' format: fixed text
// with 13 decimals, or a mantissa, "E" and an exponent.
// Watched in SCI, whose composition shows X without rewriting it.

class StoredNumberTexts : public EngineStack {};

TEST_F(StoredNumberTexts, ArithmeticWritesTheTextsOfItsPaths) {
  press(formatkeys('S', 9));
  for (const arith& r : karith) {
    SCOPED_TRACE(std::string(r.y) + " key " + r.op + " " + r.x);
    fill("8", "7", r.y, r.x);
    if (r.storedy) {
      storestack("y", r.y);
      restart();
    }
    press(r.op);
    EXPECT_EQ(trim(stacktext("x")), r.want);
    EXPECT_EQ(stacktext("l"), r.x);
  }
  // LAST X after + lifts the sum, as stored.
  fill("0", "0", "7", "5");
  press("61 31 83");
  EXPECT_EQ(trim(stacktext("y")), "12.0000000000000");
}

TEST(StoredNumberTextsFitRange, HoldsTextsWithinRangeAndLeavesTheRest) {
  struct row {
    const char* in;
    const char* out;
  } rows[] = {
      {"5", "5"},
      {"9.999999999E99", "9.999999999E99"},
      {"9.9999999999E99", "9.999999999E99"},
      {"99.99999999E98", "99.99999999E98"},
      {"1E100", "9.999999999E99"},
      {"-1E100", "-9.999999999E99"},
      {"1000000E98", "9.999999999E99"},
      {"1E-99", "1E-99"},
      {"0.1E-98", "0.1E-98"},
      {"0.01E-98", "0"},
      {"1E-400", "0"},
      {"1E999999999999999999", "9.999999999E99"},
      {"0E500", "0E500"},
      {"HELLO", "HELLO"},
      {"\"1E500 \"", "\"1E500 \""},
      {"    1.5000000000000", "    1.5000000000000"},
  };
  for (const row& r : rows) EXPECT_EQ(fitrange(r.in), r.out) << r.in;
}

}  // namespace
