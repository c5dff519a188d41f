/*
 * Holds the table of routine names, argument kinds and lift effects, and runs routines by number
 * or by name. A call by name is looked up in a sorted index and passed on by number; a call by
 * number decodes its argument from the shared command text when the routine takes one. The
 * function itself comes from a table bound separately, so nothing can run before bindroutines.
 * Whatever comes back, including the failure for a missing function, goes through actonoutcome,
 * which updates the calculator state.
 */
#include "state/commands.h"

#include <algorithm>
#include <utility>

#include "state/calcstate.h"
#include "state/modes.h"
#include "state/operation.h"

namespace zelvan {

namespace {

struct entry {
  const char* name;
  argkind arg;
  liftkind lift;
  bool notyet;
};

// Indexed by routine_id: the same list in the same order as the enumeration.
const entry kentries[] = {
    {"", argkind::none, liftkind::neutral, false},
#define COMMAND(layer, fn, name, arg, lift) {name, argkind::arg, liftkind::lift, false},
#define ROUTINE(layer, n) {#n, argkind::none, liftkind::byroutine, false},
#define NOTYET(n) {#n, argkind::none, liftkind::neutral, true},
#include "state/commands.def"
#undef COMMAND
#undef ROUTINE
#undef NOTYET
};
constexpr int kcount = int(sizeof kentries / sizeof kentries[0]);

const routinefn* g_table = nullptr;
int g_tablesize = 0;

// Names sorted for lookup, built once from the table.
const std::vector<std::pair<std::string_view, routine_id>>& byname() {
  // Starts at 1 so that the empty name of `none` is not indexed. The views point at string
  // literals in kentries, so they stay valid for the whole run.
  static const auto v = [] {
    std::vector<std::pair<std::string_view, routine_id>> s;
    for (int i = 1; i < kcount; ++i) s.emplace_back(kentries[i].name, routine_id(i));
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
  // Keeps the log bounded: at 10001 entries the oldest 5000 go, leaving 5001 before the new name
  // is added.
  if (c.size() > 10000) c.erase(c.begin(), c.begin() + 5000);
  c.emplace_back(name);
}

void showerror(const std::string& message) {
  cs.operation_failed = true;
  cs.message_shown = true;
  cs.view_shown = true;
  cs.message_text = message;
}

bool isdigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string_view parameterof(std::string_view commandtext) {
  size_t b = commandtext.find(' ');
  if (b != std::string_view::npos) return commandtext.substr(b + 1);
  // A step written without its blank («X<>05»): the digits that end it.
  size_t d = commandtext.size();
  while (d > 0 && isdigit(commandtext[d - 1])) --d;
  // The result is a view into the caller's text and must not outlive it. A text made only of
  // digits gives "", since no command name would be left before them.
  return d > 0 ? commandtext.substr(d) : std::string_view();
}

// Peels prefixes in order: «IND ST Y» sets indirect, then stack 'Y', and leaves number at -1. A
// lone «X» without IND is not taken as a stack register; it stays in `text`, as a label would.
argument decodeargument(std::string_view parameter) {
  argument a;
  a.text = std::string(parameter);
  std::string_view p = parameter;
  while (!p.empty() && p.front() == ' ') p.remove_prefix(1);
  if (p.substr(0, 4) == "IND ") {
    a.indirect = true;
    p.remove_prefix(4);
  }
  if (p.substr(0, 3) == "ST " && p.size() >= 4) {
    a.stack = p[3];
    return a;
  }
  // A bare stack letter after IND («IND X»), as some steps write it.
  if (a.indirect && p.size() == 1 && !isdigit(p[0])) {
    a.stack = p[0];
    return a;
  }
  if (!p.empty() && isdigit(p[0])) {
    long n = 0;
    // The bound stops after nine significant digits, so n is at most 999999999 and fits a 32-bit
    // int.
    for (size_t i = 0; i < p.size() && isdigit(p[i]) && n < 100000000; ++i) n = n * 10 + (p[i] - '0');
    a.number = int(n);
  }
  return a;
}

void bindroutines(const routinefn* table, int count) {
  // Only the pointer is kept, so the caller's table must stay alive as long as routines are looked
  // up.
  g_table = table;
  g_tablesize = count;
}

routinefn routineof(routine_id r) {
  int i = int(r);
  // Before binding g_tablesize is 0, so every number yields nullptr.
  return i > 0 && i < kcount && i < g_tablesize ? g_table[i] : nullptr;
}

routinefn findroutine(std::string_view name) { return routineof(find_routine_id(name)); }

const char* routinename(routine_id r) {
  int i = int(r);
  return i >= 0 && i < kcount ? kentries[i].name : "";
}

argkind routineargument(routine_id r) {
  int i = int(r);
  return i > 0 && i < kcount ? kentries[i].arg : argkind::none;
}

liftkind routinelift(routine_id r) {
  int i = int(r);
  return i > 0 && i < kcount ? kentries[i].lift : liftkind::neutral;
}

bool notyet(routine_id r) {
  int i = int(r);
  return i > 0 && i < kcount && kentries[i].notyet;
}

routine_id find_routine_id(std::string_view name) {
  const auto& v = byname();
  auto it = std::lower_bound(v.begin(), v.end(), name,
                             [](const auto& e, std::string_view n) { return e.first < n; });
  return it != v.end() && it->first == name ? it->second : routine_id::none;
}

std::vector<routine_id> allroutines() {
  std::vector<routine_id> v;
  for (int i = 1; i < kcount; ++i) v.push_back(routine_id(i));
  return v;
}

void actonoutcome(routine_id r, const outcome& o) {
  if (o.what == outcome::kind::error) {
    // Flag 25, error ignore: the error is not shown and does not stop a
    // run; the flag is used up and the lift stays as it was, so a program
    // tests FC? 25 and goes on.
    if (flagset(kflagerrorignore)) {
      clearflag(kflagerrorignore);
      return;
    }
    showerror(o.message);
    return;
  }
  switch (routinelift(r)) {
    case liftkind::enables: cs.lift_enabled = true; break;
    case liftkind::disables: cs.lift_enabled = false; break;
    case liftkind::neutral:
    case liftkind::byroutine: break;
  }
  if (o.what == outcome::kind::skip) requestskip();
  else if (o.what == outcome::kind::stop) cs.stop_requested = true;
}

bool callroutine(routine_id r, const argument& a) {
  // Logged before the lookup, so a call that finds no function is recorded too.
  remember(routinename(r));
  routinefn fn = routineof(r);
  if (!fn) {
    // Passing `none` leaves the lift neutral, and flag 25 can suppress this error like any other.
    actonoutcome(routine_id::none, outcome::fail("NONEXISTENT"));
    return false;
  }
  runroutine(r, fn, a);
  // True means the function ran, even if its outcome was an error.
  return true;
}

bool callroutine(routine_id r) {
  // A routine without a parameter gets an empty argument, whatever command_text still holds.
  if (routineargument(r) == argkind::none) return callroutine(r, argument{});
  return callroutine(r, decodeargument(parameterof(cs.command_text)));
}

bool callroutine(std::string_view name) {
  routine_id r = find_routine_id(name);
  if (r == routine_id::none) {
    // Logged here because the typed name would otherwise be lost; a known name is logged once, by
    // the call below.
    remember(name);
    actonoutcome(routine_id::none, outcome::fail("NONEXISTENT"));
    return false;
  }
  return callroutine(r);
}

const std::vector<std::string>& routinecalls() { return calls(); }
void clearcalls() { calls().clear(); }

}  // namespace zelvan
