#include "windows/sidewindows.h"

#include "windows/settingswin.h"
#include "windows/statewins.h"

namespace zelvan {

void installsidewindows(calcwin& calc) {
  installsettingswindows(calc);
  installstatewindows(calc);
}

void removesidewindows() {
  removesettingswindows();
  removestatewindows();
}

void refreshsidewindows() { refreshsettingswindows(); }

}  // namespace zelvan
