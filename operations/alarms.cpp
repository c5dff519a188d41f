// The alarms. Each record of the store holds when the alarm is due, in
// hundredths of a second since 1970 on the calculator's clock, its repeat
// interval in hundredths (0: none), its message and whether it is past due
// (it came due and was not acknowledged). Alarm 1 is the earliest.
#include "operations/alarms.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <limits>
#include <vector>

#include "base/host.h"
#include "base/textutil.h"
#include "operations/alphafns.h"
#include "operations/flags.h"
#include "operations/stack.h"
#include "operations/timefns.h"
#include "operations/tones.h"
#include "state/calcstate.h"
#include "store/stores.h"

namespace zelvan {

namespace {

constexpr long long kday = 8640000;
constexpr int kalarm_interval_ms = 1000;
constexpr size_t kmessage_length = 24;
const char* const kno_such_alarm = "NO SUCH ALM";
constexpr char kcontrol_mark = '^';

void (*g_run_program)(const std::string&) = nullptr;

// Interrupting alarms not yet due wait for a running program; the
// earliest one's time is kept so that a step costs no store read.
constexpr long long knever = std::numeric_limits<long long>::max();
long long g_next_interrupt = knever;
bool g_next_interrupt_known = false;
void forget_next_interrupt() { g_next_interrupt_known = false; }

struct alarm {
  int record = 0;
  long long due = 0, interval = 0;
  std::string message;
  bool past_due = false;
};

long long as_number(const std::string& t) {
  long long v = 0;
  const std::string s = trim(t);
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return r.ec == std::errc() ? v : 0;
}

bool alarms_ready() {
  store& s = db::alarms;
  return s.isopen() && s.hasfield("due") && s.hasfield("interval") && s.hasfield("message") && s.hasfield("pastdue");
}

// Every alarm, the earliest first (of two due at once, the one set first).
std::vector<alarm> all_alarms() {
  std::vector<alarm> r;
  if (!alarms_ready()) return r;
  store& s = db::alarms;
  const int due = s.fieldindex("due"), interval = s.fieldindex("interval"), message = s.fieldindex("message"),
            past = s.fieldindex("pastdue");
  for (int n = 1; n <= s.record_count(); ++n)
    r.push_back({n, as_number(s.raw_in(n, due)), as_number(s.raw_in(n, interval)), rtrim(s.raw_in(n, message)),
                 trim(s.raw_in(n, past)) == "Y"});
  std::stable_sort(r.begin(), r.end(), [](const alarm& a, const alarm& b) { return a.due < b.due; });
  return r;
}

void write_alarm(int record, const alarm& a) {
  forget_next_interrupt();
  store& s = db::alarms;
  s.set_in(record, s.fieldindex("due"), std::to_string(a.due));
  s.set_in(record, s.fieldindex("interval"), std::to_string(a.interval));
  s.set_in(record, s.fieldindex("message"), a.message);
  s.set_in(record, s.fieldindex("pastdue"), a.past_due ? "Y" : "N");
}

void remove_alarms(std::vector<int> records) {
  forget_next_interrupt();
  store& s = db::alarms;
  for (int r : records) {
    s.go(r);
    s.remove();
  }
  s.compact();
}

// The n-th alarm (from 1), as X gives n; false with the error's outcome.
bool numbered_alarm(alarm& out, outcome& error) {
  const value& x = stack_value(stack_register::x);
  if (x.is_alpha()) {
    error = outcome::fail("ALPHA DATA");
    return false;
  }
  const decimal n = x.number().abs().floor();
  if (n < decimal(1)) {
    error = outcome::fail(kdataerror);
    return false;
  }
  const std::vector<alarm> alarms = all_alarms();
  if (n > decimal((long long)alarms.size())) {
    error = outcome::fail(kno_such_alarm);
    return false;
  }
  out = alarms[size_t(n.toint()) - 1];
  return true;
}

void beep_twice() {
  if (flag_is_set(kflagsound)) current_host().sound(sound_file_path("sounds/" + cs.beep_sound_file), 2);
}

bool is_control(const alarm& a) { return !a.message.empty() && a.message[0] == kcontrol_mark; }
bool is_interrupting(const alarm& a) {
  return a.message.size() >= 2 && a.message[0] == kcontrol_mark && a.message[1] == kcontrol_mark;
}


std::string control_label(const alarm& a) {
  size_t from = 0;
  while (from < a.message.size() && a.message[from] == kcontrol_mark) ++from;
  return trim(a.message.substr(from));
}

std::string catalogue_line(const alarm& a);

// What a message alarm shows: its message, or without one its time and date.
std::string alarm_text(const alarm& a) {
  if (!a.message.empty()) return a.message.substr(0, 12);
  return catalogue_line(a);
}

// The alarm on show, until a key acknowledges it or its showing ends
// (1.3 s steady, 3 s flashing, 15 s flashing with beeps: the alarm
// timer's ticks).
struct shown_alarm {
  bool active = false;
  bool timer = false;  // the stopwatch's TIMER ALARM, no alarm of the list
  long long due = 0;
  std::string message;
  int ticks = 0;
};
shown_alarm g_shown;
constexpr int kshowing_ticks = 19;

void put_on_display(const std::string& text) {
  cs.message_text = text;
  cs.message_shown = true;
  cs.display_text = cs.message_text;
  cs.exponent_text = "";
}

// Shown at once: a tick composes no display of its own.
void show_alarm(const alarm& a) {
  put_on_display(alarm_text(a));
  g_shown = shown_alarm{true, false, a.due, a.message, 0};
}

// The alarm on show in the list (false when it went meanwhile).
bool find_shown(alarm& out) {
  for (const alarm& a : all_alarms())
    if (a.due == g_shown.due && a.message == g_shown.message) {
      out = a;
      return true;
    }
  return false;
}

void mark_past_due(const alarm& a) {
  alarm past = a;
  past.past_due = true;
  write_alarm(a.record, past);
}

// An acknowledged alarm: a repeating one goes to its next time after now
// (missed repetitions skipped), any other is removed.
void acknowledge(const alarm& a, long long now) {
  if (a.interval <= 0) {
    remove_alarms({a.record});
    return;
  }
  alarm next = a;
  next.past_due = false;
  if (next.due <= now) next.due += ((now - next.due) / a.interval + 1) * a.interval;
  write_alarm(a.record, next);
}

void start_alarm_timer() {
  if (!current_host().timer_running(timerid::alarm))
    current_host().timer_start(timerid::alarm, kalarm_interval_ms);
}

// The two-digit month and day of a day, in the order of the date format.
std::string month_day_text(long long day) {
  const std::string d = date_number_of_day(day);  // m.ddyyyy or d.mmyyyy
  const size_t dot = d.find('.');
  std::string first = d.substr(0, dot);
  if (first.size() < 2) first = "0" + first;
  return first + (cs.date_month_day_year ? "/" : ".") + d.substr(dot + 1, 2);
}

// «07:30A 01/01»: the alarm's time and date as the catalogue shows them.
std::string catalogue_line(const alarm& a) {
  const long long day = a.due >= 0 ? a.due / kday : (a.due - kday + 1) / kday;
  const long long in_day = a.due - day * kday;
  long long hour = in_day / 360000;
  const long long minute = in_day / 6000 % 60;
  std::string suffix;
  if (cs.clock_12_hour) {
    suffix = hour >= 12 ? "P" : "A";
    hour = hour % 12 == 0 ? 12 : hour % 12;
  }
  char b[16];
  std::snprintf(b, sizeof b, "%02lld:%02lld", hour, minute);
  return std::string(b) + suffix + " " + month_day_text(day);
}

}  // namespace

void set_alarm_program_runner(void (*run)(const std::string&)) { g_run_program = run; }

// Time in X, date in Y (0 today), interval in Z (0 none), message from
// alpha. An alarm set in the past is past due at once.
outcome set_alarm(const argument&) {
  if (!alarms_ready()) return outcome::fail("NO ROOM");
  const value &x = stack_value(stack_register::x), &y = stack_value(stack_register::y),
              &z = stack_value(stack_register::z);
  if (x.is_alpha() || y.is_alpha() || z.is_alpha()) return outcome::fail("ALPHA DATA");
  long long time, day, interval = 0;
  if (!read_time_of_day(x, time)) return outcome::fail("DATA ERROR X");
  const long long now = calculator_clock_hundredths();
  if (y.number().iszero()) {
    day = now >= 0 ? now / kday : (now - kday + 1) / kday;
  } else if (!read_date(y, day)) {
    return outcome::fail("DATA ERROR Y");
  }
  if (!z.number().iszero()) {
    if (!read_hms(z, 9999, interval) || interval < 100) return outcome::fail("DATA ERROR Z");
  }
  alarm a;
  a.due = day * kday + time;
  a.interval = interval < 0 ? -interval : interval;
  a.message = alpha_trimmed().substr(0, kmessage_length);
  a.past_due = a.due <= now;
  store& s = db::alarms;
  s.appendblank();
  write_alarm(s.record_number(), a);
  if (a.past_due) beep_twice();
  start_alarm_timer();
  return outcome::ok();
}

// Alarm n: its time in X, date in Y, interval in Z, message in alpha; T
// takes the old Y and LAST X the n.
outcome recall_alarm(const argument&) {
  alarm a;
  outcome error;
  if (!numbered_alarm(a, error)) return error;
  const long long day = a.due >= 0 ? a.due / kday : (a.due - kday + 1) / kday;
  const value old_y = stack_value(stack_register::y);
  set_stack_value(stack_register::l, stack_value(stack_register::x));
  set_stack_value(stack_register::t, old_y);
  set_stack_text(stack_register::z, a.interval ? hms_text(a.interval) : "0");
  set_stack_text(stack_register::y, date_number_of_day(day));
  set_stack_text(stack_register::x, hms_text(a.due - day * kday));
  set_alpha_text(a.message);
  return outcome::ok();
}

outcome clear_alarm_by_message(const argument&) {
  const std::string wanted = alpha_trimmed();
  for (const alarm& a : all_alarms())
    if (a.message == wanted) {
      remove_alarms({a.record});
      return outcome::ok();
    }
  return outcome::fail(kno_such_alarm);
}

outcome clear_alarm_x(const argument&) {
  alarm a;
  outcome error;
  if (!numbered_alarm(a, error)) return error;
  remove_alarms({a.record});
  return outcome::ok();
}

outcome clear_all_alarms(const argument&) {
  if (alarms_ready() && db::alarms.record_count() > 0) db::alarms.empty();
  forget_next_interrupt();
  return outcome::ok();
}

// Each alarm shows for the catalogue pause: its time and date, then its
// message when it has one.
outcome alarm_catalog(const argument&) {
  const std::vector<alarm> alarms = all_alarms();
  if (alarms.empty()) {
    cs.message_text = "CAT EMPTY";
    cs.message_shown = true;
    return outcome::ok();
  }
  const std::string keep = cs.display_text;
  for (const alarm& a : alarms) {
    for (const std::string& line : {catalogue_line(a), a.message}) {
      if (line.empty()) continue;
      cs.display_text = line.substr(0, 12);
      current_host().run_progress();
      pause_for_count(cs.catalogue_pause);
    }
  }
  cs.display_text = keep;
  return outcome::ok();
}

// The earliest past-due control alarm runs now; message alarms are passed
// over.
outcome run_past_due_alarm(const argument&) {
  const long long now = calculator_clock_hundredths();
  for (const alarm& a : all_alarms()) {
    if (a.due > now || !is_control(a)) continue;
    const std::string label = control_label(a);
    acknowledge(a, now);
    if (g_run_program && !label.empty() && !cs.runner_active) g_run_program(label);
    return outcome::ok();
  }
  return outcome::ok();
}

// While a program runs a conditional control alarm (↑NAME) does not
// interrupt it: it beeps and stays past due, for ALMNOW or the next idle
// tick to run; an interrupting one (↑↑NAME) waits for the runner to call
// it between two steps. A message alarm shows until a key acknowledges
// it; during a run it is taken as seen at once, the run owning the keys.
outcome check_alarms(const argument&) {
  if (g_shown.active) {
    if (++g_shown.ticks < kshowing_ticks) return outcome::ok();
    // Unanswered: past due, its message left on the display.
    g_shown.active = false;
    alarm a;
    if (!g_shown.timer && find_shown(a)) mark_past_due(a);
    return outcome::ok();
  }
  if (stopwatch_reached_zero()) {
    show_timer_alarm();
    return outcome::ok();
  }
  if (!alarms_ready()) return outcome::ok();
  const std::vector<alarm> alarms = all_alarms();
  if (alarms.empty()) {
    if (!stopwatch_counting_to_zero()) current_host().timer_stop(timerid::alarm);
    return outcome::ok();
  }
  const long long now = calculator_clock_hundredths();
  for (const alarm& a : alarms) {
    if (a.due > now || a.past_due) continue;
    if (is_control(a)) {
      if (cs.runner_active && is_interrupting(a) && g_run_program && !control_label(a).empty()) continue;
      if (cs.runner_active || !g_run_program || control_label(a).empty()) {
        mark_past_due(a);
        beep_twice();
        continue;
      }
      const std::string label = control_label(a);
      acknowledge(a, now);
      g_run_program(label);
      return outcome::ok();
    }
    beep_twice();
    show_alarm(a);
    if (cs.runner_active) {
      g_shown.active = false;
      acknowledge(a, now);
    }
    return outcome::ok();
  }
  return outcome::ok();
}

bool alarm_on_show() { return g_shown.active; }

void show_timer_alarm() {
  beep_twice();
  put_on_display("TIMER ALARM");
  g_shown = shown_alarm{true, true, 0, "", 0};
}

bool captured_by_shown_alarm(int code) {
  constexpr int kshift = 31, ksquare_root = 13, ksto = 33, kback = 44;
  if (!g_shown.active) return false;
  if (code == kshift) {
    cs.shift_pending = !cs.shift_pending;
    return true;
  }
  const bool shifted = cs.shift_pending;
  cs.shift_pending = false;
  g_shown.active = false;
  const bool keep_past_due = code == ksto && !shifted;
  alarm a;
  if (!g_shown.timer && find_shown(a)) {
    if (code == ksquare_root && shifted)
      remove_alarms({a.record});
    else if (keep_past_due)
      mark_past_due(a);
    else
      acknowledge(a, calculator_clock_hundredths());
  }
  // The first key shows the rest of a long message; ← leaves it out.
  if (code != kback && !keep_past_due && g_shown.message.size() > 12) {
    put_on_display(g_shown.message.substr(12));
  } else {
    cs.message_shown = false;
  }
  return true;
}

bool take_interrupting_alarm(std::string& label) {
  if (g_next_interrupt_known && g_next_interrupt == knever) return false;
  // Reading the calculator's clock costs configuration reads; a run looks
  // at it at most every 10 ms of real time (the clock's resolution).
  static std::chrono::steady_clock::time_point last_look{};
  const auto real_now = std::chrono::steady_clock::now();
  if (g_next_interrupt_known && real_now - last_look < std::chrono::milliseconds(10)) return false;
  last_look = real_now;
  const long long now = calculator_clock_hundredths();
  if (g_next_interrupt_known && g_next_interrupt > now) return false;
  std::vector<alarm> alarms = all_alarms();
  g_next_interrupt = knever;
  g_next_interrupt_known = true;
  for (const alarm& a : alarms) {
    if (a.past_due || !is_interrupting(a) || control_label(a).empty()) continue;
    if (a.due > now) {
      g_next_interrupt = std::min(g_next_interrupt, a.due);
      continue;
    }
    label = control_label(a);
    acknowledge(a, now);
    // What running a control alarm does before its label runs.
    lower_flag(kflagauto);
    return true;
  }
  return false;
}

void alarms_at_start() {
  g_shown = shown_alarm{};
  forget_next_interrupt();
  const std::vector<alarm> alarms = all_alarms();
  if (alarms.empty()) return;
  const long long now = calculator_clock_hundredths();
  bool shown = false;
  for (const alarm& a : alarms) {
    if (a.due > now || a.past_due) continue;
    alarm past = a;
    past.past_due = true;
    write_alarm(a.record, past);
    if (!shown) {
      beep_twice();
      show_alarm(a);
      // Already past due: the message only tells of it.
      g_shown.active = false;
      shown = true;
    }
  }
  start_alarm_timer();
}

}  // namespace zelvan
