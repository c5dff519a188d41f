#include "state/commands.h"

#include <algorithm>
#include <utility>

#include "state/calcstate.h"

namespace zelvan {

namespace {

// Indexed by rid: the same list in the same order as the enumeration.
const char* const knames[] = {
    "",
#define ROUTINE(layer, n) #n,
#define NOTYET(n) #n,
#include "state/commands.def"
#undef ROUTINE
#undef NOTYET
};
constexpr int kcount = int(sizeof knames / sizeof knames[0]);

const bool knotyet[] = {
    false,
#define ROUTINE(layer, n) false,
#define NOTYET(n) true,
#include "state/commands.def"
#undef ROUTINE
#undef NOTYET
};

const routinefn* g_table = nullptr;
int g_tablesize = 0;

// Names sorted for lookup, built once from the table.
const std::vector<std::pair<std::string_view, rid>>& byname() {
  static const auto v = [] {
    std::vector<std::pair<std::string_view, rid>> s;
    for (int i = 1; i < kcount; ++i) s.emplace_back(knames[i], rid(i));
    std::sort(s.begin(), s.end());
    return s;
  }();
  return v;
}

std::vector<std::string>& calls() {
  static std::vector<std::string> c;
  return c;
}

void remember(std::string_view name) {
  auto& c = calls();
  if (c.size() > 10000) c.erase(c.begin(), c.begin() + 5000);
  c.emplace_back(name);
}

void nonexistent() {
  cs.hayerror = true;
  cs.msgstatus = true;
  cs.viewstatus = true;
  cs.msgsent = "NONEXISTENT";
}

}  // namespace

void bindroutines(const routinefn* table, int count) {
  g_table = table;
  g_tablesize = count;
}

routinefn routineof(rid r) {
  int i = int(r);
  return i > 0 && i < kcount && i < g_tablesize ? g_table[i] : nullptr;
}

routinefn findroutine(std::string_view name) { return routineof(findrid(name)); }

const char* routinename(rid r) {
  int i = int(r);
  return i >= 0 && i < kcount ? knames[i] : "";
}

bool notyet(rid r) {
  int i = int(r);
  return i > 0 && i < kcount && knotyet[i];
}

rid findrid(std::string_view name) {
  const auto& v = byname();
  auto it = std::lower_bound(v.begin(), v.end(), name,
                             [](const auto& e, std::string_view n) { return e.first < n; });
  return it != v.end() && it->first == name ? it->second : rid::none;
}

std::vector<rid> allroutines() {
  std::vector<rid> v;
  for (int i = 1; i < kcount; ++i) v.push_back(rid(i));
  return v;
}

bool callroutine(rid r) {
  remember(routinename(r));
  routinefn fn = routineof(r);
  if (!fn) {
    nonexistent();
    return false;
  }
  fn();
  return true;
}

bool callroutine(std::string_view name) {
  rid r = findrid(name);
  if (r == rid::none) {
    remember(name);
    nonexistent();
    return false;
  }
  return callroutine(r);
}

const std::vector<std::string>& routinecalls() { return calls(); }
void clearcalls() { calls().clear(); }

}  // namespace zelvan
