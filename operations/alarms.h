// The Time module's alarms, kept in the store `alarms` so they survive a
// restart: each has the moment it is due on the calculator's clock, a
// repeat interval and a message. A message that begins with ↑ (character
// 94) names a global label: such a control alarm runs that program.
#pragma once

#include <string>

#include "state/commands.h"

namespace zelvan {

outcome set_alarm(const argument&);               // XYZALM
outcome alarm_catalog(const argument&);           // ALMCAT
outcome run_past_due_alarm(const argument&);      // ALMNOW
outcome recall_alarm(const argument&);            // RCLALM
outcome clear_alarm_by_message(const argument&);  // CLALMA
outcome clear_alarm_x(const argument&);           // CLALMX
outcome clear_all_alarms(const argument&);        // CLRALMS
// The alarm timer (once a second): alarms that have come due beep and show
// their message, or run their program; repeating ones are set to their next
// time, the others removed.
outcome check_alarms(const argument&);

// At start-up: alarms that came due while the calculator was not running
// are past due; the earliest is shown. The alarm timer starts when there
// are alarms.
void alarms_at_start();

// While an alarm's message shows, the next key acknowledges it and does
// nothing else (true): a repeating alarm goes to its next time, any other
// is removed; ← leaves out the rest of a long message, shift √x removes
// even a repeating alarm, STO leaves it past due. Without a key it
// becomes past due when its showing ends.
bool captured_by_shown_alarm(int code);
bool alarm_on_show();
// The stopwatch's count up to zero has ended.
void show_timer_alarm();

// Between two steps of a running program with the lift enabled: an
// interrupting alarm (↑↑NAME) that has come due, acknowledged, with its
// label; the runner calls it as a subroutine.
bool take_interrupting_alarm(std::string& label);

// The program layer hands down how a control alarm's label is run (from
// the keyboard, as XEQ of it); until then such an alarm only shows.
void set_alarm_program_runner(void (*run)(const std::string& label));

}  // namespace zelvan
