// The side windows by the name of their opener ("keystk", "keyprg", ...).
// Each window registers its opener here when it exists; the menu, the front
// buttons and the core (through the platform interface) open windows only
// by name, so a window that does not exist yet is simply not opened.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace zelvan {

// what: "open" (the default), "refresh", "close", or a word the window
// understands.
using openerfn = std::function<void(const std::string& what)>;

void registeropener(const std::string& name, openerfn fn);
void unregisteropener(const std::string& name);
bool hasopener(const std::string& name);
// Runs the opener; false (and nothing done) when no window has that name.
bool callopener(const std::string& name, const std::string& what = "open");
// Every name asked for, registered or not, oldest first (for tests).
const std::vector<std::string>& openercalls();
void clearopenercalls();

}  // namespace zelvan
