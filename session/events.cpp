#include "session/events.h"

#include "state/operation.h"
#include "input/getkey.h"
#include "operations/timefns.h"
#include "operations/alarms.h"

#include "state/calcstate.h"
#include "session/routines.h"
#include "store/stores.h"

namespace zelvan {

namespace {
// The GETKEY time-out belongs to the keyboard, the clock display and the
// stopwatch to the time module; the window installs the refresh while it is
// open.
void tick_clock() { runroutine(routine_id::tick_clock_display, &tick_clock_display, argument{}); }
void tick_stopwatch_display() { runroutine(routine_id::tick_stopwatch, &tick_stopwatch, argument{}); }
void getkeytimer() { runroutine(routine_id::end_key_wait, end_key_wait, argument{}); }
void alarmtimer() { runroutine(routine_id::check_alarms, check_alarms, argument{}); }
timerhandler g_handlers[6] = {nullptr, nullptr, tick_clock, tick_stopwatch_display, getkeytimer, alarmtimer};
}

void settimerhandler(timerid id, timerhandler fn) { g_handlers[int(id)] = fn; }

void firetimer(timerid id) {
  timerhandler fn = g_handlers[int(id)];
  if (!fn) return;
  if (!begin_operation()) return;
  fn();
  end_operation();
}

}  // namespace zelvan
