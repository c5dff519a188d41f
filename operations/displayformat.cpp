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

void setformat(int which) {
  double value = 0;
  char letter = 0;
  paramkind k = resolvevalue(cs.preslinea, 4, kstackletters, value, letter);
  if (k == paramkind::letter) {
    char f[2] = {char(std::tolower((unsigned char)letter)), 0};
    // A digit count, 0 to 9, whatever the register holds.
    const decimal d = stackval(f).trunc();
    value = d.negative() ? -1 : d > decimal(9) ? 10 : double(d.toint());
  } else if (k == paramkind::none) {
    seterror("NONEXISTENT");
    return;
  }
  double n = std::trunc(value);
  if (!(n >= 0 && n <= 9)) {
    seterror(cs.mierrmsg);
    return;
  }
  cs.fix = which == 0;
  cs.sci = which == 1;
  cs.eng = which == 2;
  cs.numdec = int(n);
  setconfigvalue(1, which == 0 ? "FIX" : which == 1 ? "SCI" : "ENG");
  setconfigvalue(2, std::string(1, char('0' + cs.numdec)));
  db::stack.setat(1, db::stack.fieldindex("decimals"), std::to_string(cs.numdec));
}

}  // namespace

void prfix() { setformat(0); }
void prsci() { setformat(1); }
void preng() { setformat(2); }

}  // namespace zelvan
