/*
 * Passes each install or remove call on to five groups of side windows, in the same order both
 * ways.
 */
#include "windows/sidewindows.h"

#include "windows/modulewins.h"
#include "windows/progwin.h"
#include "windows/settingswin.h"
#include "windows/stackwins.h"
#include "windows/statewins.h"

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

// Reaches the settings group only; the other four get no call from here.
void refreshsidewindows() { refreshsettingswindows(); }

}  // namespace zelvan
