// The RPN stack and its arithmetic. Every value is decimal text in the one
// record of the stack store; each operation reads the texts it needs as
// decimal values, computes the exact result and writes it back rounded once
// to ten digits.
#include "operations/stack.h"

#include <cmath>
#include <cstdlib>
#include <string_view>

#include "state/calcstate.h"
#include "state/commands.h"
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

store& stack_record() {
  db::stack.go_first();
  return db::stack;
}

// The four levels and LAST X, read and written by every arithmetic step.
fieldref fx(db::stack, "x"), fy(db::stack, "y"), fz(db::stack, "z"), ft(db::stack, "t"),
    fl(db::stack, "l"), fst04(db::stack, "st04");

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

const char* const kfourlevels[] = {"x", "y", "z", "t"};

std::string level_name(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "st%02d", n);
  return buf;
}

// Y and X, the result stored in X and the stack dropped, LAST X := X; a
// result beyond the range changes nothing (flag 24 clear).
outcome store_and_drop(store& s, std::string_view xs, const decimal& r, form f) {
  std::string out;
  if (!resulttext(r, f, out)) return outcome::fail(koutofrange);
  s.set(fl, xs);
  s.set(fx, out);
  drop_stack();
  return outcome::ok();
}

// Sum or difference of Y and X (sign +1 or -1). Operands written with a
// negative exponent keep the exponent form, as their precision path did.
outcome add_or_subtract(int sign) {
  store& s = stack_record();
  // Views of the record's texts: nothing changes them before store_and_drop has
  // copied X to LAST X.
  const std::string_view xs = s.raw(fx), ys = s.raw(fy);
  const decimal x = decimal::read(xs), y = decimal::read(ys);
  const bool precision =
      (has_exponent(xs) || has_exponent(ys)) && (exponent_of(xs) < 0 || exponent_of(ys) < 0);
  return store_and_drop(s, xs, sign > 0 ? y + x : y - x,
                        precision ? form::exponent : form::trimmed);
}

}  // namespace

// --- helpers ------------------------------------------------------------------

std::string stackget(const char* f) { return stack_record().raw(f); }
void stackput(const char* f, const std::string& value) { stack_record().set(f, value); }
decimal stackval(const char* f) { return decimal::read(stack_record().raw(f)); }

void show_error(const std::string& message) {
  cs.operation_failed = true;
  cs.message_shown = true;
  cs.view_shown = true;
  cs.message_text = message;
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
  store& s = stack_record();
  const int top = top_stack_level();
  if (top >= 4) {
    for (int n = top; n >= 5; --n) s.set(level_name(n), s.raw(level_name(n - 1)));
    s.set(fst04, s.raw(ft));
  }
  s.set(ft, s.raw(fz));
  s.set(fz, s.raw(fy));
  s.set(fy, s.raw(fx));
}

void drop_stack() {
  store& s = stack_record();
  const int top = top_stack_level();
  s.set(fy, s.raw(fz));
  s.set(fz, s.raw(ft));
  if (top >= 4) {
    s.set(ft, s.raw(fst04));
    for (int n = 4; n <= top - 1; ++n) s.set(level_name(n), s.raw(level_name(n + 1)));
  }
}

// --- arithmetic -----------------------------------------------------------------

outcome add(const argument&) { return add_or_subtract(+1); }
outcome subtract(const argument&) { return add_or_subtract(-1); }

outcome multiply(const argument&) {
  store& s = stack_record();
  const std::string xs = s.raw("x"), ys = s.raw("y");
  const decimal x = decimal::read(xs), y = decimal::read(ys);
  static const decimal small = decimal::read("0.0001");
  const bool ordinary =
      !has_exponent(xs) && !has_exponent(ys) && x.abs() > small && y.abs() > small;
  return store_and_drop(s, xs, y * x, ordinary ? form::trimmed : form::normal);
}

outcome divide(const argument&) {
  store& s = stack_record();
  const std::string xs = s.raw("x"), ys = s.raw("y");
  const decimal x = decimal::read(xs);
  if (x.iszero()) {
    s.set("l", xs);
    return outcome::fail(kdataerror);
  }
  // The whole quotient of the two values, never digits cut by a fixed form.
  return store_and_drop(s, xs, decimal::read(ys) / x, form::normal);
}

// --- rolls and exchange -----------------------------------------------------------

outcome roll_down(const argument&) {
  store& s = stack_record();
  const std::string x = s.raw("x");
  s.set("x", s.raw("y"));
  s.set("y", s.raw("z"));
  s.set("z", s.raw("t"));
  s.set("t", x);
  return outcome::ok();
}

outcome roll_up(const argument&) {
  store& s = stack_record();
  const std::string x = s.raw("x");
  s.set("x", s.raw("t"));
  s.set("t", s.raw("z"));
  s.set("z", s.raw("y"));
  s.set("y", x);
  return outcome::ok();
}

outcome swap_xy(const argument&) {
  store& s = stack_record();
  const std::string x = s.raw("x");
  s.set("x", s.raw("y"));
  s.set("y", x);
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
  stack_record().set("x", "0");
  // A number or prompt being keyed is over: the entry starts afresh.
  defaultstatus();
  return outcome::ok();
}

outcome clear_stack(const argument&) {
  store& s = stack_record();
  for (const char* f : kfourlevels) s.set(f, "0");
  const int top = top_stack_level();
  for (int n = 4; n <= top; ++n) s.set(level_name(n), "0");
  return outcome::ok();
}

outcome last_x(const argument&) {
  // A recall: it overwrites X when the lift is disabled.
  if (cs.lift_enabled) lift_stack();
  store& s = stack_record();
  s.set("x", s.raw("l"));
  return outcome::ok();
}

outcome clear_last_x(const argument&) {
  stack_record().set("l", "0");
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
