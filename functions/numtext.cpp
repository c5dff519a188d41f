/*
 * Rounds decimal results to the calculator's ten digits and range, then writes them as text. A
 * result goes through settle first, which may refuse it, and then through formtext, which picks
 * fixed or exponent form. Both range limits follow cs.max_e, and flag 24 decides whether an
 * overflow is an error or is capped.
 */
#include "functions/numtext.h"

#include "core/calcstate.h"
#include "functions/flags.h"

namespace zelvan {

namespace {

constexpr int kfixedwidth = 20, kfixeddecimals = 13;
constexpr int kflagrange = 24;

bool threedigits() { return cs.max_e >= 4; }

std::string exponentform(const decimal::parts& p) {
  if (p.digits.empty()) return "0";
  std::string s = p.negative ? "-" : "";
  s += p.digits[0];
  if (p.digits.size() > 1) {
    s += '.';
    s.append(p.digits, 1, std::string::npos);
  }
  s += 'E';
  s += std::to_string(p.exponent10);
  return s;
}

// The fixed text, or "" when it does not fit.
std::string fixedform(const decimal::parts& p, bool pad) {
  std::string s;
  if (p.digits.empty()) {
    s = "0." + std::string(kfixeddecimals, '0');
  } else {
    const int e = p.exponent10;
    const int n = int(p.digits.size());
    const int intdigits = e >= 0 ? e + 1 : 1;
    // Room left after the sign and integer digits. For 123.45 it is 20 - 0 - 3 = 17, which allows
    // the full 13 decimals; with nine integer digits it is 11, so 10 decimals and the point.
    int room = kfixedwidth - (p.negative ? 1 : 0) - intdigits;
    if (room < 0) return "";
    // A point needs at least one digit after it, so a room of 1 gives no decimals.
    int decimals = room >= 2 ? std::min(room - 1, kfixeddecimals) : 0;
    // Digits of the value past the decimals written would be lost.
    if (n - 1 - e > decimals) return "";
    if (p.negative) s += '-';
    if (e >= 0) {
      for (int i = 0; i <= e; ++i) s += i < n ? p.digits[i] : '0';
    } else {
      s += '0';
    }
    if (decimals > 0) {
      s += '.';
      for (int k = 1; k <= decimals; ++k) {
        int i = e + k;  // index of the digit of place 10^-k
        s += (i >= 0 && i < n) ? p.digits[i] : '0';
      }
    }
  }
  if (pad && int(s.size()) < kfixedwidth) s.insert(0, kfixedwidth - s.size(), ' ');
  return s;
}

std::string dropzeros(std::string s) {
  // Without a point the zeros are part of the integer: "100" must stay "100".
  if (s.find('.') == std::string::npos) return s;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

}  // namespace

decimal round10(const decimal& v) { return v.roundsig(10); }

decimal maxvalue() {
  // Each limit is parsed once, but the choice between them is made on every call, so a change of
  // cs.max_e takes effect at once.
  static const decimal two = decimal::read("9.999999999E99");
  static const decimal three = decimal::read("9.999999999E999");
  return threedigits() ? three : two;
}

int minexponent() { return threedigits() ? -999 : -99; }

// Returns false, with v unchanged, for NaN or for an overflow while flag 24 is clear.
bool settle(decimal& v) {
  if (v.isnan()) return false;
  // Rounding comes before the range tests because it can carry: 9.9999999996E99 becomes 1E100 and
  // overflows.
  decimal r = round10(v);
  const int e = r.exponent();
  if (r.finite() && e < minexponent() && !r.iszero()) {
    v = decimal();
    return true;
  }
  // Most results lie well inside the range: no comparison needed.
  if (r.finite() && e < -minexponent()) {
    v = r.iszero() ? decimal() : r;
    return true;
  }
  // Only exponents at or above the top one, and infinities, get this far.
  const decimal top = maxvalue();
  if (!r.finite() || r.abs() > top) {
    if (!flagset(kflagrange)) return false;
    v = r.negative() || (!r.finite() && v.negative()) ? -top : top;
    return true;
  }
  v = r.iszero() ? decimal() : r;
  return true;
}

bool resulttext(decimal v, form f, std::string& out) {
  if (!settle(v)) return false;
  out = formtext(v, f);
  return true;
}

std::string formtext(const decimal& v, form f) {
  const decimal::parts p = v.digits();
  if (f == form::exponent) return exponentform(p);
  if (f == form::normal) {
    if (p.digits.empty()) return "0";
    // Normal form stays plain only from 1 up to 10: 2.5 is written in fixed digits, 12.5 as
    // "1.25E1".
    if (p.exponent10 != 0) return exponentform(p);
    f = form::trimmed;
  }
  if (!p.digits.empty() && p.exponent10 < -4) return exponentform(p);
  std::string s = fixedform(p, f == form::fixed);
  // An empty text means that fixed form would lose digits or exceed the width.
  if (s.empty()) return exponentform(p);
  if (f == form::shortened) return dropzeros(s);
  return s;
}

}  // namespace zelvan
