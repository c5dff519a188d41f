#include "windows/sidewindows.h"

#include "windows/settingswin.h"

namespace zelvan {

void installsidewindows(calcwin& calc) { installsettingswindows(calc); }

void removesidewindows() { removesettingswindows(); }

void refreshsidewindows() { refreshsettingswindows(); }

}  // namespace zelvan
