/*
 * Hands the install, remove and refresh calls on to the window families, settings first; the
 * refresh reaches only the settings family, the others being redrawn by other calls.
 */
#include "ui/sidewindows.h"

#include "ui/modulewins.h"
#include "ui/progwin.h"
#include "ui/settingswin.h"
#include "ui/stackwins.h"
#include "ui/statewins.h"

namespace zelvan {

void installsidewindows(calcwin& calc) {
  installsettingswindows(calc);
  installstatewindows(calc);
  installprogramwindows(calc);
  installstackwindows(calc);
  installmodulewindows(calc);
}

void removesidewindows() {
  removesettingswindows();
  removestatewindows();
  removeprogramwindows();
  removestackwindows();
  removemodulewindows();
}

void refreshsidewindows() { refreshsettingswindows(); }

}  // namespace zelvan
