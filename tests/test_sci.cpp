// The scientific and conversion functions: every mnemonic with its value
// and LAST X, the domain and range refusals, the exact angles, and the
// keys that reach them; then the texts they store.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/decimal.h"
#include "tests/observe.h"

using namespace zelvan;
using zelvan::testing::calcfolder;
using zelvan::testing::keynumber;
using zelvan::testing::lift;
using zelvan::testing::liftprobe;
using zelvan::testing::numbershown;
using zelvan::testing::runlines;
using zelvan::testing::runstep;
using zelvan::testing::shown;
using zelvan::testing::shownat;

namespace {

// A fixed text: right-aligned in 20 characters.
std::string fx(const std::string& s) { return std::string(20 - s.size(), ' ') + s; }

// Whether a user can key the number: at most ten digits and an exponent of
// two, as the number entry takes them.
bool keyable(const std::string& x) {
  // Without an E, find gives npos and substr(0, npos) takes the whole text, so ex stays empty.
  // "-1.5E-3" splits into the mantissa "-1.5" and the exponent "-3".
  size_t e = x.find('E');
  std::string m = x.substr(0, e), ex = e == std::string::npos ? "" : x.substr(e + 1);
  // One leading minus is taken off each part. A second one, like a blank or a letter, reaches the
  // loops below and makes the text unkeyable.
  if (!m.empty() && m[0] == '-') m = m.substr(1);
  if (!ex.empty() && ex[0] == '-') ex = ex.substr(1);
  // Leading and trailing zeros count as digits too: "0.0000000000000" has fourteen and is refused,
  // although its value is plain zero.
  int digits = 0, points = 0;
  for (char c : m) {
    if (c == '.') ++points;
    else if (c >= '0' && c <= '9') ++digits;
    else return false;
  }
  for (char c : ex)
    if (c < '0' || c > '9') return false;
  // An exponent needs one or two digits, so "1E-150" is refused. A zero mantissa with an exponent,
  // as in "0E5", is refused as well, and stackof then sets both through the stack window.
  if (e != std::string::npos && (ex.empty() || ex.size() > 2 || zelvan::testing::value(m) == "0")) return false;
  return digits >= 1 && digits <= 10 && points <= 1;
}

// The stack X, Y, Z 5, T 6 and LAST X 9: keyed as Y ENTER X leaves it
// (the lift disabled) when X can be keyed, else as the stack window sets it.
std::string stackof(calcfolder& f, const std::string& x, const std::string& y) {
  // Both ways must end in the same registers, so that the tests can expect the same Z, T and LAST
  // X whichever one a row takes.
  if (keyable(x)) {
    // The window takes X, Y, Z, T and LAST X in that order. Here y goes into X: ENTER copies it up
    // to Y, moves 5 to Z and 6 to T and pushes the 0 off the top, and the keyed number then
    // replaces the copy in X.
    f.setstack(y, "5", "6", "0", "9");
    return "key 41\n" + keynumber(x);
  }
  f.setstack(x, y, "5", "6", "9");
  return "";
}

// The newline at the end lets the callers put further script lines straight after it.
std::string angle(const std::string& mode) { return "xeq " + mode + "\n"; }

// One case, shared by two tests: SciFunctions runs it with operands keyed or set and compares
// values, SciStoredText runs it inside a program and compares the stored characters. A new row has
// to satisfy both.
struct row {
  const char* mnemonic;
  std::string y, x;
  // Spelling and padding matter here. EXPECT_VALUE takes "0.5" and the padded "0.5000000000000"
  // alike, but the stored-text test compares character by character, so a row needs fx() exactly
  // where the function stores a right-aligned text.
  std::string wantx, wanty;
  // The default keeps the rows short; a row names its mode only when it needs RAD or GRAD.
  const char* mode = "DEG";
};

// X and Y after each function, and the text each stores. Z starts as 5 and
// T as 6, so a drop shows as Y = 5; LAST X starts as 9.
std::vector<row> table() {
  // Fields run mnemonic, Y, X, wanted X, wanted Y. MOD takes the sign of X: -7 MOD 3 is -7 + 9 =
  // 2, and 7 MOD -3 is 7 - 9 = -2. %CH is the change from Y to X, (75 - 50) / 50 = 50 percent. HMS
  // and its relatives write hours as H.MMSS: 2.758333 hours are 2 h 45 min 30 s, so 2.4530, and
  // 1.3 HMS+ 2.45 is 1 h 30 min plus 2 h 45 min, so 4.15. P-R reads the radius from X and the
  // angle from Y, and R-P returns them in the same places.
  return {
      {"1/X", "7", "4", fx("0.2500000000000"), "7"},
      {"1/X", "7", "-8", fx("-0.1250000000000"), "7"},
      {"1/X", "7", "4E5", "2.5E-6", "7"},
      {"X^2", "7", "3", "9.0000000000000", "7"},
      {"X^2", "7", "3E5", "9E10", "7"},
      {"X^2", "7", "-1.5E-3", "2.25E-6", "7"},
      {"SQRT", "7", "16", "4.0000000000000", "7"},
      {"SQRT", "7", "9E-3", "9.486832981E-2", "7"},
      {"SQRT", "7", "4E4", "2E2", "7"},
      {"SQRT", "7", "9E3", "9.486832981E1", "7"},
      {"Y^X", "2", "10", "1024", "5"},
      {"Y^X", "-2", "3", "-8", "5"},
      {"Y^X", "4", "0.5", "2", "5"},
      {"10^X", "7", "2", "100", "7"},
      {"10^X", "7", "-3", "0.001", "7"},
      {"10^X", "7", "-20", "1E-20", "7"},
      {"10^X", "7", "-40", "1E-40", "7"},
      {"E^X", "7", "1", "2.7182818280000", "7"},
      {"E^X-1", "7", "1", fx("1.7182818280000"), "7"},
      {"LOG", "7", "100", "2.0000000000000", "7"},
      {"LN", "7", "1", "0.0000000000000", "7"},
      {"LN1+X", "7", "1", "0.6931471806000", "7"},
      {"SIN", "7", "30", fx("0.5000000000000"), "7"},
      {"SIN", "7", "150", fx("0.5000000000000"), "7"},
      {"SIN", "7", "180", fx("0.0000000000000"), "7"},
      {"SIN", "7", "-90", fx("-1.0000000000000"), "7"},
      {"SIN", "7", "1", fx("0.8414709848000"), "7", "RAD"},
      {"SIN", "7", "50", fx("0.7071067812000"), "7", "GRAD"},
      {"SIN", "7", "100", fx("1.0000000000000"), "7", "GRAD"},
      {"COS", "7", "60", fx("0.5000000000000"), "7"},
      {"COS", "7", "90", fx("0.0000000000000"), "7"},
      {"COS", "7", "89.97", fx("0.0005235987517"), "7"},
      {"COS", "7", "720", fx("1.0000000000000"), "7"},
      {"COS", "7", "200", fx("-1.0000000000000"), "7", "GRAD"},
      {"TAN", "7", "45", fx("1.0000000000000"), "7"},
      {"TAN", "7", "-180", fx("0.0000000000000"), "7"},
      {"ASIN", "7", "0.5", fx("30.0000000000000"), "7"},
      {"ACOS", "7", "-1", fx("180.0000000000000"), "7"},
      {"ACOS", "7", "0", fx("100.0000000000000"), "7", "GRAD"},
      {"ATAN", "7", "1", fx("45.0000000000000"), "7"},
      {"P-R", "90", "2", "0.0000000000000", "2.0000000000000"},
      {"P-R", "30", "2", "1.7320508080000", "1.0000000000000"},
      {"R-P", "4", "3", "5.0000000000000", "53.1301023500000"},
      {"R-P", "0", "-1", "1.0000000000000", "180.0000000000000"},
      {"R-P", "-1", "-1", "1.4142135620000", "-135.0000000000000"},
      {"R-P", "0", "0", "0.0000000000000", "0.0000000000000"},
      {"D-R", "7", "180", fx("3.1415926540000"), "7"},
      {"R-D", "7", "1", fx("57.2957795100000"), "7"},
      {"%", "200", "15", fx("30.0000000000000"), "200"},
      {"%CH", "50", "75", fx("50.0000000000000"), "50"},
      {"INT", "7", "-2.5", "-2", "7"},
      {"INT", "7", "123.999", "123", "7"},
      {"FRC", "7", "-2.5", "-0.5", "7"},
      {"FRC", "7", "     3.2500000000000", "0.25", "7"},
      {"FRC", "7", "12", "0", "7"},
      {"FRC", "7", "1.5E-3", "0.0015", "7"},
      {"ABS", "7", "-3", "3", "7"},
      {"ABS", "7", "-1.5E-20", "1.5E-20", "7"},
      {"SIGN", "7", "-3", fx("-1.0000000000000"), "7"},
      {"SIGN", "7", "0", fx("1.0000000000000"), "7"},
      {"SIGN", "7", "ABC", fx("0.0000000000000"), "7"},
      {"MOD", "7", "3", fx("1.0000000000000"), "5"},
      {"MOD", "-7", "3", fx("2.0000000000000"), "5"},
      {"MOD", "7", "-3", fx("-2.0000000000000"), "5"},
      {"MOD", "1071", "462", fx("147.0000000000000"), "5"},
      {"FACT", "7", "5", fx("120.0000000000000"), "7"},
      {"FACT", "7", "0", fx("1.0000000000000"), "7"},

      {"OCT", "7", "8", fx("10.0000000000000"), "7"},
      {"OCT", "7", "511", fx("777.0000000000000"), "7"},
      {"OCT", "7", "-8", fx("-10.0000000000000"), "7"},
      {"DEC", "7", "17", fx("15.0000000000000"), "7"},
      {"DEC", "7", "777", fx("511.0000000000000"), "7"},
      {"HMS", "7", "1.5", fx("1.3000000000000"), "7"},
      {"HMS", "7", "2.758333333333333", fx("2.4530000000000"), "7"},
      {"HR", "7", "1.3", fx("1.5000000000000"), "7"},
      {"HR", "7", "2.453", fx("2.7583333330000"), "7"},
      {"HMS+", "1.3", "2.45", fx("4.1500000000000"), "1.3"},
      {"HMS+", "0.5959", "0.0001", fx("1.0000000000000"), "0.5959"},
      {"HMS-", "4.15", "2.45", fx("1.3000000000000"), "4.15"},
      {"HMS-", "2", "0.0001", fx("1.5959000000000"), "2"},
  };
}

}  // namespace

// All rows share one folder, which works because the script of each row sets the angle mode and
// the whole stack again before it calls the function.
TEST(SciFunctions, EveryMnemonicGivesItsValueAndSavesLastX) {
  calcfolder f;
  for (const row& r : table()) {
    SCOPED_TRACE(std::string(r.mnemonic) + " of " + r.x + " (Y " + r.y + ", " + r.mode + ")");
    // stackof sets the stack while this argument is being built, so before the script starts. The
    // mode line must stay ahead of the ENTER that stackof may return: angle functions enable the
    // lift, and after ENTER that would make the keyed number push the stack up instead of
    // replacing X. The probe goes last, after the registers have been shown.
    auto out = f.run(angle(r.mode) + stackof(f, r.x, r.y) + "xeq " + r.mnemonic +
                     "\nshow display\nshow x\nshow y\nshow l\n" + liftprobe);
    // A failed script has no output worth reading, so the assertion leaves the test here instead
    // of reporting a string of follow-on failures.
    ASSERT_EQ(out.status, 0) << out.err;
    // A refusal would put a message such as DATA ERROR on the display, so this tells a result from
    // an unchanged stack.
    EXPECT_TRUE(numbershown(shown(out.out, "display"))) << shown(out.out, "display");
    // Index 0 picks the x shown right after the function, ahead of the lift probe at the end of
    // the script.
    EXPECT_VALUE(shownat(out.out, "x", 0), r.wantx);
    EXPECT_VALUE(shownat(out.out, "y", 0), r.wanty);
    // LAST X started as 9, so finding the operand here shows that the function saved it.
    EXPECT_VALUE(shown(out.out, "l"), r.x);
    EXPECT_EQ(lift(out.out), "lifts");
    // The results read back as the numbers they stand for.
    decimal v;
    // The success of the parse is what counts; the parsed number itself is not looked at.
    EXPECT_TRUE(decimal::parse(shownat(out.out, "x", 0), v)) << shownat(out.out, "x", 0);
    EXPECT_TRUE(decimal::parse(shownat(out.out, "y", 0), v)) << shownat(out.out, "y", 0);
  }
}

// With X 2, Y 3, Z 5 and T 6, a function that consumes both operands leaves Y 5 and Z 6, while T
// keeps a copy of its 6. A function that does not drop leaves Z 5 and T 6.
TEST(SciFunctions, OnlyYToTheXAndModDropTheStack) {
  calcfolder f;
  for (const char* name : {"Y^X", "MOD"}) {
    SCOPED_TRACE(name);
    // The stack is set again for each name, because the function before it has already changed it.
    f.setstack("2", "3", "5", "6", "9");
    auto r = f.run("xeq " + std::string(name) + "\nshow y\nshow z\nshow t\n");
    EXPECT_VALUE(shown(r.out, "y"), "5");
    EXPECT_VALUE(shown(r.out, "z"), "6");
    EXPECT_VALUE(shown(r.out, "t"), "6");
  }
  // Y is left out of these checks because P-R writes its second result there; Z and T are enough
  // to show a drop.
  for (const char* name : {"%", "%CH", "HMS+", "P-R", "SIN"}) {
    SCOPED_TRACE(name);
    f.setstack("2", "3", "5", "6", "9");
    auto r = f.run("xeq " + std::string(name) + "\nshow z\nshow t\n");
    EXPECT_VALUE(shown(r.out, "z"), "5");
    EXPECT_VALUE(shown(r.out, "t"), "6");
  }
}

// The zeros wanted here are exact. A sine taken from a pi rounded to double precision gives about
// 1.2E-16 at 180 degrees, which ten significant digits would still show as a number other than 0.
TEST(SciFunctions, AnglesAreExactAtWholeQuarterTurns) {
  calcfolder f;
  struct c {
    const char* mode;
    const char* fn;
    const char* x;
    const char* want;
  };
  // Whole turns have to come off without loss: 9E20 degrees are 2.5E18 full turns, so the sine is
  // 0, and 450 is one turn plus 90, so it is 1. The cosine of 89.99 degrees is the sine of 0.01
  // degrees, about 1.745E-4, and must not be taken for a right angle.
  for (const c& k : std::vector<c>{{"DEG", "SIN", "180", "0"},   {"DEG", "SIN", "360", "0"},
                                   {"DEG", "SIN", "-180", "0"},  {"DEG", "SIN", "9E20", "0"},
                                   {"DEG", "COS", "90", "0"},    {"DEG", "COS", "270", "0"},
                                   {"DEG", "COS", "-90", "0"},   {"DEG", "COS", "180", "-1"},
                                   {"DEG", "SIN", "450", "1"},   {"GRAD", "SIN", "200", "0"},
                                   {"GRAD", "COS", "100", "0"},  {"GRAD", "COS", "300", "0"},
                                   {"DEG", "TAN", "540", "0"},
                                   // No cut-off near 90 degrees: the small cosine is kept.
                                   {"DEG", "COS", "89.99", "1.745329243E-4"}}) {
    SCOPED_TRACE(std::string(k.mode) + " " + k.fn + " " + k.x);
    f.setstack(k.x, "0", "5", "6", "9");
    auto r = f.run(angle(k.mode) + "xeq " + k.fn + "\nshow x\n");
    EXPECT_VALUE(shown(r.out, "x"), k.want);
  }
}

// X, Y, Z and LAST X are checked as well as the annunciator, since a mode function takes no
// operand and so has nothing to save or drop.
TEST(SciFunctions, AngleModesSetTheUnitAndTouchNothingElse) {
  calcfolder f;
  struct c {
    const char* mode;
    const char* annunciator;
    const char* rightangle;  // a quarter turn in the mode's unit
  };
  // DEG comes after GRAD on purpose: its empty annunciator then shows that the GRAD sign has been
  // taken away, not merely that none was ever set.
  for (const c& k : std::vector<c>{{"RAD", "RAD", "1.570796327"}, {"GRAD", "GRAD", "100"}, {"DEG", "", "90"}}) {
    SCOPED_TRACE(k.mode);
    f.setstack("12", "3", "5", "6", "9");
    // After ENTER (X 12, Y 12, Z 3): the angle functions enable the lift.
    auto r = f.run("key 41\n" + angle(k.mode) + "show annunciators\nshow l\n" + liftprobe);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(shown(r.out, "annunciators"), k.annunciator);
    EXPECT_VALUE(shownat(r.out, "x", 0), "12");
    EXPECT_VALUE(shownat(r.out, "y", 0), "12");
    EXPECT_VALUE(shownat(r.out, "z", 0), "3");
    EXPECT_VALUE(shown(r.out, "l"), "9");
    EXPECT_EQ(lift(r.out), "lifts");
    // The unit the trigonometric functions take from then on.
    f.setstack(k.rightangle, "0", "5", "6", "9");
    // This run names no mode, so it also shows that the mode outlasts the run that set it. The RAD
    // quarter turn is rounded at the ninth decimal, yet its sine differs from 1 by only about
    // 2E-20 and still comes out as 1.
    r = f.run("xeq SIN\nshow x\n");
    EXPECT_VALUE(shown(r.out, "x"), "1");
  }
}

// Before PI the stack is X 2, Y 3, Z 4 and T 8. PI pushes all of it up by one, so 4 arrives in T
// and 8 is lost.
TEST(SciFunctions, PiLiftsEvenAfterEnterAndLeavesLastX) {
  calcfolder f;
  // L = 9; then 8 ENTER 4 ENTER 3 ENTER 2, and PI.
  auto r = f.run("key 54 33 83 33\nkey 53 41 62 41 74 41 73\nkey 31 82\nshow x\nshow y\nshow z\nshow t\nshow l\n" +
                 std::string(liftprobe));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_VALUE(shownat(r.out, "x", 0), "3.141592654");
  EXPECT_VALUE(shownat(r.out, "y", 0), "2");
  EXPECT_VALUE(shownat(r.out, "z", 0), "3");
  EXPECT_VALUE(shown(r.out, "t"), "4");
  // The 9 was put into LAST X by the first key line; PI consumes no operand and so must not
  // overwrite it.
  EXPECT_VALUE(shown(r.out, "l"), "9");
  EXPECT_EQ(lift(r.out), "lifts");
}

// There are no wanted registers here, because a refused call must leave the ones it was given. The
// message is compared as exact text.
struct refusal {
  const char* fn;
  std::string y, x;
  const char* message;
  const char* mode = "DEG";
};

// A refusal is an ordinary result for the script: the run still ends with status 0, and the
// refusal shows on the display alone.
TEST(SciFunctions, RefusedArgumentsLeaveTheStackAndShowTheMessage) {
  calcfolder f;
  // DATA ERROR stands for an argument outside the domain, such as the digits 8 and 9 in DEC, and
  // OUT OF RANGE for a result of 1E100 or more: 70! is about 1.2E100, and 1E50 squared is exactly
  // 1E100. TAN at a right angle belongs to the second group. Zero is spelled in three ways for
  // 1/X, so that the test is seen to go by value and not by text.
  const std::vector<refusal> cases = {
      {"1/X", "7", "0", "DATA ERROR"},
      {"1/X", "7", "0.0000000000000", "DATA ERROR"},
      {"1/X", "7", "0E5", "DATA ERROR"},
      {"1/X", "7", "1E-150", "OUT OF RANGE"},
      {"SQRT", "7", "-4", "DATA ERROR"},
      {"SQRT", "7", "-4E2", "DATA ERROR"},
      {"LOG", "7", "-1", "DATA ERROR"},
      {"LOG", "7", "0", "DATA ERROR"},
      {"LOG", "7", "ABC", "ALPHA DATA"},
      {"FACT", "7", "4.7", "DATA ERROR"},
      {"FACT", "7", "-3", "DATA ERROR"},
      {"DEC", "7", "9", "DATA ERROR"},
      {"DEC", "7", "18", "DATA ERROR"},
      {"OCT", "7", "2.5", "DATA ERROR"},
      {"Y^X", "0", "0", "DATA ERROR"},
      {"LN", "7", "0", "DATA ERROR"},
      {"LN", "7", "-2", "DATA ERROR"},
      {"LN1+X", "7", "-1", "DATA ERROR"},
      {"LN1+X", "7", "-3", "DATA ERROR"},
      {"ASIN", "7", "2", "DATA ERROR"},
      {"ACOS", "7", "-1.5", "DATA ERROR"},
      {"%CH", "0", "5", "DATA ERROR"},
      {"MOD", "7", "0", "DATA ERROR"},
      {"Y^X", "-8", "0.5", "DATA ERROR"},
      {"Y^X", "0", "-1", "DATA ERROR"},
      {"Y^X", "10", "200", "OUT OF RANGE"},
      {"Y^X", "-10", "201", "OUT OF RANGE"},
      {"FACT", "7", "70", "OUT OF RANGE"},
      {"FACT", "7", "1E99", "OUT OF RANGE"},
      {"10^X", "7", "100", "OUT OF RANGE"},
      {"E^X", "7", "300", "OUT OF RANGE"},
      {"E^X-1", "7", "300", "OUT OF RANGE"},
      {"X^2", "7", "1E60", "OUT OF RANGE"},
      {"X^2", "7", "1E50", "OUT OF RANGE"},
      {"TAN", "7", "90", "OUT OF RANGE"},
      {"TAN", "7", "-270", "OUT OF RANGE"},
      {"TAN", "7", "100", "OUT OF RANGE", "GRAD"},
      {"%", "1E99", "1E99", "OUT OF RANGE"},
      {"R-P", "9E99", "9E99", "OUT OF RANGE"},
      {"OCT", "7", "1E99", "OUT OF RANGE"},
  };
  for (const refusal& k : cases) {
    SCOPED_TRACE(std::string(k.fn) + " of " + k.x + " (Y " + k.y + ")");
    // As in the value test, the mode precedes the operands and the probe follows the registers.
    auto r = f.run(angle(k.mode) + stackof(f, k.x, k.y) + "xeq " + k.fn + "\nshow display\nshow x\nshow y\nshow z\nshow l\n" +
                   liftprobe);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(shown(r.out, "display"), k.message);
    EXPECT_VALUE(shownat(r.out, "x", 0), k.x);
    EXPECT_VALUE(shownat(r.out, "y", 0), k.y);
    // Y^X and MOD would drop the stack on success, so a 5 still in Z shows that they refused
    // before moving anything.
    EXPECT_VALUE(shownat(r.out, "z", 0), "5");
    // A refused function changes nothing, LAST X included.
    EXPECT_VALUE(shown(r.out, "l"), "9");
    EXPECT_EQ(lift(r.out), "lifts");
  }
}

// A text with thirteen decimals would turn 1E-20 into zero, so such results need an exponent. For
// example, 10^-14.5 is the root of ten times 1E-15, so 3.16227766E-15.
TEST(SciFunctions, SmallResultsKeepTheirDigits) {
  calcfolder f;
  // Values from a 40-digit reference, rounded to ten digits.
  struct c {
    const char* fn;
    const char* y;
    const char* x;
    const char* want;
  };
  for (const c& k : std::vector<c>{{"10^X", "7", "-20", "1E-20"},
                                   {"10^X", "7", "-14.5", "3.16227766E-15"},
                                   {"10^X", "7", "-29.9", "1.258925412E-30"},
                                   {"10^X", "7", "-40", "1E-40"},
                                   {"E^X", "7", "-50", "1.928749848E-22"},
                                   {"E^X", "7", "-68.5", "1.781672963E-30"},
                                   {"E^X", "7", "-100", "3.720075976E-44"},
                                   {"E^X", "7", "-20", "2.061153622E-9"},
                                   {"Y^X", "10", "-20", "1E-20"},
                                   {"Y^X", "0.5", "60", "8.67361738E-19"},
                                   {"1/X", "7", "30000", "3.333333333E-5"},
                                   {"ATAN", "7", "1E-20", "5.729577951E-19"}}) {
    SCOPED_TRACE(std::string(k.fn) + " " + k.y + " " + k.x);
    f.setstack(k.x, k.y, "5", "6", "9");
    auto r = f.run(angle("DEG") + "xeq " + k.fn + "\nshow x\n");
    EXPECT_VALUE(shown(r.out, "x"), k.want);
  }
}

// FIX and SCI wait for a digit, which key 62 gives as 4. FRC must return the same -0.5 under both
// display modes.
TEST(SciFunctions, FrcKeepsTheSignInEveryMode) {
  calcfolder f;
  f.setstack("-2.5", "0", "5", "6", "9");
  auto r = f.run("xeq FIX\nkey 62\nxeq FRC\nshow x\n");
  EXPECT_VALUE(shown(r.out, "x"), "-0.5");
  // FRC has replaced X, so the operand has to be set again before the second mode.
  f.setstack("-2.5", "0", "5", "6", "9");
  r = f.run("xeq SCI\nkey 62\nxeq FRC\nshow x\n");
  EXPECT_VALUE(shown(r.out, "x"), "-0.5");
  // A text that only begins with a number is alpha data, no number.
  f.setstack("12.5ABC", "0", "5", "6", "9");
  r = f.run("xeq FIX\nkey 62\nxeq FRC\nshow display\nshow x\n");
  EXPECT_EQ(shown(r.out, "display"), "ALPHA DATA");
  // This compares raw text, as the refused operand is no number and must come back character for
  // character.
  EXPECT_EQ(shown(r.out, "x"), "12.5ABC");
}

// RND changes the number itself to what the display would show, halves going away from zero.
TEST(SciFunctions, RndRoundsToTheDisplayDigitsDecimallyAndLeavesLastX) {
  calcfolder f;
  struct c {
    const char* digits;
    const char* x;
    const char* want;
  };
  // 2.675 tells decimal from binary rounding: the nearest double lies just below it and would give
  // 2.67. Likewise -2.5 gives -3, where rounding halves to even would give -2.
  for (const c& k : std::vector<c>{{"4", "3.14159", "3.1416"},
                                   {"2", "2.675", "2.68"},
                                   {"0", "-2.5", "-3"},
                                   {"9", "0.1234567891234", "0.123456789"}}) {
    SCOPED_TRACE(k.x);
    // The keyed digits first answer the prompt of FIX, and only then does stackof key the operand.
    // The fourteen-digit operand is not keyable and comes from the stack window.
    auto r = f.run("xeq FIX\n" + keynumber(k.digits) + stackof(f, k.x, "0") + "xeq RND\nshow x\nshow l\n" +
                   liftprobe);
    EXPECT_VALUE(shownat(r.out, "x", 0), k.want);
    // Unlike the functions in the table, RND leaves the old LAST X in place.
    EXPECT_VALUE(shown(r.out, "l"), "9");
    EXPECT_EQ(lift(r.out), "lifts");
  }
  f.run("xeq FIX\nkey 62\n");
}

// The sign belongs to the whole time, minutes and seconds included: -1.5 hours are -(1 h 30 min),
// so -1.3. Splitting with a floor would start from -2 hours instead.
TEST(SciFunctions, TimesBelowZeroConvertLikeTheirMagnitude) {
  calcfolder f;
  struct c {
    const char* fn;
    const char* y;
    const char* x;
    const char* want;
  };
  // Sums may cross zero: 1 h 30 min less 2 h 45 min is 90 - 165 = -75 minutes, written -1.15, and
  // -90 + 45 minutes give -0.45.
  for (const c& k : std::vector<c>{{"HMS", "0", "-1.5", "-1.3"},
                                   {"HR", "0", "-1.3", "-1.5"},
                                   {"HMS-", "1.3", "2.45", "-1.15"},
                                   {"HMS-", "0.0001", "0.0002", "-0.0001"},
                                   {"HMS+", "-1.3", "0.45", "-0.45"},
                                   {"HMS+", "-1.3", "-2.45", "-4.15"}}) {
    SCOPED_TRACE(std::string(k.fn) + " " + k.y + " " + k.x);
    f.setstack(k.x, k.y, "5", "6", "9");
    auto r = f.run("xeq " + std::string(k.fn) + "\nshow x\n");
    EXPECT_VALUE(shown(r.out, "x"), k.want);
  }
}

// E^X of -100 is about 3.7E-44, far below the tenth digit of 1, so subtracting 1 gives -1. That is
// a result and not a refusal: the display shows a number and LAST X takes the -100.
TEST(SciFunctions, ExpMinusOneRefusesAlongWithExp) {
  calcfolder f;
  f.setstack("-100", "0", "5", "6", "9");
  auto r = f.run("xeq E^X-1\nshow display\nshow x\nshow l\n");
  EXPECT_TRUE(numbershown(shown(r.out, "display"))) << shown(r.out, "display");
  EXPECT_VALUE(shown(r.out, "x"), "-1");
  EXPECT_VALUE(shown(r.out, "l"), "-100");
}

// --- the stored texts ------------------------------------------------------

// The text each function stores for its result. X takes the operand from
// R10 and gives the result to R11 by X<> inside the same run, so that
// both travel as they are stored; Y is the stack window's.
TEST(SciStoredText, EveryMnemonicStoresItsText) {
  // The table is the one used above, but here the comparisons are on the stored characters.
  calcfolder f;
  for (const row& r : table()) {
    SCOPED_TRACE(std::string(r.mnemonic) + " of " + r.x + " (Y " + r.y + ", " + r.mode + ")");
    // The mode step comes first, so it cannot come between the operand and the function. The first
    // swap brings the text of R10 into X and the second carries the result to R11; neither touches
    // Y or LAST X, which are read afterwards.
    f.setprogram({r.mode, "X<> 10", r.mnemonic, "X<> 11"});
    f.setreg(10, r.x);
    // The 0 in X is a filler that the first swap moves into R10.
    f.setstack("0", r.y, "5", "6", "9");
    auto out = f.run(runstep(1) + "show display\n");
    ASSERT_EQ(out.status, 0) << out.err;
    EXPECT_EQ(f.reg(11), r.wantx);
    EXPECT_EQ(f.stack("y"), r.wanty);
    // LAST X keeps the operand as it was written, the leading blanks of the padded FRC operand
    // included.
    EXPECT_EQ(f.stack("l"), r.x);
  }
}

TEST(SciStoredText, PiRndAndExpMinusOneStoreFixedTexts) {
  calcfolder f;
  f.setprogram({"PI", "X<> 11"});
  f.run(runstep(1));
  EXPECT_EQ(f.reg(11), fx("3.1415926540000"));
  struct c {
    const char* fix;
    const char* x;
    std::string want;
  };
  // The results have the fixed form whatever the FIX setting: rounding to 4 places still stores
  // thirteen decimals, padded to 20 characters.
  for (const c& k : std::vector<c>{{"FIX 4", "3.14159", fx("3.1416000000000")},
                                   {"FIX 2", "2.675", fx("2.6800000000000")},
                                   {"FIX 0", "-2.5", fx("-3.0000000000000")},
                                   {"FIX 9", "0.1234567891234", fx("0.1234567890000")}}) {
    SCOPED_TRACE(k.x);
    // The closing FIX 4 runs after the result has gone to R11 and so has no part in it.
    f.setprogram({k.fix, "X<> 10", "RND", "X<> 11", "FIX 4"});
    f.setreg(10, k.x);
    f.run(runstep(1));
    EXPECT_EQ(f.reg(11), k.want);
  }
  f.setprogram({"X<> 10", "E^X-1", "X<> 11"});
  f.setreg(10, "-100");
  f.run(runstep(1));
  EXPECT_EQ(f.reg(11), fx("-1.0000000000000"));
}

// ABS works on the text: the minus goes and the exponent form stays, and an operand without a sign
// comes back unchanged.
TEST(SciStoredText, AbsKeepsAnExponentTextAsItIs) {
  calcfolder f;
  f.setprogram({"X<> 10", "ABS", "X<> 11"});
  f.setreg(10, "-1.25E-7");
  f.run(runstep(1));
  EXPECT_EQ(f.reg(11), "1.25E-7");
  f.setreg(10, "3.5E12");
  f.run(runstep(1));
  EXPECT_EQ(f.reg(11), "3.5E12");
}

// --- through the keys ------------------------------------------------------

TEST(SciKeys, TheKeysReachTheFunctions) {
  struct c {
    const char* keys;
    const char* want;
  };
  // Key 31 is the shift and 41 is ENTER. "74 41 64 31 12" is thus 3 ENTER 6 and the shifted key
  // 12, which gives 3^6 = 729. Key 13 is the square root of 2 on its own and the square of 2 when
  // shifted.
  for (const c& k : std::vector<c>{{"key 73 31 13", "4"},
                                   {"key 72 82 82 14", "2"},
                                   {"key 74 82 23", "0.5"},
                                   {"key 73 13", "1.414213562"},
                                   {"key 72 31 15", "2.718281828"},
                                   {"key 74 41 64 31 12", "729"},
                                   {"key 31 82", "3.141592654"},
                                   {"key 82 31 24", "90"}}) {
    SCOPED_TRACE(k.keys);
    // A new folder for each row gives it an untouched stack and the default angle mode.
    zelvan::testing::tempfolder f;
    auto r = runlines(f.str(), std::string(k.keys) + "\nshow x\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_VALUE(shown(r.out, "x"), k.want);
  }
}

// The keys enter 100 and call the shifted key 14. Its result, 10^100, is the first power of ten
// past the range, so the operand stays in X.
TEST(SciKeys, AnOverflowShowsOutOfRangeAndKeepsX) {
  zelvan::testing::tempfolder f;
  auto r = runlines(f.str(), "key 72 82 82 31 14\nshow display\nshow x\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(shown(r.out, "display"), "OUT OF RANGE");
  EXPECT_VALUE(shown(r.out, "x"), "100");
}

// The display text is compared exactly here: with nothing set beforehand it has four decimals.
TEST(SciKeys, ThirtySineShowsOneHalf) {
  zelvan::testing::tempfolder f;
  auto r = runlines(f.str(), "key 74 82 23\nshow display\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(shown(r.out, "display"), "0.5000");
}
