/*
 * Resolves a typed line to a routine, trying the whole trimmed text as a routine's name first and
 * then its first word as a mnemonic; both functions apply the same tests, so a change to one
 * belongs in the other.
 */
#include "input/commandline.h"

#include "state/calcstate.h"
#include "state/commands.h"
#include "base/textutil.h"
#include "program/xeqtable.h"

namespace zelvan {

bool commandlinefunction(const std::string& line) {
  std::string t = trim(line);
  if (t.empty()) return false;
  if (find_routine_id(t) != routine_id::none) return true;
  size_t blank = t.find(' ');
  // Without a blank, find gives npos and substr takes the whole text.
  const command_row* row = find_xeq_name(t.substr(0, blank));
  if (!row || row->keyboard_routine == routine_id::none) return false;
  const bool hasparam = blank != std::string::npos;
  // "STO 05" needs a row that takes digits, "SIN" one that takes none.
  return (row->parameter_digits > 0) == hasparam;
}

commandresult runcommandline(const std::string& line) {
  std::string t = trim(line);
  if (t.empty()) return commandresult::empty;
  if (routine_id r = find_routine_id(t); r != routine_id::none) {
    callroutine(r);
    return commandresult::ran;
  }
  // A mnemonic, alone or followed by its parameter: the routine reads the
  // completed command from command_text, as it does for a program step.
  size_t blank = t.find(' ');
  std::string name = t.substr(0, blank);
  const command_row* row = find_xeq_name(name);
  if (!row || row->keyboard_routine == routine_id::none) return commandresult::unknown;
  bool hasparam = blank != std::string::npos;
  if (row->parameter_digits > 0 && !hasparam) return commandresult::unknown;
  if (row->parameter_digits == 0 && hasparam) return commandresult::unknown;
  // Set only after every check, so a refused line leaves the earlier command text in place.
  cs.command_text = t;
  callroutine(row->keyboard_routine);
  return commandresult::ran;
}

}  // namespace zelvan
