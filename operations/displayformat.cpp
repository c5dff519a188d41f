// FIX, SCI and ENG: the display format and its digits, from a digit count,
// a stack register or IND of one. The format is flags 36 to 41; configuration
// records 1 and 2 keep it for the next start, the stack record's `decimals`
// keeps the digits for the files that read it.
#include "operations/displayformat.h"

#include <cctype>
#include <cmath>
#include <string>

#include "operations/registers.h"
#include "operations/stack.h"
#include "state/calcstate.h"
#include "state/instance.h"
#include "store/stores.h"

namespace zelvan {

namespace {

outcome set_format(number_format format, const argument& a) {
  double value = 0;
  char letter = 0;
  paramkind k = resolve_value(a, kstackletters, value, letter);
  if (k == paramkind::letter) {
    // A digit count, 0 to 9, whatever the register holds.
    const decimal d = stack_value(stack_register_at(letter)).number().trunc();
    value = d.negative() ? -1 : d > decimal(9) ? 10 : double(d.toint());
  } else if (k == paramkind::none) {
    return outcome::fail("NONEXISTENT");
  }
  double n = std::trunc(value);
  if (!(n >= 0 && n <= 9)) return outcome::fail(kdataerror);
  set_display_format(format);
  set_display_digits(int(n));
  setconfigvalue(cfg::display_format, formatword(format));
  setconfigvalue(cfg::display_digits, std::string(1, char('0' + int(n))));
  return outcome::ok();
}

}  // namespace

outcome set_fix(const argument& a) { return set_format(number_format::fix, a); }
outcome set_sci(const argument& a) { return set_format(number_format::sci, a); }
outcome set_eng(const argument& a) { return set_format(number_format::eng, a); }

}  // namespace zelvan
