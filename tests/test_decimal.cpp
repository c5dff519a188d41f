// The decimal value type and the results it gives: every result is the
// exact value of its operands rounded once to ten digits, half away from
// zero. The right values in the tables were worked out with a 60-digit
// reference (mpmath) and rounded to ten digits when the tables were
// written; none comes from the code under test.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "base/decimal.h"
#include "operations/numtext.h"
#include "tests/observe.h"

using namespace zelvan;
using zelvan::testing::runlines;
using zelvan::testing::shown;
using zelvan::testing::calcfolder;
using zelvan::testing::errorshown;
using zelvan::testing::runstep;

namespace {

// Shorthand for the operands and expected values below. It uses the lenient read, so text without
// a leading number becomes 0 rather than failing: a mistyped literal in a table would silently
// compare against 0.
decimal d(const char* s) { return decimal::read(s); }

// --- the value type ------------------------------------------------------------

TEST(Decimal, ReadsTheLeadingNumberOfAValueText) {
  // Blanks before the number are skipped and whatever follows it is ignored. The 41-digit row
  // shows the limit of what a value holds: it is cut to 34 digits with rounding, so
  // ...1234|5678901 ends in ...1235, while the long run of leading zeros in the next row uses up
  // no digits.
  struct row {
    const char* text;
    const char* value;  // str(): every digit the value holds
  } rows[] = {
      {"1", "1"},
      {"   -12.5E3xyz", "-12500"},
      {"     0.3333333333000", "0.3333333333"},
      {".5", "0.5"},
      {"5.", "5"},
      {"+7", "7"},
      {"1E-20", "1E-20"},
      {"2E+05", "200000"},
      {"1E", "1"},          // an "E" without digits is not part of the number
      {"-0", "0"},
      {"ABC", "0"},         // alpha data
      {"", "0"},
      {"12345678901234567890123456789012345678901", "1.234567890123456789012345678901235E40"},
      {"0.000000000000000000000000000000000000000012345", "1.2345E-41"},
      {"9.999999999E999", "9.999999999E999"},
  };
  for (const row& r : rows) EXPECT_EQ(decimal::read(r.text).str(), r.value) << "[" << r.text << "]";
  // Where read takes the leading number and ignores the rest, parse wants the whole text to be one
  // number, with blanks allowed around it. "1.5X" and empty text are therefore refused, though
  // read would return 1.5 and 0 for them.
  decimal v;
  EXPECT_TRUE(decimal::parse("  1.5E-3 ", v));
  EXPECT_EQ(v, d("0.0015"));
  EXPECT_FALSE(decimal::parse("1.5X", v));
  EXPECT_FALSE(decimal::parse("", v));
}

// The row 2.00000000049999999999 catches rounding in two steps: taken first to eleven digits it
// would become 2.0000000005, and that tie would then go up to 2.000000001. Straight to ten digits
// it is 2. In 9.9999999995E99 the carry runs into the exponent and gives 1E100, so round10 itself
// does not apply the calculator's upper limit of 9.999999999E99.
TEST(Decimal, RoundsOnceToTenDigitsHalfAwayFromZero) {
  struct row {
    const char* exact;
    const char* rounded;
  } rows[] = {
      {"2.0000000005", "2.000000001"},
      {"-2.0000000005", "-2.000000001"},
      {"2.00000000049999999999", "2"},
      {"0.99999999995", "1"},
      {"9.9999999995E99", "1E100"},
      {"123456789012345", "1.23456789E14"},
      {"1.5E-150", "1.5E-150"},
  };
  for (const row& r : rows) EXPECT_EQ(round10(d(r.exact)), d(r.rounded)) << r.exact;
  // The 34-digit sum is held so that rounding it again to ten digits is the
  // rounding of the exact sum: just below a tie it goes down, just above up.
  EXPECT_EQ(round10(d("1.0000000005") - d("1E-40")), d("1"));
  // This sum goes up even if 1E-40 is lost, since the bare tie goes up too. The cases that notice
  // a lost 1E-40 are its neighbours, where the tie and the exact value round in different
  // directions.
  EXPECT_EQ(round10(d("1.0000000005") + d("1E-40")), d("1.000000001"));
  // The exact sum lies a little nearer zero than the tie, so it rounds to -1. If the 1E-40 were
  // dropped, the tie would go away from zero, to -1.000000001.
  EXPECT_EQ(round10(d("-1.0000000005") + d("1E-40")), d("-1"));
  // 2 / 3 x 3 comes back as 2, as HP-41 programs expect.
  EXPECT_EQ(round10(d("2") / d("3") * d("3")), d("2"));
}

TEST(Decimal, ExactPartsAndRemainders) {
  // The value is 886525568.4, and its fraction must be 0.4 exactly, with no trailing error from
  // the nine digits before the point.
  EXPECT_EQ(d("8.865255684E8").frac(), d("0.4"));
  // trunc goes toward zero and floor toward minus infinity, so the two differ only for negative
  // values with a fraction.
  EXPECT_EQ(d("-2.5").trunc(), d("-2"));
  EXPECT_EQ(d("-2.5").floor(), d("-3"));
  // The quotient has 29 digits before its point, yet the remainder has to be exact: a power of ten
  // leaves 4 when divided by 6, 58 leaves 4 as well, and 4 x 4 = 16 leaves 4.
  EXPECT_EQ(d("5.8E29").rem(d("6")), d("4"));
  // rem takes the sign of the dividend: -7 = -2 x 3 - 1. The calculator's MOD does not, and gives
  // 2 for the same operands in the table further down, so the two must not be swapped for one
  // another.
  EXPECT_EQ(d("-7").rem(d("3")), d("-1"));
  EXPECT_EQ(d("1071").rem(d("462")), d("147"));
  // 2.675 is a true tie in decimal and goes up to 2.68. The nearest binary double lies just below
  // it and would give 2.67.
  EXPECT_EQ(d("2.675").roundplaces(2), d("2.68"));
  EXPECT_EQ(d("-0.005").roundplaces(2), d("-0.01"));
  EXPECT_EQ(d("0.004").roundplaces(2), d("0"));
  // exponent is the power of ten of the first significant digit, whatever the way the value was
  // written: 0.05 is 5E-2, so -2.
  EXPECT_EQ(d("1.5E12").exponent(), 12);
  EXPECT_EQ(d("0.05").exponent(), -2);
  EXPECT_EQ(d("-12.7").toint(), -12);
  // toint drops the fraction, and a value too large for 64 bits gives the nearest limit instead of
  // wrapping round.
  EXPECT_EQ(d("1E30").toint(), INT64_MAX);
  EXPECT_TRUE(d("3").isinteger());
  EXPECT_FALSE(d("3.0000000001").isinteger());
  // Dividing by zero raises nothing. It yields a value that is not finite, so callers have to ask
  // finite() or isnan() before using a result.
  EXPECT_TRUE((d("1") / d("0")).finite() == false);
  EXPECT_TRUE(d("1").rem(d("0")).isnan());
  // The arguments are the sign, the digits as a whole number and the power of ten: minus 15 x
  // 10^-1.
  EXPECT_EQ(decimal::make(true, 15, -1), d("-1.5"));
}

// The quick answer for whole numbers must never disagree with the general
// one: where it answers, it is the number; where it declines, isinteger and
// toint still give what the library computes.
TEST(Decimal, TheQuickWholeNumberAnswerAgreesWithTheGeneralOne) {
  struct row {
    const char* text;
    bool whole;
    // What toint must return, also for rows that are not whole: 5.5 gives 5 and -5.5 gives -5.
    // Beyond 64 bits it is the limit itself, so 9223372036854775808, one more than INT64_MAX,
    // gives the same answer as INT64_MAX.
    long long value;
  } rows[] = {
      {"0", true, 0},       {"1", true, 1},       {"01", true, 1},        {"319", true, 319},
      {"1.0", true, 1},     {"1E3", true, 1000},  {"-0", true, 0},        {"-5", true, -5},
      {"5.5", false, 5},    {"-5.5", false, -5},  {"0.000", true, 0},     {"9999999999", true, 9999999999LL},
      {"1E30", true, INT64_MAX},                  {"-1E30", true, INT64_MIN},
      {"9223372036854775807", true, INT64_MAX},   {"9223372036854775808", true, INT64_MAX},
  };
  for (const row& r : rows) {
    const decimal v = d(r.text);
    EXPECT_EQ(v.isinteger(), r.whole) << r.text;
    EXPECT_EQ(v.toint(), r.value) << r.text;
    long long n = -1;
    // small_whole may decline a row, and then only isinteger and toint are checked for it. This
    // loop would therefore pass even if it declined everything; the 42 below makes sure that it
    // does answer.
    if (v.small_whole(n)) {
      EXPECT_TRUE(v.finite() && v.trunc() == v) << r.text;
      EXPECT_FALSE(v.negative()) << r.text;
      EXPECT_EQ(n, r.value) << r.text;
    }
  }
  long long n = -1;
  EXPECT_TRUE(d("42").small_whole(n));
  EXPECT_EQ(n, 42);
  // Negative values, fractions and the NaN from 0 / 0 have to be declined, so a caller can take
  // any answer as a count that is zero or more.
  EXPECT_FALSE(d("-42").small_whole(n));
  EXPECT_FALSE(d("4.2").small_whole(n));
  EXPECT_FALSE((d("0") / d("0")).small_whole(n));
}

// The texts the engine writes for values into the stores: the store edge,
// where files written before must keep reading the same.
TEST(DecimalStoredText, TextForms) {
  struct row {
    const char* value;
    // fixed fills twenty characters with blanks on the left and thirteen decimals, and trimmed
    // leaves those blanks out. A long whole part takes room from the decimals: 1500000000000 has
    // thirteen digits, which with the point leaves six. shortened also drops the zeros at the end.
    form f;
    const char* text;
  } rows[] = {
      {"5", form::fixed, "     5.0000000000000"},
      {"0.3333333333", form::fixed, "     0.3333333333000"},
      {"-0.12", form::trimmed, "-0.1200000000000"},
      {"0.0001234567891", form::trimmed, "0.0001234567891"},
      // Below 1E-4 the thirteen decimals would keep fewer than ten digits.
      {"0.00003333333333", form::fixed, "3.333333333E-5"},
      {"1.5E12", form::trimmed, "1500000000000.000000"},
      {"1.234567891E20", form::trimmed, "1.234567891E20"},
      {"12.5", form::shortened, "12.5"},
      {"1E-20", form::shortened, "1E-20"},
      {"0", form::fixed, "     0.0000000000000"},
      {"0", form::exponent, "0"},
      {"-2.5E100", form::exponent, "-2.5E100"},
      {"2", form::normal, "2.0000000000000"},
      {"0.3333333333", form::normal, "3.333333333E-1"},
  };
  // The comparison is of the text, not the value, because leading blanks and trailing zeros are
  // part of what is stored.
  for (const row& r : rows) EXPECT_EQ(formtext(d(r.value), r.f), r.text) << r.value;
}

// --- results through the functions ------------------------------------------------

namespace {

struct result {
  const char* fn;
  const char* mode;
  // The first operand, as in y / x or y - x. Functions of one argument have "0" here, which is
  // still loaded so that every row takes the same steps.
  const char* y;
  const char* x;
  const char* want;  // X afterwards, as a value
};

// Runs each row's function in a program, thirty rows at a time: the
// operands reach Y and X as they are stored (X<> and ENTER^), and each
// result goes by X<> to a register of its own. The results, as stored;
// "<stopped at NN ...>" for the rows a stop or error left unrun.
std::vector<std::string> results(calcfolder& f, const std::vector<result>& rows) {
  std::vector<std::string> out;
  // Each row uses three registers, for Y, X and the result. Thirty rows take registers 00 to 89,
  // so every register number still fits the two digits that reg() writes; a larger batch would go
  // past 99.
  for (size_t first = 0; first < rows.size(); first += 30) {
    std::vector<std::string> steps;
    const size_t n = std::min<size_t>(30, rows.size() - first);
    for (size_t i = 0; i < n; ++i) {
      const result& r = rows[first + i];
      auto reg = [](size_t k) { return std::string(k < 10 ? "0" : "") + std::to_string(k); };
      f.setreg(int(3 * i), r.y);
      f.setreg(int(3 * i + 1), r.x);
      // "?" is no possible result, so finding it afterwards means that the row's last X<> never
      // ran.
      f.setreg(int(3 * i + 2), "?");
      // The order matters: Y's operand is brought into X, ENTER^ copies it up to Y, and the second
      // X<> then replaces X alone. The last X<> swaps the result out and the "?" into X, where the
      // next row's first X<> removes it again.
      for (std::string st : {std::string(r.mode), "X<> " + reg(3 * i), std::string("ENTER^"), "X<> " + reg(3 * i + 1),
                             std::string(r.fn), "X<> " + reg(3 * i + 2)})
        steps.push_back(st);
    }
    f.setprogram(steps);
    auto run = f.run(runstep(1) + "show display\nshow step\n");
    // Read once for the whole batch: the first error ends the program, so the rows after it in the
    // batch report the same step and message. The next batch starts with a new program and is not
    // affected.
    const std::string stop = errorshown(shown(run.out, "display"));
    for (size_t i = 0; i < n; ++i) {
      std::string v = f.reg(int(3 * i + 2));
      out.push_back(v == "?" ? "<stopped at " + shown(run.out, "step") + " " + stop + ">" : v);
    }
  }
  return out;
}

}  // namespace

// These rows need digits that binary fractions or a fixed number of decimals lose. 32881265.88 -
// 32881266 must be exactly -0.12, although the subtraction cancels eight leading digits. For SIN,
// 3E8 degrees is 120 degrees after whole turns and 1E10 is 280, so the angle has to be reduced
// exactly before the sine is taken.
TEST(DecimalResults, TheCasesThatBinaryArithmeticGotWrong) {
  const result rows[] = {
      {"/", "DEG", "0.0001", "9000000000", "1.111111111E-14"},
      {"/", "DEG", "1", "725170000", "1.378986996E-9"},
      {"*", "DEG", "0.000123456", "0.000654321", "8.077985338E-8"},
      {"1/X", "DEG", "0", "30000", "3.333333333E-5"},
      {"E^X", "DEG", "0", "-20", "2.061153622E-9"},
      {"10^X", "DEG", "0", "-40", "1E-40"},
      {"E^X", "DEG", "0", "-100", "3.720075976E-44"},
      {"ATAN", "DEG", "0", "1E-20", "5.729577951E-19"},
      {"-", "DEG", "32881265.88", "32881266", "-0.12"},
      {"MOD", "DEG", "5.8E29", "6", "4"},
      {"FRC", "DEG", "0", "8.865255684E8", "0.4"},
      {"HMS", "DEG", "0", "834447.2", "834447.12"},
      {"SIN", "DEG", "0", "3E8", "0.8660254038"},
      {"SIN", "DEG", "0", "1E10", "-0.984807753"},
      {"ACOS", "DEG", "0", "0.9999999999", "0.0008102846845"},
  };
  calcfolder f;
  const std::vector<result> all(std::begin(rows), std::end(rows));
  // One result comes back for each row, in the same order, so got[i] belongs to all[i]. A row that
  // did not run fails with the text naming the step where the program stopped.
  const auto got = results(f, all);
  for (size_t i = 0; i < all.size(); ++i)
    EXPECT_VALUE(got[i], all[i].want) << all[i].fn << " " << all[i].mode << " " << all[i].y << " " << all[i].x;
}

// Several rows fail if a function works with only ten digits inside. 1.000000001 to the power 1E9
// is 2.718281827, not e, which ends in 828. 3.1622776601 squared is 9.99999999957, which rounds to
// 10; with the operand cut to ten digits first it would be 9.999999999.
TEST(DecimalResults, EveryFunctionAcrossMagnitudes) {
  // Results below 1E-99 become 0 without an error: 0.5 to the power 330 is about 4.6E-100, and 1 /
  // 9.999999999E99 is just above 1E-100.
  const result rows[] = {
      {"SQRT", "DEG", "0", "1E-99", "3.16227766E-50"},
      {"SQRT", "DEG", "0", "1E-20", "1E-10"},
      {"SQRT", "DEG", "0", "0.5", "7.071067812E-1"},
      {"SQRT", "DEG", "0", "2", "1.414213562E0"},
      {"SQRT", "DEG", "0", "1E10", "1E5"},
      {"SQRT", "DEG", "0", "9.999999999E99", "9.999999999E49"},
      {"LN", "DEG", "0", "1E-99", "-2.279559242E2"},
      {"LOG", "DEG", "0", "1E-99", "-9.9E1"},
      {"LN", "DEG", "0", "1.000000001", "9.999999995E-10"},
      {"LOG", "DEG", "0", "1.000000001", "4.342944817E-10"},
      {"LN", "DEG", "0", "2", "6.931471806E-1"},
      {"LOG", "DEG", "0", "2", "3.010299957E-1"},
      {"LN", "DEG", "0", "1E50", "1.151292546E2"},
      {"LOG", "DEG", "0", "1E50", "5E1"},
      {"LN", "DEG", "0", "9.999999999E99", "2.302585093E2"},
      {"LOG", "DEG", "0", "9.999999999E99", "1E2"},
      {"LN1+X", "DEG", "0", "1E-10", "1E-10"},
      {"LN1+X", "DEG", "0", "-1E-10", "-1E-10"},
      {"LN1+X", "DEG", "0", "0.999999999", "6.931471801E-1"},
      {"LN1+X", "DEG", "0", "-0.5", "-6.931471806E-1"},
      {"LN1+X", "DEG", "0", "1E-99", "1E-99"},
      {"E^X", "DEG", "0", "-227", "2.601073401E-99"},
      {"E^X", "DEG", "0", "-100", "3.720075976E-44"},
      {"E^X", "DEG", "0", "-20", "2.061153622E-9"},
      {"E^X", "DEG", "0", "1E-10", "1E0"},
      {"E^X", "DEG", "0", "1", "2.718281828E0"},
      {"E^X", "DEG", "0", "230", "7.7220185E99"},
      {"E^X-1", "DEG", "0", "1E-10", "1E-10"},
      {"E^X-1", "DEG", "0", "-1E-5", "-9.99995E-6"},
      {"E^X-1", "DEG", "0", "0.5", "6.487212707E-1"},
      {"E^X-1", "DEG", "0", "-30", "-1E0"},
      {"10^X", "DEG", "0", "-99", "1E-99"},
      {"10^X", "DEG", "0", "-40", "1E-40"},
      {"10^X", "DEG", "0", "-14.5", "3.16227766E-15"},
      {"10^X", "DEG", "0", "0.30103", "2.00000002E0"},
      {"10^X", "DEG", "0", "99.99999999", "9.99999977E99"},
      {"Y^X", "DEG", "2", "0.5", "1.414213562E0"},
      {"Y^X", "DEG", "1.000000001", "1E9", "2.718281827E0"},
      {"Y^X", "DEG", "7", "-50", "5.560297122E-43"},
      {"Y^X", "DEG", "-3", "5", "-2.43E2"},
      {"Y^X", "DEG", "10", "99", "1E99"},
      {"Y^X", "DEG", "0.5", "330", "0"},
      {"1/X", "DEG", "0", "3", "3.333333333E-1"},
      {"1/X", "DEG", "0", "7", "1.428571429E-1"},
      {"1/X", "DEG", "0", "9.999999999E99", "0"},
      {"1/X", "DEG", "0", "1E-99", "1E99"},
      {"1/X", "DEG", "0", "-1.5E-50", "-6.666666667E49"},
      {"1/X", "DEG", "0", "30000", "3.333333333E-5"},
      {"X^2", "DEG", "0", "3.1622776601", "1E1"},
      {"X^2", "DEG", "0", "-1E-49", "1E-98"},
      {"X^2", "DEG", "0", "99999.99999", "9.999999998E9"},
      {"SIN", "DEG", "0", "1E-99", "0"},
      {"SIN", "DEG", "0", "1E-20", "1.745329252E-22"},
      {"SIN", "DEG", "0", "30", "5E-1"},
      {"SIN", "DEG", "0", "89.99999999", "1E0"},
      {"SIN", "DEG", "0", "180.0000001", "-1.745329252E-9"},
      {"SIN", "DEG", "0", "3E8", "8.660254038E-1"},
      {"SIN", "DEG", "0", "1E10", "-9.84807753E-1"},
      {"SIN", "DEG", "0", "123456789012", "2.079116908E-1"},
      {"SIN", "DEG", "0", "9.999999999E99", "0"},
      {"SIN", "DEG", "0", "-1E25", "9.84807753E-1"},
      {"SIN", "DEG", "0", "1.234567891E99", "-9.84807753E-1"},
      {"SIN", "DEG", "0", "-7.777777777E55", "-3.420201433E-1"},
      {"COS", "DEG", "0", "1E-5", "1E0"},
      {"COS", "DEG", "0", "89.97", "5.235987517E-4"},
      {"COS", "DEG", "0", "90.00000001", "-1.745329252E-10"},
      {"COS", "DEG", "0", "270", "0"},
      {"COS", "DEG", "0", "1E15", "1.736481777E-1"},
      {"COS", "DEG", "0", "-7.5E30", "-5E-1"},
      {"TAN", "DEG", "0", "45", "1E0"},
      {"TAN", "DEG", "0", "89.9999999", "5.729577951E8"},
      {"TAN", "DEG", "0", "-89.99999999", "-5.729577951E9"},
      {"TAN", "DEG", "0", "1E20", "-5.67128182E0"},
      {"SIN", "RAD", "0", "1E-50", "1E-50"},
      {"COS", "RAD", "0", "1E-50", "1E0"},
      {"SIN", "RAD", "0", "3.141592654", "-4.102067615E-10"},
      {"COS", "RAD", "0", "3.141592654", "-1E0"},
      {"SIN", "RAD", "0", "1E5", "3.574879797E-2"},
      {"COS", "RAD", "0", "1E5", "-9.993608074E-1"},
      {"SIN", "RAD", "0", "-100", "5.063656411E-1"},
      {"COS", "RAD", "0", "-100", "8.623188723E-1"},
      {"SIN", "GRAD", "0", "99.99999999", "1E0"},
      {"SIN", "GRAD", "0", "1E12", "0"},
      {"SIN", "GRAD", "0", "50", "7.071067812E-1"},
      {"ASIN", "DEG", "0", "1E-20", "5.729577951E-19"},
      {"ACOS", "DEG", "0", "1E-20", "9E1"},
      {"ASIN", "DEG", "0", "0.9999999999", "8.999918972E1"},
      {"ACOS", "DEG", "0", "0.9999999999", "8.102846845E-4"},
      {"ASIN", "DEG", "0", "-0.9999999999", "-8.999918972E1"},
      {"ACOS", "DEG", "0", "-0.9999999999", "1.799991897E2"},
      {"ASIN", "DEG", "0", "0.5", "3E1"},
      {"ACOS", "DEG", "0", "0.5", "6E1"},
      {"ATAN", "DEG", "0", "1E-20", "5.729577951E-19"},
      {"ATAN", "DEG", "0", "1E20", "9E1"},
      {"ATAN", "DEG", "0", "-1", "-4.5E1"},
      {"ATAN", "DEG", "0", "9.999999999E99", "9E1"},
      {"ATAN", "RAD", "0", "1", "7.853981634E-1"},
      {"ACOS", "GRAD", "0", "0.1", "9.362314391E1"},
      {"D-R", "DEG", "0", "180", "3.141592654E0"},
      {"D-R", "DEG", "0", "1E-99", "0"},
      {"D-R", "DEG", "0", "1E50", "1.745329252E48"},
      {"R-D", "DEG", "0", "3.141592654", "1.8E2"},
      {"R-D", "DEG", "0", "1E-99", "5.729577951E-98"},
      {"MOD", "DEG", "5.8E29", "6", "4E0"},
      {"MOD", "DEG", "-7", "3", "2E0"},  // the sign of X
      {"MOD", "DEG", "1E50", "7", "2E0"},
      {"MOD", "DEG", "12.5", "0.3", "2E-1"},
      {"MOD", "DEG", "1E-90", "3E-91", "1E-91"},
      {"MOD", "DEG", "9.999999999E99", "7", "3E0"},
      {"MOD", "DEG", "-1.234567891E99", "0.0001", "0"},
      {"FACT", "DEG", "0", "69", "1.711224524E98"},
      {"FACT", "DEG", "0", "20", "2.432902008E18"},
      {"FACT", "DEG", "0", "10", "3.6288E6"},
      {"%", "DEG", "3.3333", "7.77", "2.5899741E-1"},
      {"%CH", "DEG", "3", "7", "1.333333333E2"},
  };
  calcfolder f;
  const std::vector<result> all(std::begin(rows), std::end(rows));
  const auto got = results(f, all);
  for (size_t i = 0; i < all.size(); ++i)
    EXPECT_VALUE(got[i], all[i].want) << all[i].fn << " " << all[i].mode << " " << all[i].y << " " << all[i].x;
}

// Times are written H.MMSS, so 2.453 is 2 h 45 min 30 s, or 2.758333333 h. Sums carry at sixty:
// 0.5959 + 0.0001 is 59 min 59 s plus one second, which makes 1. With mixed signs the total is
// signed as a whole: 1.3 - 2.45 is 90 - 165 = -75 minutes, written -1.15.
TEST(DecimalResults, TimesConvertExactlyAndCarryTheirRounding) {
  const result rows[] = {
      {"HMS", "DEG", "0", "1.5", "1.3"},
      {"HMS", "DEG", "0", "2.758333333", "2.453"},              // 29.9999988 s: 2.4529999999988 rounded
      {"HMS", "DEG", "0", "2.9999999999", "3"},                 // 59 min 59.99999964 s rounds to 60 s
      {"HMS", "DEG", "0", "-1.5", "-1.3"},
      {"HR", "DEG", "0", "2.453", "2.758333333"},
      {"HR", "DEG", "0", "0.0001", "0.0002777777778"},
      {"HMS+", "DEG", "0.5959", "0.0001", "1"},
      {"HMS+", "DEG", "1.3", "2.45", "4.15"},
      {"HMS+", "DEG", "-1.3", "0.45", "-0.45"},
      {"HMS-", "DEG", "2", "0.0001", "1.5959"},
      {"HMS-", "DEG", "1.3", "2.45", "-1.15"},
  };
  calcfolder f;
  const std::vector<result> all(std::begin(rows), std::end(rows));
  const auto got = results(f, all);
  for (size_t i = 0; i < all.size(); ++i)
    EXPECT_VALUE(got[i], all[i].want) << all[i].fn << " " << all[i].mode << " " << all[i].y << " " << all[i].x;
}

// The rows lie just past the limit or far beyond it: 9.999999999E99 + 1E90 is exactly 1E100, FACT
// of 70 is about 1.2E100, and % gives 1E196.
TEST(DecimalResults, OverflowIsOutOfRangeOrTheLargestValueWithFlag24) {
  struct over {
    const char* fn;
    const char* y;
    const char* x;
    // The largest value keeps the sign of the true result, so -10 to the power 101 and TAN of -90
    // give the negative one.
    const char* withflag;  // X with flag 24 set
  } rows[] = {
      {"E^X", "0", "231", "9.999999999E99"},
      {"10^X", "0", "100", "9.999999999E99"},
      {"X^2", "0", "1E50", "9.999999999E99"},
      {"Y^X", "-10", "101", "-9.999999999E99"},
      {"FACT", "0", "70", "9.999999999E99"},
      {"TAN", "0", "90", "9.999999999E99"},
      {"TAN", "0", "-90", "-9.999999999E99"},
      {"%", "1E99", "1E99", "9.999999999E99"},
      {"+", "9.999999999E99", "1E90", "9.999999999E99"},
      {"/", "1E99", "0.1", "9.999999999E99"},
  };
  calcfolder f;
  // Each row a program part of its own that ends in STOP, run by itself.
  std::vector<std::string> steps;
  std::vector<int> starts;
  int k = 0;
  for (const over& r : rows) {
    f.setreg(2 * k, r.y);
    f.setreg(2 * k + 1, r.x);
    // Steps count from 1 and each row adds six, so the parts start at 1, 7, 13 and so on. Changing
    // the steps below needs no change here, because the start is taken from the list's length.
    starts.push_back(int(steps.size()) + 1);
    auto reg = [](int n) { return std::string(n < 10 ? "0" : "") + std::to_string(n); };
    for (std::string st : {std::string("DEG"), "X<> " + reg(2 * k), std::string("ENTER^"), "X<> " + reg(2 * k + 1),
                           std::string(r.fn), std::string("STOP")})
      steps.push_back(st);
    ++k;
  }
  f.setprogram(steps);
  for (bool flag : {false, true}) {
    // Keys 73 and 62 are the digits 2 and 4 that complete the SF or CF. The flag stays as set for
    // all rows of the pass, which is why it is set once, outside the row loop.
    f.run(std::string(flag ? "xeq SF\n" : "xeq CF\n") + "key 73 62\n");
    k = 0;
    for (const over& r : rows) {
      SCOPED_TRACE(std::string(r.fn) + " " + r.y + " " + r.x + (flag ? ", flag 24 set" : ""));
      // The operands are put back each time: X<> took them out.
      f.setreg(2 * k, r.y);
      f.setreg(2 * k + 1, r.x);
      auto out = f.run(runstep(starts[size_t(k)]) + "show display\nshow x\nshow y\n");
      ++k;
      if (flag) {
        EXPECT_EQ(errorshown(shown(out.out, "display")), "");
        EXPECT_VALUE(shown(out.out, "x"), r.withflag);
      } else {
        // Without the flag, the function must leave X and Y as they were, so the operands are
        // still there after the message.
        EXPECT_EQ(shown(out.out, "display"), "OUT OF RANGE");
        EXPECT_VALUE(shown(out.out, "x"), r.x);
        EXPECT_VALUE(shown(out.out, "y"), r.y);
      }
    }
  }
}

TEST(DecimalResults, ThreeExponentDigitsComputeUpToE999) {
  calcfolder f;
  // Configuration record 31: three exponent digits from the next start.
  f.run("config 31 3\n");
  // The configuration has to be written before these rows run. With two exponent digits 1E300
  // could not even be an operand. The lower limit moves as well: 9E-800 is kept, while 1E-600
  // squared, 1E-1200, still becomes 0.
  const std::vector<result> rows = {
      {"*", "DEG", "1E300", "1E300", "1E600"},
      {"1/X", "DEG", "0", "4E-500", "2.5E499"},
      {"E^X", "DEG", "0", "1000", "1.970071114E434"},
      {"X^2", "DEG", "0", "3E-400", "9E-800"},
      {"*", "DEG", "1E-600", "1E-600", "0"},
  };
  const auto got = results(f, rows);
  for (size_t i = 0; i < rows.size(); ++i)
    EXPECT_VALUE(got[i], rows[i].want) << rows[i].fn << " " << rows[i].y << " " << rows[i].x;
  // The product would be 1E1200, past E999, so the wider range ends in the same message as the
  // usual one.
  f.setstack("1E600", "1E600", "5", "6", "9");
  auto r = f.run("xeq *\nshow display\n");
  EXPECT_EQ(shown(r.out, "display"), "OUT OF RANGE");
}

TEST(DecimalKeys, TwoThirdsTimesThreeIsTwoAndEqualsTwo) {
  zelvan::testing::tempfolder f;
  // 2 ENTER 3 / 3 *, then 2 and X=Y?.
  auto r = runlines(f.str(), "key 73 41 74 81 74 71\nshow x\nkey 73\nxeq X=Y?\nshow display\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(decimal::read(shown(r.out, "x")), decimal(2));
  // X=Y? has to see the result and the typed 2 as equal, which a leftover in the last digits would
  // prevent.
  EXPECT_EQ(shown(r.out, "display"), "YES");
}

TEST(DecimalKeys, ThreeExponentDigitsKeepATypedValueBeyondE99) {
  zelvan::testing::tempfolder f;
  // SCI 4, then -2.5 EEX 100 keyed with three exponent digits.
  auto r = runlines(f.str(),
                    "config 31 3\nrestart\nxeq SCI\nkey 62\nkey 73 83 63 42 43 72 82 82 41\n"
                    "show x\nshow display\nshow expo\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(decimal::read(shown(r.out, "x")), d("-2.5E100"));
  // The display text holds only the mantissa, with the four decimals of SCI 4. The exponent is
  // read separately, and all three of its digits must appear.
  EXPECT_EQ(shown(r.out, "display"), "-2.5000");
  EXPECT_EQ(shown(r.out, "expo"), "100");
}

}  // namespace
