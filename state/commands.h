// The command table's names, numbers, argument kinds and lift effects. Every
// routine of the calculator is listed once in state/commands.def with the
// layer that defines it; this header numbers them (`routine_id`), so the key
// handlers, XEQ by name, user keys and program steps name a routine without
// depending on the layer that implements it. Running one goes through the
// table the session binds at start-up (session/routines.h), and its outcome
// is acted on in one place (callroutine / runroutine below).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zelvan {

// What a routine's parameter is.
enum class argkind : unsigned char {
  none,     // no parameter
  digits,   // a digit count or a small number (FIX 4, TONE 7, SIZE 025)
  address,  // a register: nn, IND nn, ST X, IND ST X (STO, RCL, VIEW, ISG)
  flag,     // a flag number, or IND of one (SF, FS?)
  label,    // a label: nn, a local letter, or a global name (GTO, XEQ, LBL)
  text,     // the text after the name, as it stands
};

// How a function leaves the stack lift.
enum class liftkind : unsigned char {
  enables,   // the next number keyed or recalled lifts the stack
  disables,  // it does not (ENTER, CLX, Σ+)
  neutral,   // the lift stays as it was
  byroutine, // the routine sets the lift itself: one not yet in the typed form,
             // or one whose effect depends on the path it takes (a key, GETP)
};

// A routine's parameter, decoded once from the text keyed at its prompt or
// stored in its program step.
struct argument {
  std::string text;       // the parameter as keyed or stored ("05", "IND 05", "ST X", "\"AB\"")
  bool indirect = false;  // IND
  char stack = 0;         // 'X' ... 'P' when it names a stack register; 0 otherwise
  int number = -1;        // its digits as a number; -1 when it has none
};

// Decodes the parameter text of a command ("05", "IND 05", "ST X", "IND ST Y",
// "4", a label) as the prompts and program steps write it.
argument decodeargument(std::string_view parameter);
// The parameter part of a whole command text («STO IND 05» → «IND 05»): what
// follows the first blank; without a blank, the digits that end the text
// («X<>05» → «05»); "" when there are none.
std::string_view parameterof(std::string_view commandtext);

// What a routine tells whoever ran it.
struct outcome {
  enum class kind : unsigned char {
    done,   // it did its work
    error,  // it changed nothing and `message` is to be shown
    skip,   // a program test that failed: the next step is skipped
    stop,   // a running program ends after this step
  };
  kind what = kind::done;
  std::string message;

  static outcome ok() { return {}; }
  static outcome fail(std::string message) { return {kind::error, std::move(message)}; }
  static outcome skipnext() { return {kind::skip, {}}; }
  static outcome stoprun() { return {kind::stop, {}}; }
  bool failed() const { return what == kind::error; }
};

using routinefn = outcome (*)(const argument&);

// A routine's number. `none` names no routine (a key or row without one).
enum class routine_id : unsigned short {
  none,
#define COMMAND(layer, fn, name, arg, lift) fn,
#define ROUTINE(layer, n) n,
#define NOTYET(n) n,
#include "state/commands.def"
#undef COMMAND
#undef ROUTINE
#undef NOTYET
};

const char* routinename(routine_id r);  // "" for none
argkind routineargument(routine_id r);
liftkind routinelift(routine_id r);
// Listed but not built yet.
bool notyet(routine_id r);
// Exact lookup by name; routine_id::none when no routine has that name.
routine_id find_routine_id(std::string_view name);
// Every listed routine, none excluded.
std::vector<routine_id> allroutines();

// The routine's function; nullptr for `none`, for a name whose function is
// not built yet, and before the session has bound the table.
routinefn routineof(routine_id r);
routinefn findroutine(std::string_view name);
// The session hands its table down here: one function per routine_id, indexed by
// the routine_id's number.
void bindroutines(const routinefn* table, int count);

// Acts on what a routine returned, the one place that does: an error shows
// its message (a running program stops after the step) and leaves the lift
// as it was; otherwise the lift takes the routine's effect, a skip skips the
// next program step and a stop ends the run after this step.
void actonoutcome(routine_id r, const outcome& o);

// Runs the routine with its argument and acts on the outcome. A name not
// built yet, or `none`, runs nothing and shows "NONEXISTENT" (a running
// program stops); false then (true whenever the routine ran). Either way
// the name is remembered as the last call. Without an argument, a routine
// that takes one gets it decoded from the command text (`command_text`).
bool callroutine(routine_id r);
bool callroutine(routine_id r, const argument& a);
// The same by name (for names typed by the user); an unknown name is
// "NONEXISTENT" too.
bool callroutine(std::string_view name);
// The runner's form: the function already looked up, nothing remembered.
inline outcome runroutine(routine_id r, routinefn fn, const argument& a) {
  outcome o = fn(a);
  actonoutcome(r, o);
  return o;
}

// The names called since the last clearcalls(), oldest first (for tests of
// the dispatch).
const std::vector<std::string>& routinecalls();
void clearcalls();

}  // namespace zelvan
