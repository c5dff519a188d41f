// The command table's routines, bound at compile time. Every function of the
// calculator that takes its arguments from the stack and the calculator state
// is listed once in the routines.def file of its folder (see
// core/routinelist.def); this header declares them all and numbers them, so
// the key handlers, XEQ by name, user keys and program steps reach a routine
// through its `rid` without depending on the subsystem that implements it. A
// listed name without its function does not link; a misspelt name does not
// compile.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zelvan {

using routinefn = void (*)();

#define ROUTINE(n) void n();
#define NOTYET(n)
#include "core/routinelist.def"
#undef ROUTINE
#undef NOTYET

// A routine's number. `none` names no routine (a key or row without one).
enum class rid : unsigned short {
  none,
#define ROUTINE(n) n,
#define NOTYET(n) n,
#include "core/routinelist.def"
#undef ROUTINE
#undef NOTYET
};

// The routine's function; nullptr for `none` and for a name whose function
// is not built yet.
routinefn routineof(rid r);
const char* routinename(rid r);  // "" for none
// Listed but not built yet.
bool notyet(rid r);
// Exact lookup by name; rid::none when no routine has that name.
rid findrid(std::string_view name);
routinefn findroutine(std::string_view name);
// Every listed routine, none excluded.
std::vector<rid> allroutines();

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
