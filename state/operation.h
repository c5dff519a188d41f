// One operation of this instance (a key, a tick, a window edit): the
// stores' lock taken before anything changes, and the commit at its end.
#pragma once

#include <string>

namespace zelvan {

// The boundaries of one operation (a key, a tick, a window edit) with their
// failures shown as the calculator shows a failing function's: the message
// in the display, the error state set (a running program stops). begin_operation()
// false: another instance kept the stores busy, and the operation must not
// run. end_operation() false: its commit failed and was undone.
bool begin_operation();
bool end_operation();
// Shows a store failure's message that way.
void showstorefailure(const std::string& message);

// Hooks the layers above hand down. A program test that fails asks for the
// next step to be skipped; the program layer does it. A function that must
// end a number being keyed (ENTER>, SWAP>) asks the input layer to write it
// into X. Neither does anything before its layer has handed it down.
void requestskip();
void setskiphandler(void (*fn)());
void finishentry();
void setfinishentryhandler(void (*fn)());
// AVIEW of a text wider than the display asks the view to scroll through
// it before anything goes on, as the HP-41 does.
void scrollshownmessage();
void setscrollmessagehandler(void (*fn)());

}  // namespace zelvan
