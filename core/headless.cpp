/*
 * Serves as a platform without a window: the clock can be fixed, timers are just remembered, and
 * Escape comes from a countdown.
 */
#include "core/headless.h"

#include <chrono>
#include <ctime>

#include "display/display.h"

namespace zelvan {

clockreading headless::now() {
  if (fixed) return *fixed;
  using namespace std::chrono;
  auto t = system_clock::now();
  std::time_t tt = system_clock::to_time_t(t);
  std::tm tm{};
  localtime_r(&tt, &tm);
  // Hundredths within the second: 1234567 ms leaves 567 and gives 56.
  auto cs = duration_cast<milliseconds>(t.time_since_epoch()).count() % 1000 / 10;
  clockreading c;
  c.year = tm.tm_year + 1900;
  c.month = tm.tm_mon + 1;
  c.day = tm.tm_mday;
  c.hour = tm.tm_hour;
  c.minute = tm.tm_min;
  c.second = tm.tm_sec;
  c.hundredths = int(cs);
  c.weekday = tm.tm_wday;
  return c;
}

// Zero marks a stopped timer, so a started one keeps at least 1.
void headless::timer_start(timerid id, int ms) { timerms[int(id)] = ms > 0 ? ms : 1; }
void headless::timer_stop(timerid id) { timerms[int(id)] = 0; }
bool headless::timer_running(timerid id) { return timerms[int(id)] > 0; }

// From 2, the calls give false, false, true, then false: the countdown ends at -1.
bool headless::escape_pressed() {
  if (escapesteps < 0) return false;
  if (escapesteps == 0) {
    escapesteps = -1;
    return true;
  }
  --escapesteps;
  return false;
}

// The window would redraw here, and its redraw handler sets the annunciators.
void headless::redraw() { calcrefresh(); }

}  // namespace zelvan
