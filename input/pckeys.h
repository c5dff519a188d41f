// The PC keyboard: each key code of the calculator window's key events works
// the calculator key printed with that letter, digit or operator.
#pragma once

namespace zelvan {

// The codes of the PC keys the calculator maps that are not printable
// characters; a printable character gives its own character code.
namespace pckey {
enum code : int {
  f1 = 28,
  f2 = -1,
  f3 = -2,
  f4 = -3,
  f5 = -4,
  f6 = -5,
  f7 = -6,
  f8 = -7,
  f9 = -8,
  end = 6,
  tab = 9,
  enter = 13,
  backspace = 127,
};
}  // namespace pckey

// The calculator key of a PC key code (0 when the code works none).
int pckeytarget(int nkeycode);

// The work of the two PC keys that press no calculator key.
// Tab: turbo mode on or off (the caption and the turbo indicator follow it).
void switchturbo();
// F9: the front buttons shown or hidden, through the host, since the window
// owns them.
void switchfrontbuttons();

}  // namespace zelvan
