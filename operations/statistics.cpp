#include "operations/statistics.h"

#include <string>
#include <string_view>

#include "state/calcstate.h"
#include "state/commands.h"
#include "store/stores.h"
#include "base/textutil.h"
#include "base/numformat.h"
#include "operations/numtext.h"
#include "operations/registers.h"
#include "operations/stack.h"

namespace zelvan {

namespace {

const char* const knonexistent = "NONEXISTENT";

bool register_exists(int n) { return n >= 0 && n < regcount(); }

enum slot { sx = 0, sx2, sy, sy2, sxy, sn, slots };

// The block from stats_origin must lie inside the registers that exist, or
// the sums would be written nowhere and read back as zero.
bool block_exists() {
  int s = cs.stats_origin;
  return register_exists(s) && register_exists(s + slots - 1);
}

decimal sum(int k) { return register_value(cs.stats_origin + k).number(); }

outcome accumulate(int sign) {
  if (!block_exists()) return outcome::fail(knonexistent);
  if (alpha_in_operands(2)) return outcome::fail(kalphadata);
  const decimal x = stack_value(stack_register::x).number(), y = stack_value(stack_register::y).number();
  const decimal q[slots] = {x, x * x, y, y * y, x * y, decimal(1)};
  value out[slots];
  // Every sum is checked before any is written, so a refused point leaves
  // the block whole.
  for (int k = 0; k < slots; ++k) {
    if (!result_value(sign > 0 ? sum(k) + q[k] : sum(k) - q[k], form::shortened, out[k]))
      return outcome::fail(koutofrange);
  }
  for (int k = 0; k < slots; ++k) set_register_value(cs.stats_origin + k, 0, out[k]);
  // LAST X keeps the point's X, so LASTX Σ- takes a wrong point back out.
  set_stack_value(stack_register::l, stack_value(stack_register::x));
  // The count in X is to be overwritten by the next number keyed.
  set_stack_value(stack_register::x, out[sn]);
  return outcome::ok();
}

// sqrt((n·Σq² − (Σq)²) ÷ (n·(n − 1))), the products and the difference
// exact. The sums are held to ten digits, so a spread that comes out below
// zero is their rounding, and no spread at all.
decimal deviation(const decimal& n, const decimal& s, const decimal& s2) {
  decimal d = n * s2 - s * s;
  if (d.negative()) d = decimal(0);
  return sqrt(d / (n * (n - decimal(1))));
}

// The register number the argument of SREG names: two digits, or IND with
// the number of a register or a stack letter. -1 when it names none.
int sigma_register_of(const argument& a) {
  decimal v;
  if (a.indirect) {
    if (a.stack) {
      stack_register r;
      if (!stack_register_of(a.stack, r)) return -1;
      v = stack_value(r).number();
    } else if (a.number >= 0) {
      if (!register_exists(a.number)) return -1;
      v = register_value(a.number).number();
    } else {
      return -1;
    }
    v = v.trunc();
  } else {
    if (a.stack || a.number < 0) return -1;
    v = decimal(a.number);
  }
  if (v.negative() || !(v < decimal(100000))) return -1;
  return static_cast<int>(v.toint());
}

}  // namespace

outcome sigma_plus(const argument&) { return accumulate(1); }

outcome sigma_minus(const argument&) { return accumulate(-1); }

outcome clear_sigma(const argument&) {
  if (!block_exists()) return outcome::fail(knonexistent);
  for (int k = 0; k < slots; ++k) set_register_value(cs.stats_origin + k, 0, value::number(decimal(), "0"));
  return outcome::ok();
}

outcome mean(const argument&) {
  if (!block_exists()) return outcome::fail(knonexistent);
  const decimal n = sum(sn);
  if (n.iszero()) return outcome::fail(kdataerror);
  value mx, my;
  if (!result_value(sum(sx) / n, form::shortened, mx) || !result_value(sum(sy) / n, form::shortened, my))
    return outcome::fail(koutofrange);
  set_stack_value(stack_register::x, mx);
  set_stack_value(stack_register::y, my);
  return outcome::ok();
}

outcome standard_deviation(const argument&) {
  if (!block_exists()) return outcome::fail(knonexistent);
  const decimal n = sum(sn);
  if (!(n * (n - decimal(1)) > decimal(0))) return outcome::fail(kdataerror);
  value dx, dy;
  if (!result_value(deviation(n, sum(sx), sum(sx2)), form::fixed, dx) ||
      !result_value(deviation(n, sum(sy), sum(sy2)), form::fixed, dy))
    return outcome::fail(koutofrange);
  set_stack_value(stack_register::x, dx);
  set_stack_value(stack_register::y, dy);
  return outcome::ok();
}

outcome set_sigma_register(const argument& a) {
  const int n = sigma_register_of(a);
  if (n < 0) return outcome::fail(knonexistent);
  cs.stats_origin = n;
  return outcome::ok();
}

outcome sigma_register_query(const argument&) {
  set_stack_value(stack_register::l, stack_value(stack_register::x));
  lift_for_recall();
  set_stack_text(stack_register::x, std::to_string(cs.stats_origin));
  return outcome::ok();
}

}  // namespace zelvan
