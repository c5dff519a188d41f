/*
 * Turns the routine list into a table indexed by rid and runs routines from it. A call by name
 * goes through a sorted index to a rid and then to callroutine, which logs the name and either
 * runs the function or sets the error state in cs. The list is included several times with
 * different macros, so the numbering holds only while each inclusion yields its entries in the
 * same order.
 */
#include "core/routines.h"

#include <algorithm>
#include <utility>

#include "core/calcstate.h"

namespace zelvan {

namespace {

struct entry {
  const char* name;
  routinefn fn;
};

// Indexed by rid: the same list in the same order as the enumeration.
const entry ktable[] = {
    {"", nullptr},
#define ROUTINE(n) {#n, &n},
#define NOTYET(n) {#n, nullptr},
#include "core/routinelist.def"
#undef ROUTINE
#undef NOTYET
};
constexpr int kcount = int(sizeof ktable / sizeof ktable[0]);

// Slot 0 is none, so counting starts at 1. ROUTINE entries just advance the counter; NOTYET
// entries are marked, which tells them apart from none, whose function is null too.
bool isnotyet(int i) {
  static const std::vector<bool> marks = [] {
    std::vector<bool> m(kcount, false);
    int i = 1;
#define ROUTINE(n) ++i;
#define NOTYET(n) m[i++] = true;
#include "core/routinelist.def"
#undef ROUTINE
#undef NOTYET
    return m;
  }();
  return marks[i];
}

// Names sorted for lookup, built once from the table.
const std::vector<std::pair<std::string_view, rid>>& byname() {
  static const auto v = [] {
    std::vector<std::pair<std::string_view, rid>> s;
    for (int i = 1; i < kcount; ++i) s.emplace_back(ktable[i].name, rid(i));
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
  // Keeps the log bounded: the 10002nd call first drops the 5000 oldest names.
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

routinefn routineof(rid r) {
  int i = int(r);
  return i > 0 && i < kcount ? ktable[i].fn : nullptr;
}

const char* routinename(rid r) {
  int i = int(r);
  return i >= 0 && i < kcount ? ktable[i].name : "";
}

bool notyet(rid r) {
  int i = int(r);
  return i > 0 && i < kcount && isnotyet(i);
}

rid findrid(std::string_view name) {
  const auto& v = byname();
  auto it = std::lower_bound(v.begin(), v.end(), name,
                             [](const auto& e, std::string_view n) { return e.first < n; });
  // The search stops at the first name not below the wanted one, which may be another name.
  return it != v.end() && it->first == name ? it->second : rid::none;
}

routinefn findroutine(std::string_view name) { return routineof(findrid(name)); }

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
  // An unknown name is logged here as typed; a known one is logged by the call below.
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
