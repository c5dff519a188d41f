#include "ui/periphwins.h"

#include "ui/drawwin.h"
#include "ui/plotterwin.h"
#include "ui/printerwin.h"
#include "ui/toneswin.h"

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
