#include "app/headless.h"

#include "view/display.h"

namespace zelvan {

clockreading headless::now() { return fixed ? *fixed : pcclock(); }

void headless::timer_start(timerid id, int ms) { timerms[int(id)] = ms > 0 ? ms : 1; }
void headless::timer_stop(timerid id) { timerms[int(id)] = 0; }
bool headless::timer_running(timerid id) { return timerms[int(id)] > 0; }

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
