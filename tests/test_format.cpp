/*
 * Checks a set of routines that take number texts and return number texts, mostly by running
 * tables of an argument and its expected result. The display routines return the mantissa and hand
 * back the exponent through a string reference, so those tests check both parts. The rounding
 * cases pin down that digits are rounded on the decimal text and not on a binary double. Later
 * tests chain the routines: formatted results are read back with text_to_double, and fixed texts
 * are passed on to finish_fix. The closing test puts malformed and oversized texts through nearly
 * the whole set and checks only general properties such as length and readability.
 */
#include "base/numformat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace zelvan;

namespace {

struct TextCase {
    std::string in;
    std::string out;
};

// One row for the SCI and ENG tables. In SCI, d is the number of digits after the point; in ENG it
// asks for d+1 significant digits, wherever the point ends up. The mantissa is the return value
// and expo is what the routine writes into its reference argument.
struct DisplayCase {
    std::string in;
    int d;
    std::string mant;
    std::string expo;
};

// 10^e without the binary error of repeated multiplication.
double pow10(int e) { return std::pow(10.0, e); }

}  // namespace

// ---------------------------------------------------------------- strip_trailing_zeros

TEST(StripTrailingZeros, TrailingFractionZerosGo) {
    // Zeros go only when there is a point, so "100" stays as it is. The point goes too when
    // nothing is left behind it, and ".000" therefore shrinks to an empty text. Rebuilding
    // "1.500E+05" also drops the plus of the exponent.
    const std::vector<TextCase> cases = {
        {"12.500", "12.5"},       {"3.000", "3"},     {"0.000", "0"},
        {"-0.50", "-0.5"},        {"1.500E+05", "1.5E05"},
        {"1E5", "1E5"},           {"100", "100"},     {".000", ""},
        // fixed texts as the engine stores them, leading blanks included
        {"     0.5000000000000", "0.5"},
        {"  -12.0000000000000 ", "-12"},
        {"2.50000000000", "2.5"},
        {"3.000E-4", "3E-4"},
        {"100.", "100"},
    };
    for (const auto& c : cases) EXPECT_EQ(strip_trailing_zeros(c.in), c.out) << "argument " << c.in;
}

TEST(StripTrailingZeros, ExponentWithoutPointKeepsItsPlus) {
    // Without a point the text comes back untouched, so the plus survives here although
    // "1.500E+05" loses it in the table above.
    EXPECT_EQ(strip_trailing_zeros("1E+05"), "1E+05");
    EXPECT_EQ(strip_trailing_zeros("1000E+05"), "1000E+05");
    // zeros of the exponent are not fraction zeros
    EXPECT_EQ(strip_trailing_zeros("1.20E10"), "1.2E10");
}

// -------------------------------------------------- exponent_text, mantissa_text

TEST(ExponentAndMantissaText, SplitAtFirstE) {
    // A text without a capital E yields "00", but an E with nothing behind it yields an empty
    // text, so the two cases stay distinguishable. Blanks and a leading plus are removed from the
    // exponent.
    EXPECT_EQ(exponent_text("1.5E-12"), "-12");
    EXPECT_EQ(exponent_text("2E+05"), "05");
    EXPECT_EQ(exponent_text("123.45"), "00");
    EXPECT_EQ(exponent_text(""), "00");
    EXPECT_EQ(exponent_text("1E 7 "), "7");
    EXPECT_EQ(exponent_text("1E"), "");
    EXPECT_EQ(exponent_text("1e5"), "00") << "only a capital E starts an exponent";
    EXPECT_EQ(mantissa_text("1.5E-12"), "1.5");
    EXPECT_EQ(mantissa_text("-2.5E+100"), "-2.5");
    EXPECT_EQ(mantissa_text("123.45"), "123.45");
    EXPECT_EQ(mantissa_text("E5"), "");
    EXPECT_EQ(mantissa_text("1E2E3"), "1");
    // What follows the first E is returned whole, further E included; only the first one splits
    // the text.
    EXPECT_EQ(exponent_text("1E2E3"), "2E3");
}

// ------------------------------------------- only_zeros, count_digits, looks_like_number

TEST(TextTests, OnlyZeros) {
    // The rule is that no digit from 1 to 9 occurs anywhere. An empty text therefore counts as
    // zeros, while "0E1" does not, because the digits of the exponent are looked at as well.
    for (const char* z : {"0", "0.000", "-0", "", "  0.0E00", "-.0"})
        EXPECT_TRUE(only_zeros(z)) << z;
    for (const char* nz : {"1", "0.001", "-0.5", "0E1", "9"}) EXPECT_FALSE(only_zeros(nz)) << nz;
}

TEST(TextTests, CountDigits) {
    // Digits of the exponent count too: 1, 5, 1 and 2 make four.
    EXPECT_EQ(count_digits("-1.5E-12"), 4);
    EXPECT_EQ(count_digits(""), 0);
    EXPECT_EQ(count_digits("ABC"), 0);
    EXPECT_EQ(count_digits("3.14159265358979"), 15);
    EXPECT_EQ(count_digits("     0.5000000000000"), 14);
}

TEST(TextTests, LooksLikeNumber) {
    // This is the loose test: blanks, a lone point or sign and unfinished entries such as "12E"
    // pass. A sign between digits, a blank inside the number, a comma or a letter other than E
    // makes it fail.
    for (const char* t : {"", "   ", "12", "-12.5", "12E", "1..2", "E", ".", "-", " 42 ", "1E5"})
        EXPECT_TRUE(looks_like_number(t)) << '"' << t << '"';
    for (const char* t : {"1-2", "A1", "ABC", "1,5", "--1", "1 2", "\"12\"", "1E5X"})
        EXPECT_FALSE(looks_like_number(t)) << '"' << t << '"';
}

TEST(TextTests, LooksLikeNumberCatchesTextsThatReadAsNumbers) {
    // Stored unquoted, these would come back as numbers instead of alpha data.
    for (const char* t : {"1E-5", "+5", "-1E-2", "+1.5E+3"}) {
        EXPECT_TRUE(is_number_text(t)) << t;
        EXPECT_TRUE(looks_like_number(t)) << t;
    }
}

// ----------------------------------------------------------------- normalized_form

TEST(NormalizedForm, WorkedTable) {
    // A positive number gets one digit before the point. A negative one starts with the point, so
    // its exponent is one higher: -123.45 becomes -.12345E3. The mantissa is cut, not rounded, to
    // 15 characters with sign and point: 1.23456789012345678 ends in ...1234, although the next
    // digit is 5. Zero is plain "0" without an exponent.
    const std::vector<TextCase> cases = {
        {"123.45", "1.2345E2"},
        {"-123.45", "-.12345E3"},
        {"-0.5", "-.5E0"},
        {"0.05", "5.E-2"},
        {"12.5E3", "1.25E4"},
        {"1.23456789012345678", "1.2345678901234E0"},
        {"0", "0"},
    };
    for (const auto& c : cases) EXPECT_EQ(normalized_form(c.in), c.out) << "argument " << c.in;
}

TEST(NormalizedForm, MoreShapes) {
    // Zero in whatever spelling loses its sign and exponent. An exponent in the argument is added
    // to the one found from the digits: 0.0015E-3 is 1.5E-3 times E-3, giving E-6. The row of
    // nines shows the cut again, since rounding would have carried to 1E100.
    const std::vector<TextCase> cases = {
        {"5", "5.0E0"},
        {"0.5", "5.E-1"},
        {"-0.05", "-.5E-1"},
        {".25", "2.5E-1"},
        {"0.000", "0"},
        {"0E5", "0"},
        {"-0.0", "0"},
        {"1.5E-12", "1.5E-12"},
        {"0.0015E-3", "1.5E-6"},
        {"    1234.5000000000000", "1.2345000000000E3"},
        {"9.999999999999999E99", "9.9999999999999E99"},
        // redundant zeros in front must not push the digits past the cut
        {"00000000000001.5", "1.5E0"},
        {"-0003", "-.30E1"},
    };
    for (const auto& c : cases) EXPECT_EQ(normalized_form(c.in), c.out) << "argument " << c.in;
}

TEST(NormalizedForm, ResultsReadBackAsTheSameNumber) {
    // These numbers are short enough to lose no digits in the cut, so the tolerance only has to
    // absorb binary conversion error.
    for (const char* t : {"123.45", "-123.45", "-0.5", "0.05", "12.5E3", "0.000123", "-4.5E-7",
                          "987654.321", "1E10"}) {
        const double a = text_to_double(t);
        const double b = text_to_double(normalized_form(t));
        EXPECT_NEAR(b, a, std::abs(a) * 1e-12) << t << " -> " << normalized_form(t);
    }
}

// ------------------------------------------------------------ format_sci / format_eng

TEST(SciEng, WorkedTableSci) {
    // Rounding keeps d+1 digits, half up: 12345.678 with 4 gives 1.2346. A carry out of the first
    // digit widens the mantissa and leaves the exponent alone, hence -10.00 with "00" for -9.9999.
    // The point stays even with no digits behind it.
    const std::vector<DisplayCase> cases = {
        {"12345.678", 4, "1.2346", "04"},
        {"0.000123", 2, "1.23", "-04"},
        {"0", 4, "0.0000", "00"},
        {"1.5E-12", 3, "1.500", "-12"},
        {"-2.5E+100", 4, "-2.5000", "100"},
        {"-9.9999", 2, "-10.00", "00"},
        {"1", 0, "1.", "00"},
    };
    for (const auto& c : cases) {
        // The preset text proves that the routine overwrites the exponent, also when the result is
        // "00".
        std::string expo = "stale";
        EXPECT_EQ(format_sci(c.in, c.d, expo), c.mant) << "SCI " << c.d << " of " << c.in;
        EXPECT_EQ(expo, c.expo) << "SCI " << c.d << " of " << c.in;
    }
}

TEST(SciEng, WorkedTableEng) {
    // The value is rounded to d+1 digits first, then the exponent drops to a multiple of three and
    // the point moves right by the difference. With 123456 and d = 1 the digits are 12 with
    // exponent 5; the exponent becomes 3, the point moves two places and a zero fills the gap:
    // 120. with "03". A carry can give four integer digits, as 999999 does with 1000.
    const std::vector<DisplayCase> cases = {
        {"12345", 3, "12.35", "03"},
        {"0.000123", 2, "123.", "-06"},
        {"-0.5", 2, "-500.", "-03"},
        {"123456", 0, "100.", "03"},
        {"123456", 1, "120.", "03"},
        {"1E-5", 3, "10.00", "-06"},
        {"999999", 2, "1000.", "03"},
        {"1.0001", 2, "1.", "00"},
        {"1", 4, "1.0000", "00"},
        {"0.000", 3, "0.000", "00"},
    };
    for (const auto& c : cases) {
        std::string expo = "stale";
        EXPECT_EQ(format_eng(c.in, c.d, expo), c.mant) << "ENG " << c.d << " of " << c.in;
        EXPECT_EQ(expo, c.expo) << "ENG " << c.d << " of " << c.in;
    }
}

TEST(SciEng, ExponentTexts) {
    // The exponent has at least two digits, a minus but no plus, and grows as needed. The rows
    // with 1000 lie outside the range of a double, so the exponent has to come from the text
    // itself.
    const std::vector<DisplayCase> cases = {
        {"1E-100", 1, "1.0", "-100"}, {"1E-99", 1, "1.0", "-99"}, {"1E-10", 1, "1.0", "-10"},
        {"1E-9", 1, "1.0", "-09"},    {"0.1", 1, "1.0", "-01"},   {"5", 1, "5.0", "00"},
        {"1E9", 1, "1.0", "09"},      {"1E10", 1, "1.0", "10"},   {"1E308", 1, "1.0", "308"},
        {"1E1000", 1, "1.0", "1000"}, {"1E-1000", 1, "1.0", "-1000"},
    };
    for (const auto& c : cases) {
        std::string expo;
        EXPECT_EQ(format_sci(c.in, c.d, expo), c.mant) << c.in;
        EXPECT_EQ(expo, c.expo) << c.in;
    }
}

// The rows 2.675 and 9.995 depend on decimal rounding: the nearest doubles lie slightly below
// these values and would round down to 2.67 and 9.99.
TEST(SciEng, SciAcceptsLooseNumberTexts) {
    // the shapes the engine and the user actually produce
    const std::vector<DisplayCase> cases = {
        {"     0.5000000000000", 3, "5.000", "-01"},
        {".5", 2, "5.00", "-01"},
        {"-.5", 2, "-5.00", "-01"},
        {"5.", 2, "5.00", "00"},
        {"+42", 1, "4.2", "01"},
        {"1.5e3", 2, "1.50", "03"},  // upper-cased first
        {"007.5", 2, "7.50", "00"},
        {"-0.000123", 1, "-1.2", "-04"},
        {"2.675", 2, "2.68", "00"},
        {"9.995", 2, "10.00", "00"},
        {"9.9949", 2, "9.99", "00"},
        {"123", 9, "1.230000000", "02"},
        {"1.2.3", 2, "1.20", "00"},  // only the leading number counts
    };
    for (const auto& c : cases) {
        std::string expo;
        EXPECT_EQ(format_sci(c.in, c.d, expo), c.mant) << "SCI " << c.d << " of " << c.in;
        EXPECT_EQ(expo, c.expo) << "SCI " << c.d << " of " << c.in;
    }
}

TEST(SciEng, EngShiftsAndNegativeExponents) {
    // The sign follows the text even for zero, so "-0.000" shows as -0.00; format_fixed drops it
    // in that case. A text with no number in it is shown as zero.
    const std::vector<DisplayCase> cases = {
        {"1234", 3, "1.234", "03"},
        {"0.0012345", 3, "1.235", "-03"},
        {"0.012345", 3, "12.35", "-03"},
        {"0.12345", 3, "123.5", "-03"},
        {"-12345", 2, "-12.3", "03"},
        {"1E-4", 2, "100.", "-06"},
        {"5E7", 4, "50.000", "06"},
        {"99999", 2, "100.", "03"},
        {"0", 2, "0.00", "00"},
        {"-0.000", 2, "-0.00", "00"},
        {"abc", 2, "0.00", "00"},
    };
    for (const auto& c : cases) {
        std::string expo;
        EXPECT_EQ(format_eng(c.in, c.d, expo), c.mant) << "ENG " << c.d << " of " << c.in;
        EXPECT_EQ(expo, c.expo) << "ENG " << c.d << " of " << c.in;
    }
}

// Rounding to d+1 digits is off by at most half a unit of the last digit, and the mantissa is at
// least 1, so the error is at most 0.5 * 10^-d of the value. For 12345.678 with d = 2 the text is
// 1.23 E4: the error is 45.678 and the limit about 61.7. The extra factor allows for binary error.
// ENG keeps as many digits, so it gets nearly the same limit.
TEST(SciEng, MantissaAndExponentGiveTheValueBack) {
    const std::vector<std::string> values = {"12345.678", "-0.000987654", "3.14159265358979",
                                             "6.02214076E23", "-1.602E-19", "42", "0.5",
                                             "999.95", "1E-7", "-87654321"};
    for (const auto& v : values) {
        for (int d = 0; d <= 9; ++d) {
            std::string e1, e2;
            const std::string s = format_sci(v, d, e1);
            const std::string g = format_eng(v, d, e2);
            const double x = text_to_double(v);
            const double back_s = text_to_double(s) * pow10(static_cast<int>(text_to_double(e1)));
            const double back_g = text_to_double(g) * pow10(static_cast<int>(text_to_double(e2)));
            // d fraction digits in SCI keep d+1 significant digits
            const double tol = std::abs(x) * 0.5 * pow10(-d) * 1.0000001;
            EXPECT_NEAR(back_s, x, tol) << "SCI " << d << " of " << v << " = " << s << " E" << e1;
            EXPECT_NEAR(back_g, x, tol * 1.0000001) << "ENG " << d << " of " << v << " = " << g
                                                    << " E" << e2;
            EXPECT_EQ(std::abs(static_cast<long>(text_to_double(e2))) % 3, 0) << "ENG exponent " << e2;
        }
    }
}

// With no digits after the point, 12.5 is rounded to its first digit: 1 with exponent 01.
TEST(SciEng, NegativeDigitCountIsTakenAsZero) {
    std::string expo;
    EXPECT_EQ(format_sci("12.5", -3, expo), "1.");
    EXPECT_EQ(expo, "01");
}

// --------------------------------------------------------------------- finish_fix

TEST(FinishFix, SmallValueWithExponentKeepsTheSciForm) {
    // With 2 decimals 0.0015 would show as 0.00, so the mantissa already built and its exponent
    // stay. The same value with 3 decimals, in the next test, does show a digit and is rewritten.
    std::string expo = "-03";
    EXPECT_EQ(finish_fix("1.50", "1.5E-3", 2, expo), "1.50");
    EXPECT_EQ(expo, "-03");
}

TEST(FinishFix, ExponentXIsRewrittenInFixedForm) {
    struct Case {
        std::string built, x;
        int numdec;
        std::string out, expo;
    };
    // The rewritten text is made from x alone, which is why a dummy "x" can stand for the built
    // text. The limit of ten digits applies here too: 1.23456789E5 with 9 decimals is
    // 123456.789000000 and is cut to 123456.7890.
    const std::vector<Case> cases = {
        {"1.2346", "1.2345678E3", 4, "1234.5678", ""},
        {"1.50", "1.5E-3", 3, "0.002", ""},  // one digit shows with 3 decimals
        {"x", "1.23456789E5", 9, "123456.7890", ""},
        {"x", "-1.23456789E5", 9, "-123456.7890", ""},
        {"x", "2.5E0", 2, "2.50", ""},
        {"x", "5E0", 0, "5", ""},
        // exponent 10 or more, or -10 or less: the argument stays
        {"2.00", "2E10", 2, "2.00", "10"},
        {"1.50", "1.5E-12", 2, "1.50", "10"},
    };
    for (const auto& c : cases) {
        // Starting from "10" separates the two outcomes: a rewrite must clear the exponent, and a
        // row left as it is must still have it.
        std::string expo = "10";
        EXPECT_EQ(finish_fix(c.built, c.x, c.numdec, expo), c.out) << c.x << " FIX " << c.numdec;
        EXPECT_EQ(expo, c.expo) << c.x << " FIX " << c.numdec;
    }
}

// An argument without an exponent takes the plain path. A zero before the point counts as one of
// the ten digits, so 0.123456789999 keeps nine decimals, and no rounding to ...790 takes place.
// The sign is not counted.
TEST(FinishFix, PlainTextIsCutToTenDigitsWithoutRounding) {
    struct Case {
        std::string built, out;
    };
    const std::vector<Case> cases = {
        {"1234567890.1234", "1234567890."},
        {"-1234567890.1234", "-1234567890."},
        {"0.123456789999", "0.123456789"},
        {"-0.123456789999", "-0.123456789"},
        {"3.1416", "3.1416"},
        {"12345678901", "12345678901."},  // no point: nothing to cut, a point is added
        {"5", "5."},
        {"12345.678901", "12345.678901"},  // 11 digits: not cut
        {"123456.7890123", "123456.7890"},
        // eleven integer digits put the point too far right for the cut
        {"12345678901.25", "12345678901.25"},
        {"-12345678901.25", "-12345678901.25"},
    };
    for (const auto& c : cases) {
        // Fixed form shows no exponent, so a leftover one has to be cleared.
        std::string expo = "05";
        EXPECT_EQ(finish_fix(c.built, "3", 4, expo), c.out) << c.built;
        EXPECT_EQ(expo, "") << c.built;
    }
}

TEST(FinishFix, SciTextWithExponentIsLeftAlone) {
    // An E in the built text marks it as SCI form, even though x itself has no exponent, and the
    // exponent must survive for the display.
    std::string expo = "-05";
    EXPECT_EQ(finish_fix("1.2340E-05", "0.00001234", 4, expo), "1.2340E-05");
    EXPECT_EQ(expo, "-05");
}

// --------------------------------------------------------------- rounddigits

TEST(RoundDigits, DecimalWithCarry) {
    // Only the first dropped digit decides: 45 to no digits looks at the 4 and does not first
    // round 45 up to 5. When the carry runs out of the front, the digits come back as zeros and
    // the flag tells the caller to put a 1 before them: 9995 to 3 is "000" with carry, meaning
    // 1000. Short input is not padded, and a negative n acts as 0.
    struct Case {
        std::string digits;
        int n;
        std::string out;
        bool carry;
    };
    const std::vector<Case> cases = {
        {"2675", 3, "268", false}, {"2674", 3, "267", false}, {"1995", 3, "200", false},
        {"9995", 3, "000", true},  {"95", 0, "", true},       {"45", 0, "", false},
        {"123", 5, "123", false},  {"123", 3, "123", false},  {"", 2, "", false},
        {"5", -1, "", true},
    };
    for (const auto& c : cases) {
        // Presetting the opposite value makes a row fail if the routine leaves the flag unwritten.
        bool carry = !c.carry;
        EXPECT_EQ(rounddigits(c.digits, c.n, carry), c.out) << c.digits << " to " << c.n;
        EXPECT_EQ(carry, c.carry) << c.digits << " to " << c.n;
    }
}

// ------------------------------------------------------------------ format_fixed

TEST(FormatFixed, RoundsOnTheDecimalText) {
    struct Case {
        std::string v;
        int d;
        std::string out;
    };
    // As in SCI, a half rounds away from zero on the text, so 1.005 gives 1.01 although its double
    // is slightly smaller. With no decimals there is no point either, unlike the display forms.
    const std::vector<Case> cases = {
        {"2.675", 2, "2.68"},
        {"1.005", 2, "1.01"},
        {"-2.675", 2, "-2.68"},
        {"0.125", 2, "0.13"},
        {"0.5", 0, "1"},
        {"0.4999999", 0, "0"},
        {"9.995", 2, "10.00"},
        {"999.5", 0, "1000"},
        {"1.5E-3", 3, "0.002"},
        {"1.5E3", 1, "1500.0"},
        {"  12.5xyz", 1, "12.5"},
        {".5", 3, "0.500"},
        {"abc", 2, "0.00"},
        {"", 0, "0"},
        {"-0.001", 2, "0.00"},  // rounds to zero: no sign
        {"-0", 3, "0.000"},
        {"123", 0, "123"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format_fixed(c.v, 20, c.d), std::string(20 - c.out.size(), ' ') + c.out)
            << c.v << " with " << c.d << " decimals";
        // a field exactly as wide as the text takes no blanks
        const int w = static_cast<int>(c.out.size());
        EXPECT_EQ(format_fixed(c.v, w, c.d), c.out) << c.v << " in " << w;
    }
}

// Twenty places with 13 decimals and the point leave six for the integer part and sign. 5E-14 is
// exactly half of the last decimal and rounds up to it, while 1E-14 vanishes.
TEST(FormatFixed, FixedTextOfTheEngine) {
    EXPECT_EQ(format_fixed("0.5", 20, 13), "     0.5000000000000");
    EXPECT_EQ(format_fixed("-0.5", 20, 13), "    -0.5000000000000");
    EXPECT_EQ(format_fixed("3", 20, 13), "     3.0000000000000");
    EXPECT_EQ(format_fixed("0.1", 20, 13), "     0.1000000000000");
    EXPECT_EQ(format_fixed("3.333333333333E-1", 20, 13), "     0.3333333333333");
    EXPECT_EQ(format_fixed("1E-14", 20, 13), "     0.0000000000000");
    EXPECT_EQ(format_fixed("5E-14", 20, 13), "     0.0000000000001");
    EXPECT_EQ(format_fixed("3", 8, 2), "    3.00");
    EXPECT_EQ(format_fixed("12.3456", 10, 2).size(), 10u);
}

TEST(FormatFixed, WideValuesLoseDecimalsThenGoToExponentForm) {
    struct Case {
        std::string v;
        std::string out;
    };
    // Decimals are given up one at a time as the integer part grows: 1234567.25 keeps 12 of them,
    // and its negative 11, because the sign needs a place. Twenty digits fit exactly, without a
    // point. Beyond that comes exponent form with as many digits as the width allows, rounded
    // first, so that twenty nines and a half become 1E20.
    const std::vector<Case> cases = {
        // 20 wide with 13 decimals holds 6 integer digits
        {"123456.7", "123456.7000000000000"},
        {"1234567.25", "1234567.250000000000"},
        {"-1234567.25", "-1234567.25000000000"},
        {"12345678901234567890", "12345678901234567890"},
        {"99999999999999999999.5", "                1E20"},
        {"123456789012345678901", "1.234567890123457E20"},
        {"-123456789012345678901", "-1.23456789012346E20"},
        {"1E25", "                1E25"},
        {"1E999999", "            1E999999"},
        {"-9.99999999999999999E99", "              -1E100"},
    };
    for (const auto& c : cases) {
        const std::string got = format_fixed(c.v, 20, 13);
        EXPECT_EQ(got, c.out) << c.v;
        EXPECT_EQ(got.size(), 20u) << c.v;
        const double x = text_to_double(c.v);
        // 1E999999 reads as infinity, for which a relative tolerance has no meaning.
        if (std::isfinite(x)) {
            EXPECT_NEAR(text_to_double(got), x, std::abs(x) * 1e-13) << c.v << " -> " << got;
        }
    }
}

// ------------------------------------------------ text_to_double, is_number_text

TEST(TextToDouble, ReadsTheLeadingNumber) {
    struct Case {
        std::string text;
        double v;
    };
    // Reading stops at the first character that cannot continue the number, and an exponent
    // without digits is ignored. Words and prefixes that the C library's strtod would accept, such
    // as "inf", "nan" and "0x10", give 0 here.
    const std::vector<Case> cases = {
        {"12.5", 12.5},
        {"     0.5000000000000", 0.5},
        {".5", 0.5},
        {"5.", 5},
        {"-0.0003", -0.0003},
        {"+7", 7},
        {"1.5E-12", 1.5e-12},
        {"2E05", 2e5},
        {"2E+05", 2e5},
        {"12.5abc", 12.5},
        {"1E", 1},
        {"1E-", 1},
        {"1e5", 1},  // lower-case e is not an exponent
        {"1.2.3", 1.2},
        {"3 4", 3},
        {"ABC", 0},
        {"", 0},
        {"   ", 0},
        {"-", 0},
        {".", 0},
        {"E5", 0},
        {"--5", 0},
        {"+-5", 0},
        {"inf", 0},
        {"nan", 0},
        {"0x10", 0},
        {"\"12\"", 0},
        {"1E-999999", 0},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(text_to_double(c.text), c.v) << '"' << c.text << '"';
}

// Exponents far too long for an int must still saturate to infinity or zero instead of wrapping
// round. A zero mantissa stays zero whatever the exponent.
TEST(TextToDouble, OutOfRangeExponents) {
    EXPECT_EQ(text_to_double("1E999999"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(text_to_double("-1E999999"), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(text_to_double("0E999999"), 0.0);
    EXPECT_EQ(text_to_double("1E99999999999999999999999999"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(text_to_double("1E-99999999999999999999999999"), 0.0);
    // An exponent above 308 alone is no overflow: the mantissa brings this one back to 1E304.
    EXPECT_EQ(text_to_double("0.00001E309"), 1e304);
    EXPECT_DOUBLE_EQ(text_to_double("1.7976931348623157E308"), std::numeric_limits<double>::max());
}

TEST(TextToDouble, ManyDigits) {
    // The magnitude here comes from the count of digits and not from an exponent: 1E399 is above
    // the range of a double and 1E-400 below it.
    const std::string big = "1" + std::string(399, '0');  // 1E399
    EXPECT_EQ(text_to_double(big), std::numeric_limits<double>::infinity());
    const std::string small = "0." + std::string(399, '0') + "1";
    EXPECT_EQ(text_to_double(small), 0.0);
    const std::string longmant = "1." + std::string(400, '3');
    EXPECT_DOUBLE_EQ(text_to_double(longmant), 1.0 + 1.0 / 3.0);
}

// This is the strict counterpart of looks_like_number. Blanks around the number are allowed, but
// the empty text, "." and "12E" pass the loose test and fail here.
TEST(IsNumberText, WholeTextMustBeANumber) {
    for (const char* t : {"12.5", "-0.0003", "1.5E-12", "2E05", "+5", ".5", "5.", " 42 ",
                          "     0.5000000000000", "1E+5", "-.5E-3"})
        EXPECT_TRUE(is_number_text(t)) << '"' << t << '"';
    for (const char* t : {"", "   ", ".", "-", "E5", "12E", "1E-", "1.2.3", "1-2", "A1", "ABC",
                          "12.5abc", "1e5", "--5", "\"12\"", "1 2", "inf", "\t5",
                          "\xA0" "5"})  // a keyed blank (code 160) is not a blank
        EXPECT_FALSE(is_number_text(t)) << '"' << t << '"';
}

// -------------------------------------------------------------- odd inputs

TEST(Robustness, OddInputsNeverBreakAnyRoutine) {
    // The text with a zero byte needs its explicit length, since construction from a plain literal
    // would stop at that byte. The literal is split because "\05" would be read as a single octal
    // escape; "\xA0" is split from the 5 for the same reason.
    std::vector<std::string> odd = {
        "", " ", "E", "EE", "E-", "E+", ".", "..", "-", "+", "--..E", "-.E", ".E5", "0.", "-0.",
        "+.", "1E999999", "-1E999999", "1E-999999", "9E99999999999999999999999999",
        "1E-99999999999999999999999", "0E999999", "1.2.3.4", "1-2-3", "ABC", "\"1234  \"",
        "1E5E6", "e", "1e-5", "\xA0" "5", "5\xA0", "  -  ", "+-+-", "0000",
        "-00000.00000E-00000", "0.0E", "9.9999999999999999999999", "-999999999999999999999",
        std::string(400, '9'), "0." + std::string(400, '0') + "1", std::string(400, '0'),
        "-" + std::string(400, '9') + "." + std::string(400, '9'),
        "1E" + std::string(400, '9'), std::string(400, '.'), std::string(400, 'E'),
        std::string(400, '-'), std::string("1\0" "5", 3),
    };
    for (const auto& x : odd) {
        // Negative and huge digit counts are included because the routines have to limit them
        // themselves.
        for (int d : {-5, 0, 2, 9, 13, 1000}) {
            std::string e1 = "?", e2 = "?", e3 = "?";
            const std::string s = format_sci(x, d, e1);
            const std::string g = format_eng(x, d, e2);
            EXPECT_TRUE(is_number_text(s)) << "SCI " << d << " of [" << x << "] = [" << s << "]";
            EXPECT_TRUE(is_number_text(g)) << "ENG " << d << " of [" << x << "] = [" << g << "]";
            // An exponent has to be a whole number of at least two characters, also when the
            // argument holds no number.
            EXPECT_TRUE(is_number_text(e1) && e1.find('.') == std::string::npos && e1.size() >= 2)
                << "SCI exponent of [" << x << "] = [" << e1 << "]";
            EXPECT_TRUE(is_number_text(e2) && e2.find('.') == std::string::npos && e2.size() >= 2)
                << "ENG exponent of [" << x << "] = [" << e2 << "]";
            // A request for 1000 digits must not be taken literally; the length stays bounded.
            EXPECT_LE(s.size(), 105u);
            EXPECT_LE(g.size(), 105u);

            const std::string f = format_fixed(x, 20, d);
            // The width wins over the decimals asked for, so even 1000 decimals yield exactly 20
            // characters.
            EXPECT_EQ(f.size(), 20u) << "fixed of [" << x << "] = [" << f << "]";
            EXPECT_TRUE(is_number_text(f)) << "fixed of [" << x << "] = [" << f << "]";

            // The fixed text goes in as the built one, with the odd text as x, so both the
            // rewriting and the cutting path meet malformed input.
            const std::string t = finish_fix(f, x, d, e3);
            EXPECT_LE(t.size(), 22u) << "FIX of [" << x << "] = [" << t << "]";
        }
        const std::string n = normalized_form(x);
        // Text without a usable number must also end as plain "0" or as a form with an exponent,
        // never as something between.
        EXPECT_TRUE(n == "0" || n.find('E') != std::string::npos) << "[" << x << "] -> " << n;
        EXPECT_LE(mantissa_text(n).size(), 15u) << "[" << x << "] -> " << n;
        EXPECT_LE(strip_trailing_zeros(x).size(), x.size());
        EXPECT_LE(count_digits(x), static_cast<int>(x.size()));
        const std::string ex = exponent_text(x);
        // Apart from the default "00", the exponent is a part of the argument behind its E and so
        // must be shorter than it.
        EXPECT_TRUE(ex == "00" || ex.size() < x.size()) << "[" << x << "] -> " << ex;
        EXPECT_EQ(only_zeros(x), x.find_first_of("123456789") == std::string::npos);
        const double v = text_to_double(x);
        EXPECT_FALSE(std::isnan(v)) << "[" << x << "]";
        // The implication runs one way: what the strict test accepts, the loose one must accept
        // too.
        if (is_number_text(x)) {
            EXPECT_TRUE(looks_like_number(x)) << "[" << x << "]";
            // the normalised text is the same number
            if (std::isfinite(v) && std::abs(v) > 1e-300 && std::abs(v) < 1e300) {
                // Values near the limits of a double are left out, as reading them back could
                // overflow or lose precision. The tolerance covers the digits lost when the
                // mantissa is cut.
                EXPECT_NEAR(text_to_double(normalized_form(x)), v, std::abs(v) * 1e-12) << "[" << x << "]";
            }
        }
    }
}
