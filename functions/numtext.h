// The one way the engine writes a computed number back as text. Every
// function that stores a result uses these, so the stack and register
// windows always show the same forms.
#pragma once

#include <string>

namespace zelvan {

// Largest magnitude the calculator holds, as the HP-41: 9.999999999E99.
constexpr double kmaxvalue = 9.999999999e99;

// The shortest text that reads back as exactly `v` (digits, ".", "E" and a
// signed exponent when needed): the exact input for the decimal formatting
// routines, so no binary rounding creeps in.
std::string exacttext(double v);

// The value held within the calculator's range: magnitudes above
// 9.999999999E99 become +-9.999999999E99, below 1E-99 become 0, and a
// value that is not a number becomes 0. Callers that must report an error
// instead (DATA ERROR, OUT OF RANGE) test with inrange() first.
double clampvalue(double v);
bool inrange(double v);

// Fixed text: rounded to 13 decimals, right-aligned in 20 characters (fewer
// decimals when the integer part needs the room, exponent form when it
// cannot fit at all).
std::string fixedtext(double v);
// The fixed text without its leading blanks.
std::string trimmedtext(double v);
// The trimmed text without trailing fraction zeros (quitaceros).
std::string shorttext(double v);
// Exponent form: mantissa, "E", exponent without leading zeros or "+"
// (3.333333333333E-1, 1.5E12), with `digits` significant digits (at most
// 15); "0" for zero.
std::string expotext(double v, int digits = 13);

}  // namespace zelvan
