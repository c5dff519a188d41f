#include "input/pckeys.h"

#include "state/calcstate.h"
#include "state/operation.h"
#include "base/host.h"
#include "store/stores.h"
#include "input/keys.h"

namespace zelvan {

namespace {

constexpr int ktab = 9;
constexpr int kf9 = -8;

// The keys of the letters A to Z, as printed under the calculator's keys.
const int kletters[26] = {11, 12, 13, 14, 15, 21, 22, 23, 24, 25, 32, 33, 34,
                          41, 42, 43, 51, 52, 53, 54, 61, 62, 63, 64, 71, 72};

}  // namespace

int pckeytarget(int c) {
  switch (c) {
    case 28: return 31;
    case -1: return 1;
    case -2: return 2;
    case -3: return 3;
    case -4: return 4;
    case -5: return 35;
    case -6: return 84;
    case -7: return 82;
    case 6:
    case 13: return 41;
    case 127: return 44;
    case ' ': return 82;
    case '*': return 71;
    case '+': return 61;
    case '-': return 51;
    case '/':
    case ':': return 81;
    case ',':
    case '.': return 83;
    case '=': return 73;
    case '?': return 74;
    case '0': return 82;
    case '1': return 72;
    case '2': return 73;
    case '3': return 74;
    case '4': return 62;
    case '5': return 63;
    case '6': return 64;
    case '7': return 52;
    case '8': return 53;
    case '9': return 54;
    default: break;
  }
  if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
  if (c >= 'A' && c <= 'Z') return kletters[c - 'A'];
  return 0;
}

void pckeypress(int nkeycode, int nshiftaltctrl) {
  (void)nshiftaltctrl;
  if (int k = pckeytarget(nkeycode)) {
    presskey(k);
    return;
  }
  if (nkeycode == ktab) {
    // Turbo mode shows in the caption and the turbo indicator, both drawn
    // from this switch.
    if (!startop()) return;
    cs.turbomode = !cs.turbomode;
    plat().redraw();
    endop();
  } else if (nkeycode == kf9) {
    plat().toggle_front_buttons();
  }
}

}  // namespace zelvan
