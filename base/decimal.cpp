// The value type over Intel's decimal library (binary-integer encoding,
// 128 bits). Reading and writing texts, rounding and the exponent are done
// here on the encoding itself: they are on the program runner's path and
// the library's string routines are several times slower.
#include "base/decimal.h"

#include <cstring>

extern "C" {
#include <bid_conf.h>
#include <bid_functions.h>
}

namespace zelvan {

namespace {

using u128 = unsigned __int128;
using u64 = std::uint64_t;

// The encoding stores the exponent with this bias added, so it holds no sign of its own: -6176 is
// stored as 0, 0 as 6176 and 6111 as 12287.
constexpr int kbias = 6176;
constexpr int kminexp = -6176, kmaxexp = 6111;
// The low 49 bits of hi_ are the top of the coefficient; the 64 bits of lo_ are the rest.
constexpr u64 kmask49 = (u64(1) << 49) - 1;

// Word 0 is the low half and word 1 holds sign, exponent and the top of the coefficient. from_bid
// must keep the same order.
BID_UINT128 to_bid(const decimal& d) {
  BID_UINT128 r;
  r.w[0] = d.lo_;
  r.w[1] = d.hi_;
  return r;
}
decimal from_bid(BID_UINT128 b) {
  decimal r;
  r.lo_ = b.w[0];
  r.hi_ = b.w[1];
  return r;
}

// A finite value taken apart: (-1)^neg x coeff x 10^exp.
struct unpacked {
  bool neg = false;
  bool finite = true;
  u128 coeff = 0;
  int exp = 0;
};

// Callers must test finite before using coeff or exp. For infinity and NaN the coefficient stays 0
// and exp is only whatever bits stood there.
unpacked unpack(const decimal& d) {
  unpacked u;
  u.neg = (d.hi_ >> 63) != 0;
  if (((d.hi_ >> 61) & 3) == 3) {
    // Infinity and NaN, or a coefficient too large to be canonical (zero).
    if (((d.hi_ >> 59) & 0xF) == 0xF) u.finite = false;
    // In this form the exponent field sits two bits lower than in the ordinary one, hence 47 and
    // not 49.
    u.exp = int((d.hi_ >> 47) & 0x3FFF) - kbias;
    return u;
  }
  u.exp = int((d.hi_ >> 49) & 0x3FFF) - kbias;
  u.coeff = (u128(d.hi_ & kmask49) << 64) | d.lo_;
  if (u.coeff >= (u128(1) << 113)) u.coeff = 0;
  return u;
}

// Indexed by the power itself, from 10^0 to 10^38, the largest power of ten that fits in 128 bits.
const u128 kpow10[] = {
    u128(1ULL), u128(10ULL), u128(100ULL), u128(1000ULL), u128(10000ULL), u128(100000ULL),
    u128(1000000ULL), u128(10000000ULL), u128(100000000ULL), u128(1000000000ULL),
    u128(10000000000ULL), u128(100000000000ULL), u128(1000000000000ULL),
    u128(10000000000000ULL), u128(100000000000000ULL), u128(1000000000000000ULL),
    u128(10000000000000000ULL), u128(100000000000000000ULL), u128(1000000000000000000ULL),
    u128(10000000000000000000ULL), u128(10000000000000000000ULL) * 10,
    u128(10000000000000000000ULL) * 100, u128(10000000000000000000ULL) * 1000,
    u128(10000000000000000000ULL) * 10000, u128(10000000000000000000ULL) * 100000,
    u128(10000000000000000000ULL) * 1000000, u128(10000000000000000000ULL) * 10000000,
    u128(10000000000000000000ULL) * 100000000, u128(10000000000000000000ULL) * 1000000000,
    u128(10000000000000000000ULL) * 10000000000ULL,
    u128(10000000000000000000ULL) * 100000000000ULL,
    u128(10000000000000000000ULL) * 1000000000000ULL,
    u128(10000000000000000000ULL) * 10000000000000ULL,
    u128(10000000000000000000ULL) * 100000000000000ULL,
    u128(10000000000000000000ULL) * 1000000000000000ULL,
    u128(10000000000000000000ULL) * 10000000000000000ULL,
    u128(10000000000000000000ULL) * 100000000000000000ULL,
    u128(10000000000000000000ULL) * 1000000000000000000ULL,
    u128(10000000000000000000ULL) * 10000000000000000000ULL,
};
constexpr int kmaxpow = 38;

// Zero has 0 digits here, so callers deal with a zero coefficient first. For 1000 the count passes
// 10, 100 and 1000 and stops at 4.
int digit_count(u128 c) {
  if (c == 0) return 0;
  int n = 1;
  // A value that needs the upper word is at least 2^64, about 1.8 x 10^19, so it has 20 digits or
  // more and the count can start there.
  if (c >> 64) {
    n = 20;
    while (n <= kmaxpow && c >= kpow10[n]) ++n;
    return n;
  }
  // The limit of 20 keeps the loop from casting 10^20 to 64 bits, where it would be cut off.
  u64 v = u64(c);
  while (n < 20 && v >= u64(kpow10[n])) ++n;
  return n;
}

// Packs a coefficient below 10^34 with an exponent in range.
decimal pack(bool neg, u128 coeff, int exp) {
  decimal r;
  r.lo_ = u64(coeff);
  r.hi_ = (u64(neg) << 63) | (u64(exp + kbias) << 49) | (u64(coeff >> 64) & kmask49);
  return r;
}

// Any coefficient and exponent: exact when it fits, otherwise through the
// library's reader so rounding, overflow and underflow are the library's.
decimal build(bool neg, u128 coeff, long long exp) {
  // Zero keeps its sign, and its exponent is brought to the nearest end of the range, since no
  // exponent changes its value.
  if (coeff == 0) return pack(neg, 0, int(exp < kminexp ? kminexp : exp > kmaxexp ? kmaxexp : exp));
  if (coeff < kpow10[34] && exp >= kminexp && exp <= kmaxexp) return pack(neg, coeff, int(exp));
  char buf[80];
  char* p = buf;
  if (neg) *p++ = '-';
  char dig[48];
  int n = 0;
  while (coeff) {
    dig[n++] = char('0' + int(coeff % 10));
    coeff /= 10;
  }
  while (n) *p++ = dig[--n];
  *p++ = 'E';
  long long e = exp;
  // Even with 39 digits in front, exponents this far out are well past the range, so the clamp
  // leaves the overflow or underflow as it was and bounds the length of the text.
  if (e < -100000) e = -100000;
  if (e > 100000) e = 100000;
  std::snprintf(p, buf + sizeof buf - p, "%lld", e);
  _IDEC_flags f = 0;
  return from_bid(bid128_from_string(buf, BID_ROUNDING_TO_NEAREST, &f));
}

// Rounding a 34-digit result toward zero and marking it odd when inexact
// ("round to odd") keeps enough of the exact value that one later rounding
// to 10 digits is the rounding of the exact result itself.
decimal round_to_odd(BID_UINT128 r, _IDEC_flags f) {
  decimal d = from_bid(r);
  if (!(f & BID_INEXACT_EXCEPTION)) return d;
  unpacked u = unpack(d);
  if (!u.finite || (u.coeff & 1)) return d;
  // Adding 1 cannot reach 10^34: the largest even coefficient is 10^34 - 2. An inexact zero
  // becomes coefficient 1, so a tiny result doesn't vanish.
  return pack(u.neg, u.coeff + 1, u.exp);
}

bool isblank(char c) { return c == ' '; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads the number at the start of `s` (no blanks skipped). Returns the
// number of characters used, 0 when there is no number.
size_t scan(std::string_view s, decimal& out) {
  size_t i = 0;
  bool neg = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  u128 coeff = 0;
  u64 small = 0;         // the coefficient while it has up to 19 digits
  int kept = 0;          // significant digits in coeff
  long long shift = 0;   // power of ten of coeff's last digit
  bool sticky = false;   // a nonzero digit beyond the 36 kept
  size_t ndig = 0;
  bool point = false;
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (c == '.') {
      if (point) break;
      point = true;
      continue;
    }
    if (!is_digit(c)) break;
    // Leading zeros count here though they are not kept, so "0" is a number while "." or "+" is
    // not.
    ++ndig;
    // Leading zeros take no room in the 36 digits, but after the point they still move the scale.
    // In "0.05" the zero after the point makes shift -1, the 5 makes it -2, and the result is 5 x
    // 10^-2.
    if (kept == 0 && c == '0') {
      if (point) --shift;
      continue;
    }
    if (kept < 36) {
      // Nineteen digits fit a 64-bit word, which multiplies much faster.
      if (kept < 19)
        small = small * 10 + u64(c - '0');
      else
        coeff = (kept == 19 ? u128(small) : coeff) * 10 + u128(c - '0');
      ++kept;
      if (point) --shift;
    } else {
      // A dropped digit before the point still makes the number ten times larger; one after the
      // point changes only sticky.
      if (c != '0') sticky = true;
      if (!point) ++shift;
    }
  }
  if (ndig == 0) return 0;
  // Up to 19 digits coeff was not touched, as it takes over from small only at the twentieth.
  if (kept <= 19) coeff = small;
  size_t end = i;
  // The exponent counts only if a digit follows. For "12E+" end stays behind the 12, so read gives
  // 12 and parse refuses the text.
  if (i < s.size() && s[i] == 'E') {
    size_t j = i + 1;
    bool eneg = false;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) eneg = s[j++] == '-';
    size_t k = j;
    long long e = 0;
    while (k < s.size() && is_digit(s[k])) {
      // The value stops growing once it reaches a million, which prevents overflow, but the
      // remaining digits are still consumed as part of the number.
      if (e < 1000000) e = e * 10 + (s[k] - '0');
      ++k;
    }
    if (k > j) {
      end = k;
      shift += eneg ? -e : e;
    }
  }
  // 36 digits and a sticky bit: the library rounds from there to 34.
  if (sticky) coeff = coeff * 10 + 1, --shift;
  out = build(neg, coeff, shift);
  return end;
}

}  // namespace

decimal::decimal(long long n) noexcept {
  bool neg = n < 0;
  // Negating in unsigned arithmetic gives 2^63 for the smallest long long, whose signed negation
  // would overflow.
  u64 m = neg ? u64(0) - u64(n) : u64(n);
  *this = pack(neg, m, 0);
}

decimal decimal::make(bool negative, std::uint64_t coefficient, int exponent) noexcept {
  return build(negative, coefficient, exponent);
}

// Lenient reading: leading spaces are skipped and whatever follows the number is ignored, so "
// 12abc" gives 12. Use parse to tell a missing number from a real value.
decimal decimal::read(std::string_view text) noexcept {
  size_t i = 0;
  while (i < text.size() && isblank(text[i])) ++i;
  decimal r;
  if (!scan(text.substr(i), r)) return decimal();
  return r;
}

// Strict reading: apart from spaces at both ends the whole text must be one number. On failure
// `out` is left as it was.
bool decimal::parse(std::string_view text, decimal& out) noexcept {
  size_t a = 0, b = text.size();
  while (a < b && isblank(text[a])) ++a;
  while (b > a && isblank(text[b - 1])) --b;
  std::string_view t = text.substr(a, b - a);
  decimal r;
  size_t n = scan(t, r);
  if (n == 0 || n != t.size()) return false;
  out = r;
  return true;
}

decimal decimal::pi() noexcept {
  // These are 34 digits, the most the format holds, so the constant is packed without rounding.
  static const decimal p = read("3.141592653589793238462643383279503");
  return p;
}

decimal operator+(const decimal& a, const decimal& b) noexcept {
  _IDEC_flags f = 0;
  // Truncation here is what round_to_odd relies on, and f starts at 0 so that the inexact bit
  // speaks of this operation alone. The other three operators follow the same pattern.
  BID_UINT128 r = bid128_add(to_bid(a), to_bid(b), BID_ROUNDING_TO_ZERO, &f);
  return round_to_odd(r, f);
}
decimal operator-(const decimal& a, const decimal& b) noexcept {
  _IDEC_flags f = 0;
  BID_UINT128 r = bid128_sub(to_bid(a), to_bid(b), BID_ROUNDING_TO_ZERO, &f);
  return round_to_odd(r, f);
}
decimal operator*(const decimal& a, const decimal& b) noexcept {
  _IDEC_flags f = 0;
  BID_UINT128 r = bid128_mul(to_bid(a), to_bid(b), BID_ROUNDING_TO_ZERO, &f);
  return round_to_odd(r, f);
}
decimal operator/(const decimal& a, const decimal& b) noexcept {
  _IDEC_flags f = 0;
  BID_UINT128 r = bid128_div(to_bid(a), to_bid(b), BID_ROUNDING_TO_ZERO, &f);
  return round_to_odd(r, f);
}
decimal decimal::operator-() const noexcept {
  decimal r = *this;
  // A zero keeps its sign bit, so negating 0 doesn't produce a negative zero.
  if (!iszero()) r.hi_ ^= u64(1) << 63;
  return r;
}

// Compares values, not bits: 1.0 and 1 are equal though encoded differently. NaN is equal to
// nothing, itself included.
bool operator==(const decimal& a, const decimal& b) noexcept {
  _IDEC_flags f = 0;
  return bid128_quiet_equal(to_bid(a), to_bid(b), &f) != 0;
}
bool operator<(const decimal& a, const decimal& b) noexcept {
  _IDEC_flags f = 0;
  return bid128_quiet_less(to_bid(a), to_bid(b), &f) != 0;
}

// The tests read the encoding's bits: they run on every result.
bool decimal::iszero() const noexcept {
  if (((hi_ >> 61) & 3) == 3) return ((hi_ >> 59) & 0xF) != 0xF;  // non-canonical: zero
  const u128 c = (u128(hi_ & kmask49) << 64) | lo_;
  return c == 0 || c >= (u128(1) << 113);
}
// True for minus infinity, false for a zero or NaN whose sign bit is set.
bool decimal::negative() const noexcept { return (hi_ >> 63) && !iszero() && !isnan(); }
// These four bits are all set for both infinity and NaN; isnan looks at one bit more to tell them
// apart.
bool decimal::finite() const noexcept { return ((hi_ >> 59) & 0xF) != 0xF; }
bool decimal::isnan() const noexcept { return ((hi_ >> 58) & 0x1F) == 0x1F; }

decimal decimal::abs() const noexcept {
  decimal r = *this;
  r.hi_ &= ~(u64(1) << 63);
  return r;
}

decimal decimal::trunc() const noexcept {
  _IDEC_flags f = 0;
  return from_bid(bid128_round_integral_zero(to_bid(*this), &f));
}
decimal decimal::floor() const noexcept {
  _IDEC_flags f = 0;
  return from_bid(bid128_round_integral_negative(to_bid(*this), &f));
}
// The part keeps the sign of the value: -2.5 gives -0.5.
decimal decimal::frac() const noexcept { return *this - trunc(); }
bool decimal::isinteger() const noexcept {
  long long n;
  // finite() is needed because an infinity equals its own truncation.
  return small_whole(n) || (finite() && trunc() == *this);
}

// The result takes the sign of this value, not of m: -7 with m = 3 gives -1.
decimal decimal::rem(const decimal& m) const noexcept {
  _IDEC_flags f = 0;
  return from_bid(bid128_fmod(to_bid(*this), to_bid(m), &f));
}

// Rounds halves away from zero. Negative places round left of the point: 1234.5 with -2 is 12345 x
// 10^-1, target is 2 and k is 3, so q = 12, r = 345 is below 500 and the result is 1200.
decimal decimal::roundplaces(int places) const noexcept {
  unpacked u = unpack(*this);
  if (!u.finite || u.coeff == 0) return *this;
  const long long target = -static_cast<long long>(places);
  if (u.exp >= target) return *this;
  const long long k = target - u.exp;  // digits to drop
  const int nd = digit_count(u.coeff);
  // The value is below a tenth of the last place kept, so it rounds to zero. Leaving here also
  // keeps k inside the power table.
  if (k > nd) return build(u.neg, 0, target);
  u128 q, r, half;
  // All digits are dropped but the value may still round up: 0.07 to one place has q = 0 and r =
  // 7, giving 0.1.
  if (k == nd) {
    q = 0;
    r = u.coeff;
  } else {
    q = u.coeff / kpow10[k];
    r = u.coeff % kpow10[k];
  }
  half = kpow10[k] / 2;
  if (r >= half) ++q;
  return build(u.neg, q, target);
}

// Rounds halves away from zero; n below 1 counts as 1. A value that already has few enough digits
// is returned unchanged, not padded.
decimal decimal::roundsig(int n) const noexcept {
  unpacked u = unpack(*this);
  if (!u.finite || u.coeff == 0) return *this;
  if (n < 1) n = 1;
  const int nd = digit_count(u.coeff);
  if (nd <= n) return *this;
  const int k = nd - n;
  u128 q, r;
  if (u.coeff >> 64) {
    q = u.coeff / kpow10[k];
    r = u.coeff % kpow10[k];
  } else {
    // The coefficient has at most 20 digits here and n is at least 1, so k is at most 19 and the
    // power fits in 64 bits.
    u64 p = u64(kpow10[k]);
    q = u64(u.coeff) / p;
    r = u64(u.coeff) % p;
  }
  // A carry may add a digit: 99995 to 4 digits gives q = 9999, then 10000 x 10^1, which is still
  // the right value.
  if (r >= kpow10[k] / 2) ++q;
  return build(u.neg, q, static_cast<long long>(u.exp) + k);
}

// Only the exponent moves, so the result is exact as long as it stays in range; beyond that build
// settles it.
decimal decimal::scale10(int n) const noexcept {
  unpacked u = unpack(*this);
  if (!u.finite) return *this;
  return build(u.neg, u.coeff, static_cast<long long>(u.exp) + n);
}

// The power of ten of the leading digit: 1234.5 is 12345 x 10^-1, so 5 - 1 - 1 = 3. Zero, infinity
// and NaN give 0.
int decimal::exponent() const noexcept {
  unpacked u = unpack(*this);
  if (!u.finite || u.coeff == 0) return 0;
  return digit_count(u.coeff) - 1 + u.exp;
}

// Drops the fraction and saturates: values out of range and infinities give the nearest limit, NaN
// gives 0.
long long decimal::toint() const noexcept {
  long long n;
  if (small_whole(n)) return n;
  unpacked u = unpack(trunc());
  if (!u.finite) return isnan() ? 0 : (u.neg ? INT64_MIN : INT64_MAX);
  if (u.coeff == 0) return 0;
  u128 c = u.coeff;
  for (int e = u.exp; e > 0; --e) {
    c *= 10;
    // Checking after each step keeps c small enough that the next multiplication cannot overflow
    // 128 bits, and ends the loop early for huge exponents.
    if (c > u128(INT64_MAX)) return u.neg ? INT64_MIN : INT64_MAX;
  }
  if (c > u128(INT64_MAX)) return u.neg ? INT64_MIN : INT64_MAX;
  return u.neg ? -static_cast<long long>(c) : static_cast<long long>(c);
}

double decimal::todouble() const noexcept {
  _IDEC_flags f = 0;
  return bid128_to_binary64(to_bid(*this), BID_ROUNDING_TO_NEAREST, &f);
}

// Writes the significant digits without trailing zeros and without a terminating NUL; exponent10
// is the power of the first digit. 1200 x 10^-2 gives "12" and 1. Zero, infinity and NaN all
// return 0, so callers must tell them apart themselves.
int decimal::digitsinto(char (&buf)[40], bool& negative, int& exponent10) const noexcept {
  negative = false;
  exponent10 = 0;
  unpacked u = unpack(*this);
  if (!u.finite || u.coeff == 0) return 0;
  negative = u.neg;
  char rev[40];
  int n = 0;
  int exp = u.exp;
  // Zero was returned above; with it the loops that strip zeros would not end.
  if (u.coeff >> 64) {
    u128 c = u.coeff;
    while (c % 10 == 0) c /= 10, ++exp;
    while (c) {
      rev[n++] = char('0' + int(c % 10));
      c /= 10;
    }
  } else {
    u64 c = u64(u.coeff);
    while (c % 10 == 0) c /= 10, ++exp;
    while (c) {
      rev[n++] = char('0' + int(c % 10));
      c /= 10;
    }
  }
  for (int i = 0; i < n; ++i) buf[i] = rev[n - 1 - i];
  exponent10 = exp + n - 1;
  return n;
}

decimal::parts decimal::digits() const noexcept {
  parts p;
  char buf[40];
  const int n = digitsinto(buf, p.negative, p.exponent10);
  p.digits.assign(buf, size_t(n));
  return p;
}

std::string decimal::str() const {
  if (isnan()) return "NaN";
  // Must come before digits(), which gives no digits for infinity and would make it print as "0".
  if (!finite()) return negative() || (hi_ >> 63) ? "-Inf" : "Inf";
  parts p = digits();
  if (p.digits.empty()) return "0";
  std::string s = p.negative ? "-" : "";
  const int n = int(p.digits.size());
  const int e = p.exponent10;
  // Plain notation for exponents -10 to 33, otherwise E notation. Digits "12" with e = 3 are
  // padded to 1200, "1234" with e = 1 splits into 12.34, and "5" with e = -3 becomes 0.005.
  if (e >= 0 && e < 34) {
    if (n <= e + 1)
      s += p.digits + std::string(e + 1 - n, '0');
    else
      s += p.digits.substr(0, e + 1) + "." + p.digits.substr(e + 1);
  } else if (e < 0 && e >= -10) {
    s += "0." + std::string(-e - 1, '0') + p.digits;
  } else {
    s += p.digits.substr(0, 1);
    if (n > 1) s += "." + p.digits.substr(1);
    s += "E" + std::to_string(e);
  }
  return s;
}

// These functions round to nearest and skip round_to_odd, which needs a truncated result.
#define ZELVAN_UNARY(name, fn)                                   \
  decimal name(const decimal& x) noexcept {                      \
    _IDEC_flags f = 0;                                           \
    return from_bid(fn(to_bid(x), BID_ROUNDING_TO_NEAREST, &f)); \
  }
ZELVAN_UNARY(exp, bid128_exp)
ZELVAN_UNARY(expm1, bid128_expm1)
ZELVAN_UNARY(exp10, bid128_exp10)
ZELVAN_UNARY(log, bid128_log)
ZELVAN_UNARY(log10, bid128_log10)
ZELVAN_UNARY(log1p, bid128_log1p)
ZELVAN_UNARY(sin, bid128_sin)
ZELVAN_UNARY(cos, bid128_cos)
ZELVAN_UNARY(tan, bid128_tan)
ZELVAN_UNARY(asin, bid128_asin)
ZELVAN_UNARY(acos, bid128_acos)
ZELVAN_UNARY(atan, bid128_atan)
#undef ZELVAN_UNARY

decimal sqrt(const decimal& x) noexcept {
  _IDEC_flags f = 0;
  // The square root is truncated and marked like the four basic operations.
  BID_UINT128 r = bid128_sqrt(to_bid(x), BID_ROUNDING_TO_ZERO, &f);
  return round_to_odd(r, f);
}
// The first argument is the base and the second the exponent, despite their names.
decimal pow(const decimal& y, const decimal& x) noexcept {
  _IDEC_flags f = 0;
  return from_bid(bid128_pow(to_bid(y), to_bid(x), BID_ROUNDING_TO_NEAREST, &f));
}
decimal atan2(const decimal& y, const decimal& x) noexcept {
  _IDEC_flags f = 0;
  return from_bid(bid128_atan2(to_bid(y), to_bid(x), BID_ROUNDING_TO_NEAREST, &f));
}
decimal hypot(const decimal& x, const decimal& y) noexcept {
  _IDEC_flags f = 0;
  return from_bid(bid128_hypot(to_bid(x), to_bid(y), BID_ROUNDING_TO_NEAREST, &f));
}

}  // namespace zelvan
