// XEQ, GTO and LBL by name, and running from labels.
#pragma once

#include <string>
#include <vector>

#include "state/commands.h"

namespace zelvan {

// Ends the name entry of an XEQ, GTO or LBL prompt (the second ALPHA).
void finish_name_entry();
// Runs the program from the pointer as R/S does, for a label just found
// (and for the automatic start of flag 11).
outcome run_from_label(const argument&);
// User mode: runs the program from the label of a key, when there is one:
// the local label of the key's letter ("A"), or the global label a user key
// is assigned (the name in double quotes); sets `local_label_found`.
void run_label_of_key(const std::string& label);

// Runs a name of the run-mode XEQ table as XEQ does from the keyboard
// (a name with a parameter opens its prompt). False when the name is not
// in the table.
bool run_xeq_name(const std::string& name);
// The program file NAME.prg (any case) in the working folder or else in
// `programs`; "" when there is none or the name cannot be a file name.
std::string programfile(const std::string& name);

// EVAL: the name in alpha runs as XEQ by name runs it.
outcome evaluate_alpha(const argument&);

// SEED: the generator seeded with X, and its first number into X, lifting
// the stack; RAND: its next number into X the same way.
outcome seed_random(const argument&);
outcome random_number(const argument&);
// XEQ "EEX": a number entry begun with its exponent.
outcome start_exponent(const argument&);

}  // namespace zelvan
