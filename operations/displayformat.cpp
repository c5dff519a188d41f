// FIX, SCI and ENG: the display format and its digits, from a digit count,
// a stack register or IND of one. The mode and its digits both survive a
// restart (configuration records 1 and 2, the stack record's `decimals`).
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

enum class numberformat { fix, sci, eng };

outcome set_format(numberformat which, const argument& a) {
  double value = 0;
  char letter = 0;
  paramkind k = resolve_value(a, kstackletters, value, letter);
  if (k == paramkind::letter) {
    char f[2] = {char(std::tolower((unsigned char)letter)), 0};
    // A digit count, 0 to 9, whatever the register holds.
    const decimal d = stackval(f).trunc();
    value = d.negative() ? -1 : d > decimal(9) ? 10 : double(d.toint());
  } else if (k == paramkind::none) {
    return outcome::fail("NONEXISTENT");
  }
  double n = std::trunc(value);
  if (!(n >= 0 && n <= 9)) return outcome::fail(kdataerror);
  if (which == numberformat::fix) set_display_format(number_format::fix);
  if (which == numberformat::sci) set_display_format(number_format::sci);
  if (which == numberformat::eng) set_display_format(number_format::eng);
  set_display_digits(int(n));
  static const char* const kwords[] = {"FIX", "SCI", "ENG"};
  setconfigvalue(cfg::display_format, kwords[int(which)]);
  setconfigvalue(cfg::display_digits, std::string(1, char('0' + display_digits())));
  db::stack.setat(1, db::stack.fieldindex("decimals"), std::to_string(display_digits()));
  return outcome::ok();
}

}  // namespace

outcome set_fix(const argument& a) { return set_format(numberformat::fix, a); }
outcome set_sci(const argument& a) { return set_format(numberformat::sci, a); }
outcome set_eng(const argument& a) { return set_format(numberformat::eng, a); }

}  // namespace zelvan
