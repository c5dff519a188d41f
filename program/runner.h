// The program runner.
#pragma once

#include <string>

#include "state/commands.h"
// numberstepvalue, the text a number step puts into X.
#include "program/decodedsteps.h"

namespace zelvan {

// Runs the program from the pointer until it stops.
void run_program();
// A run started by the user: the running indicator on show, then run_program().
void start_run();
// A run started from the keyboard ends: the running indicator goes, unless
// PROMPT (or, when `keepview`, a VIEW message) is left on show.
void finish_keyboard_run(bool keepview);

// The skip of a program test, ISG or DSE that decides to leave out the next
// step: its own trace line, the next one suppressed, the pointer one step on.
// The command table hands it down as what a skip outcome does.
void skip_next_step();

// How often a running program commits its changes, in milliseconds (10
// by default; benchmarks raise it to measure the loop without the store).
void setcommitinterval(int ms);

// --- the runner's commands ----------------------------------------------------

// SST in run mode: one step.
outcome run_one_step(const argument&);
// ISG and DSE: the counter ccccc.fffii of the register counted up or down;
// in a running program the next step is skipped when the count has passed
// fff (ISG) or reached it (DSE).
outcome increment_skip_if_greater(const argument& reg);
outcome decrement_skip_if_less_or_equal(const argument& reg);
// VIEW: the register as a message (with the VIEW pause in a program).
outcome view_register(const argument& reg);
// PROMPT: alpha on show, scrolled when it is longer than the display.
outcome prompt_alpha(const argument&);
// PSE: the timed pause of a running program.
outcome pause_run(const argument&);
// XEQ and RTN inside a program: push and pop of the return stack.
outcome call_label(const argument& label);
outcome return_from_call(const argument&);
// A number step: X takes the number.
outcome enter_number_step(const argument& number);

}  // namespace zelvan
