// The printer's plots. A plot runs down the paper: the y scale lies across
// the 168 dot columns of a line, from Y MIN at the left margin to Y MAX at
// the right one, and each line is one x value, its point marked with a small
// cross and the axis (the column of the y value AXIS) drawn as a solid line
// through every line.
//
// The parameters: Y MIN, Y MAX and AXIS; for a whole plot also X MIN, X MAX
// and X INC. The programmable functions read them from a block of six
// registers Rbb to Rbb+5 in that order (REGPLOT and PRAXIS use the first
// three), or from the stack (STKPLOT).
#pragma once

#include <string>

#include "state/commands.h"

namespace zelvan {

// The program layer hands down how a global label runs as a function of
// X (false: missing, failed or stopped, its message on show).
void set_function_runner(bool (*run)(const std::string& label));

// PRAXIS: with bb in X, the scale line (Y MIN at the left, Y MAX at the
// right) and the axis rule, ticks at the quarters and the axis marked.
outcome print_plot_axis(const argument&);
// REGPLOT: the point y in X, bb in Y.
outcome plot_point_from_registers(const argument&);
// STKPLOT: the point y in X, AXIS in Y, Y MAX in Z, Y MIN in T.
outcome plot_point_from_stack(const argument&);
// PRPLOTP: the function's global label in alpha, bb in X: the label line,
// PRAXIS, then one line for each x from X MIN to X MAX by X INC, the
// function run with x in X and its X plotted.
outcome print_plot_from_registers(const argument&);
// PRPLOT: the same plot, its parameters asked for one after the other
// ("NAME?", "Y MIN?", "Y MAX?", "AXIS?", "X MIN?", "X MAX?", "X INC?"), each
// answered by keying it (the name in alpha mode) and R/S.
outcome print_plot_interactive(const argument&);

// While a PRPLOT prompt is on show (or the answer to it is being keyed),
// R/S answers it: the R/S key asks here before it starts a run.
bool plot_prompt_waiting();
outcome answer_plot_prompt();

}  // namespace zelvan
