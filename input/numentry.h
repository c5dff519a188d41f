// Number entry: the digit, point, EEX, CHS and back-arrow keys build a
// number in the display (run mode), behind the next step number (program
// mode) or as the digits of a parameter prompt.
#pragma once

#include <string>

namespace zelvan {

// One key of an entry: "0" ... "9", ".", "E" (EEX) or "BACK". Starts or
// continues the entry; does not redraw.
void entranum(const std::string& key);
// Ends a run-mode entry by writing the typed number into X (nothing when no
// entry is open). An entry that was started in program mode is recorded as
// a step instead, and a parameter prompt's digits never reach X.
void disptox();
// CHS: the sign of the typed mantissa or exponent, or of X when nothing is
// being typed.
void chs();
// The tentative completion of user mode: the entry is saved, completed into
// X, and restored (X included) when the key turns out to have no assignment
// and no local label.
void savebeforedisptox();
void nulldisptox();
// Removes the cursor from displayx: a trailing "___", "__" or "_".
void del_underscore();
// Completes a parameter prompt whose last digit has been typed.
void endnumber();

// EEX in program mode: the exponent is typed inline, "E" after the
// mantissa. With no number being typed it starts one with mantissa 1.
void eexprogram();
// Back-arrow on a program-mode number entry: the last typed character goes;
// the entry is dropped (no step recorded) when nothing is left of it.
void backprogram();

// True while the number being typed was started in program mode (it will
// become a step, not X).
bool programentry();
// The entry state back to rest after an entry has been written out.
void endentry();


// Program mode: the number or text being keyed becomes a step.
void disptoprg();

}  // namespace zelvan
