// Labels of program memory: the index of the LBL steps, built from the
// decoded steps, the label a GTO or XEQ names, and the searches.
#pragma once

#include <string_view>
#include <vector>

#include "program/decodedsteps.h"

namespace zelvan {

// Finds the label after the pointer, wrapping once to step 1 and ending
// with the step the search started from. Returns the record, 0 when there
// is none; the pointer does not move.
int findlabel(std::string_view label, bool numeric);
// The first such label counted from the top; 0 when there is none.
int firstlabel(std::string_view label, bool numeric);
// The record numbers of all LBL steps, in order (kept between changes of
// program memory).
const std::vector<int>& labelsteps();

// The label a GTO or XEQ parameter names: two digits («05»), IND and a
// register whose value names it («IND 12», «IND X»), or a local letter or a
// global name with its double quotes.
labelref labelof(std::string_view parameter);
// The same for a whole GTO or XEQ text («GTO 05», «XEQ IND 12»), whose
// parameter starts at its 5th character.
labelref readlabel(std::string_view text);
// The record of the label (the search of findlabel, or the first one from
// the top); 0 when there is none or nothing can be read.
int labelrecord(const labelref& l, bool fromtop = false);
// Moves the pointer onto the label. Without it the failure shows as a
// failing routine's does ("NONEXISTENT", the error state set) and the
// pointer is left where it was.
bool gotolabel(const labelref& l, bool fromtop = false);

}  // namespace zelvan
