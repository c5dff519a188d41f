// The PC keyboard of the calculator window: which code a Qt key event
// stands for. What each code works is input/pckeys.h's.
#pragma once

#include <QString>
#include <optional>

class QKeyEvent;

namespace zelvan {

// The code of a key event: a printable character gives its character code,
// the other mapped keys their pckey code. Letters and digits held with Ctrl
// or Alt give the plain key's code.
// Nothing for keys without a code (arrows, F10 and up, Escape, Delete ...).
std::optional<int> pc_key_code(const QKeyEvent& e);
// The same from the raw pieces of a key event.
std::optional<int> pc_key_code(int qtkey, const QString& text, bool ctrloralt);

// The Shift, Ctrl and Alt state of the event: 1 Shift, 2 Ctrl, 4 Alt.
int pcmodifiers(const QKeyEvent& e);

}  // namespace zelvan
