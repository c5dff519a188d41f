/*
 * Installs the peripheral windows and removes them in reverse order; the platform must outlive the
 * windows that receive it.
 */
#include "ui/periphwins.h"

#include "ui/drawwin.h"
#include "ui/plotterwin.h"
#include "ui/printerwin.h"
#include "ui/toneswin.h"

namespace zelvan {

void installperipherals(qtplatform& platform) {
  installprinterwin(platform);
  installplotterwin(platform);
  installdrawwin();
  installtoneswin(platform);
}

void removeperipherals() {
  removetoneswin();
  removedrawwin();
  removeplotterwin();
  removeprinterwin();
}

}  // namespace zelvan
