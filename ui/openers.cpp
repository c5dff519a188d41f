#include "ui/openers.h"

#include <map>

namespace zelvan {

namespace {
std::map<std::string, openerfn>& table() {
  static std::map<std::string, openerfn> t;
  return t;
}
std::vector<std::string>& calls() {
  static std::vector<std::string> c;
  return c;
}
}  // namespace

void registeropener(const std::string& name, openerfn fn) { table()[name] = std::move(fn); }
void unregisteropener(const std::string& name) { table().erase(name); }
bool hasopener(const std::string& name) { return table().count(name) > 0; }

bool callopener(const std::string& name, const std::string& what) {
  // Refreshes come with every redraw; only real requests are worth keeping.
  if (what != "refresh") calls().push_back(what == "open" ? name : name + " " + what);
  auto it = table().find(name);
  if (it == table().end()) return false;
  // A copy: the opener may unregister itself while it runs.
  openerfn fn = it->second;
  fn(what);
  return true;
}

const std::vector<std::string>& openercalls() { return calls(); }
void clearopenercalls() { calls().clear(); }

}  // namespace zelvan
