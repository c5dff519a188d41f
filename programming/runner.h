// The program runner.
#pragma once

namespace zelvan {

// Runs the program from the pointer until it stops.
void prog();
// SST in run mode: one step.
void singlesst();

}  // namespace zelvan
