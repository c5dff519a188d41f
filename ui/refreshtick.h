// The window's once-a-second redraw from the shared stores, so that values
// another instance wrote show up without a key press.
#pragma once

namespace zelvan {

// One tick of the refresh timer (registered as its handler by the window).
void refreshtick();

}  // namespace zelvan
