#include "app/headless.h"

#include "view/display.h"

namespace zelvan {

clockreading headless::now() { return fixed_clock ? *fixed_clock : pc_clock(); }

void headless::timer_start(timerid id, int ms) { timer_ms[int(id)] = ms > 0 ? ms : 1; }
void headless::timer_stop(timerid id) { timer_ms[int(id)] = 0; }
bool headless::timer_running(timerid id) { return timer_ms[int(id)] > 0; }

bool headless::escape_pressed() {
  if (escape_after_steps < 0) return false;
  if (escape_after_steps == 0) {
    escape_after_steps = -1;
    return true;
  }
  --escape_after_steps;
  return false;
}

// The window would redraw here, and its redraw handler sets the annunciators.
void headless::redraw() { calcrefresh(); }

}  // namespace zelvan
