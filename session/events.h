// Timer events: each tick runs as one operation, between key events.
#pragma once

#include <string>

#include "base/host.h"
#include "state/operation.h"

namespace zelvan {

using timerhandler = void (*)();
void settimerhandler(timerid id, timerhandler fn);
// Runs the handler of a timer that fired (one operation, committed).
void firetimer(timerid id);

}  // namespace zelvan
