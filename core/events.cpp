#include "core/events.h"

#include "core/stores.h"

namespace zelvan {

namespace {
timerhandler g_handlers[5] = {};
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
