// A key press as one operation of this instance: the stores' lock taken,
// the key's work done, the display shown, and everything the key wrote
// committed together. The calculator window, the PC keyboard and the script
// runner all press keys here, so a key does the same whichever way it came.
#pragma once

namespace zelvan {

// One calculator key (1 to 4, 11 to 84). False for a code that names no
// key. A key refused because another instance kept the stores busy still
// counts as pressed: the refusal's message is on show.
bool presskey(int code);

// One PC key by the code of the window's key event (input/pckeys.h): the
// calculator key it stands for, as presskey; Tab switches turbo mode as an
// operation of its own; F9 shows or hides the front buttons. Other codes do
// nothing. The state of Shift, Ctrl and Alt is not looked at: the
// calculator's own shift decides between a capital and a small letter.
void presspckey(int pc_code, int modifiers);

}  // namespace zelvan
