// The command table bound: every name of state/commands.def to its function,
// at compile time. A listed name without its function does not link.
#pragma once

#include "state/commands.h"

namespace zelvan {

// Hands the table down to every layer (state/commands.h). Start-up does it
// before anything runs; doing it again does no harm.
void bindcommandtable();

}  // namespace zelvan
