// The program runner.
#pragma once

#include <string>

namespace zelvan {

// Runs the program from the pointer until it stops.
void prog();
// A run started by the user: the running indicator on show, then prog().
void startrun();
// SST in run mode: one step.
void singlesst();

// The skip of a program test, ISG or DSE that decides to leave out the next
// step: its own trace line, the next one suppressed, the pointer one step on.
void skipnextstep();

// Step functions that read their parameter from `preslinea`.
void prisg();
void prdse();
void prview();
void prprompt();
void pse();
// XEQ and RTN inside a program: push and pop of the return stack.
void prxeq();
void prrtn();
// A number step: X takes the number of `preslinea`.
void prentrax();

// How often a running program commits its changes, in milliseconds (10
// by default; benchmarks raise it to measure the loop without the store).
void setcommitinterval(int ms);

// The text a number step puts into X.
std::string numberstepvalue(const std::string& text);
// A run started from the keyboard ends: the running indicator goes, unless
// PROMPT (or, when `keepview`, a VIEW message) is left on show.
void afterrun(bool keepview);

}  // namespace zelvan
