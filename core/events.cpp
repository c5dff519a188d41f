#include "core/events.h"

#include "core/calcstate.h"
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
  if (!startop()) return;
  fn();
  endop();
}

void showstorefailure(const std::string& message) {
  cs.hayerror = true;
  cs.msgstatus = true;
  cs.viewstatus = true;
  cs.msgsent = message;
  // Shown as it stands: composing the display could write X again, into
  // the store that just failed.
  cs.displayx = message;
  plat().redraw();
}

bool startop() {
  if (db::beginop()) return true;
  showstorefailure(db::lasterror());
  return false;
}

bool endop() {
  if (db::commitop()) return true;
  showstorefailure(db::lasterror());
  return false;
}

}  // namespace zelvan
