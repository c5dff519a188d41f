#include "operations/scientific.h"

#include <string>

#include "state/calcstate.h"
#include "state/commands.h"
#include "state/instance.h"
#include "base/textutil.h"
#include "base/numformat.h"
#include "base/decimal.h"
#include "operations/numtext.h"
#include "operations/stack.h"

// Every function reads its operands as decimal values, computes with the
// library's 34 digits and stores the result rounded once to ten digits
// (numtext.h), so a result is the correctly rounded value of the operands as
// they stand in the stack.

namespace zelvan {

namespace {

decimal x_value() { return stack_value(stack_register::x).number(); }
decimal y_value() { return stack_value(stack_register::y).number(); }

bool has_exponent(const std::string& text) { return text.find('E') != std::string::npos; }

// A refused argument or result: nothing changes, the lift included.
outcome refuse(const std::string& message) { return outcome::fail(message); }

// The one-operand pattern: LAST X := X, X := the result.
outcome replace_x(const value& v) {
  set_stack_value(stack_register::l, stack_value(stack_register::x));
  set_stack_value(stack_register::x, v);
  return outcome::ok();
}

outcome result_to_x(const decimal& v, form f) {
  value out;
  if (!result_value(v, f, out)) return refuse(koutofrange);
  return replace_x(out);
}

decimal constant(const char* text) { return decimal::read(text); }

// --- angles -----------------------------------------------------------------

// An angle in the current unit, reduced exactly: degrees and grads by the
// decimal remainder of a whole turn, whole quarter turns recognised exactly
// (SIN 180 and COS 90 are 0).
struct angle {
  int quarter = -1;  // 0 to 3 for a whole number of quarter turns, else -1
  decimal radians;
};

decimal quarter_turn() { return (angle_mode() == angle_unit::grad) ? decimal(100) : decimal(90); }

angle reduce(const decimal& a) {
  angle r;
  if (!a.finite()) return r;
  if (angle_mode() == angle_unit::rad) {
    r.radians = a;
    return r;
  }
  const decimal q = quarter_turn();
  const decimal turn = a.rem(q * decimal(4));  // exact, sign of a
  const decimal part = turn.rem(q);
  if (part.iszero()) {
    int n = int((turn / q).toint());
    r.quarter = ((n % 4) + 4) % 4;
    return r;
  }
  r.radians = turn * decimal::pi() / (q * decimal(2));
  return r;
}

// An angle in radians expressed in the current unit.
decimal from_radians(const decimal& r) {
  if (angle_mode() == angle_unit::rad) return r;
  return r * (quarter_turn() * decimal(2)) / decimal::pi();
}

// The last digits of the library's sine are not exact: at 30, 120 or 210
// degrees it gives 0.4999...97, and a radius times it rounds the wrong way
// at ten digits. Rounded to 32 digits such a value is the exact half, and
// any other value keeps far more digits than a result shows.
decimal settled_trig(const decimal& v) { return v.roundsig(32); }

decimal sine_of(const angle& a) {
  static const int s[4] = {0, 1, 0, -1};
  return a.quarter >= 0 ? decimal(s[a.quarter]) : settled_trig(sin(a.radians));
}
decimal cosine_of(const angle& a) {
  static const int c[4] = {1, 0, -1, 0};
  return a.quarter >= 0 ? decimal(c[a.quarter]) : settled_trig(cos(a.radians));
}

// --- hours, minutes, seconds ---------------------------------------------

// A time written h.mmss... as its seconds, exactly: the minutes are the
// first two decimals, the seconds the rest (75 seconds in the seconds places
// count as 75).
decimal seconds_of(const decimal& v) {
  const decimal a = v.abs();
  const decimal h = a.trunc();
  const decimal f = (a - h) * decimal(100);
  const decimal m = f.trunc();
  const decimal s = (f - m) * decimal(100);
  const decimal t = h * decimal(3600) + m * decimal(60) + s;
  return v.negative() ? -t : t;
}

// Seconds written as h.mmss..., rounded to ten digits with the carries a
// rounding can cause (59.99999999 seconds that round to 60 become a
// minute).
decimal hms_of(const decimal& t) {
  const decimal a = t.abs();
  decimal h = (a / decimal(3600)).trunc();
  decimal rest = a - h * decimal(3600);
  decimal m = (rest / decimal(60)).trunc();
  decimal s = rest - m * decimal(60);
  decimal r = round10(h + m / decimal(100) + s / decimal(10000));
  // The rounded text may read 60 in its minutes or seconds places.
  h = r.trunc();
  decimal f = (r - h) * decimal(100);
  m = f.trunc();
  s = (f - m) * decimal(100);
  if (s >= decimal(60)) s -= decimal(60), m += decimal(1);
  if (m >= decimal(60)) m -= decimal(60), h += decimal(1);
  r = h + m / decimal(100) + s / decimal(10000);
  return t.negative() ? -r : r;
}

}  // namespace

// --- powers, roots, logarithms -----------------------------------------------

outcome reciprocal(const argument&) {
  if (alpha_in_operands(1)) return outcome::fail(kalphadata);
  const value xv = stack_value(stack_register::x);
  const std::string& xt = xv.text();
  const decimal& x = xv.number();
  if (x.iszero()) return refuse(kdataerror);
  value out;
  if (!result_value(decimal(1) / x, has_exponent(xt) ? form::exponent : form::fixed, out))
    return refuse(koutofrange);
  set_stack_value(stack_register::l, xv);
  set_stack_value(stack_register::x, out);
  return outcome::ok();
}

outcome square(const argument&) {
  if (alpha_in_operands(1)) return outcome::fail(kalphadata);
  const value xv = stack_value(stack_register::x);
  const std::string& xt = xv.text();
  const decimal& x = xv.number();
  return result_to_x(x * x, has_exponent(xt) ? form::exponent : form::trimmed);
}

outcome square_root(const argument&) {
  if (alpha_in_operands(1)) return outcome::fail(kalphadata);
  const value xv = stack_value(stack_register::x);
  const std::string& xt = xv.text();
  const decimal& x = xv.number();
  if (x.negative()) return refuse(kdataerror);
  return result_to_x(sqrt(x), has_exponent(xt) ? form::exponent : form::trimmed);
}

outcome power(const argument&) {
  if (alpha_in_operands(2)) return outcome::fail(kalphadata);
  const decimal y = y_value(), x = x_value();
  // A negative base has a real power only for whole exponents, and zero has
  // none for a negative exponent.
  if (y.negative() && !x.isinteger()) return refuse(kdataerror);
  // Zero has no power for a negative exponent, and 0^0 is no number.
  if (y.iszero() && (x.negative() || x.iszero())) return refuse(kdataerror);
  decimal r;
  if (y.iszero()) {
    r = decimal(0);
  } else if (x.isinteger() && x.abs() <= decimal(64)) {
    // Whole powers by repeated products keep exact results exact.
    long long n = x.abs().toint();
    decimal b = y.abs(), p = decimal(1);
    while (n) {
      if (n & 1) p = p * b;
      b = b * b;
      n >>= 1;
    }
    if (x.negative()) p = decimal(1) / p;
    r = y.negative() && x.abs().rem(decimal(2)) == decimal(1) ? -p : p;
  } else {
    r = pow(y, x);
  }
  value out;
  if (!result_value(r, form::shortened, out)) return refuse(koutofrange);
  replace_x(out);
  drop_stack();
  return outcome::ok();
}

outcome ten_to_the_x(const argument&) {
  if (alpha_in_operands(1)) return outcome::fail(kalphadata);
  const decimal x = x_value();
  decimal r;
  if (x.isinteger() && x.abs() <= decimal(100000)) {
    r = decimal(1).scale10(int(x.toint()));
  } else {
    r = exp10(x);
  }
  return result_to_x(r, form::shortened);
}

outcome e_to_the_x(const argument&) {
  if (alpha_in_operands(1)) return outcome::fail(kalphadata);
  return result_to_x(exp(x_value()), form::trimmed);
}

outcome e_to_the_x_minus_1(const argument&) {
  if (alpha_in_operands(1)) return outcome::fail(kalphadata);
  // e^X - 1 straight from X: near 0 the difference of two rounded values
  // would keep only a few digits.
  return result_to_x(expm1(x_value()), form::fixed);
}

namespace {
// LOG and LN: no logarithm of zero, of a negative number or of alpha data.
bool in_log_domain(const decimal& x) { return !x.negative() && !x.iszero(); }
}  // namespace

outcome common_log(const argument&) {
  if (alpha_in_operands(1)) return outcome::fail(kalphadata);
  const decimal x = x_value();
  if (!in_log_domain(x)) return refuse(kdataerror);
  return result_to_x(log10(x), form::trimmed);
}

outcome natural_log(const argument&) {
  if (alpha_in_operands(1)) return outcome::fail(kalphadata);
  const decimal x = x_value();
  if (!in_log_domain(x)) return refuse(kdataerror);
  return result_to_x(log(x), form::trimmed);
}

outcome ln_1_plus_x(const argument&) {
  if (alpha_in_operands(1)) return outcome::fail(kalphadata);
  const decimal x = x_value();
  if (x <= decimal(-1)) return refuse(kdataerror);
  return result_to_x(log1p(x), form::trimmed);
}

// --- trigonometry ------------------------------------------------------------

outcome sine(const argument&) {
  if (alpha_in_operands(1)) return outcome::fail(kalphadata);
  return result_to_x(sine_of(reduce(x_value())), form::fixed);
}

outcome cosine(const argument&) {
  if (alpha_in_operands(1)) return outcome::fail(kalphadata);
  return result_to_x(cosine_of(reduce(x_value())), form::fixed);
}

outcome tangent(const argument&) {
  if (alpha_in_operands(1)) return outcome::fail(kalphadata);
  const angle a = reduce(x_value());
  decimal r;
  if (a.quarter == 1 || a.quarter == 3) {
    // A pole: beyond every value (the largest one with flag 24 set).
    r = decimal(a.quarter == 1 ? 1 : -1) / decimal(0);
  } else if (a.quarter >= 0) {
    r = decimal(0);
  } else {
    r = tan(a.radians);
  }
  return result_to_x(r, form::fixed);
}

outcome arcsine(const argument&) {
  if (alpha_in_operands(1)) return outcome::fail(kalphadata);
  const decimal x = x_value();
  if (x.abs() > decimal(1)) return refuse(kdataerror);
  return result_to_x(from_radians(asin(x)), form::fixed);
}

outcome arccosine(const argument&) {
  if (alpha_in_operands(1)) return outcome::fail(kalphadata);
  const decimal x = x_value();
  if (x.abs() > decimal(1)) return refuse(kdataerror);
  return result_to_x(from_radians(acos(x)), form::fixed);
}

outcome arctangent(const argument&) {
  if (alpha_in_operands(1)) return outcome::fail(kalphadata);
  return result_to_x(from_radians(atan(x_value())), form::fixed);
}

outcome polar_to_rectangular(const argument&) {
  if (alpha_in_operands(2)) return outcome::fail(kalphadata);
  const decimal r = x_value();
  const angle a = reduce(y_value());
  value xo, yo;
  if (!result_value(r * cosine_of(a), form::trimmed, xo) ||
      !result_value(r * sine_of(a), form::trimmed, yo))
    return refuse(koutofrange);
  replace_x(xo);
  set_stack_value(stack_register::y, yo);
  return outcome::ok();
}

outcome rectangular_to_polar(const argument&) {
  if (alpha_in_operands(2)) return outcome::fail(kalphadata);
  const decimal x = x_value(), y = y_value();
  // The angle of the point itself, in the quadrant of (X, Y).
  decimal theta = x.iszero() && y.iszero() ? decimal(0) : from_radians(atan2(y, x));
  value xo, yo;
  if (!result_value(hypot(x, y), form::trimmed, xo) || !result_value(theta, form::trimmed, yo))
    return refuse(koutofrange);
  replace_x(xo);
  set_stack_value(stack_register::y, yo);
  return outcome::ok();
}

outcome degrees_to_radians(const argument&) {
  if (alpha_in_operands(1)) return outcome::fail(kalphadata);
  return result_to_x(x_value() * decimal::pi() / decimal(180), form::fixed);
}

outcome radians_to_degrees(const argument&) {
  if (alpha_in_operands(1)) return outcome::fail(kalphadata);
  return result_to_x(x_value() * decimal(180) / decimal::pi(), form::fixed);
}

namespace {
// The angle mode is flags 42 and 43; configuration record 3 keeps it for the
// next start.
outcome set_angle(angle_unit u) {
  set_angle_mode(u);
  setconfigvalue(cfg::angle_mode, angleword(u));
  return outcome::ok();
}
}  // namespace

outcome set_degrees(const argument&) { return set_angle(angle_unit::deg); }

outcome set_radians(const argument&) { return set_angle(angle_unit::rad); }

outcome set_grads(const argument&) { return set_angle(angle_unit::grad); }

outcome recall_pi(const argument&) {
  lift_for_recall();
  set_stack_text(stack_register::x, fixedtext(constant("3.141592654")));
  return outcome::ok();
}

// --- percentages, parts, rounding, conversions -------------------------------

outcome percent(const argument&) {
  if (alpha_in_operands(2)) return outcome::fail(kalphadata);
  return result_to_x(y_value() * x_value() / decimal(100), form::fixed);
}

outcome percent_change(const argument&) {
  if (alpha_in_operands(2)) return outcome::fail(kalphadata);
  const decimal y = y_value();
  if (y.iszero()) return refuse(kdataerror);
  return result_to_x((x_value() - y) * decimal(100) / y, form::fixed);
}

outcome integer_part(const argument&) {
  if (alpha_in_operands(1)) return outcome::fail(kalphadata);
  return result_to_x(x_value().trunc(), form::shortened);
}

outcome fraction_part(const argument&) {
  if (alpha_in_operands(1)) return outcome::fail(kalphadata);
  // The fraction keeps the sign of X in every display mode: FRC(-2.5) is
  // -0.5.
  return result_to_x(x_value().frac(), form::shortened);
}

outcome absolute_value(const argument&) {
  if (alpha_in_operands(1)) return outcome::fail(kalphadata);
  std::string xt = trim(stack_value(stack_register::x).text());
  if (has_exponent(xt)) return replace_x(value::decode(begins_with(xt, "-") ? xt.substr(1) : xt));
  return result_to_x(decimal::read(xt).abs(), form::shortened);
}

outcome sign_of_x(const argument&) {
  const value& xv = stack_value(stack_register::x);
  // Alpha data, and a register emptied in the stack window, have no sign.
  int s = !xv.is_number() ? 0 : xv.number().negative() ? -1 : 1;
  return result_to_x(decimal(s), form::fixed);
}

outcome modulo(const argument&) {
  if (alpha_in_operands(2)) return outcome::fail(kalphadata);
  const decimal x = x_value(), y = y_value();
  if (x.iszero()) return refuse(kdataerror);
  // Y - X * floor(Y / X): the remainder takes the sign of X, as on the
  // HP-41 (-7 MOD 3 is 2, 7 MOD -3 is -2), computed exactly.
  decimal m = y.rem(x);
  if (!m.iszero() && m.negative() != x.negative()) m += x;
  value out;
  if (!result_value(m, form::fixed, out)) return refuse(koutofrange);
  replace_x(out);
  drop_stack();
  return outcome::ok();
}

outcome round_x(const argument&) {
  if (alpha_in_operands(1)) return outcome::fail(kalphadata);
  decimal x = x_value();
  if (!settle(x)) return refuse(koutofrange);
  // Rounded as the value's own decimal digits: 2.675 is 2.68, as keyed.
  value out;
  if (!result_value(x.roundplaces(display_digits()), form::fixed, out)) return refuse(koutofrange);
  // LAST X keeps what it had.
  set_stack_value(stack_register::x, out);
  return outcome::ok();
}

outcome factorial(const argument&) {
  if (alpha_in_operands(1)) return outcome::fail(kalphadata);
  const decimal x = x_value();
  // The factorial is of whole numbers 0 and up only.
  if (x.negative() || !x.isinteger()) return refuse(kdataerror);
  // 70! is beyond 9.999999999E99; three exponent digits reach 449!.
  if (!(x < decimal(450))) return refuse(koutofrange);
  decimal r(1);
  const long long n = x.trunc().toint();
  for (long long i = 2; i <= n; ++i) r = r * decimal(i);
  return result_to_x(r, form::fixed);
}

namespace {
// Reads the digits of n in base `from` and writes them as digits of base
// `to`, place by place with exact remainders.
decimal rebase(decimal n, int from, int to) {
  // The digits of the magnitude; the sign is carried over.
  if (n.negative()) return -rebase(-n, from, to);
  const decimal f(from), t(to);
  decimal r, p(1);
  for (int guard = 0; n >= f && guard < 400; ++guard) {
    r = r + n.rem(f) * p;
    n = (n / f).trunc();
    p = p * t;
  }
  return r + n.rem(f) * p;
}
}  // namespace

outcome to_octal(const argument&) {
  if (alpha_in_operands(1)) return outcome::fail(kalphadata);
  decimal x = x_value();
  if (!settle(x)) return refuse(koutofrange);
  // Octal digits are of whole numbers.
  if (!x.isinteger()) return refuse(kdataerror);
  return result_to_x(rebase(x, 8, 10), form::fixed);
}

outcome to_decimal(const argument&) {
  if (alpha_in_operands(1)) return outcome::fail(kalphadata);
  decimal x = x_value();
  if (!settle(x)) return refuse(koutofrange);
  // X is read as octal digits: an 8 or a 9 is no octal digit.
  for (decimal n = x.abs().trunc(); !n.iszero(); n = (n / decimal(10)).trunc())
    if (n.rem(decimal(10)) >= decimal(8)) return refuse(kdataerror);
  return result_to_x(rebase(x, 10, 8), form::fixed);
}

outcome to_hms(const argument&) {
  if (alpha_in_operands(1)) return outcome::fail(kalphadata);
  return result_to_x(hms_of(x_value() * decimal(3600)), form::fixed);
}

outcome to_hours(const argument&) {
  if (alpha_in_operands(1)) return outcome::fail(kalphadata);
  return result_to_x(seconds_of(x_value()) / decimal(3600), form::fixed);
}

outcome hms_add(const argument&) {
  if (alpha_in_operands(2)) return outcome::fail(kalphadata);
  return result_to_x(hms_of(seconds_of(y_value()) + seconds_of(x_value())), form::fixed);
}

outcome hms_subtract(const argument&) {
  if (alpha_in_operands(2)) return outcome::fail(kalphadata);
  return result_to_x(hms_of(seconds_of(y_value()) - seconds_of(x_value())), form::fixed);
}

}  // namespace zelvan
