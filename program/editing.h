// Program memory from the keyboard: the step display, deleting the step at
// the pointer, and the commands that move the pointer or clear steps.
#pragma once

#include <string>

#include "state/commands.h"

namespace zelvan {

// The display text for the step at the pointer.
void show_current_step();
// Back-arrow in program mode: the step at the pointer is deleted and the
// pointer goes to the step before it (before the first step: to step 1).
void delete_current_step();

// SST and BST in program mode: the pointer one step on or back inside the
// current program, through its step 00.
outcome step_forward(const argument&);
outcome step_back(const argument&);
// GTO and XEQ nn from the keyboard: the pointer onto the label («05», «IND
// 12», «IND X»), searched after the pointer and wrapping; pending returns are
// abandoned.
outcome go_to_label(const argument& label);
// GTO. nnn: the pointer onto step nnn of the current program (000: its
// step 00), its last step when there is none.
outcome go_to_step(const argument& step);
// DEL nnn: nnn steps deleted from the pointer on, stopping before the END
// of the current program.
outcome delete_steps(const argument& count);
// CLP: opens the prompt "CLP _" for the name of the program to clear.
outcome clear_program(const argument&);
// The end of the CLP prompt: the program holding the global label `name`
// (the current program for an empty name) is cleared, from the step after
// the END before it to its own END. "NONEXISTENT" when there is no such
// label; refused while several instances run.
outcome clear_named_program(const std::string& name);
// RTN from the keyboard: the pointer onto step 1.
outcome go_to_top(const argument&);

}  // namespace zelvan
