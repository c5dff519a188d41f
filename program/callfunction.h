// A global label run as a function, for the functions of the lower layers
// that evaluate a user's program (the printer's plots): the program runs
// from the label until its RTN or END, with its own empty return stack, and
// the pointer and the caller's returns are as they were afterwards.
#pragma once

#include <string>

namespace zelvan {

// False when the label is missing (NONEXISTENT on show) or the program
// failed or was stopped by the user (its message on show).
bool run_label_as_function(const std::string& name);

}  // namespace zelvan
