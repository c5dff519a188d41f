#include "ui/refreshtick.h"

#include "state/calcstate.h"
#include "base/host.h"
#include "store/stores.h"
#include "view/display.h"

namespace zelvan {

void refreshtick() {
  // Typed digits or letters are the user's, not yet in any store: leave them.
  if (cs.entering_number || cs.entering_alpha) return;
  store* before = db::current();
  if (alpha_mode()) {
    db::stack.go_first();
    cs.display_text = db::stack.raw("alpha");
    current_host().redraw();
    return;
  }
  // In program mode the composition shows the program line at the pointer.
  showdisplay();
  if (before) db::select(*before);
  current_host().redraw();
}

}  // namespace zelvan
