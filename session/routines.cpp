#include "session/routines.h"

#include "base/textutil.h"
#include "input/numentry.h"
#include "input/xeq.h"
#include "operations/alarms.h"
#include "operations/printbuffer.h"
#include "operations/printplot.h"
#include "program/callfunction.h"
#include "program/runner.h"
#include "state/operation.h"
#include "view/display.h"

namespace zelvan {

#define COMMAND(layer, fn, name, arg, lift) outcome fn(const argument&);
#define ROUTINE(layer, n) void n();
#define NOTYET(n)
#include "state/commands.def"
#undef COMMAND
#undef ROUTINE
#undef NOTYET

namespace {

// A routine not yet in the typed form: it reads the command text and shows
// its own errors, so there is nothing more to tell.
template <void (*F)()>
outcome untyped(const argument&) {
  F();
  return outcome::ok();
}

// Indexed by routine_id, in the order of the enumeration.
const routinefn kroutines[] = {
    nullptr,
#define COMMAND(layer, fn, name, arg, lift) &fn,
#define ROUTINE(layer, n) &untyped<&n>,
#define NOTYET(n) nullptr,
#include "state/commands.def"
#undef COMMAND
#undef ROUTINE
#undef NOTYET
};

}  // namespace

void bindcommandtable() {
  bindroutines(kroutines, int(sizeof kroutines / sizeof kroutines[0]));
  // The calls the lower layers make upward.
  setskiphandler(skip_next_step);
  setfinishentryhandler(end_number_entry);
  setscrollmessagehandler(scrollmessage);
  set_alarm_program_runner(run_label_of_key);
  // The printer's ACX prints a value as the display shows it («1.2346 03»),
  // and its plots run the user's function.
  set_display_composer([](const std::string& v) {
    const displaytext d = composex(v);
    const std::string e = trim(d.exponent);
    return trim(d.line) + (e.empty() ? "" : " " + e);
  });
  set_function_runner(run_label_as_function);
}

// Bound as soon as the program is loaded, so that nothing that runs before
// start-up (a test, a benchmark) finds the table empty.
namespace {
const bool kbound = (bindcommandtable(), true);
}

}  // namespace zelvan
