#include "session/routines.h"

#include "input/numentry.h"
#include "program/runner.h"
#include "state/operation.h"

namespace zelvan {

#define ROUTINE(layer, n) void n();
#define NOTYET(n)
#include "state/commands.def"
#undef ROUTINE
#undef NOTYET

namespace {

// Indexed by rid, in the order of the enumeration.
const routinefn ktable[] = {
    nullptr,
#define ROUTINE(layer, n) &n,
#define NOTYET(n) nullptr,
#include "state/commands.def"
#undef ROUTINE
#undef NOTYET
};

}  // namespace

void bindcommandtable() {
  bindroutines(ktable, int(sizeof ktable / sizeof ktable[0]));
  // The calls the lower layers make upward.
  setskiphandler(skipnextstep);
  setfinishentryhandler(disptox);
}

// Bound as soon as the program is loaded, so that nothing that runs before
// start-up (a test, a benchmark) finds the table empty.
namespace {
const bool kbound = (bindcommandtable(), true);
}

}  // namespace zelvan
