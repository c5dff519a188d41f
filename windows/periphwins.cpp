/*
 * Installs the printer, plotter, draw and tones windows, and removes them in the reverse order.
 */
#include "windows/periphwins.h"

#include "windows/drawwin.h"
#include "windows/plotterwin.h"
#include "windows/printerwin.h"
#include "windows/toneswin.h"

namespace zelvan {

void installperipherals(qtplatform& qp) {
  installprinterwin(qp);
  installplotterwin(qp);
  installdrawwin();
  installtoneswin(qp);
}

void removeperipherals() {
  removetoneswin();
  removedrawwin();
  removeplotterwin();
  removeprinterwin();
}

}  // namespace zelvan
