// Number texts: the calculator keeps every number as decimal text, and these
// routines take such texts apart, normalise them and shape them for the
// display (FIX, SCI, ENG) without ever going through binary floating point
// for rounding.
//
// All routines are pure functions of their arguments. Any input text is
// accepted (empty text, garbage, huge exponents, hundreds of digits); no
// routine throws, crashes or loops on it.
#pragma once

#include <string>

namespace zelvan {

// SCI form of `x` with `decimals` fraction digits: returns the mantissa text
// (sign included, never an exponent) and puts the exponent text ("05",
// "-12", "100", "00" for zero) into `expo`. A carry out of the fraction
// gives a mantissa of 10 with the exponent unchanged (9.9999, 2 -> 10.00).
std::string format_sci(const std::string& x, int decimals, std::string& expo);

// ENG form: like `format_sci`, with the exponent lowered to a multiple of three
// and the point moved right to match.
std::string format_eng(const std::string& x, int decimals, std::string& expo);

// Last shaping of a FIX display text `built`, decided by the X text
// `stackx`: cuts to ten digits, appends a missing point, and clears `expo`
// where the value is shown in fixed form; leaves an SCI text alone where X
// is too small to show a digit with `numdec` decimals.
std::string finish_fix(const std::string& built, const std::string& stackx, int numdec,
                  std::string& expo);

// One leading character, a point, the other digits, "E" and a whole-number
// exponent (123.45 -> 1.2345E2, -0.5 -> -.5E0); "0" for zero. The mantissa
// is cut to 15 characters.
std::string normalized_form(const std::string& x);

// The number without the trailing zeros of its fraction (and without a
// point left at the end): 12.500 -> 12.5, 1.500E+05 -> 1.5E05.
std::string strip_trailing_zeros(const std::string& x);

// Text after the first "E", one leading "+" removed, trimmed; "00" when the
// text has no "E".
std::string exponent_text(const std::string& x);

// Text before the first "E"; the whole text when there is none.
std::string mantissa_text(const std::string& x);

// True when no character is one of 1 to 9 (empty text included).
bool only_zeros(const std::string& x);

// Number of characters 0 to 9, exponent digits included.
int count_digits(const std::string& x);

// Loose test used to decide whether alpha data must be kept between double
// quotes: every character one of "1234567890.-E" with "-" only in front (the
// empty text passes), or the text reads as a number (`is_number_text`), so that
// 1E-5 and +5 are recognised as numbers too.
bool looks_like_number(const std::string& x);

// Decimal rounding of the digit string `digits` to its first `n` digits: a
// first dropped digit of 5 or more adds one with carry. Returns the kept
// digits (the whole string when it has no more than `n`); `carry` is set
// when the carry runs out of the front, the kept digits then all being "0".
std::string rounddigits(const std::string& digits, int n, bool& carry);

// The value of `value` (read like `text_to_double`) rounded decimally to `d` decimals,
// "-" in front when the rounded value is negative, at least one digit before
// the point, no point when `d` is 0, right-aligned in `w` characters. When
// the text would be wider than `w`, as many decimals as fit are written; when
// not even the integer part fits, the exponent form (mantissa, "E", signed
// exponent, e.g. 1.2345678901E25) is written, fitted to `w` when possible.
// `w` and `d` are limited to 0..200 and 0..100.
std::string format_fixed(const std::string& value, int w, int d);

// The leading decimal number of the text after any leading blanks (optional
// sign, digits, optional point and digits, optional "E" with an optionally
// signed integer exponent); whatever follows is ignored and a text without
// such a number reads as 0. Exponents beyond the double range give
// +-infinity or 0.
double text_to_double(const std::string& x);

// True when the trimmed text is exactly a number: optional sign, at least
// one digit with at most one point, optionally "E" and a signed exponent.
bool is_number_text(const std::string& x);

}  // namespace zelvan
