// The execution trace: one line per executed program step.
#pragma once

namespace zelvan {

// Writes the trace line of the step at the program pointer (or only drops
// the leave-out mark `skiptrace`).
void tracewri();

}  // namespace zelvan
