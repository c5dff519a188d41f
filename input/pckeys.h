// The PC keyboard: each key code of the calculator window's key events works
// the calculator key printed with that letter, digit or operator.
#pragma once

namespace zelvan {

// The calculator key of a PC key code (0 when the code works none): a
// printable character gives its character code; F1 is 28, F2 to F9 are -1 to
// -8, Tab 9, Enter 13, End 6, Backspace 127.
int pckeytarget(int nkeycode);

// One PC key press: the calculator key it stands for is pressed (one whole
// key operation, display included); Tab switches turbo mode and F9 shows or
// hides the front buttons. The state of Shift, Ctrl and Alt is not looked at:
// the calculator's own shift decides between a capital and a small letter.
void pckeypress(int nkeycode, int nshiftaltctrl);

}  // namespace zelvan
