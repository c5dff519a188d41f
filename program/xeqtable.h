// The one table of the calculator's function names: what XEQ by name runs
// in run mode, which names open a parameter prompt, and how a program step
// is matched and executed by the runner. The dictionary store, the runner
// and XEQ all read this table, so a name cannot mean one thing when keyed
// and another when run.
#pragma once

#include <string_view>
#include <vector>

#include "state/commands.h"

namespace zelvan {

// What a row does as a program step, beyond calling its routine.
enum class stepflow : unsigned char {
  call,    // runs the row's program routine (or its keyboard routine)
  none,    // matched, does nothing
  gto,     // label search, walking indicator, pause
  xeq,     // push the return stack, label search
  rtn,     // pop the return stack or stop
  stop,    // STOP
  getkey,  // start a key wait, stop
  off,     // switch off, stop
  prompt,  // show alpha, stop
  pse,     // timed pause with X on show
  cld,     // clear a VIEW message
  lbl,     // a label: nothing
  getp,    // loads a program; the loop does not advance
  aview,   // AVIEW, then the VIEW pause
};

struct command_row {
  const char* name;       // as keyed and recorded ("SIN", "ENTER^", "X<>Y")
  routine_id keyboard_routine;   // routine run by XEQ from the keyboard (none: nothing)
  int parameter_digits;   // digits its prompt asks for; 0 runs at once
  const char* prefix;     // how a step matches it, in run order (nullptr: not run)
  routine_id step_routine;       // routine as a program step, when it differs (else none)
  stepflow flow;          // behaviour as a program step
  bool in_xeq_table;      // a name of the run-mode XEQ table
};

// Every row: the runner's rows first, in the order steps are matched, then
// the names that XEQ knows but a program step does not run.
const std::vector<command_row>& command_table();
// The rows of the run-mode XEQ table (220 names).
std::vector<const command_row*> xeq_table_rows();
// Exact, case-sensitive lookup of a run-mode XEQ name; trailing blanks do not
// count. nullptr when the name is not in the table.
const command_row* find_xeq_name(std::string_view name);
// The first runner row whose prefix begins the prepared step text (a prefix
// ending in a blank also matches at the end of the text). nullptr: no row.
const command_row* match_step_row(std::string_view prepared);

}  // namespace zelvan
