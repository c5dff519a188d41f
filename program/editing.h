// Program memory: the template store, its pointer and step editing.
#pragma once

#include <string>

namespace zelvan {

// The display text for the step at the pointer.
void poneprg();
// The number of the step an insertion would create, with a trailing blank.
std::string sigpaso();
// Inserts a step after the pointer; the pointer moves to it.
void insertapaso(const std::string& text);
// Records the number or alpha text being keyed in program mode as a step.
void eliminapaso();
void sst();
void bst();
void prgto();
void prgtodot();
void delsteps();
void clp();
void rtn();

}  // namespace zelvan
