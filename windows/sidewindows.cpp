#include "windows/sidewindows.h"

#include "windows/progwin.h"
#include "windows/settingswin.h"
#include "windows/statewins.h"

namespace zelvan {

void installsidewindows(calcwin& calc) {
  installsettingswindows(calc);
  installstatewindows(calc);
  installprogramwindows(calc);
}

void removesidewindows() {
  removesettingswindows();
  removestatewindows();
  removeprogramwindows();
}

void refreshsidewindows() { refreshsettingswindows(); }

}  // namespace zelvan
