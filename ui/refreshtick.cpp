#include "ui/refreshtick.h"

#include <cstdint>

#include "state/calcstate.h"
#include "base/host.h"
#include "store/stores.h"
#include "view/display.h"

namespace zelvan {

namespace {

// What the stores held at the last tick: the sum of their generations. A
// generation moves when a store changes, here or (seen through SQLite's
// data version, a query that reads nothing from disk when nothing
// changed) in another instance.
std::uint64_t g_seen = 0;

std::uint64_t storesgeneration() {
  std::uint64_t sum = 0;
  for (store* s : db::all())
    if (s && s->isopen()) sum += s->generation();
  return sum;
}

}  // namespace

void refreshtick() {
  // Typed digits or letters are the user's, not yet in any store: leave them.
  if (cs.entering_number || cs.entering_alpha) return;
  const std::uint64_t now = storesgeneration();
  if (now == g_seen) return;
  g_seen = now;
  store* before = db::current();
  // Composed as after a key: in alpha mode the alpha register as now
  // stored, in program mode the program line at the pointer. A prompt, a
  // message or a catalogue on show keeps its text: writing the register
  // over an XEQ prompt opened in ALPHA would leave the name typed next
  // without its "XEQ " (and XEQ would not run it).
  showdisplay();
  if (before) db::select(*before);
  current_host().redraw();
}

}  // namespace zelvan
