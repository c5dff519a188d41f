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

}  // namespace

outcome set_fix(const argument& a) { return set_format(number_format::fix, a); }
outcome set_sci(const argument& a) { return set_format(number_format::sci, a); }
outcome set_eng(const argument& a) { return set_format(number_format::eng, a); }

}  // namespace zelvan
