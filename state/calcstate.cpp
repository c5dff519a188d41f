#include "state/calcstate.h"

#include <charconv>
#include <cstdio>
#include <functional>
#include <unordered_map>

namespace zelvan {

calcstate cs;

namespace {

std::string totext(const std::string& v) { return v; }
std::string totext(bool v) { return v ? "true" : "false"; }
std::string totext(int v) { return std::to_string(v); }
std::string totext(std::int64_t v) { return std::to_string(v); }
std::string totext(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

bool fromtext(const std::string& s, std::string& v) { v = s; return true; }
bool fromtext(const std::string& s, bool& v) {
  if (s == "true" || s == "1") { v = true; return true; }
  if (s == "false" || s == "0") { v = false; return true; }
  return false;
}
template <typename T>
bool fromnumber(const std::string& s, T& v) {
  T tmp{};
  auto r = std::from_chars(s.data(), s.data() + s.size(), tmp);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
  v = tmp;
  return true;
}
bool fromtext(const std::string& s, int& v) { return fromnumber(s, v); }
bool fromtext(const std::string& s, std::int64_t& v) { return fromnumber(s, v); }
bool fromtext(const std::string& s, double& v) { return fromnumber(s, v); }

struct accessor {
  std::function<std::string()> get;
  std::function<bool(const std::string&)> set;
};

const std::vector<std::pair<std::string, accessor>>& table() {
  static const std::vector<std::pair<std::string, accessor>> t = [] {
    std::vector<std::pair<std::string, accessor>> r = {
#define ZELVAN_ACCESSOR(type, name, init)                                      \
  {#name, accessor{[] { return totext(cs.name); },                             \
                   [](const std::string& s) { return fromtext(s, cs.name); }}},
        ZELVAN_CALCSTATE(ZELVAN_ACCESSOR)
#undef ZELVAN_ACCESSOR
    };
    // The open flags by the names they have always answered to.
    for (const sidewindowinfo& w : sidewindowlist()) {
      const sidewindow id = w.window;
      r.push_back({w.flag, accessor{[id] { return totext(cs.open[id]); },
                                    [id](const std::string& s) { return fromtext(s, cs.open[id]); }}});
    }
    return r;
  }();
  return t;
}

const std::unordered_map<std::string, const accessor*>& index() {
  static const auto m = [] {
    std::unordered_map<std::string, const accessor*> r;
    for (auto& [n, a] : table()) r[n] = &a;
    return r;
  }();
  return m;
}

}  // namespace

bool calcstate_get(const std::string& name, std::string& value) {
  auto it = index().find(name);
  if (it == index().end()) return false;
  value = it->second->get();
  return true;
}

bool calcstate_set(const std::string& name, const std::string& value) {
  auto it = index().find(name);
  if (it == index().end()) return false;
  return it->second->set(value);
}

std::vector<std::string> calcstate_names() {
  std::vector<std::string> r;
  for (auto& [n, a] : table()) r.push_back(n);
  return r;
}

void defaultstatus() {
  cs.entrandopar = "NO";
  cs.entrandonumero = "NO";
  cs.anchomax = cs.widthmax;
  cs.ancho = 0;
  cs.withindirect = "NO";
  cs.withstack = "NO";
  cs.mantisa = 0;
  cs.exp_entra = 0;
  cs.contxeq = false;
  cs.allowedkeys = ZELVAN_ALLKEYS;
}

}  // namespace zelvan
