// FIX, SCI and ENG: the display format and its digits, from a digit count,
// a stack register or IND of one. The format is flags 36 to 41; configuration
// records 1 and 2 keep it for the next start, the stack record's `decimals`
// keeps the digits for the files that read it.
#include "operations/displayformat.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "operations/numtext.h"
#include "operations/registers.h"
#include "operations/stack.h"
#include "state/calcstate.h"
#include "state/instance.h"
#include "store/stores.h"

namespace zelvan {

namespace {

outcome set_format(number_format format, const argument& a) {
  decimal value;
  char letter = 0;
  paramkind k = resolve_value(a, kstackletters, value, letter);
  if (k == paramkind::letter) {
    // A digit count, 0 to 9, whatever the register holds.
    value = stack_value(stack_register_at(letter)).number();
  } else if (k == paramkind::none) {
    return outcome::fail("NONEXISTENT");
  }
  const decimal whole = value.trunc();
  if (!value.finite() || whole.negative() || whole > decimal(9)) return outcome::fail(kdataerror);
  const int n = int(whole.toint());
  set_display_format(format);
  set_display_digits(n);
  setconfigvalue(cfg::display_format, formatword(format));
  setconfigvalue(cfg::display_digits, std::string(1, char('0' + n)));
  return outcome::ok();
}

// The significant digits of `v` and its exponent; "" for zero.
decimal::parts digits_of(const decimal& v) { return v.digits(); }

// d.ddd with `decimals` fraction digits from the significant digits,
// padded with zeros.
std::string point_after(const std::string& digits, size_t before, int decimals) {
  std::string d = digits;
  const size_t want = before + size_t(std::max(decimals, 0));
  if (d.size() < want) d.append(want - d.size(), '0');
  return d.substr(0, before) + "." + d.substr(before, want - before);
}

shownnumber exponent_form(const decimal& v, bool engineering, int digits) {
  shownnumber s;
  s.exponentform = true;
  const decimal r = rounded_for_display(v, std::min(digits + 1, 10));
  decimal::parts p = digits_of(r);
  if (p.digits.empty()) {
    s.mantissa = point_after("0", 1, digits);
    return s;
  }
  int e = p.exponent10;
  size_t before = 1;
  if (engineering) {
    const int down = ((e % 3) + 3) % 3;
    e -= down;
    before += size_t(down);
  }
  s.exponent = e;
  s.mantissa = (p.negative ? "-" : "") + point_after(p.digits, before, digits - int(before - 1));
  return s;
}

}  // namespace

decimal rounded_for_display(const decimal& v, int significant) {
  if (!v.finite() || v.iszero()) return v;
  const decimal r = v.roundsig(std::clamp(significant, 1, 34));
  if (r.abs() <= maxvalue()) return r;
  // Cut, never rounded past the top.
  decimal::parts p = v.digits();
  p.digits.resize(std::min(p.digits.size(), size_t(std::clamp(significant, 1, 34))));
  return decimal::read((p.negative ? "-0." : "0.") + p.digits + "E" + std::to_string(p.exponent10 + 1));
}

shownnumber shown_number(const decimal& v, number_format f, int digits) {
  digits = std::clamp(digits, 0, 9);
  if (f != number_format::fix) return exponent_form(v, f == number_format::eng, digits);
  shownnumber s;
  if (v.iszero()) {
    s.mantissa = point_after("0", 1, digits);
    return s;
  }
  // Ten digits at most: the decimals give way to the digits of the integer
  // part.
  const int e = v.exponent();
  const int decimals = std::max(0, std::min(digits, 9 - std::max(e, 0)));
  const decimal r = v.roundplaces(decimals);
  if (r.iszero() || !(r.abs() < decimal(1).scale10(10))) return exponent_form(v, false, digits);
  decimal::parts p = r.digits();
  // The digits of r from 10^(ex) down to 10^-decimals.
  const int top = std::max(p.exponent10, 0);
  std::string all;
  for (int k = top; k >= -decimals; --k) {
    const int i = p.exponent10 - k;
    all += (i >= 0 && i < int(p.digits.size())) ? p.digits[size_t(i)] : '0';
  }
  s.mantissa = (p.negative ? "-" : "") + all.substr(0, size_t(top + 1)) + "." + all.substr(size_t(top + 1));
  return s;
}

std::string number_for_alpha(const decimal& v) {
  const shownnumber s = shown_number(v, display_format(), display_digits());
  std::string t = s.mantissa;
  // "1." of FIX 0 is written as the display shows it, with its point.
  if (s.exponentform) t += "E" + std::to_string(s.exponent);
  return t;
}

outcome set_fix(const argument& a) { return set_format(number_format::fix, a); }
outcome set_sci(const argument& a) { return set_format(number_format::sci, a); }
outcome set_eng(const argument& a) { return set_format(number_format::eng, a); }

}  // namespace zelvan
