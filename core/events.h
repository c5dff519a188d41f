// Timer events: each tick runs as one operation, between key events.
#pragma once

#include <string>

#include "core/platform.h"

namespace zelvan {

using timerhandler = void (*)();
void settimerhandler(timerid id, timerhandler fn);
// Runs the handler of a timer that fired (one operation, committed).
void firetimer(timerid id);

// The boundaries of one operation (a key, a tick, a window edit) with their
// failures shown as the calculator shows a failing function's: the message
// in the display, the error state set (a running program stops). startop()
// false: another instance kept the stores busy, and the operation must not
// run. endop() false: its commit failed and was undone.
bool startop();
bool endop();
// Shows a store failure's message that way.
void showstorefailure(const std::string& message);

}  // namespace zelvan
