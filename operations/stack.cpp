// The RPN stack and its arithmetic. Each operation reads the decoded values
// it needs, computes the exact result and writes it back rounded once to ten
// digits.
#include "operations/stack.h"

#include <cmath>
#include <cstdlib>
#include <string_view>

#include "state/calcstate.h"
#include "state/commands.h"
#include "state/value.h"
#include "store/stores.h"
#include "base/textutil.h"
#include "base/numformat.h"
#include "operations/flags.h"
#include "operations/numtext.h"
#include "operations/alphafns.h"
#include "operations/displayformat.h"
#include "operations/registers.h"

namespace zelvan {

namespace {

using sr = stack_register;

// Exponent of a value text as a whole number (0 without "E"), saturated
// far inside long long.
long long exponent_of(std::string_view v) {
  size_t e = v.find('E');
  if (e == std::string_view::npos) return 0;
  size_t i = e + 1;
  while (i < v.size() && v[i] == ' ') ++i;
  bool neg = false;
  if (i < v.size() && (v[i] == '+' || v[i] == '-')) neg = v[i++] == '-';
  long long n = 0;
  for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i)
    if (n < 1000000000LL) n = n * 10 + (v[i] - '0');
  return neg ? -n : n;
}

bool has_exponent(std::string_view s) { return s.find('E') != std::string_view::npos; }

const value kzero = value::number(decimal(), "0");

// Y and X, the result stored in X and the stack dropped, LAST X := X; a
// result beyond the range changes nothing (flag 24 clear).
outcome store_and_drop(const value& x, const decimal& r, form f) {
  value out;
  if (!result_value(r, f, out)) return outcome::fail(koutofrange);
  set_stack_value(sr::l, x);
  set_stack_value(sr::x, out);
  drop_stack();
  return outcome::ok();
}

// Sum or difference of Y and X (sign +1 or -1). Operands written with a
// negative exponent keep the exponent form, as their precision path did.
outcome add_or_subtract(int sign) {
  if (alpha_in_operands(2)) return outcome::fail(kalphadata);
  const value x = stack_value(sr::x);
  const value& y = stack_value(sr::y);
  const std::string_view xs = x.text(), ys = y.text();
  const bool precision =
      (has_exponent(xs) || has_exponent(ys)) && (exponent_of(xs) < 0 || exponent_of(ys) < 0);
  const decimal r = sign > 0 ? y.number() + x.number() : y.number() - x.number();
  return store_and_drop(x, r, precision ? form::exponent : form::trimmed);
}

}  // namespace

// --- helpers ------------------------------------------------------------------

bool alpha_in_operands(int count) {
  if (stack_value(sr::x).is_alpha()) return true;
  return count > 1 && stack_value(sr::y).is_alpha();
}

void lift_for_recall() {
  if (cs.lift_enabled) lift_stack();
}

int top_stack_level() {
  const auto& fl = db::stack.fields();
  if (fl.empty()) return 0;
  const std::string& n = fl.back().name;
  if (n.size() != 4 || n[0] != 's' || n[1] != 't') return 0;
  if (n[2] < '0' || n[2] > '9' || n[3] < '0' || n[3] > '9') return 0;
  return (n[2] - '0') * 10 + (n[3] - '0');
}

std::string fitrange(const std::string& text) {
  decimal v;
  if (!decimal::parse(text, v) || v.iszero()) return text;
  if (v.exponent() < minexponent()) return "0";
  if (v.abs() > maxvalue()) return formtext(v.negative() ? -maxvalue() : maxvalue(), form::exponent);
  return text;
}

// --- lift and drop ------------------------------------------------------------

void lift_stack() {
  const int top = top_stack_level();
  if (top >= 4) {
    for (int n = top; n >= 5; --n) set_stack_level_value(n, stack_level_value(n - 1));
    set_stack_level_value(4, stack_value(sr::t));
  }
  set_stack_value(sr::t, stack_value(sr::z));
  set_stack_value(sr::z, stack_value(sr::y));
  set_stack_value(sr::y, stack_value(sr::x));
}

void drop_stack() {
  const int top = top_stack_level();
  set_stack_value(sr::y, stack_value(sr::z));
  set_stack_value(sr::z, stack_value(sr::t));
  if (top >= 4) {
    set_stack_value(sr::t, stack_level_value(4));
    for (int n = 4; n <= top - 1; ++n) set_stack_level_value(n, stack_level_value(n + 1));
  }
}

// --- arithmetic -----------------------------------------------------------------

outcome add(const argument&) { return add_or_subtract(+1); }
outcome subtract(const argument&) { return add_or_subtract(-1); }

outcome multiply(const argument&) {
  if (alpha_in_operands(2)) return outcome::fail(kalphadata);
  const value x = stack_value(sr::x);
  const value& y = stack_value(sr::y);
  static const decimal small = decimal::read("0.0001");
  const bool ordinary = !has_exponent(x.text()) && !has_exponent(y.text()) &&
                        x.number().abs() > small && y.number().abs() > small;
  return store_and_drop(x, y.number() * x.number(), ordinary ? form::trimmed : form::normal);
}

outcome divide(const argument&) {
  if (alpha_in_operands(2)) return outcome::fail(kalphadata);
  const value x = stack_value(sr::x);
  // A failing function changes nothing, LAST X included, so that with
  // flag 25 set the program goes on with the stack as it was.
  if (x.number().iszero()) return outcome::fail(kdataerror);
  // The whole quotient of the two values, never digits cut by a fixed form.
  return store_and_drop(x, stack_value(sr::y).number() / x.number(), form::normal);
}

// --- rolls and exchange -----------------------------------------------------------

outcome roll_down(const argument&) {
  const value x = stack_value(sr::x);
  set_stack_value(sr::x, stack_value(sr::y));
  set_stack_value(sr::y, stack_value(sr::z));
  set_stack_value(sr::z, stack_value(sr::t));
  set_stack_value(sr::t, x);
  return outcome::ok();
}

outcome roll_up(const argument&) {
  const value x = stack_value(sr::x);
  set_stack_value(sr::x, stack_value(sr::t));
  set_stack_value(sr::t, stack_value(sr::z));
  set_stack_value(sr::z, stack_value(sr::y));
  set_stack_value(sr::y, x);
  return outcome::ok();
}

outcome swap_xy(const argument&) {
  const value x = stack_value(sr::x);
  set_stack_value(sr::x, stack_value(sr::y));
  set_stack_value(sr::y, x);
  return outcome::ok();
}

// The primitives by name: a user key or a program may run them.
outcome lift_stack(const argument&) {
  lift_stack();
  return outcome::ok();
}

outcome drop_stack(const argument&) {
  drop_stack();
  return outcome::ok();
}

// --- clears, LAST X, ENTER ---------------------------------------------------------

outcome clear_x(const argument&) {
  set_stack_value(sr::x, kzero);
  // A number or prompt being keyed is over: the entry starts afresh.
  defaultstatus();
  return outcome::ok();
}

outcome clear_stack(const argument&) {
  for (sr r : {sr::x, sr::y, sr::z, sr::t}) set_stack_value(r, kzero);
  const int top = top_stack_level();
  for (int n = 4; n <= top; ++n) set_stack_level_value(n, kzero);
  return outcome::ok();
}

outcome last_x(const argument&) {
  lift_for_recall();
  set_stack_value(sr::x, stack_value(sr::l));
  return outcome::ok();
}

outcome clear_last_x(const argument&) {
  set_stack_value(sr::l, kzero);
  return outcome::ok();
}

outcome enter(const argument&) {
  lift_stack();
  return outcome::ok();
}

outcome clear_all(const argument&) {
  const argument none;
  clear_stack(none);
  clear_alpha_register();
  clear_registers(none);
  clear_last_x(none);
  clear_all_flags(none);
  argument four = decodeargument("4");
  return set_fix(four);
}

}  // namespace zelvan
