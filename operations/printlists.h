// The printer's listings: program steps from the pointer (LIST), the status
// and flags (PRFLAGS), the user key assignments (PRKEYS). Each prints
// nothing while the printer window is closed.
#pragma once

#include <string>

#include "state/commands.h"

namespace zelvan {

// Step n as LIST prints it: «12 RCL 05», a global label marked «01*LBL "A"».
std::string listed_step(int n);

// LIST: the count keyed at its prompt (LIST _ _ _), or X as a program step;
// the steps from the pointer, ending after the END of that program. The
// pointer stays where it was.
outcome list_program_steps(const argument& count);
// PRFLAGS: "STATUS:", SIZE, SREG, the angle mode, the display format,
// "FLAGS:" and flags 00 to 55 ten to a line.
outcome print_flags(const argument&);
// PRKEYS: one line per assigned key, its code and name; "NONE" when no key
// is assigned.
outcome print_key_assignments(const argument&);

}  // namespace zelvan
