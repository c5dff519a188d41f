/*
 * Compares the number or text in X with zero, with Y, or with the register that Y points to, and
 * turns the result into a message or a program skip. Each entry point picks a relation and an
 * operand; the comparison yields a plain bool, and only the last step differs between the keyboard
 * and program forms. The stack and data registers are read and never written. The keyboard forms
 * change just the message fields of the shared calculator state, while the program forms speak
 * through their outcome alone.
 */
#include "operations/conditions.h"

#include <string>

#include "state/calcstate.h"
#include "state/commands.h"
#include "store/stores.h"
#include "base/textutil.h"
#include "base/numformat.h"
#include "base/decimal.h"
#include "operations/registers.h"
#include "operations/stack.h"

namespace zelvan {

namespace {

enum class rel { eq, ne, lt, le, gt, ge };

// The data register whose number is the value of Y; one that names no
// register reads as the empty text. Kept in this one place so it can follow
// the register layer.
const value& register_named_by_y() {
  // Static because the function returns a reference, which must stay valid after the call.
  static const value none = value::decode("");
  const decimal n = stack_value(stack_register::y).number();
  // Must come before toint(), so that only a whole number from 0 to regcount() - 1 becomes an
  // index. With 100 registers, 99 is accepted, while 100, -1 and 2.5 all give the empty value.
  if (n.negative() || !n.isinteger() || !(n < decimal(regcount()))) return none;
  return register_value(static_cast<int>(n.toint()));
}

bool ordered(rel r, const decimal& a, const decimal& b) {
  switch (r) {
    // Equality reaches this switch only from the tests against zero; against() settles its own
    // before calling here.
    case rel::eq: return a == b;
    case rel::ne: return a != b;
    case rel::lt: return a < b;
    case rel::le: return a <= b;
    case rel::gt: return a > b;
    case rel::ge: return a >= b;
  }
  return false;
}

// X against `other`. The equality tests compare numbers when `numeric`,
// otherwise the trimmed texts exactly; "#" is the opposite of "=".
bool against(rel r, const value& x, const value& other, bool numeric) {
  if (r == rel::eq || r == rel::ne) {
    bool same = numeric ? x.number() == other.number() : trim(x.text()) == trim(other.text());
    // For "#" the right side is false, so the answer is the inverse of same: 5 against 5 gives
    // true == false, a failed test.
    return same == (r == rel::eq);
  }
  // Ordering ignores `numeric` and takes number() of both sides, whatever they hold.
  return ordered(r, x.number(), other.number());
}

bool against_zero(rel r) { return ordered(r, stack_value(stack_register::x).number(), decimal(0)); }

bool against_y(rel r, bool programform) {
  const value& x = stack_value(stack_register::x);
  const value& y = stack_value(stack_register::y);
  // The forms part here when X is a number and Y is text: the keyboard form still compares
  // numbers, the program form compares the texts.
  bool numeric = x.is_number() && (!programform || y.is_number());
  return against(r, x, y, numeric);
}

bool against_register(rel r, bool programform) {
  const value& x = stack_value(stack_register::x);
  // The program form looks at the kind of Y, which holds the register's number, and not at the
  // kind of the register's content.
  bool numeric = x.is_number() && (!programform || stack_value(stack_register::y).is_number());
  return against(r, x, register_named_by_y(), numeric);
}

// The keyboard form shows its answer until the next key.
outcome answer(bool yes) {
  cs.message_text = yes ? "YES" : "NO";
  cs.message_shown = true;
  return outcome::ok();
}

// The program form: a false test leaves out the next program line.
outcome skip_unless(bool yes) { return yes ? outcome::ok() : outcome::skipnext(); }

}  // namespace

outcome show_x_eq_0(const argument&) { return answer(against_zero(rel::eq)); }
outcome show_x_ne_0(const argument&) { return answer(against_zero(rel::ne)); }
outcome show_x_lt_0(const argument&) { return answer(against_zero(rel::lt)); }
outcome show_x_le_0(const argument&) { return answer(against_zero(rel::le)); }
outcome show_x_gt_0(const argument&) { return answer(against_zero(rel::gt)); }
outcome show_x_eq_y(const argument&) { return answer(against_y(rel::eq, false)); }
outcome show_x_ne_y(const argument&) { return answer(against_y(rel::ne, false)); }
outcome show_x_lt_y(const argument&) { return answer(against_y(rel::lt, false)); }
outcome show_x_le_y(const argument&) { return answer(against_y(rel::le, false)); }
outcome show_x_gt_y(const argument&) { return answer(against_y(rel::gt, false)); }
outcome show_x_eq_nn(const argument&) { return answer(against_register(rel::eq, false)); }
outcome show_x_ne_nn(const argument&) { return answer(against_register(rel::ne, false)); }
outcome show_x_lt_nn(const argument&) { return answer(against_register(rel::lt, false)); }
outcome show_x_le_nn(const argument&) { return answer(against_register(rel::le, false)); }
outcome show_x_gt_nn(const argument&) { return answer(against_register(rel::gt, false)); }
// Only the register tests offer >=; zero and Y have no such entry.
outcome show_x_ge_nn(const argument&) { return answer(against_register(rel::ge, false)); }

// With X = -1, X>0? returns skipnext; with X = 3 it returns ok and the next line runs.
outcome skip_unless_x_eq_0(const argument&) { return skip_unless(against_zero(rel::eq)); }
outcome skip_unless_x_ne_0(const argument&) { return skip_unless(against_zero(rel::ne)); }
outcome skip_unless_x_lt_0(const argument&) { return skip_unless(against_zero(rel::lt)); }
outcome skip_unless_x_le_0(const argument&) { return skip_unless(against_zero(rel::le)); }
outcome skip_unless_x_gt_0(const argument&) { return skip_unless(against_zero(rel::gt)); }
// From here on, true selects the stricter program rule for equality; for the ordering tests the
// flag changes nothing.
outcome skip_unless_x_eq_y(const argument&) { return skip_unless(against_y(rel::eq, true)); }
outcome skip_unless_x_ne_y(const argument&) { return skip_unless(against_y(rel::ne, true)); }
outcome skip_unless_x_lt_y(const argument&) { return skip_unless(against_y(rel::lt, true)); }
outcome skip_unless_x_le_y(const argument&) { return skip_unless(against_y(rel::le, true)); }
outcome skip_unless_x_gt_y(const argument&) { return skip_unless(against_y(rel::gt, true)); }
outcome skip_unless_x_eq_nn(const argument&) {
  return skip_unless(against_register(rel::eq, true));
}
outcome skip_unless_x_ne_nn(const argument&) {
  return skip_unless(against_register(rel::ne, true));
}
outcome skip_unless_x_lt_nn(const argument&) {
  return skip_unless(against_register(rel::lt, true));
}
outcome skip_unless_x_le_nn(const argument&) {
  return skip_unless(against_register(rel::le, true));
}
outcome skip_unless_x_gt_nn(const argument&) {
  return skip_unless(against_register(rel::gt, true));
}
outcome skip_unless_x_ge_nn(const argument&) {
  return skip_unless(against_register(rel::ge, true));
}

}  // namespace zelvan
