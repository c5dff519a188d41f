// Number entry: the digit, point, EEX, CHS and back-arrow keys build a
// number in the display (run mode), behind the next step number (program
// mode) or as the digits of a parameter prompt.
#pragma once

#include <string>

#include "state/commands.h"

namespace zelvan {

// One key of an entry: "0" ... "9", ".", "E" (EEX) or "BACK". Starts or
// continues the entry; does not redraw.
void type_number_key(const std::string& key);
// Ends a run-mode entry by writing the typed number into X (nothing when no
// entry is open). An entry that was started in program mode is recorded as
// a step instead, and a parameter prompt's digits never reach X.
void end_number_entry();
// CHS: the sign of the typed mantissa or exponent, or of X when nothing is
// being typed.
outcome change_sign(const argument&);
// The tentative completion of user mode: the entry is saved, completed into
// X, and restored (X included) when the key turns out to have no assignment
// and no local label.
void save_entry_state();
void restore_entry_state();
// Removes the cursor from display_text: a trailing "___", "__" or "_".
void remove_cursor();

// EEX in program mode: the exponent is typed inline, "E" after the
// mantissa. With no number being typed it starts one with mantissa 1.
void exponent_in_program_entry();
// Back-arrow on a program-mode number entry: the last typed character goes;
// the entry is dropped (no step recorded) when nothing is left of it.
void back_arrow_in_program_entry();

// True while the number being typed was started in program mode (it will
// become a step, not X).
bool entering_program_number();
// The entry state back to rest after an entry has been written out.
void reset_number_entry();

// Program mode: the number or text being keyed becomes a step.
void record_entry_as_step();

}  // namespace zelvan
