// The stack: lift and drop over the extra levels, the arithmetic with its
// precision paths and its range, rolls, clears, LAST X, ENTER, the trace
// form of a value.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "state/calcstate.h"
#include "app/headless.h"
#include "session/startup.h"
#include "store/stores.h"
#include "base/numformat.h"
#include "operations/flags.h"
#include "operations/stack.h"
#include "tests/support.h"
#include "view/display.h"

using namespace zelvan;
using folder = zelvan::testing::tempfolder;

namespace {

// The arithmetic and the rolls by their routine names, as a key runs them.
void mas() { callroutine(rid::add); }
void menos() { callroutine(rid::subtract); }
void por() { callroutine(rid::multiply); }
void divide() { callroutine(rid::divide); }
void rdn() { callroutine(rid::roll_down); }
void rup() { callroutine(rid::roll_up); }
void xintery() { callroutine(rid::swap_xy); }
void clx() { callroutine(rid::clear_x); }
void clst() { callroutine(rid::clear_stack); }
void lastx() { callroutine(rid::last_x); }
void cllast() { callroutine(rid::clear_last_x); }
void enter() { callroutine(rid::enter); }
void clall() { callroutine(rid::clear_all); }

// A started calculator with one operation open for the whole test.
class EngineStack : public zelvan::testing::calctest {
 protected:
  void set(const char* field, const std::string& v) { stackput(field, v); }
  std::string get(const char* field) { return stackget(field); }
  void levels(int top) {
    for (int n = 4; n <= top; ++n) {
      char name[8];
      std::snprintf(name, sizeof name, "st%02d", n);
      ASSERT_TRUE(db::stack.addfield({name, fieldkind::text, 20}, "0"));
    }
  }

};

struct arith {
  const char* y;
  const char* x;
  void (*op)();
  const char* want;
};

TEST_F(EngineStack, ArithmeticWritesTheTextsOfItsPaths) {
  const arith rows[] = {
      // Ordinary paths: fixed text with 13 decimals, trimmed.
      {"2", "3", mas, "5.0000000000000"},
      {"5", "3", menos, "2.0000000000000"},
      {"2", "3", por, "6.0000000000000"},
      {"0.5", "0.5", por, "0.2500000000000"},
      {"0.1", "0.2", mas, "0.3000000000000"},
      {"    1.5000000000000", "1.5", mas, "3.0000000000000"},
      // Precision paths: mantissa, E and exponent.
      {"1E-5", "2E-5", mas, "3E-5"},
      {"1E-5", "1E-5", menos, "0"},
      {"1E-10", "1E-10", por, "1E-20"},
      {"0", "5", por, "0"},
      {"0.00001", "0.00001", por, "1E-10"},
      // Division always normalises: the whole quotient to ten digits.
      {"1", "3", divide, "3.333333333E-1"},
      {"2", "3", divide, "6.666666667E-1"},
      {"1", "725170000", divide, "1.378986996E-9"},
      {"0.0001", "9000000000", divide, "1.111111111E-14"},
      {"32881265.88", "32881266", menos, "-0.1200000000000"},
      {"0.000123456", "0.000654321", por, "8.077985338E-8"},
      {"1.000000001", "0.0000000005", mas, "1.0000000020000"},
      {"6", "3", divide, "2.0000000000000"},
      {"1E10", "4", divide, "2.5E9"},
  };
  for (const arith& r : rows) {
    SCOPED_TRACE(std::string(r.y) + " op " + r.x);
    set("y", r.y);
    set("x", r.x);
    set("z", "7");
    set("t", "8");
    cs.disablestack = "SI";
    r.op();
    EXPECT_EQ(get("x"), r.want);
    EXPECT_EQ(get("l"), r.x);
    EXPECT_EQ(get("y"), "7");
    EXPECT_EQ(get("z"), "8");
    EXPECT_EQ(get("t"), "8");
    EXPECT_EQ(cs.disablestack, "NO");
    EXPECT_FALSE(cs.hayerror);
  }
}

struct ranged {
  const char* y;
  const char* x;
  void (*op)();
  const char* clear;  // X with flag 24 clear; nullptr: OUT OF RANGE
  const char* set;    // X with flag 24 set
};

TEST_F(EngineStack, ResultsBeyondTheRangeAreOutOfRangeUnlessFlag24IsSet) {
  // Beyond 9.999999999E99 the four keys refuse the result and change
  // nothing; flag 24 holds it at the largest value. Below 1E-99 it is 0.
  const ranged rows[] = {
      {"9E99", "9E99", mas, nullptr, "9.999999999E99"},
      {"-9E99", "9E99", menos, nullptr, "-9.999999999E99"},
      {"9E99", "9", mas, "9E99", "9E99"},
      {"9.999999999E99", "4E89", mas, "9.999999999E99", "9.999999999E99"},
      {"9.999999999E99", "5E89", mas, nullptr, "9.999999999E99"},
      {"1E99", "1E99", por, nullptr, "9.999999999E99"},
      {"-1E99", "1E99", por, nullptr, "-9.999999999E99"},
      {"1E-99", "1E-99", por, "0", "0"},
      {"1E-60", "1E60", divide, "0", "0"},
      {"1E60", "1E-60", divide, nullptr, "9.999999999E99"},
      {"-1E60", "1E-60", divide, nullptr, "-9.999999999E99"},
      {"900000000000", "900000000000", por, "8.1E23", "8.1E23"},
  };
  for (bool flag : {false, true}) {
    if (flag) setflag(24); else clearflag(24);
    for (const ranged& r : rows) {
      SCOPED_TRACE(std::string(r.y) + " op " + r.x + (flag ? " flag 24 set" : " flag 24 clear"));
      cs.hayerror = false;
      set("y", r.y);
      set("x", r.x);
      set("z", "7");
      set("l", "5");
      r.op();
      const char* want = flag ? r.set : r.clear;
      if (!want) {
        EXPECT_TRUE(cs.hayerror);
        EXPECT_EQ(cs.msgsent, "OUT OF RANGE");
        EXPECT_EQ(get("x"), r.x);
        EXPECT_EQ(get("y"), r.y);
        EXPECT_EQ(get("l"), "5");
        continue;
      }
      EXPECT_FALSE(cs.hayerror);
      EXPECT_EQ(decimal::read(get("x")), decimal::read(want)) << get("x");
      EXPECT_EQ(get("y"), "7");
    }
  }
  clearflag(24);
}

TEST_F(EngineStack, ThreeExponentDigitsReachE999) {
  setconfigvalue(31, "3");
  cs.max_e = 4;
  set("y", "1E300");
  set("x", "1E300");
  por();
  EXPECT_FALSE(cs.hayerror);
  EXPECT_EQ(get("x"), "1E600");
  set("y", "-2.5E100");
  set("x", "4");
  por();
  EXPECT_EQ(get("x"), "-1E101");
  set("y", "1E500");
  set("x", "1E500");
  por();
  EXPECT_TRUE(cs.hayerror);
  EXPECT_EQ(cs.msgsent, "OUT OF RANGE");
  cs.hayerror = false;
  set("y", "1E-500");
  set("x", "1E-500");
  por();
  EXPECT_EQ(get("x"), "0");
  cs.max_e = 3;
}

TEST_F(EngineStack, OperandsOfVeryDifferentSizeKeepTheLargerOne) {
  // Relative to the smaller exponent the larger operand lies far beyond the
  // range; the result must not be clamped on the way.
  set("y", "1E60");
  set("x", "1E-50");
  mas();
  EXPECT_NEAR(val(get("x")) / 1e60, 1.0, 1e-12) << get("x");
  set("y", "2.5E-40");
  set("x", "1E70");
  menos();
  EXPECT_NEAR(val(get("x")) / -1e70, 1.0, 1e-12) << get("x");
}

TEST_F(EngineStack, SmallMantissasCountTheirExponentsOnce) {
  // 1E-16 (written 0.00000000001E-5) times 1E-11 is 1E-27.
  set("y", "0.00000000001");
  set("x", "0.00000000001E-5");
  por();
  EXPECT_NEAR(val(get("x")) / 1e-27, 1.0, 1e-9) << get("x");
}

TEST_F(EngineStack, DivisionByZeroShowsDataErrorAndKeepsTheStack) {
  set("y", "1");
  set("x", "0");
  set("l", "9");
  cs.disablestack = "SI";
  divide();
  EXPECT_TRUE(cs.hayerror);
  EXPECT_TRUE(cs.msgstatus);
  EXPECT_TRUE(cs.viewstatus);
  EXPECT_EQ(cs.msgsent, "DATA ERROR");
  EXPECT_EQ(get("x"), "0");
  EXPECT_EQ(get("y"), "1");
  EXPECT_EQ(get("l"), "0");
  EXPECT_EQ(cs.disablestack, "SI");
  // A zero mantissa with an exponent, and alpha data, are zero divisors too.
  for (const char* zero : {"0E5", "HELLO"}) {
    cs.hayerror = false;
    set("x", zero);
    divide();
    EXPECT_TRUE(cs.hayerror) << zero;
    EXPECT_EQ(get("y"), "1");
  }
}

TEST_F(EngineStack, NegativeResultsReadBackAsTheirValues) {
  const arith rows[] = {{"1", "-4", divide, "-0.25"},   {"-1", "3", divide, "-0.3333333333"},
                        {"-1E-5", "2E-5", menos, "-3E-5"}, {"-2E-7", "3", por, "-6E-7"},
                        {"-3", "0.00001", por, "-3E-5"}};
  for (const arith& r : rows) {
    SCOPED_TRACE(std::string(r.y) + " op " + r.x);
    set("y", r.y);
    set("x", r.x);
    r.op();
    EXPECT_EQ(decimal::read(get("x")), decimal::read(r.want)) << get("x");
  }
}

TEST_F(EngineStack, DropDuplicatesTheTopLevel) {
  set("x", "1");
  set("y", "2");
  set("z", "3");
  set("t", "4");
  bajastac();
  EXPECT_EQ(get("x"), "1");
  EXPECT_EQ(get("y"), "3");
  EXPECT_EQ(get("z"), "4");
  EXPECT_EQ(get("t"), "4");

  levels(7);
  ASSERT_EQ(laststlevel(), 7);
  const char* names[] = {"t", "st04", "st05", "st06", "st07"};
  for (int i = 0; i < 5; ++i) set(names[i], std::to_string(10 + i));
  bajastac();
  EXPECT_EQ(get("z"), "10");
  EXPECT_EQ(get("t"), "11");
  EXPECT_EQ(get("st04"), "12");
  EXPECT_EQ(get("st05"), "13");
  EXPECT_EQ(get("st06"), "14");
  EXPECT_EQ(get("st07"), "14");
}

TEST_F(EngineStack, LiftMovesEveryLevelUp) {
  set("x", "1");
  set("y", "2");
  set("z", "3");
  set("t", "4");
  subestac();
  EXPECT_EQ(get("x"), "1");
  EXPECT_EQ(get("y"), "1");
  EXPECT_EQ(get("z"), "2");
  EXPECT_EQ(get("t"), "3");

  // One extra level: T goes into st04, the old st04 is lost; CLST clears it.
  levels(4);
  set("st04", "99");
  subestac();
  EXPECT_EQ(get("st04"), "3");
  EXPECT_EQ(get("t"), "2");
  clst();
  for (const char* f : {"x", "y", "z", "t", "st04"}) EXPECT_EQ(get(f), "0") << f;
}

TEST_F(EngineStack, LiftOverManyLevels) {
  levels(6);
  set("t", "T");
  set("st04", "A");
  set("st05", "B");
  set("st06", "C");
  subestac();
  EXPECT_EQ(get("st04"), "T");
  EXPECT_EQ(get("st05"), "A");
  EXPECT_EQ(get("st06"), "B");
}

TEST_F(EngineStack, RollsAndExchangeTouchOnlyTheFourLevels) {
  levels(5);
  struct roll {
    void (*op)();
    const char* want;  // X Y Z T after, from 1 2 3 4
  } rows[] = {{rdn, "2341"}, {rup, "4123"}, {xintery, "2134"}};
  for (const roll& r : rows) {
    set("x", "1");
    set("y", "2");
    set("z", "3");
    set("t", "4");
    set("st04", "5");
    set("st05", "6");
    set("l", "9");
    cs.disablestack = "SI";
    r.op();
    std::string got = get("x") + get("y") + get("z") + get("t");
    EXPECT_EQ(got, r.want);
    EXPECT_EQ(get("st04"), "5");
    EXPECT_EQ(get("st05"), "6");
    EXPECT_EQ(get("l"), "9");
    EXPECT_EQ(cs.disablestack, "NO");
  }
}

TEST_F(EngineStack, TheLiftFlagAfterEachOperation) {
  set("x", "2");
  enter();
  EXPECT_EQ(cs.disablestack, "SI");
  EXPECT_EQ(get("y"), "2");

  cs.entrandonumero = "SI";
  cs.allowedkeys = std::string(39, '0');
  clx();
  EXPECT_EQ(get("x"), "0");
  EXPECT_EQ(cs.disablestack, "SI");
  EXPECT_EQ(cs.entrandonumero, "NO");
  EXPECT_EQ(cs.allowedkeys, std::string(39, '1'));

  // LAST X right after CLX overwrites X; after arithmetic it lifts.
  set("l", "5");
  set("y", "7");
  lastx();
  EXPECT_EQ(get("x"), "5");
  EXPECT_EQ(get("y"), "7");
  EXPECT_EQ(cs.disablestack, "NO");
  mas();  // 7 + 5, LAST X 5
  lastx();
  EXPECT_EQ(get("x"), "5");
  EXPECT_EQ(get("y"), "12.0000000000000");

  // CLST and CLLAST leave the flag alone.
  cs.disablestack = "SI";
  clst();
  cllast();
  EXPECT_EQ(cs.disablestack, "SI");
  EXPECT_EQ(get("l"), "0");
}

TEST_F(EngineStack, CompositeClearEmptiesStackAlphaAndLastX) {
  set("x", "1");
  set("t", "4");
  set("l", "3");
  cs.fix = false;
  cs.sci = true;
  cs.numdec = 2;
  clall();
  for (const char* fl : {"x", "y", "z", "t", "l"}) EXPECT_EQ(get(fl), "0") << fl;
  EXPECT_TRUE(cs.fix);
  EXPECT_FALSE(cs.sci);
  EXPECT_EQ(cs.numdec, 4);
  EXPECT_EQ(db::stack.num("decimals"), 4);
}

TEST(EngineFitRange, HoldsTextsWithinRangeAndLeavesTheRest) {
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

TEST_F(EngineStack, TraceFormOfAValue) {
  cs.fix = true;
  cs.sci = cs.eng = false;
  cs.numdec = 4;
  EXPECT_EQ(convert("3.14159"), "3.1416");
  EXPECT_EQ(convert("HELLO"), "HELLO");
  EXPECT_EQ(convert("1.5 junk"), "1.5 junk");
  cs.fix = false;
  cs.sci = true;
  db::stack.setnum("decimals", 2);
  EXPECT_EQ(convert("12345"), "1.23");
  EXPECT_EQ(cs.disp_expo, "04");
  EXPECT_EQ(cs.numdec, 2);
  cs.sci = false;
  cs.eng = true;
  EXPECT_EQ(convert("12345"), "12.3");
  EXPECT_EQ(cs.disp_expo, "03");
}

TEST_F(EngineStack, SetErrorPutsTheMessageOnShow) {
  seterror("NONEXISTENT");
  EXPECT_TRUE(cs.hayerror);
  EXPECT_TRUE(cs.msgstatus);
  EXPECT_TRUE(cs.viewstatus);
  EXPECT_EQ(cs.msgsent, "NONEXISTENT");
  set("x", "2.5");
  EXPECT_EQ(stackval("x"), decimal::read("2.5"));
}

}  // namespace
