#include "session/keypress.h"

#include "base/host.h"
#include "input/keys.h"
#include "input/pckeys.h"
#include "state/operation.h"

namespace zelvan {

namespace {

// Begin, act, show, commit. The key's own work composes the display line
// (a handler knows when a message, a prompt or a switched-off calculator
// keeps what is on show); the host's redraw composes the annunciators from
// the flags and shows it all, side windows included.
template <class act>
void operation(act&& work) {
  if (!begin_operation()) return;
  work();
  current_host().redraw();
  end_operation();
}

}  // namespace

bool presskey(int code) {
  if (!validkeycode(code)) return false;
  operation([code] { runkey(code); });
  return true;
}

void presspckey(int pc_code, int modifiers) {
  (void)modifiers;
  if (int key = pckeytarget(pc_code)) {
    presskey(key);
  } else if (pc_code == pckey::tab) {
    operation(switchturbo);
  } else if (pc_code == pckey::f9) {
    // The front buttons are the window's, no calculator state: nothing to
    // lock or commit.
    switchfrontbuttons();
  }
}

}  // namespace zelvan
