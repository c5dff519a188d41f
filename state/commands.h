// The command table's names and numbers. Every routine of the calculator is
// listed once in state/commands.def with the layer that defines it; this
// header numbers them (`rid`), so the key handlers, XEQ by name, user keys
// and program steps name a routine without depending on the layer that
// implements it. Running one goes through the table the session binds at
// start-up (session/routines.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zelvan {

using routinefn = void (*)();

// A routine's number. `none` names no routine (a key or row without one).
enum class rid : unsigned short {
  none,
#define ROUTINE(layer, n) n,
#define NOTYET(n) n,
#include "state/commands.def"
#undef ROUTINE
#undef NOTYET
};

const char* routinename(rid r);  // "" for none
// Listed but not built yet.
bool notyet(rid r);
// Exact lookup by name; rid::none when no routine has that name.
rid findrid(std::string_view name);
// Every listed routine, none excluded.
std::vector<rid> allroutines();

// The routine's function; nullptr for `none`, for a name whose function is
// not built yet, and before the session has bound the table.
routinefn routineof(rid r);
routinefn findroutine(std::string_view name);
// The session hands its table down here: one function per rid, indexed by
// the rid's number.
void bindroutines(const routinefn* table, int count);

// Runs the routine. A name not built yet, or `none`, runs nothing and shows
// "NONEXISTENT" (a running program stops); false then. Either way the name is
// remembered as the last call.
bool callroutine(rid r);
// The same by name (for names typed by the user); an unknown name is
// "NONEXISTENT" too.
bool callroutine(std::string_view name);

// The names called since the last clearcalls(), oldest first (for tests of
// the dispatch).
const std::vector<std::string>& routinecalls();
void clearcalls();

}  // namespace zelvan
