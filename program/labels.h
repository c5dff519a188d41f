// Labels of program memory: the index of the LBL steps, built from the
// decoded steps, the label a GTO or XEQ names, and the searches.
#pragma once

#include <string_view>
#include <vector>

#include "program/decodedsteps.h"

namespace zelvan {

// Finds a label as the HP-41 does. A local label (two digits, a letter) is
// looked for in the program the pointer stands in only: from the step after
// the pointer to its END, then from its top to the pointer. A global label
// (a name in double quotes) is the one nearest the bottom of program
// memory. Returns the record, 0 when there is none; the pointer does not
// move.
int findlabel(std::string_view label, bool numeric);
// A local label counted from the top of program memory; a global one as
// findlabel. 0 when there is none.
int firstlabel(std::string_view label, bool numeric);
// The first and last records of the program that record `rec` stands in:
// programs end with an END step, the last one with the last step. Record 0
// counts as the first step.
void programbounds(int rec, int& start, int& end);
// GTO ..: the last program is ended with END when it has none, and the
// pointer goes to that END, after which the next keyed step starts a new
// program at the bottom of memory.
void go_to_new_program();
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
