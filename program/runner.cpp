// The program runner. It runs the decoded steps program memory keeps beside
// the stored texts (program/decodedsteps.h): a loop costs a check of the
// program memory's version and one call per step, whatever the size of
// program memory. What a step's routine returns is acted on by the command
// table's one place (runroutine); the runner's own steps (jumps, returns,
// the stops) fail the same way.
#include "program/runner.h"

#include <chrono>
#include <cmath>
#include <cstdio>

#include "base/host.h"
#include "base/textutil.h"
#include "operations/alarms.h"
#include "operations/numtext.h"
#include "operations/printbuffer.h"
#include "operations/printer.h"
#include "operations/registers.h"
#include "operations/stack.h"
#include "program/labels.h"
#include "program/trace.h"
#include "state/calcstate.h"
#include "state/commands.h"
#include "state/operation.h"
#include "state/programmemory.h"
#include "store/stores.h"
#include "view/display.h"

namespace zelvan {

namespace {

// What the loop does after a step.
enum class after : unsigned char {
  next,       // advance to the next step
  stay,       // do not advance (a new program was loaded on its step 1)
  stopnext,   // advance unless on the last step, then end the run
  stopstay,   // end the run with the pointer on this step
  stopafter,  // advance (past the end too), then end the run
};

// How a run ended, for the clean-up after the loop.
bool g_stopped_by_prompt = false;
bool g_stopped_by_off = false;

// Set by a pause, so the run commits after it instead of 16 steps later.
bool g_paused = false;

void pausecount(std::int64_t count) {
  if (count <= 0) return;
  current_host().pause_ns(count * 10);
  g_paused = true;
}

void showrunning() {
  cs.message_text = cs.running_indicator;
  cs.message_shown = true;
}

// The indicator one place further right, starting over at the left once it
// would leave the display.
void stepindicator() {
  std::string base = cs.message_shown ? cs.message_text : cs.running_indicator;
  base.insert(0, 1, ' ');
  cs.message_text = int(base.size()) > kdisplaycells ? cs.running_indicator : base;
  cs.message_shown = true;
}

// Set by every painting of a run, so the loop's own painting of the
// indicator only comes where the steps painted nothing.
bool g_painted = false;

void redrawrun() {
  g_painted = true;
  showdisplay();
  current_host().run_progress();
}

// The indicator at the left before the first step. The run owns the
// display from here: a run started from the XEQ prompt would otherwise
// leave the prompt's text on show, its alpha entry still open until the
// key that closed the prompt is done.
void showfirstindicator() {
  cs.program_running = true;
  cs.runner_active = true;
  showrunning();
  redrawrun();
}

// A step that cannot do its work fails as a routine does.
void fail(const char* message) { actonoutcome(routine_id::none, outcome::fail(message)); }

// --- alpha register text steps ------------------------------------------------

std::string alphatext() {
  return rtrim(db::stack.raw_in(1, db::stack.fieldindex("alpha")));
}

// Past 24 characters the alpha register keeps the rightmost ones.
void setalpha(const std::string& s) {
  db::stack.set_in(1, db::stack.fieldindex("alpha"), s.size() > 24 ? s.substr(s.size() - 24) : s);
}

after textstep(const decodedstep& p) {
  if (p.append)
    setalpha(alphatext() + p.value);
  else
    setalpha(p.value);
  return after::next;
}

// --- numbers -------------------------------------------------------------------

// A number in a program enters X as a keyed number does: it lifts the stack
// unless the lift is disabled, and the number after it lifts it.
after numberstep(const decodedstep& p) {
  if (cs.lift_enabled) lift_stack();
  set_stack_value(stack_register::x, p.number);
  cs.lift_enabled = true;
  return after::next;
}

// --- routines --------------------------------------------------------------------

after callstep(const decodedstep& p) {
  if (p.routine)
    runroutine(p.command, p.routine, p.arg);
  else
    callroutine(p.command);
  return after::next;
}

after unrunnable() {
  fail("NONEXISTENT");
  return after::next;
}

// --- flow --------------------------------------------------------------------------

// Where a GTO goes, as gotolabel finds it; false (with its message) when the
// label is nowhere.
bool jump(const decodedstep& p, const labelref& l) {
  if (p.indirect) return gotolabel(l);
  const int from = pointerstep();
  if (p.jumpversion == progversion() && p.jumpfrom == from) {
    db::program.go(p.jumpto);
    return true;
  }
  if (!gotolabel(l)) return false;
  // Read after the search, which may have found the index stale.
  p.jumpversion = progversion();
  p.jumpfrom = from;
  p.jumpto = pointerstep();
  return true;
}

after gtostep(const decodedstep& p) {
  const labelref l = p.indirect ? readlabel(p.text) : p.target;
  // An indirect label that cannot be read stops the run before the jump.
  if (!l.ok) return unrunnable();
  write_trace_line();
  if (!jump(p, l)) {
    cs.skip_next_trace = true;
    return after::next;
  }
  cs.lift_enabled = true;
  if (!cs.view_shown) stepindicator();
  pausecount(cs.gto_pause);
  redrawrun();
  return after::next;
}

const char* const kreturnfields[] = {"sub1", "sub2", "sub3", "sub4", "sub5", "sub6"};

void pushreturn(int rec) {
  store& s = db::stack;
  s.go_first();
  for (int i = 5; i > 0; --i) s.set_number(kreturnfields[i], s.number(kreturnfields[i - 1]));
  s.set_number("sub1", rec);
}

int popreturn() {
  store& s = db::stack;
  s.go_first();
  double top = s.number("sub1");
  for (int i = 0; i < 5; ++i) s.set_number(kreturnfields[i], s.number(kreturnfields[i + 1]));
  s.set_number("sub6", 0);
  // Only a whole record number is an address; anything else ends the run.
  if (!(top >= 1 && top == std::floor(top) && top < 2e9)) return 0;
  return int(top);
}

// An interrupting alarm (↑↑NAME) that has come due calls its label
// between two steps, as XEQ would from the step just run: the label's RTN
// comes back to the step after it.
void call_interrupting_alarm(store& t) {
  std::string name;
  if (!take_interrupting_alarm(name)) return;
  const int label = labelrecord(labelof("\"" + name + "\""));
  if (label == 0) return;
  pushreturn(t.record_number());
  t.go(label);
}

after xeqstep(const decodedstep& p) {
  const labelref l = p.indirect ? readlabel(p.text) : p.target;
  if (!l.ok) return unrunnable();
  pushreturn(pointerstep());
  write_trace_line();
  if (!gotolabel(l)) cs.skip_next_trace = true;
  else cs.lift_enabled = true;
  return after::next;
}

after rtnstep() {
  cs.lift_enabled = true;
  write_trace_line();
  cs.return_record = popreturn();
  cs.skip_next_trace = true;
  if (cs.return_record == 0) return after::stopstay;
  // A return address that no longer names a step ends the run after the end.
  db::program.go(cs.return_record);
  return after::next;
}

after getkeystep() {
  cs.getkey_from_keyboard = false;
  cs.getkey_waiting = true;
  current_host().timer_start(timerid::getkey, 10000);
  showdisplay();
  return after::stopnext;
}

after offstep() {
  g_stopped_by_off = true;
  return after::stopnext;
}

after promptstep() {
  cs.exponent_box_visible = false;
  g_stopped_by_prompt = true;
  return after::stopafter;
}

after psestep() {
  runroutine(routine_id::pause_run, pause_run, argument{});
  return after::next;
}

after cldstep() {
  cs.view_shown = false;
  showrunning();
  pausecount(cs.cld_pause);
  redrawrun();
  return after::next;
}

after getpstep(const decodedstep& p) {
  std::uint64_t before = progversion();
  int at = pointerstep();
  callstep(p);
  // Only a program that was really loaded starts on its step 1; a failed
  // GETP must not run itself again and again.
  if (progversion() != before || pointerstep() != at) return after::stay;
  return after::next;
}

after aviewstep(const decodedstep& p) {
  callstep(p);
  showdisplay();
  pausecount(cs.view_pause);
  current_host().run_progress();
  return after::next;
}

after runstep(const decodedstep& p) {
  switch (p.kind) {
    case stepkind::call: return callstep(p);
    case stepkind::number: return numberstep(p);
    case stepkind::gto: return gtostep(p);
    case stepkind::nothing:
    case stepkind::label: return after::next;
    case stepkind::text: return textstep(p);
    case stepkind::getp: return getpstep(p);
    case stepkind::aview: return aviewstep(p);
    case stepkind::xeq: return xeqstep(p);
    case stepkind::rtn: return rtnstep();
    case stepkind::stop: cs.lift_enabled = true; return after::stopnext;
    case stepkind::getkey: return getkeystep();
    case stepkind::off: return offstep();
    case stepkind::prompt: return promptstep();
    case stepkind::pse: return psestep();
    case stepkind::cld: return cldstep();
    case stepkind::unrunnable: return unrunnable();
  }
  return after::next;
}

// --- counters ----------------------------------------------------------------------

// The counting below for a counter as programs keep them: at most five
// decimals, below 10^13 in size, of either sign. In whole units of 10^-5
// every step is exact, as it is in decimal; false for any other value.
// A negative counter counts through zero like a positive one: the sign
// belongs to ccccc, the fraction fffii keeps its digits.
bool countinwholeunits(const decimal& v, bool isg, decimal& nv, bool& skip) {
  if (!v.finite()) return false;
  char d[40];
  bool neg = false;
  int e = 0;
  const int n = v.digitsinto(d, neg, e);
  std::int64_t units = 0;  // |v| x 10^5
  if (n > 0) {
    if (e > 12 || n - 1 - e > 5) return false;
    for (int i = 0; i < n; ++i) units = units * 10 + (d[i] - '0');
    for (int p = e - n + 1 + 5; p > 0; --p) units *= 10;
  }
  const std::int64_t f = units % 100000, fff = f / 100;
  std::int64_t ii = f % 100;
  if (ii == 0) ii = 1;
  std::int64_t counter, next;
  if (!neg) {
    next = isg ? units + ii * 100000 : units - ii * 100000;
    counter = next / 100000;  // toward zero, as trunc()
  } else {
    counter = -(units / 100000) + (isg ? ii : -ii);
    next = counter < 0 ? -(-counter * 100000 + f) : counter * 100000 + f;
  }
  skip = isg ? counter > fff : counter <= fff;
  nv = decimal::make(next < 0, std::uint64_t(next < 0 ? -next : next), -5);
  return true;
}

// ISG (`isg`) or DSE on the counter of register `reg`; a test that fails in
// a running program leaves out the next step.
outcome countandtest(const argument& reg, bool isg) {
  regref r;
  if (!resolve_address(reg, r, true)) return outcome::fail("NONEXISTENT");
  const decimal v = operand_value(r).number();
  decimal nv;
  bool skip = false;
  if (!countinwholeunits(v, isg, nv, skip)) {
    // ccccc.fffii taken apart exactly: counter, final value, increment.
    const decimal a = v.abs();
    const decimal f = a.frac();
    const decimal w = f * decimal(1000);
    const decimal fff = w.trunc();
    decimal ii = ((w - fff) * decimal(100)).trunc();
    if (ii.iszero()) ii = decimal(1);
    decimal counter;
    if (!v.negative()) {
      nv = isg ? v + ii : v - ii;
      counter = nv.trunc();
    } else {
      // A negative counter counts through zero like a positive one: the sign
      // belongs to ccccc, the fraction fffii keeps its digits.
      counter = -a.trunc() + (isg ? ii : -ii);
      nv = counter.negative() ? -(-counter + f) : counter + f;
    }
    skip = isg ? counter > fff : counter <= fff;
  }
  value out;
  if (!result_value(nv, form::shortened, out)) return outcome::fail(koutofrange);
  set_operand_value(r, out);
  // From the keyboard there is no next step to leave out.
  return cs.runner_active && skip ? outcome::skipnext() : outcome::ok();
}

// --- the loop ----------------------------------------------------------------------

using clk = std::chrono::steady_clock;
clk::duration g_commitevery = std::chrono::milliseconds(10);

// Commits between two steps of the indicator in a run whose steps paint
// nothing: at the usual commit pace the bird steps about ten times a second,
// slow enough to be seen walking.
constexpr int kcommitsperindicatorstep = 10;

}  // namespace

void setcommitinterval(int ms) { g_commitevery = std::chrono::milliseconds(ms); }

void skip_next_step() {
  write_trace_line();
  cs.skip_next_trace = true;
  db::program.skip(1);
}

void start_run() {
  // From step 00 the run starts with step 01.
  if (pointerstep() == 0 && stepcount() > 0) db::program.go_first();
  showfirstindicator();
  run_program();
}

void run_program() {
  // EVAL inside a program may start a run of its own; the outer run goes
  // on afterwards as it was.
  static int depth = 0;
  bool outerprompt = g_stopped_by_prompt, outeroff = g_stopped_by_off;
  ++depth;
  store& t = db::program;
  cs.stop_requested = false;
  cs.operation_failed = false;
  cs.runner_active = true;
  cs.view_shown = false;
  g_stopped_by_prompt = g_stopped_by_off = false;
  if (!cs.program_running) t.go_first();
  // From a step 00 the run starts with the program's step 01.
  if (t.at_begin())
    t.go_first();
  else if (at_step_zero())
    movepointer(pointerstep());
  auto lastcommit = clk::now();
  int untilclock = 16;
  int untilindicator = kcommitsperindicatorstep;
  g_painted = false;
  bool passedend = false;
  for (;;) {
    if (t.at_begin() || t.at_end()) {
      passedend = true;
      break;
    }
    if (current_host().escape_pressed()) cs.stop_requested = true;
    if (cs.stop_requested) break;
    db::select(t);
    const decodedstep& p = decodedstepat(t.record_number());
    // What the routines not yet in the typed form read.
    cs.command_text = p.commandtext;
    after a = runstep(p);
    write_trace_line();
    if (cs.operation_failed) break;
    if (a == after::stopstay) break;
    if (a == after::stopnext) {
      t.skip(1);
      if (t.at_end()) t.go_last();
      break;
    }
    if (a == after::stopafter) {
      t.skip(1);
      break;
    }
    if (a == after::next && cs.lift_enabled) call_interrupting_alarm(t);
    if (a == after::next) t.skip(1);
    if (cs.single_step) {
      passedend = t.at_begin() || t.at_end();
      break;
    }
    if (--untilclock <= 0 || g_paused) {
      untilclock = 16;
      g_paused = false;
      auto now = clk::now();
      if (now - lastcommit >= g_commitevery) {
        // A commit that fails, or another instance that keeps the stores
        // past the wait, stops the run with its message.
        if (!end_operation() || !begin_operation()) break;
        lastcommit = now;
        if (--untilindicator <= 0) {
          untilindicator = kcommitsperindicatorstep;
          // A VIEW or AVIEW keeps its text; a step that painted already
          // showed the run in this stretch.
          if (!g_painted && !cs.view_shown) {
            stepindicator();
            redrawrun();
          }
          g_painted = false;
        }
      }
    }
  }
  cs.runner_active = false;
  cs.single_step = false;
  cs.skip_next_trace = false;
  if (g_stopped_by_prompt) {
    runroutine(routine_id::prompt_alpha, prompt_alpha, argument{});
  } else if (!g_stopped_by_off) {
    if (!cs.view_shown) cs.message_shown = false;
    showdisplay();
  }
  // Past the last step the window's refresh puts the pointer on it.
  if (passedend) db::select(t);
  db::commitop();
  db::beginop();
  if (g_stopped_by_off) {
    // The ON key is the input layer's; the table hands it down.
    if (routinefn on = routineof(routine_id::key_on)) runroutine(routine_id::key_on, on, argument{});
  }
  if (--depth > 0) {
    cs.runner_active = true;
    g_stopped_by_prompt = outerprompt;
    g_stopped_by_off = outeroff;
  }
}

void finish_keyboard_run(bool keepview) {
  if (cs.prompt_shown || (keepview && cs.view_shown)) {
    cs.prompt_shown = false;
    return;
  }
  cs.program_running = false;
  cs.message_shown = false;
  showdisplay();
}

outcome run_one_step(const argument&) {
  // From step 00, SST runs step 01.
  if (pointerstep() == 0 && stepcount() > 0) db::program.go_first();
  cs.single_step = true;
  showfirstindicator();
  run_program();
  // An error of the step stays on show, as after a run.
  finish_keyboard_run(cs.operation_failed);
  return outcome::ok();
}

outcome increment_skip_if_greater(const argument& reg) { return countandtest(reg, true); }
outcome decrement_skip_if_less_or_equal(const argument& reg) { return countandtest(reg, false); }

outcome view_register(const argument& reg) {
  regref r;
  if (!resolveaddress(reg.text, 0, r, true)) return outcome::fail("NONEXISTENT");
  const value& shown = operand_value(r);
  cs.message_text = trim(shown.text());
  cs.message_shown = true;
  cs.view_shown = true;
  scrollmessage();
  showdisplay();
  // What the display shows of it, the prompt's own text aside.
  print_viewed(shown.is_alpha() ? trim(shown.text()) : displayed_value(shown.text()), !shown.is_alpha());
  if (cs.runner_active) {
    pausecount(cs.view_pause);
    current_host().run_progress();
  }
  return outcome::ok();
}

outcome prompt_alpha(const argument&) {
  std::string a = trim(alphatext());
  cs.message_text = a;
  cs.message_shown = true;
  cs.prompt_shown = true;
  cs.view_shown = false;
  scrollmessage();
  showdisplay();
  return outcome::ok();
}

outcome pause_run(const argument&) {
  if (!cs.runner_active) return outcome::ok();
  if (!cs.view_shown) {
    cs.message_shown = false;
    redrawrun();
  }
  if (cs.pse_ms > 0) {
    current_host().pause_ns(std::int64_t(cs.pse_ms) * 1000000);
    g_paused = true;
  }
  if (!cs.view_shown) {
    showrunning();
    redrawrun();
  }
  return outcome::ok();
}

outcome call_label(const argument& label) {
  pushreturn(pointerstep());
  const int r = labelrecord(labelof(label.text));
  if (r == 0) return outcome::fail("NONEXISTENT");
  db::program.go(r);
  return outcome::ok();
}

outcome return_from_call(const argument&) {
  write_trace_line();
  cs.return_record = popreturn();
  cs.skip_next_trace = true;
  if (cs.return_record != 0) db::program.go(cs.return_record);
  return outcome::ok();
}

outcome enter_number_step(const argument& number) {
  if (cs.lift_enabled) lift_stack();
  set_stack_text(stack_register::x, numberstepvalue(number.text));
  return outcome::ok();
}

}  // namespace zelvan
