// The calculator's number: a decimal value of 34 significant digits (IEEE
// 754 decimal128, computed by Intel's decimal floating-point library). No
// other part of the program sees the library: every computation on a value
// goes through this type, and no binary double ever holds a value between
// reading its text and writing the result text.
//
// How a function computes, start to end:
//
//   #include "operations/numtext.h"
//   #include "state/value.h"
//
//   const value& y = stack_value(stack_register::y);  // decoded once, kept
//   decimal x = stack_value(stack_register::x).number();
//   decimal r = (y.number() - x) / decimal(7);         // 34 digits inside
//   r = r * decimal::read("0.0001");                   // constants from their text
//   value out;
//   if (!result_value(r, form::fixed, out))            // rounded once to 10 digits,
//     return outcome::fail(koutofrange);               // range and flag 24 applied
//   set_stack_value(stack_register::x, out);
//
// `result_value` and `resulttext` (numtext.h) are the one place where a result meets the
// calculator's rounding (10 significant digits, half away from zero, as the
// HP-41) and its range (9.999999999E99, or E999 with three exponent digits;
// flag 24 turns an overflow into the largest value). Compute everything of
// one function in `decimal` and round only there, once; never round
// intermediate values to 10 digits. `settle` gives the rounded value
// itself where a function needs it as a number (a loop counter, a test).
//
// Reading: `read` takes the leading number of a text after blanks (optional
// sign, digits, optional point and digits, optional "E" and a signed
// exponent); a text without one (alpha data) reads as 0. `parse` is the
// strict form: the whole trimmed text must be that number.
//
// Writing: `digits` gives the bare significant digits and exponent for
// formatting routines; the calculator's value texts come from numtext.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zelvan {

class decimal {
 public:
  // Zero.
  constexpr decimal() noexcept : lo_(0), hi_(kzerohi) {}
  // Exact whole numbers.
  decimal(int n) noexcept : decimal(static_cast<long long>(n)) {}
  decimal(long long n) noexcept;
  // No binary double becomes a value: read its text, or build it with make.
  decimal(double) = delete;
  decimal(float) = delete;
  // coefficient x 10^exponent, exact (coefficient below 10^19).
  static decimal make(bool negative, std::uint64_t coefficient, int exponent) noexcept;

  // The calculator's reader (see above). Every digit of the text counts, up
  // to 34 (more are rounded to nearest).
  static decimal read(std::string_view text) noexcept;
  // True, with `out` set, when the whole trimmed text is a number.
  static bool parse(std::string_view text, decimal& out) noexcept;

  // pi to 34 digits (the PI key itself gives 3.141592654, as the HP-41).
  static decimal pi() noexcept;

  // Arithmetic: the exact result rounded once to 34 digits.
  friend decimal operator+(const decimal& a, const decimal& b) noexcept;
  friend decimal operator-(const decimal& a, const decimal& b) noexcept;
  friend decimal operator*(const decimal& a, const decimal& b) noexcept;
  friend decimal operator/(const decimal& a, const decimal& b) noexcept;
  decimal operator-() const noexcept;
  decimal& operator+=(const decimal& b) noexcept { return *this = *this + b; }
  decimal& operator-=(const decimal& b) noexcept { return *this = *this - b; }
  decimal& operator*=(const decimal& b) noexcept { return *this = *this * b; }
  decimal& operator/=(const decimal& b) noexcept { return *this = *this / b; }

  // Numeric comparison (1.50 == 1.5; +0 == -0). A NaN compares unequal.
  friend bool operator==(const decimal& a, const decimal& b) noexcept;
  friend bool operator<(const decimal& a, const decimal& b) noexcept;
  friend bool operator!=(const decimal& a, const decimal& b) noexcept { return !(a == b); }
  friend bool operator>(const decimal& a, const decimal& b) noexcept { return b < a; }
  friend bool operator<=(const decimal& a, const decimal& b) noexcept { return a < b || a == b; }
  friend bool operator>=(const decimal& a, const decimal& b) noexcept { return b < a || a == b; }

  bool iszero() const noexcept;
  bool negative() const noexcept;  // sign below zero (a zero is never negative)
  bool finite() const noexcept;    // neither infinite nor NaN
  bool isnan() const noexcept;

  decimal abs() const noexcept;
  decimal trunc() const noexcept;  // integer part, toward zero
  decimal floor() const noexcept;
  decimal frac() const noexcept;   // *this - trunc(), exact
  bool isinteger() const noexcept;
  // Exact remainder with the sign of *this (C's fmod); NaN for m = 0.
  decimal rem(const decimal& m) const noexcept;
  // Rounded half away from zero to `places` decimals (may be negative).
  decimal roundplaces(int places) const noexcept;
  // Rounded half away from zero to `n` significant digits (1 to 34).
  decimal roundsig(int n) const noexcept;
  // *this x 10^n, exact while in range.
  decimal scale10(int n) const noexcept;
  // Power of ten of the leading digit: 1.5E12 -> 12, 0.05 -> -2; 0 for zero
  // and for values that are not finite.
  int exponent() const noexcept;

  // A whole number in long long, truncated toward zero and saturated.
  long long toint() const noexcept;
  // True, with the number, for a whole number from 0 kept with exponent 0 and
  // a coefficient of at most 63 bits (how register numbers and counters read
  // from their texts are held); false says nothing, ask the general way.
  bool small_whole(long long& out) const noexcept {
    if (hi_ != kzerohi || lo_ > std::uint64_t(INT64_MAX)) return false;
    out = (long long)lo_;
    return true;
  }
  // For pixels, timers and other places outside the arithmetic only.
  double todouble() const noexcept;

  // Significant digits without leading or trailing zeros ("" for zero)
  // and the value's exponent: value = 0.digits x 10^(exponent10 + 1),
  // that is d.ddd x 10^exponent10.
  struct parts {
    bool negative = false;
    std::string digits;
    int exponent10 = 0;
  };
  parts digits() const noexcept;
  // The same into `buf` without allocating: returns the number of digits
  // (0 for zero), at most 34.
  int digitsinto(char (&buf)[40], bool& negative, int& exponent10) const noexcept;

  // A plain text of all the value's digits (diagnostics, tests): the
  // shortest exact form, "E" when the exponent is far from 0.
  std::string str() const;

  // Mathematics: 34 digits, radians for angles.
  friend decimal sqrt(const decimal& x) noexcept;
  friend decimal exp(const decimal& x) noexcept;
  friend decimal expm1(const decimal& x) noexcept;
  friend decimal exp10(const decimal& x) noexcept;
  friend decimal log(const decimal& x) noexcept;
  friend decimal log10(const decimal& x) noexcept;
  friend decimal log1p(const decimal& x) noexcept;
  friend decimal pow(const decimal& y, const decimal& x) noexcept;
  friend decimal sin(const decimal& x) noexcept;
  friend decimal cos(const decimal& x) noexcept;
  friend decimal tan(const decimal& x) noexcept;
  friend decimal asin(const decimal& x) noexcept;
  friend decimal acos(const decimal& x) noexcept;
  friend decimal atan(const decimal& x) noexcept;
  friend decimal atan2(const decimal& y, const decimal& x) noexcept;
  friend decimal hypot(const decimal& x, const decimal& y) noexcept;

  // The raw 128 bits (little-endian words), for the implementation only.
  std::uint64_t lo_, hi_;

 private:
  static constexpr std::uint64_t kzerohi = 0x3040000000000000ULL;  // 0E0
};

}  // namespace zelvan
