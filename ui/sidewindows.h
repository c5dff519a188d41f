// The side windows of the calculator window, family by family: each family
// registers its windows (by their value of the side-window list) when the
// calculator window opens and removes them when it closes.
#pragma once

namespace zelvan {

class calcwin;

void installsidewindows(calcwin& calc);
void removesidewindows();
// Shows the calculator state again in the open side windows that follow it
// beyond what calcrefresh redraws.
void refreshsidewindows();

}  // namespace zelvan
