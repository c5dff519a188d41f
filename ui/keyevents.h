// The PC keyboard of the calculator window: which code a Qt key event
// stands for, and the calculator key each code works.
#pragma once

#include <QString>
#include <optional>

class QKeyEvent;

namespace zelvan {

// The code of a key event: a printable character gives its character code;
// F1 gives 28, F2 to F9 give -1 to -8, Tab 9, Enter 13, End 6 and Backspace
// 127. Letters and digits held with Ctrl or Alt give the plain key's code.
// Nothing for keys without a code (arrows, F10 and up, Escape, Delete ...).
std::optional<int> pccode(const QKeyEvent& e);
// The same from the raw pieces of a key event.
std::optional<int> pccode(int qtkey, const QString& text, bool ctrloralt);

// The Shift, Ctrl and Alt state of the event: 1 Shift, 2 Ctrl, 4 Alt.
int pcmodifiers(const QKeyEvent& e);

// Works the calculator for one code, as one key press; codes without a key
// do nothing.
void sendpccode(int code, int modifiers);

}  // namespace zelvan
