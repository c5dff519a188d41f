/*
 * Keeps the callbacks through which side windows and commands are reached, by enum value or by
 * name. Windows sit in an array indexed by sidewindow and commands in a map, and both are filled
 * and emptied by registration calls. Requests are logged before the callback is looked up, so one
 * for an unregistered entry appears in the log too.
 */
#include "ui/openers.h"

#include <array>
#include <map>

namespace zelvan {

namespace {

struct windowslot {
  windowfn act;
  shownfn shown;
};

// Like the two tables below, a function-local static: it is built on first use, so registering
// does not depend on the order in which files are initialised.
std::array<windowslot, ksidewindows>& windows() {
  static std::array<windowslot, ksidewindows> w;
  return w;
}

std::map<windowcommand, std::function<void()>>& commands() {
  static std::map<windowcommand, std::function<void()>> c;
  return c;
}

std::vector<std::string>& calls() {
  static std::vector<std::string> c;
  return c;
}

struct commandinfo {
  windowcommand command;
  const char* name;
};
// Expands the header's list a second time, so a command added there gets its enum value and its
// name together.
const commandinfo kcommands[] = {
#define ZELVAN_WINDOWCOMMAND_INFO(value, name) {windowcommand::value, name},
    ZELVAN_WINDOWCOMMANDS(ZELVAN_WINDOWCOMMAND_INFO)
#undef ZELVAN_WINDOWCOMMAND_INFO
};

// Leaves c untouched when no name matches, so callers may read it only after a true result.
bool commandof(const std::string& name, windowcommand& c) {
  for (const commandinfo& i : kcommands)
    if (name == i.name) {
      c = i.command;
      return true;
    }
  return false;
}

}  // namespace

void registerwindow(sidewindow w, windowfn act, shownfn shown) {
  windows()[std::size_t(w)] = {std::move(act), std::move(shown)};
}

void unregisterwindow(sidewindow w) { windows()[std::size_t(w)] = {}; }

bool haswindow(sidewindow w) { return bool(windows()[std::size_t(w)].act); }

bool callwindow(sidewindow w, windowaction what) {
  // Refreshes come with every redraw; only real requests are worth keeping.
  if (what != windowaction::refresh && what != windowaction::focus)
    calls().push_back(what == windowaction::open ? std::string(openername(w))
                                                 : std::string(openername(w)) + " " + actionname(what));
  // A copy: the window may unregister itself while it acts.
  windowfn fn = windows()[std::size_t(w)].act;
  if (!fn) return false;
  fn(what);
  return true;
}

QWidget* shownwindow(sidewindow w) {
  const shownfn& f = windows()[std::size_t(w)].shown;
  // The shown callback is optional at registration, so an empty one counts as no window.
  return f ? f() : nullptr;
}

const char* commandname(windowcommand c) {
  for (const commandinfo& i : kcommands)
    if (i.command == c) return i.name;
  return "";
}

void registercommand(windowcommand c, std::function<void()> fn) { commands()[c] = std::move(fn); }
void unregistercommand(windowcommand c) { commands().erase(c); }

bool runcommand(windowcommand c) {
  calls().push_back(commandname(c));
  auto it = commands().find(c);
  if (it == commands().end()) return false;
  // Copied so that the callable stays alive if the command unregisters itself while it runs.
  std::function<void()> fn = it->second;
  fn();
  return true;
}

bool openbyname(const std::string& name) {
  // A side window's name settles the search: if that window is not registered the result is false,
  // and the commands are not tried.
  if (auto w = sidewindowof(name)) return callwindow(*w);
  windowcommand c;
  return commandof(name, c) && runcommand(c);
}

bool hasname(const std::string& name) {
  if (auto w = sidewindowof(name)) return haswindow(*w);
  windowcommand c;
  return commandof(name, c) && commands().count(c) > 0;
}

const std::vector<std::string>& openercalls() { return calls(); }
void clearopenercalls() { calls().clear(); }

}  // namespace zelvan
