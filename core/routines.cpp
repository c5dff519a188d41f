#include "core/routines.h"

#include <unordered_map>

namespace zelvan {

namespace {
std::unordered_map<std::string, routinefn>& table() {
  static std::unordered_map<std::string, routinefn> t;
  return t;
}
std::vector<std::string>& calls() {
  static std::vector<std::string> c;
  return c;
}
}  // namespace

void defroutine(std::string_view name, routinefn fn) { table()[std::string(name)] = fn; }

routinefn findroutine(std::string_view name) {
  auto it = table().find(std::string(name));
  return it == table().end() ? nullptr : it->second;
}

bool callroutine(std::string_view name) {
  auto& c = calls();
  if (c.size() > 10000) c.erase(c.begin(), c.begin() + 5000);
  c.emplace_back(name);
  routinefn fn = findroutine(name);
  if (!fn) return false;
  fn();
  return true;
}

const std::vector<std::string>& routinecalls() { return calls(); }
void clearcalls() { calls().clear(); }

}  // namespace zelvan
