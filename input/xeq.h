// XEQ, GTO and LBL by name, and running from labels.
#pragma once

#include <string>
#include <vector>

namespace zelvan {

// Ends the name entry of an XEQ, GTO or LBL prompt (the second ALPHA).
void endxeq();
// Runs the program from the pointer as R/S does, for a label just found.
void xeqnumlabel();
// User mode: runs the program from the local label named by a key's letter,
// when there is one; sets `existlabel`.
void xeqalphalabel(const std::string& label);

// Runs a name of the run-mode XEQ table as XEQ does from the keyboard
// (a name with a parameter opens its prompt). False when the name is not
// in the table.
bool xeqcommand(const std::string& name);
// The program file NAME.prg (any case) in the working folder or else in
// `programs`; "" when there is none or the name cannot be a file name.
std::string programfile(const std::string& name);

// EVAL: the name in alpha runs as XEQ by name runs it.
void eval41();

}  // namespace zelvan
