#include "operations/numtext.h"

#include <algorithm>
#include <cstdio>

#include "state/calcstate.h"
#include "operations/flags.h"

namespace zelvan {

namespace {

constexpr int kfixedwidth = 20, kfixeddecimals = 13;
constexpr int kflagrange = 24;

bool threedigits() { return cs.exponent_width_max >= 4; }

// The significant digits of a value, without leading or trailing zeros.
struct digitview {
  char d[40];
  int n = 0;  // 0 for zero
  bool neg = false;
  int e = 0;  // exponent of the first digit
  explicit digitview(const decimal& v) { n = v.digitsinto(d, neg, e); }
};

std::string exponentform(const digitview& p) {
  if (p.n == 0) return "0";
  char buf[64];
  int k = 0;
  if (p.neg) buf[k++] = '-';
  buf[k++] = p.d[0];
  if (p.n > 1) {
    buf[k++] = '.';
    for (int i = 1; i < p.n; ++i) buf[k++] = p.d[i];
  }
  buf[k++] = 'E';
  k += std::snprintf(buf + k, sizeof buf - size_t(k), "%d", p.e);
  return std::string(buf, size_t(k));
}

// The fixed text (blanks in front when `pad`), or "" when it does not fit.
std::string fixedform(const digitview& p, bool pad) {
  char buf[kfixedwidth + 1];
  int k = 0;
  if (p.n == 0) {
    buf[k++] = '0';
    buf[k++] = '.';
    for (int i = 0; i < kfixeddecimals; ++i) buf[k++] = '0';
  } else {
    const int e = p.e, n = p.n;
    const int intdigits = e >= 0 ? e + 1 : 1;
    const int room = kfixedwidth - (p.neg ? 1 : 0) - intdigits;
    if (room < 0) return "";
    const int decimals = room >= 2 ? std::min(room - 1, kfixeddecimals) : 0;
    // Digits of the value past the decimals written would be lost.
    if (n - 1 - e > decimals) return "";
    if (p.neg) buf[k++] = '-';
    if (e >= 0) {
      for (int i = 0; i <= e; ++i) buf[k++] = i < n ? p.d[i] : '0';
    } else {
      buf[k++] = '0';
    }
    if (decimals > 0) {
      buf[k++] = '.';
      for (int place = 1; place <= decimals; ++place) {
        const int i = e + place;  // index of the digit of place 10^-place
        buf[k++] = (i >= 0 && i < n) ? p.d[i] : '0';
      }
    }
  }
  std::string s;
  if (pad && k < kfixedwidth) s.assign(size_t(kfixedwidth - k), ' ');
  s.append(buf, size_t(k));
  return s;
}

std::string dropzeros(std::string s) {
  if (s.find('.') == std::string::npos) return s;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

}  // namespace

decimal round10(const decimal& v) { return v.roundsig(10); }

decimal maxvalue() {
  static const decimal two = decimal::read("9.999999999E99");
  static const decimal three = decimal::read("9.999999999E999");
  return threedigits() ? three : two;
}

int minexponent() { return threedigits() ? -999 : -99; }

bool settle(decimal& v) {
  if (v.isnan()) return false;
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
  const decimal top = maxvalue();
  if (!r.finite() || r.abs() > top) {
    if (!flag_is_set(kflagrange)) return false;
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

bool result_value(decimal v, form f, value& out) {
  if (!settle(v)) return false;
  // The text is made when something reads it (the commit, at the latest).
  out = value::deferred(v, int(f), [](const decimal& d, int k) { return formtext(d, form(k)); });
  return true;
}

std::string formtext(const decimal& v, form f) {
  const digitview p(v);
  if (f == form::exponent) return exponentform(p);
  if (f == form::normal) {
    if (p.n == 0) return "0";
    if (p.e != 0) return exponentform(p);
    f = form::trimmed;
  }
  if (p.n != 0 && p.e < -4) return exponentform(p);
  std::string s = fixedform(p, f == form::fixed);
  if (s.empty()) return exponentform(p);
  if (f == form::shortened) return dropzeros(std::move(s));
  return s;
}

}  // namespace zelvan
