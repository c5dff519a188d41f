// The windows that print, draw and sound: the printer, the plotter, the
// draw grid and the tones window. They are registered while a calculator
// session is open.
#pragma once

namespace zelvan {

class qtplatform;

void installperipherals(qtplatform& platform);
// Unregisters them and closes whichever of the windows is open.
void removeperipherals();

}  // namespace zelvan
