#include "operations/flags.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "state/calcstate.h"
#include "state/value.h"
#include "state/commands.h"
#include "store/stores.h"
#include "base/numformat.h"
#include "operations/registers.h"

namespace zelvan {

namespace {

// Written without moving the flag store's cursor, so whatever store and
// record the caller works on stay as they were.
void write_flag(int n, int status) {
  store& f = db::flags;
  if (n >= 0 && n < f.record_count()) f.set_number_in(n + 1, f.fieldindex("status"), status);
}

}  // namespace

void raise_flag(int n) { write_flag(n, 1); }
void lower_flag(int n) { write_flag(n, 0); }

bool flag_is_set(int n) {
  store& f = db::flags;
  int fi = f.fieldindex("status");
  return n >= 0 && n < f.record_count() && f.number_in(n + 1, fi) != 0;
}

namespace {
unsigned g_alphaswitches = 0;
}  // namespace

unsigned alphaswitches() { return g_alphaswitches; }
void notealphaswitch() { ++g_alphaswitches; }

int flag_row_colour(int n) {
  const int white = 255 + 256 * 255 + 65536 * 255;
  if (!cs.flag_row_colors || !flag_is_set(n)) return white;
  int r, g, b;
  char tail;
  if (std::sscanf(cs.set_flag_color.c_str(), " %d , %d , %d %c", &r, &g, &b, &tail) != 3) return white;
  if (r < 0 || r > 255 || g < 0 || g > 255 || b < 0 || b > 255) return white;
  return r + 256 * g + 65536 * b;
}

namespace {

// SF and CF take IND with any of the nine stack letters, the tests with X,
// Y, Z, T and L only.
const char* const ktestletters = "XYZTL";

// The flag number an argument names: two digits, or IND with the number of
// a register or one of `indletters`. A number that names no flag record,
// alpha data reached through IND, and a bare stack letter give no flag.
bool flag_number_of(const argument& a, const char* indletters, int& n) {
  decimal v;
  char letter = 0;
  if (resolve_value(a, indletters, v, letter) == paramkind::number && !v.negative() &&
      v.isinteger() && v < decimal(db::flags.record_count())) {
    n = int(v.toint());
    return true;
  }
  return false;
}

// SF and CF: user and alpha mode are their flags; the other flags that are
// modes change only through their own functions (PRGM, FIX, DEG ...).
void switch_flag(int n, bool on) {
  if (n == kflaguser) {
    set_user_mode(on);
  } else if (n == kflagalpha) {
    set_alpha_mode(on);
    notealphaswitch();
  } else if (!ismodeflag(n)) {
    write_flag(n, on ? 1 : 0);
  }
}

enum class testkind { fs, fc, fsc, fcc };

// Decides a test and clears the flag for the clearing forms. False when the
// argument names no flag.
bool decide(testkind k, const argument& a, bool& yes) {
  int n;
  if (!flag_number_of(a, ktestletters, n)) return false;
  bool set = flag_is_set(n);
  yes = (k == testkind::fs || k == testkind::fsc) ? set : !set;
  if ((k == testkind::fsc || k == testkind::fcc) && !ismodeflag(n)) lower_flag(n);
  return true;
}

outcome keyboard_test(testkind k, const argument& a) {
  bool yes;
  if (!decide(k, a, yes)) return outcome::fail("NONEXISTENT");
  cs.message_text = yes ? "YES" : "NO";
  cs.message_shown = true;
  return outcome::ok();
}

// A false test in a program passes over the next step.
outcome program_test(testkind k, const argument& a) {
  bool yes;
  if (!decide(k, a, yes)) return outcome::fail("NONEXISTENT");
  return yes ? outcome::ok() : outcome::skipnext();
}

}  // namespace

// Flags 30 to 55 are the system's: the HP-41 lets no SF or CF change them
// (the modes among them change through their own functions).
static bool system_flag(int n) { return n >= 30 && n <= 55; }

outcome set_flag(const argument& a) {
  int n;
  if (!flag_number_of(a, kstackletters, n) || system_flag(n)) return outcome::fail("NONEXISTENT");
  switch_flag(n, true);
  return outcome::ok();
}

outcome clear_flag(const argument& a) {
  int n;
  if (!flag_number_of(a, kstackletters, n) || system_flag(n)) return outcome::fail("NONEXISTENT");
  switch_flag(n, false);
  return outcome::ok();
}

outcome show_flag_set(const argument& a) { return keyboard_test(testkind::fs, a); }
outcome show_flag_clear(const argument& a) { return keyboard_test(testkind::fc, a); }
outcome show_flag_set_then_clear(const argument& a) { return keyboard_test(testkind::fsc, a); }
outcome show_flag_clear_then_clear(const argument& a) { return keyboard_test(testkind::fcc, a); }
outcome skip_unless_flag_set(const argument& a) { return program_test(testkind::fs, a); }
outcome skip_unless_flag_clear(const argument& a) { return program_test(testkind::fc, a); }
outcome skip_unless_flag_set_then_clear(const argument& a) {
  return program_test(testkind::fsc, a);
}
outcome skip_unless_flag_clear_then_clear(const argument& a) {
  return program_test(testkind::fcc, a);
}

outcome clear_all_flags(const argument&) {
  store& f = db::flags;
  int fi = f.fieldindex("status");
  for (int r = 1; r <= f.record_count(); ++r)
    if (!ismodeflag(r - 1)) f.set_number_in(r, fi, 0);
  f.go_first();
  return outcome::ok();
}

outcome swap_x_flags(const argument&) {
  const decimal k = stack_value(stack_register::x).number().trunc().abs();
  if (!(k <= decimal(255))) return outcome::fail(kdataerror);
  int bits = int(k.toint()), old = 0;
  for (int i = 0; i < 8; ++i)
    if (flag_is_set(i)) old |= 1 << i;
  set_stack_value(stack_register::x, value::number(decimal(old), std::to_string(old)));
  for (int i = 0; i < 8; ++i) write_flag(i, (bits >> i) & 1);
  return outcome::ok();
}

}  // namespace zelvan
