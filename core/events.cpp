#include "core/events.h"

#include "core/routines.h"
#include "core/stores.h"

namespace zelvan {

namespace {
// The GETKEY time-out belongs to the keyboard, the clock display and the
// stopwatch to the time module; the window installs the refresh while it is
// open.
timerhandler g_handlers[5] = {nullptr, nullptr, clocktick, swtick, getkeytimeout};
}

void settimerhandler(timerid id, timerhandler fn) { g_handlers[int(id)] = fn; }

void firetimer(timerid id) {
  timerhandler fn = g_handlers[int(id)];
  if (!fn) return;
  db::beginop();
  fn();
  db::commitop();
}

}  // namespace zelvan
