// The display format functions FIX, SCI and ENG: a digit count, a stack
// register or IND of a register.
#pragma once

#include <string>

#include "base/decimal.h"
#include "state/commands.h"
#include "state/modes.h"

namespace zelvan {

outcome set_fix(const argument&);
outcome set_sci(const argument&);
outcome set_eng(const argument&);

// A number as the display shows it, taken apart: the digits as they are
// shown (sign, digits and point, "1.2346" or "-12.50" or "1,"), and the
// exponent when the number is shown in exponent form.
struct shownnumber {
  std::string mantissa;
  bool exponentform = false;
  int exponent = 0;
};

// `v` rounded to `significant` digits for the display, half away from
// zero. A value that would round past the largest number the calculator
// holds is cut instead, so 9.999999999E99 in SCI 4 shows 9.9999 99.
decimal rounded_for_display(const decimal& v, int significant);

// The number as FIX, SCI or ENG with `digits` shows it: SCI and ENG round to
// digits + 1 significant digits and carry into the exponent (9999999999 in
// SCI 4 is 1.0000 with exponent 10); FIX shows at most ten digits and keeps
// the fixed form for every value that rounds to a shown digit (0.5 in FIX 0
// is "1."), taking the SCI form of the same digits below that and from
// 10^10 on.
shownnumber shown_number(const decimal& v, number_format f, int digits);

// ARCL's text of a number: the display's form in the current mode, the
// exponent written "E" and the exponent ("1.2300E-5", "6.020E23").
std::string number_for_alpha(const decimal& v);

}  // namespace zelvan
