// The scientific and conversion functions: every mnemonic with its stored
// text and LAST X, the domain and range refusals, the exact angles, and the
// keys that reach them.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "state/calcstate.h"
#include "app/headless.h"
#include "state/commands.h"
#include "session/startup.h"
#include "store/stores.h"
#include "base/numformat.h"
#include "base/textutil.h"
#include "operations/scientific.h"
#include "tests/support.h"

using namespace zelvan;

namespace {

// A fixed text: right-aligned in 20 characters.
std::string fx(const std::string& s) { return std::string(20 - s.size(), ' ') + s; }

class SciFunctions : public ::testing::Test {
 protected:
  zelvan::testing::tempfolder folder;
  headless h;

  void SetUp() override {
    setplatform(&h);
    std::string err;
    ASSERT_TRUE(startup(folder.str(), err)) << err;
    db::stack.gofirst();
  }
  void TearDown() override {
    if (isstarted()) shutdown();
    setplatform(nullptr);
  }

  void stack(const std::string& x, const std::string& y = "0", const std::string& z = "5",
             const std::string& t = "6", const std::string& l = "9") {
    db::stack.gofirst();
    db::stack.set("x", x);
    db::stack.set("y", y);
    db::stack.set("z", z);
    db::stack.set("t", t);
    db::stack.set("l", l);
  }
  std::string get(const char* f) {
    db::stack.gofirst();
    return db::stack.raw(f);
  }
  // Runs a routine by its registered name, as the keys and XEQ do.
  void run(const std::string& name) {
    cs.hayerror = cs.msgstatus = cs.viewstatus = false;
    cs.msgsent.clear();
    ASSERT_NE(findroutine(name), nullptr) << name << " is not registered";
    callroutine(name);
  }
  void angles(const std::string& mode) { run(mode == "RAD" ? "rad" : mode == "GRAD" ? "grad" : "deg"); }
};

struct row {
  const char* mnemonic;
  const char* routine;
  std::string y, x;
  std::string wantx, wanty;
  const char* mode = "DEG";
};

// X, Y and LAST X after each function, as stored. Z starts as 5 and T as 6,
// so a drop shows as Y = 5; LAST X starts as 9.
std::vector<row> table() {
  return {
      {"1/X", "unsobrex", "7", "4", fx("0.2500000000000"), "7"},
      {"1/X", "unsobrex", "7", "-8", fx("-0.1250000000000"), "7"},
      {"1/X", "unsobrex", "7", "4E5", "2.5E-6", "7"},
      {"X^2", "x2", "7", "3", "9.0000000000000", "7"},
      {"X^2", "x2", "7", "3E5", "9E10", "7"},
      {"X^2", "x2", "7", "-1.5E-3", "2.25E-6", "7"},
      {"SQRT", "sqrroot", "7", "16", "4.0000000000000", "7"},
      {"SQRT", "sqrroot", "7", "9E-3", "9.486832981E-2", "7"},
      {"SQRT", "sqrroot", "7", "4E4", "2E2", "7"},
      {"SQRT", "sqrroot", "7", "9E3", "9.486832981E1", "7"},
      {"Y^X", "yalax", "2", "10", "1024", "5"},
      {"Y^X", "yalax", "-2", "3", "-8", "5"},
      {"Y^X", "yalax", "4", "0.5", "2", "5"},
      {"10^X", "diezalax", "7", "2", "100", "7"},
      {"10^X", "diezalax", "7", "-3", "0.001", "7"},
      {"10^X", "diezalax", "7", "-20", "1E-20", "7"},
      {"10^X", "diezalax", "7", "-40", "1E-40", "7"},
      {"E^X", "ealax", "7", "1", "2.7182818280000", "7"},
      {"E^X-1", "ealax_1", "7", "1", fx("1.7182818280000"), "7"},
      {"LOG", "logbasex", "7", "100", "2.0000000000000", "7"},
      {"LN", "logbasee", "7", "1", "0.0000000000000", "7"},
      {"LN1+X", "ln1masx", "7", "1", "0.6931471806000", "7"},
      {"SIN", "seno", "7", "30", fx("0.5000000000000"), "7"},
      {"SIN", "seno", "7", "150", fx("0.5000000000000"), "7"},
      {"SIN", "seno", "7", "180", fx("0.0000000000000"), "7"},
      {"SIN", "seno", "7", "-90", fx("-1.0000000000000"), "7"},
      {"SIN", "seno", "7", "1", fx("0.8414709848000"), "7", "RAD"},
      {"SIN", "seno", "7", "50", fx("0.7071067812000"), "7", "GRAD"},
      {"SIN", "seno", "7", "100", fx("1.0000000000000"), "7", "GRAD"},
      {"COS", "coseno", "7", "60", fx("0.5000000000000"), "7"},
      {"COS", "coseno", "7", "90", fx("0.0000000000000"), "7"},
      {"COS", "coseno", "7", "89.97", fx("0.0005235987517"), "7"},
      {"COS", "coseno", "7", "720", fx("1.0000000000000"), "7"},
      {"COS", "coseno", "7", "200", fx("-1.0000000000000"), "7", "GRAD"},
      {"TAN", "tangente", "7", "45", fx("1.0000000000000"), "7"},
      {"TAN", "tangente", "7", "-180", fx("0.0000000000000"), "7"},
      {"ASIN", "aseno", "7", "0.5", fx("30.0000000000000"), "7"},
      {"ACOS", "acoseno", "7", "-1", fx("180.0000000000000"), "7"},
      {"ACOS", "acoseno", "7", "0", fx("100.0000000000000"), "7", "GRAD"},
      {"ATAN", "atangent", "7", "1", fx("45.0000000000000"), "7"},
      {"P-R", "ptor", "90", "2", "0.0000000000000", "2.0000000000000"},
      {"P-R", "ptor", "30", "2", "1.7320508080000", "1.0000000000000"},
      {"R-P", "rtop", "4", "3", "5.0000000000000", "53.1301023500000"},
      {"R-P", "rtop", "0", "-1", "1.0000000000000", "180.0000000000000"},
      {"R-P", "rtop", "-1", "-1", "1.4142135620000", "-135.0000000000000"},
      {"R-P", "rtop", "0", "0", "0.0000000000000", "0.0000000000000"},
      {"D-R", "prdtor", "7", "180", fx("3.1415926540000"), "7"},
      {"R-D", "prrtod", "7", "1", fx("57.2957795100000"), "7"},
      {"%", "porcent", "200", "15", fx("30.0000000000000"), "200"},
      {"%CH", "porcench", "50", "75", fx("50.0000000000000"), "50"},
      {"INT", "integerpart", "7", "-2.5", "-2", "7"},
      {"INT", "integerpart", "7", "123.999", "123", "7"},
      {"FRC", "frc", "7", "-2.5", "0.5", "7"},
      {"FRC", "frc", "7", "     3.2500000000000", "0.2500000000000", "7"},
      {"FRC", "frc", "7", "12", "0", "7"},
      {"FRC", "frc", "7", "1.5E-3", "0.0015", "7"},
      {"ABS", "prabs", "7", "-3", "3", "7"},
      {"ABS", "prabs", "7", "-1.5E-20", "1.5E-20", "7"},
      {"SIGN", "prsign", "7", "-3", fx("-1.0000000000000"), "7"},
      {"SIGN", "prsign", "7", "0", fx("1.0000000000000"), "7"},
      {"SIGN", "prsign", "7", "ABC", fx("0.0000000000000"), "7"},
      {"MOD", "prmod", "7", "3", fx("1.0000000000000"), "5"},
      {"MOD", "prmod", "-7", "3", fx("-1.0000000000000"), "5"},
      {"MOD", "prmod", "1071", "462", fx("147.0000000000000"), "5"},
      {"FACT", "fact", "7", "5", fx("120.0000000000000"), "7"},
      {"FACT", "fact", "7", "0", fx("1.0000000000000"), "7"},
      {"FACT", "fact", "7", "4.7", fx("24.0000000000000"), "7"},
      {"FACT", "fact", "7", "-3", fx("1.0000000000000"), "7"},
      {"OCT", "oct", "7", "8", fx("10.0000000000000"), "7"},
      {"OCT", "oct", "7", "511", fx("777.0000000000000"), "7"},
      {"DEC", "dec", "7", "9", fx("9.0000000000000"), "7"},
      {"DEC", "dec", "7", "17", fx("15.0000000000000"), "7"},
      {"DEC", "dec", "7", "777", fx("511.0000000000000"), "7"},
      {"HMS", "hms", "7", "1.5", fx("1.3000000000000"), "7"},
      {"HMS", "hms", "7", "2.758333333333333", fx("2.4530000000000"), "7"},
      {"HR", "hr", "7", "1.3", fx("1.5000000000000"), "7"},
      {"HR", "hr", "7", "2.453", fx("2.7583333330000"), "7"},
      {"HMS+", "hmsmas", "1.3", "2.45", fx("4.1500000000000"), "1.3"},
      {"HMS+", "hmsmas", "0.5959", "0.0001", fx("1.0000000000000"), "0.5959"},
      {"HMS-", "hmsmenos", "4.15", "2.45", fx("1.3000000000000"), "4.15"},
      {"HMS-", "hmsmenos", "2", "0.0001", fx("1.5959000000000"), "2"},
  };
}

TEST_F(SciFunctions, EveryMnemonicStoresItsTextAndSavesLastX) {
  for (const row& r : table()) {
    SCOPED_TRACE(std::string(r.mnemonic) + " of " + r.x + " (Y " + r.y + ", " + r.mode + ")");
    angles(r.mode);
    stack(r.x, r.y);
    cs.disablestack = "SI";
    run(r.routine);
    EXPECT_FALSE(cs.hayerror) << cs.msgsent;
    EXPECT_EQ(get("x"), r.wantx);
    EXPECT_EQ(get("y"), r.wanty);
    EXPECT_EQ(get("l"), r.x);
    EXPECT_EQ(cs.disablestack, "NO");
    // The result reads back as the number it stands for.
    EXPECT_TRUE(isnumeric(get("x")));
    EXPECT_TRUE(isnumeric(get("y")));
  }
}

TEST_F(SciFunctions, OnlyYToTheXAndModDropTheStack) {
  for (const char* name : {"yalax", "prmod"}) {
    SCOPED_TRACE(name);
    stack("2", "3", "5", "6");
    run(name);
    EXPECT_EQ(get("y"), "5");
    EXPECT_EQ(get("z"), "6");
    EXPECT_EQ(get("t"), "6");
  }
  for (const char* name : {"porcent", "porcench", "hmsmas", "ptor", "seno"}) {
    SCOPED_TRACE(name);
    stack("2", "3", "5", "6");
    run(name);
    EXPECT_EQ(get("z"), "5");
    EXPECT_EQ(get("t"), "6");
  }
}

TEST_F(SciFunctions, AnglesAreExactAtWholeQuarterTurns) {
  struct c {
    const char* mode;
    const char* routine;
    const char* x;
    double want;
  };
  for (const c& k : std::vector<c>{{"DEG", "seno", "180", 0},    {"DEG", "seno", "360", 0},
                                   {"DEG", "seno", "-180", 0},   {"DEG", "seno", "9E20", 0},
                                   {"DEG", "coseno", "90", 0},   {"DEG", "coseno", "270", 0},
                                   {"DEG", "coseno", "-90", 0},  {"DEG", "coseno", "180", -1},
                                   {"DEG", "seno", "450", 1},    {"GRAD", "seno", "200", 0},
                                   {"GRAD", "coseno", "100", 0}, {"GRAD", "coseno", "300", 0},
                                   {"DEG", "tangente", "540", 0}}) {
    SCOPED_TRACE(std::string(k.mode) + " " + k.routine + " " + k.x);
    angles(k.mode);
    stack(k.x);
    run(k.routine);
    EXPECT_EQ(val(get("x")), k.want);
  }
  // No cut-off near 90 degrees: the small cosine is kept.
  angles("DEG");
  stack("89.99");
  run("coseno");
  EXPECT_NEAR(val(get("x")), std::cos(89.99 * std::numbers::pi / 180), 1e-13);
  EXPECT_NE(val(get("x")), 0);
}

TEST_F(SciFunctions, AngleModesSetTheFactorAndTouchNothingElse) {
  struct c {
    const char* routine;
    double factor;
    bool deg, rad, grad;
  };
  for (const c& k : std::vector<c>{{"rad", 1.0, false, true, false},
                                   {"grad", std::numbers::pi / 200, false, false, true},
                                   {"deg", std::numbers::pi / 180, true, false, false}}) {
    SCOPED_TRACE(k.routine);
    stack("12", "3");
    cs.disablestack = "SI";
    run(k.routine);
    EXPECT_DOUBLE_EQ(cs.factor, k.factor);
    EXPECT_EQ(cs.deg, k.deg);
    EXPECT_EQ(cs.rad, k.rad);
    EXPECT_EQ(cs.grad, k.grad);
    EXPECT_EQ(get("x"), "12");
    EXPECT_EQ(get("l"), "9");
    EXPECT_EQ(cs.disablestack, "SI");
  }
}

TEST_F(SciFunctions, PiLiftsEvenAfterEnterAndLeavesLastX) {
  stack("2", "3", "4", "8");
  cs.disablestack = "SI";
  run("prpi");
  EXPECT_EQ(get("x"), fx("3.1415926540000"));
  EXPECT_EQ(get("y"), "2");
  EXPECT_EQ(get("z"), "3");
  EXPECT_EQ(get("t"), "4");
  EXPECT_EQ(get("l"), "9");
  EXPECT_EQ(cs.disablestack, "NO");
}

struct refusal {
  const char* routine;
  std::string y, x;
  const char* message;
  bool lastxsaved = false;
  const char* mode = "DEG";
};

TEST_F(SciFunctions, RefusedArgumentsLeaveTheStackAndShowTheMessage) {
  const std::vector<refusal> cases = {
      {"unsobrex", "7", "0", "DATA ERROR", true},
      {"unsobrex", "7", "0.0000000000000", "DATA ERROR", true},
      {"unsobrex", "7", "0E5", "DATA ERROR", true},
      {"unsobrex", "7", "1E-150", "OUT OF RANGE", true},
      {"sqrroot", "7", "-4", "DATA ERROR"},
      {"sqrroot", "7", "-4E2", "DATA ERROR"},
      {"logbasex", "7", "-1", "DATA ERROR"},
      {"logbasex", "7", "0", "DATA ERROR"},
      {"logbasex", "7", "ABC", "DATA ERROR"},
      {"logbasee", "7", "0", "DATA ERROR"},
      {"logbasee", "7", "-2", "DATA ERROR"},
      {"ln1masx", "7", "-1", "DATA ERROR"},
      {"ln1masx", "7", "-3", "DATA ERROR"},
      {"aseno", "7", "2", "DATA ERROR"},
      {"acoseno", "7", "-1.5", "DATA ERROR"},
      {"porcench", "0", "5", "DATA ERROR"},
      {"prmod", "7", "0", "DATA ERROR"},
      {"yalax", "-8", "0.5", "DATA ERROR"},
      {"yalax", "0", "-1", "DATA ERROR"},
      {"yalax", "10", "200", "OUT OF RANGE"},
      {"yalax", "-10", "201", "OUT OF RANGE"},
      {"fact", "7", "70", "OUT OF RANGE"},
      {"fact", "7", "1E99", "OUT OF RANGE"},
      {"diezalax", "7", "100", "OUT OF RANGE"},
      {"ealax", "7", "300", "OUT OF RANGE"},
      {"ealax_1", "7", "300", "OUT OF RANGE"},
      {"x2", "7", "1E60", "OUT OF RANGE"},
      {"x2", "7", "1E50", "OUT OF RANGE"},
      {"tangente", "7", "90", "OUT OF RANGE"},
      {"tangente", "7", "-270", "OUT OF RANGE"},
      {"tangente", "7", "100", "OUT OF RANGE", false, "GRAD"},
      {"porcent", "1E99", "1E99", "OUT OF RANGE"},
      {"rtop", "9E99", "9E99", "OUT OF RANGE"},
      {"oct", "7", "1E99", "OUT OF RANGE"},
  };
  for (const refusal& k : cases) {
    SCOPED_TRACE(std::string(k.routine) + " of " + k.x + " (Y " + k.y + ")");
    angles(k.mode);
    stack(k.x, k.y);
    cs.disablestack = "SI";
    run(k.routine);
    EXPECT_TRUE(cs.hayerror);
    EXPECT_TRUE(cs.msgstatus);
    EXPECT_TRUE(cs.viewstatus);
    EXPECT_EQ(cs.msgsent, k.message);
    EXPECT_EQ(get("x"), k.x);
    EXPECT_EQ(get("y"), k.y);
    EXPECT_EQ(get("z"), "5");
    EXPECT_EQ(get("l"), k.lastxsaved ? k.x : "9");
    EXPECT_EQ(cs.disablestack, "NO");
  }
}

TEST_F(SciFunctions, SmallResultsKeepTheirDigitsInExponentForm) {
  // Values from a 40-digit reference, rounded to ten digits.
  struct c {
    const char* routine;
    const char* y;
    const char* x;
    const char* want;
  };
  for (const c& k : std::vector<c>{{"diezalax", "7", "-20", "1E-20"},
                                   {"diezalax", "7", "-14.5", "3.16227766E-15"},
                                   {"diezalax", "7", "-29.9", "1.258925412E-30"},
                                   {"diezalax", "7", "-40", "1E-40"},
                                   {"ealax", "7", "-50", "1.928749848E-22"},
                                   {"ealax", "7", "-68.5", "1.781672963E-30"},
                                   {"ealax", "7", "-100", "3.720075976E-44"},
                                   {"ealax", "7", "-20", "2.061153622E-9"},
                                   {"yalax", "10", "-20", "1E-20"},
                                   {"yalax", "0.5", "60", "8.67361738E-19"},
                                   {"unsobrex", "7", "30000", "3.333333333E-5"},
                                   {"atangent", "7", "1E-20", "5.729577951E-19"}}) {
    SCOPED_TRACE(std::string(k.routine) + " " + k.y + " " + k.x);
    stack(k.x, k.y);
    run(k.routine);
    EXPECT_EQ(trim(get("x")), k.want);
  }
}

TEST_F(SciFunctions, FrcKeepsTheSignOnlyOutsideFix) {
  stack("-2.5");
  cs.fix = true;
  run("frc");
  EXPECT_EQ(get("x"), "0.5");
  cs.fix = false;
  cs.sci = true;
  stack("-2.5");
  run("frc");
  EXPECT_EQ(get("x"), "-0.5");
  // Letters after a number do not travel into X.
  cs.fix = true;
  cs.sci = false;
  stack("12.5ABC");
  run("frc");
  EXPECT_EQ(get("x"), "0.5");
}

TEST_F(SciFunctions, RndRoundsToTheDisplayDigitsDecimallyAndLeavesLastX) {
  struct c {
    int digits;
    const char* x;
    std::string want;
  };
  for (const c& k : std::vector<c>{{4, "3.14159", fx("3.1416000000000")},
                                   {2, "2.675", fx("2.6800000000000")},
                                   {0, "-2.5", fx("-3.0000000000000")},
                                   {9, "0.1234567891234", fx("0.1234567890000")}}) {
    SCOPED_TRACE(k.x);
    cs.numdec = k.digits;
    stack(k.x);
    cs.disablestack = "SI";
    run("rnd");
    EXPECT_EQ(get("x"), k.want);
    EXPECT_EQ(get("l"), "9");
    EXPECT_EQ(cs.disablestack, "NO");
  }
}

TEST_F(SciFunctions, TimesBelowZeroConvertLikeTheirMagnitude) {
  struct c {
    const char* routine;
    const char* y;
    const char* x;
    double want;
  };
  for (const c& k : std::vector<c>{{"hms", "0", "-1.5", -1.3},
                                   {"hr", "0", "-1.3", -1.5},
                                   {"hmsmenos", "1.3", "2.45", -1.15},
                                   {"hmsmenos", "0.0001", "0.0002", -0.0001},
                                   {"hmsmas", "-1.3", "0.45", -0.45},
                                   {"hmsmas", "-1.3", "-2.45", -4.15}}) {
    SCOPED_TRACE(std::string(k.routine) + " " + k.y + " " + k.x);
    stack(k.x, k.y);
    run(k.routine);
    EXPECT_NEAR(val(get("x")), k.want, 1e-12) << get("x");
  }
}

TEST_F(SciFunctions, AbsKeepsAnExponentTextAsItIs) {
  stack("-1.25E-7");
  run("prabs");
  EXPECT_EQ(get("x"), "1.25E-7");
  stack("3.5E12");
  run("prabs");
  EXPECT_EQ(get("x"), "3.5E12");
}

TEST_F(SciFunctions, ExpMinusOneRefusesAlongWithExp) {
  stack("-100");
  run("ealax_1");
  EXPECT_FALSE(cs.hayerror);
  EXPECT_EQ(get("x"), fx("-1.0000000000000"));
  EXPECT_EQ(get("l"), "-100");
}

// --- through the keys ------------------------------------------------------

using zelvan::testing::runlines;
using zelvan::testing::shown;
using zelvan::testing::plainvalue;

TEST(SciKeys, TheKeysReachTheFunctions) {
  struct c {
    const char* keys;
    const char* want;
  };
  // The value each key leaves in X.
  for (const c& k : std::vector<c>{{"key 73 31 13", "4"},
                                   {"key 72 82 82 14", "2"},
                                   {"key 74 82 23", "0.5"},
                                   {"key 73 13", "1.414213562"},
                                   {"key 72 31 15", "2.718281828"},
                                   {"key 74 41 64 31 12", "729"},
                                   {"key 31 82", "3.141592654"},
                                   {"key 82 31 24", "90"}}) {
    SCOPED_TRACE(k.keys);
    zelvan::testing::tempfolder f;
    auto r = runlines(f.str(), std::string(k.keys) + "\nshow x\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(plainvalue(shown(r.out, "x")), k.want);
  }
}

TEST(SciKeys, AnOverflowShowsOutOfRangeAndKeepsX) {
  zelvan::testing::tempfolder f;
  auto r = runlines(f.str(), "key 72 82 82 31 14\nshow display\nshow x\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(shown(r.out, "display"), "OUT OF RANGE");
  EXPECT_EQ(val(shown(r.out, "x")), 100);
}

TEST(SciKeys, ThirtySineShowsOneHalf) {
  zelvan::testing::tempfolder f;
  auto r = runlines(f.str(), "key 74 82 23\nshow display\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(shown(r.out, "display"), "0.5000");
}

}  // namespace
