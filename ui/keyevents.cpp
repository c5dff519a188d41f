#include "ui/keyevents.h"

#include <QKeyEvent>

#include "input/pckeys.h"

namespace zelvan {

std::optional<int> pc_key_code(int qtkey, const QString& text, bool ctrloralt) {
  switch (qtkey) {
    case Qt::Key_F1: return pckey::f1;
    case Qt::Key_F2: return pckey::f2;
    case Qt::Key_F3: return pckey::f3;
    case Qt::Key_F4: return pckey::f4;
    case Qt::Key_F5: return pckey::f5;
    case Qt::Key_F6: return pckey::f6;
    case Qt::Key_F7: return pckey::f7;
    case Qt::Key_F8: return pckey::f8;
    case Qt::Key_F9: return pckey::f9;
    // Shift+Tab is still the Tab key.
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return pckey::tab;
    case Qt::Key_Return:
    case Qt::Key_Enter: return pckey::enter;
    case Qt::Key_End: return pckey::end;
    case Qt::Key_Backspace: return pckey::backspace;
    // Delete and Escape have character codes of their own (127, 27) that
    // must not pass for Backspace or for anything else.
    case Qt::Key_Delete:
    case Qt::Key_Escape: return std::nullopt;
    default: break;
  }
  if (text.size() == 1) {
    char16_t c = text.at(0).unicode();
    if (c >= 32 && c < 127) return int(c);
    if (c == pckey::end) return pckey::end;  // a key event with the End code works as End
  }
  // Ctrl and Alt turn letters into control characters or nothing; the key
  // is still the letter.
  if (ctrloralt) {
    if (qtkey >= Qt::Key_A && qtkey <= Qt::Key_Z) return int(qtkey);
    if (qtkey >= Qt::Key_0 && qtkey <= Qt::Key_9) return int(qtkey);
  }
  return std::nullopt;
}

std::optional<int> pc_key_code(const QKeyEvent& e) {
  bool ctrloralt = e.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  return pc_key_code(e.key(), e.text(), ctrloralt);
}

int pcmodifiers(const QKeyEvent& e) {
  int m = 0;
  if (e.modifiers() & Qt::ShiftModifier) m |= 1;
  if (e.modifiers() & Qt::ControlModifier) m |= 2;
  if (e.modifiers() & Qt::AltModifier) m |= 4;
  return m;
}

}  // namespace zelvan
