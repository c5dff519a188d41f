// Key codes and the work of one key press.
#pragma once

#include <string>

namespace zelvan {

// The keys that other code names. The rest are known by row and column, as
// the HP-41 numbers them (GETKEY gives the same codes).
namespace calckey {
enum code : int {
  on = 1,
  user = 2,
  prgm = 3,
  alpha = 4,
  shift = 31,
  xeq = 32,
  sst = 35,
  enter = 41,
  back = 44,
  subtract = 51,
  digit7 = 52,
  digit8 = 53,
  digit9 = 54,
  add = 61,
  digit4 = 62,
  digit5 = 63,
  digit6 = 64,
  multiply = 71,
  digit1 = 72,
  digit2 = 73,
  digit3 = 74,
  divide = 81,
  digit0 = 82,
  point = 83,
  runstop = 84,
};
}  // namespace calckey

// The 39 key codes: 1 to 4 for the top row, then row and column.
bool validkeycode(int code);
// Position (1 to 39) of a key in allowed_keys; 0 for an unknown code.
int keyposition(int code);

using keyhandler = void (*)();
void setkeyhandler(int code, keyhandler fn);
keyhandler getkeyhandler(int code);

// The work of one key press, whichever way the key came (a click on its
// picture, a PC key, a script): the exponent box of the top keys, then the
// key's handler. It opens and commits no operation; the caller does
// (session/keypress.h). False for a code that names no key.
bool runkey(int code);

// The key that types character c in alpha mode: its code, and whether the
// shift key is needed first. False when no key types it.
bool alphakey(char c, int& code, bool& shifted);
// The alpha character of a key ('\0' when it has none).
char alphachar(int code, bool shifted);

}  // namespace zelvan
