// Composition of the display line, the exponent box and the annunciators.
#pragma once

namespace zelvan {

// Composes displayx and disp_expo from the calculator state.
void showdisplay();
// The calculator window's redraw handler: flag and angle annunciators, and
// the open side windows.
void calcrefresh();
// Puts the entry state back to rest.
void defaultstatus();
// Shows or hides the hint labels of the shifted alpha characters.
void view_lower();

}  // namespace zelvan
