// Routines by name. Every function of the calculator that takes its
// arguments from the stack and the calculator state registers itself here
// under its procedure name ("seno", "mas", "clsigma"), so the key handlers,
// XEQ by name, user keys and program steps can all reach it by name without
// depending on the subsystem that implements it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zelvan {

using routinefn = void (*)();

// Registers a routine; a later registration of the same name wins.
void defroutine(std::string_view name, routinefn fn);
routinefn findroutine(std::string_view name);
// Runs the named routine. Returns false, doing nothing, when no routine of
// that name exists (yet). Either way the name is remembered as the last call.
bool callroutine(std::string_view name);
// The names called since the last clearcalls(), oldest first (for tests of
// the dispatch).
const std::vector<std::string>& routinecalls();
void clearcalls();

// Registers at load time: static const routinereg r("seno", seno);
struct routinereg {
  routinereg(std::string_view name, routinefn fn) { defroutine(name, fn); }
};

}  // namespace zelvan
