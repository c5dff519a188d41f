// The side windows and the calculator window's own commands, as the menu,
// the front buttons, the host (for the engine) and the Commands window reach
// them. Each window registers itself here by its value of the side-window
// list when the calculator window opens; a window that does not exist yet is
// simply not opened.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/sidewindows.h"

class QWidget;

namespace zelvan {

// What a side window does when asked; `shown` gives the window while it
// exists (nullptr otherwise), so other windows may reach it (the background
// pictures).
using windowfn = std::function<void(windowaction)>;
using shownfn = std::function<QWidget*()>;
void registerwindow(sidewindow w, windowfn act, shownfn shown = nullptr);
void unregisterwindow(sidewindow w);
bool haswindow(sidewindow w);
// Asks the window; false (and nothing done) when it is not registered.
bool callwindow(sidewindow w, windowaction what = windowaction::open);
// The window while it exists, else nullptr.
QWidget* shownwindow(sidewindow w);

// The calculator window's commands that open no side window of their own,
// with the names the Commands window runs them by.
#define ZELVAN_WINDOWCOMMANDS(C)        \
  C(lastprint, "keylpr")                \
  C(printerforecolor, "keypriforecolor") \
  C(printerbackcolor, "keypribackcolor") \
  C(printerfont, "keyprifont")          \
  C(preview3, "keypreview3")            \
  C(report, "keyreport")                \
  C(switchfront, "switchfront")         \
  C(viewlower, "view_lower")

enum class windowcommand {
#define ZELVAN_WINDOWCOMMAND_VALUE(value, name) value,
  ZELVAN_WINDOWCOMMANDS(ZELVAN_WINDOWCOMMAND_VALUE)
#undef ZELVAN_WINDOWCOMMAND_VALUE
};
const char* commandname(windowcommand c);

void registercommand(windowcommand c, std::function<void()> fn);
void unregistercommand(windowcommand c);
// Runs the command; false when nothing is registered for it.
bool runcommand(windowcommand c);

// By name, as the Commands window runs them: a side window's opener opens
// it, a command's name runs it. False when the name is neither, or nothing
// is registered for it.
bool openbyname(const std::string& name);
bool hasname(const std::string& name);

// Every window opened, asked or command run, by name ("keyprg",
// "keyprg close", "keylpr"), oldest first, for tests; refreshes and
// focus requests are not kept.
const std::vector<std::string>& openercalls();
void clearopenercalls();

}  // namespace zelvan
