// The windows that print, draw and sound: the printer, the plotter, the
// draw grid and the tones window. Their openers exist while a calculator
// session is open.
#pragma once

namespace zelvan {

class qtplatform;

void installperipherals(qtplatform& qp);
// Unregisters the openers and closes whichever of the windows is open.
void removeperipherals();

}  // namespace zelvan
