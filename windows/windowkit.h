// Small pieces every side window uses: buttons, Latin-1 texts, and an edit
// of the calculator state as one operation.
#pragma once

#include <QPushButton>
#include <QString>
#include <functional>
#include <string>

namespace zelvan {

// A push button whose object name is its caption (or `name`).
QPushButton* kitbutton(const char* text, QWidget* parent, const std::function<void()>& fn,
                       const char* name = nullptr);

// The calculator's texts are Latin-1 inside.
QString kitlatin(const std::string& s);
std::string kitlatin(const QString& s);

// One operation, as a key press is: the edit, the calculator and the open
// windows redrawn, one commit; a failed commit is shown.
void kitoperation(const std::function<void()>& fn);

}  // namespace zelvan
