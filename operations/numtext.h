// The one way the engine writes a computed number back as text. Every
// function that stores a result uses these, so the stack and register
// windows always show the same forms. Values are `decimal` (decimal.h): read
// a value text with decimal::read, compute, and hand the exact result to
// `resulttext`, which rounds it once to the calculator's ten digits.
#pragma once

#include <string>

#include "base/decimal.h"
#include "state/value.h"

namespace zelvan {

// The forms a result is stored in:
//  fixed      rounded to 13 decimals, right-aligned in 20 characters (fewer
//             decimals when the integer part needs the room); the places
//             beyond the tenth significant digit hold zeros
//             ("     0.3333333333000", "     5.0000000000000");
//  trimmed    the fixed text without its leading blanks;
//  shortened  the trimmed text without trailing fraction zeros (strip_trailing_zeros);
//  exponent   mantissa, "E", exponent without leading zeros or "+", the
//             mantissa's trailing zeros dropped ("3.333333333E-5", "1.5E12",
//             "1E-20"); "0" for zero;
//  normal     the exponent form, except that a value between 1 and 10 in
//             size is written trimmed (6 / 3 gives "2.0000000000000").
// A fixed, trimmed or shortened value below 1E-4 in size (whose 13 decimals
// would keep fewer than ten of its digits), or too large for 20 characters,
// is written in the exponent form instead.
inline constexpr const char* koutofrange = "OUT OF RANGE";
// A function that needs a number found alpha data.
inline constexpr const char* kalphadata = "ALPHA DATA";

enum class form { fixed, trimmed, shortened, exponent, normal };

// The calculator's rounding: ten significant digits, half away from zero.
decimal round10(const decimal& v);

// The largest magnitude the calculator holds (9.999999999E99, or
// 9.999999999E999 with three exponent digits) and the exponent of the
// smallest (-99 or -999).
decimal maxvalue();
int minexponent();

// Rounds `v` to ten digits and holds it in range: below the smallest
// magnitude it becomes 0; beyond the largest it becomes +-largest when flag
// 24 (range error ignore) is set, and the call returns false (OUT OF RANGE,
// nothing changed) when the flag is clear. A NaN returns false as well.
bool settle(decimal& v);

// settle(v), then the text of `f`; false (out untouched) when out of range.
bool resulttext(decimal v, form f, std::string& out);

// The same as a value: the settled number with its text of form `f`.
bool result_value(decimal v, form f, value& out);

// Text of an already settled value in form `f` (no rounding, no range).
std::string formtext(const decimal& v, form f);
inline std::string fixedtext(const decimal& v) { return formtext(v, form::fixed); }
inline std::string trimmedtext(const decimal& v) { return formtext(v, form::trimmed); }
inline std::string shorttext(const decimal& v) { return formtext(v, form::shortened); }
inline std::string expotext(const decimal& v) { return formtext(v, form::exponent); }

// The value of a value text (the calculator's reader, decimal::read).
inline decimal numof(const std::string& text) { return decimal::read(text); }

}  // namespace zelvan
