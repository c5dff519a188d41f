// Key codes and the entry point of one key press.
#pragma once

#include <string>

namespace zelvan {

// The 39 key codes: 1 to 4 for the top row, then row and column.
bool validkeycode(int code);
// Position (1 to 39) of a key in allowedkeys; 0 for an unknown code.
int keyposition(int code);

using keyhandler = void (*)();
void setkeyhandler(int code, keyhandler fn);
keyhandler getkeyhandler(int code);

// One key press as one operation: the key's handler runs, the window is
// redrawn, and everything it wrote is committed together. False for a code
// that names no key.
bool presskey(int code);

// The key that types character c in alpha mode: its code, and whether the
// shift key is needed first. False when no key types it.
bool alphakey(char c, int& code, bool& shifted);
// The alpha character of a key ('\0' when it has none).
char alphachar(int code, bool shifted);

}  // namespace zelvan
