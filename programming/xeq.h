// XEQ, GTO and LBL by name, and running from labels.
#pragma once

#include <string>

namespace zelvan {

void endxeq();
void xeqnumlabel();
// User mode: runs the program from the local label named by a key's letter,
// when there is one; sets `existlabel`.
void xeqalphalabel(const std::string& label);

}  // namespace zelvan
