// GETKEYX, the HP-41CX's timed key read: the key code and the code of the
// character the key types, so a program can read typed text as well as
// keys.
#include "base/host.h"
#include "input/getkey.h"
#include "input/keys.h"
#include "operations/flags.h"
#include "operations/stack.h"
#include "state/calcstate.h"
#include "state/modes.h"
#include "view/display.h"

namespace zelvan {

namespace {

constexpr int kshift_key = 31;
constexpr int kflag_radix_point = 28;

// The character code of a key: in alpha mode the character it types there;
// otherwise only the digits, the radix mark and CHS (the minus) have one.
int character_code(int code, bool shifted) {
  if (code >= 1 && code <= 4) return 0;
  if (alpha_mode()) return static_cast<unsigned char>(alphachar(code, shifted));
  if (shifted) return 0;
  switch (code) {
    case 82: return '0';
    case 72: return '1';
    case 73: return '2';
    case 74: return '3';
    case 62: return '4';
    case 63: return '5';
    case 64: return '6';
    case 52: return '7';
    case 53: return '8';
    case 54: return '9';
    case 83: return flag_is_set(kflag_radix_point) ? '.' : ',';
    case 42: return '-';
    default: return 0;
  }
}

// Y the key code, X the character code; the old X goes to LAST X, the old
// Y and Z up to Z and T.
void deliver(int key_code, int char_code) {
  set_stack_value(stack_register::l, stack_value(stack_register::x));
  set_stack_value(stack_register::t, stack_value(stack_register::z));
  set_stack_value(stack_register::z, stack_value(stack_register::y));
  set_stack_text(stack_register::y, std::to_string(key_code));
  set_stack_text(stack_register::x, std::to_string(char_code));
}

void finish_wait() {
  current_host().timer_stop(timerid::getkey);
  cs.getkey_waiting = false;
  cs.getkeyx_waiting = false;
  cs.shift_pending = false;
  showdisplay();
  current_host().redraw();
  if (!cs.getkey_from_keyboard) runroutine(routine_id::key_run_stop, key_run_stop, argument{});
  cs.getkey_from_keyboard = false;
}

}  // namespace

outcome wait_for_key_with_code(const argument&) {
  const value& x = stack_value(stack_register::x);
  if (x.is_alpha()) return outcome::fail("ALPHA DATA");
  const decimal seconds = x.number().abs();
  if (seconds >= decimal(100)) return outcome::fail(kdataerror);
  // A wait of 0 only looks: no key is down at that instant.
  const long long ms = (seconds * decimal(10)).floor().toint() * 100;
  if (ms == 0) {
    deliver(0, 0);
    return outcome::ok();
  }
  cs.getkey_waiting = true;
  cs.getkeyx_waiting = true;
  cs.getkey_from_keyboard = !cs.runner_active;
  current_host().timer_start(timerid::getkey, int(ms));
  // A running program stops until the key or the time-out resumes it.
  return cs.runner_active ? outcome::stoprun() : outcome::ok();
}

bool captured_by_getkeyx(int code) {
  if (code == kshift_key) {
    cs.shift_pending = !cs.shift_pending;
    return true;
  }
  const bool shifted = cs.shift_pending;
  deliver(shifted ? -code : code, character_code(code, shifted));
  finish_wait();
  return true;
}

void end_getkeyx_wait() {
  deliver(0, 0);
  finish_wait();
}

}  // namespace zelvan
