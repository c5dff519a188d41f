// The time module: dates and times between the PC clock, X and alpha, date
// arithmetic, the clock display and the stopwatch. Date and time numbers
// are taken apart by their decimal digits; date arithmetic counts whole
// days on the proleptic Gregorian calendar.
#include "operations/timefns.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "state/calcstate.h"
#include "base/host.h"
#include "store/stores.h"
#include "base/textutil.h"
#include "operations/alarms.h"
#include "operations/alphafns.h"
#include "base/digits.h"
#include "operations/registers.h"
#include "operations/stack.h"
#include "operations/flags.h"
#include "state/instance.h"
#include "base/decimal.h"
#include <charconv>

namespace zelvan {

namespace {

constexpr int kclock_interval_ms = 1000;
constexpr int kstopwatch_interval_ms = 100;
constexpr long long khundredths_per_day = 8640000;

const char* const kday_names[] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};

std::string two_digits(long n) {
  char b[24];
  std::snprintf(b, sizeof b, "%02ld", n);
  return b;
}

std::string four_digits(long n) {
  char b[24];
  std::snprintf(b, sizeof b, "%04ld", n);
  return b;
}

// --- date numbers -------------------------------------------------------------

// The three fields of a date number as its digits give them: the first (the
// month in MDY, the day in DMY), the second and the year.
struct date_fields {
  long first = 0, second = 0, year = 0;
  bool negative = false;
};

date_fields split_date_number(const std::string& x) {
  split_number d = split_at_point(x, 6);
  date_fields f;
  f.negative = d.negative;
  f.first = digits_as_long(d.whole);
  f.second = digits_as_long(d.frac.substr(0, 2));
  f.year = digits_as_long(d.frac.substr(2, 4));
  return f;
}

struct calendar_day {
  long year = 0, month = 0, day = 0;
};

bool is_leap_year(long y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

long days_in_month(long y, long m) {
  static const int n[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && is_leap_year(y) ? 29 : n[m - 1];
}

// The calendar day a date number names in the current format; false for a
// number that names none (month 13, day 32, year 0).
bool day_named_by(const std::string& x, calendar_day& out) {
  date_fields f = split_date_number(x);
  out.year = f.year;
  out.month = cs.date_month_day_year ? f.first : f.second;
  out.day = cs.date_month_day_year ? f.second : f.first;
  if (f.negative || out.year < 1 || out.month < 1 || out.month > 12 || out.day < 1) return false;
  return out.day <= days_in_month(out.year, out.month);
}

// Days since 1 January 1970 (negative before).
long long day_number(const calendar_day& c) {
  long long y = c.year - (c.month <= 2);
  long long era = (y >= 0 ? y : y - 399) / 400;
  long long year_of_era = y - era * 400;
  long long day_of_year = (153 * (c.month + (c.month > 2 ? -3 : 9)) + 2) / 5 + c.day - 1;
  long long day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

calendar_day day_of_number(long long z) {
  z += 719468;
  long long era = (z >= 0 ? z : z - 146096) / 146097;
  long long day_of_era = z - era * 146097;
  long long year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  long long y = year_of_era + era * 400;
  long long day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  long long month_from_march = (5 * day_of_year + 2) / 153;
  calendar_day r;
  r.day = long(day_of_year - (153 * month_from_march + 2) / 5 + 1);
  r.month = long(month_from_march < 10 ? month_from_march + 3 : month_from_march - 9);
  r.year = long(y + (r.month <= 2));
  return r;
}

int weekday(const calendar_day& c) {
  long long n = day_number(c);  // 1 January 1970 was a Thursday
  return int(((n % 7) + 7 + 4) % 7);
}

// mm/dd/yyyy or dd.mm.yyyy.
std::string date_text(const calendar_day& c) {
  return cs.date_month_day_year ? two_digits(c.month) + "/" + two_digits(c.day) + "/" + four_digits(c.year)
                    : two_digits(c.day) + "." + two_digits(c.month) + "." + four_digits(c.year);
}

// The date number of the current format, the first field written with two
// digits.
std::string date_number_text(const calendar_day& c) {
  long first = cs.date_month_day_year ? c.month : c.day, second = cs.date_month_day_year ? c.day : c.month;
  return two_digits(first) + "." + two_digits(second) + four_digits(c.year);
}

calendar_day today(const clockreading& r) { return {r.year, r.month, r.day}; }

// --- the calculator's clock -------------------------------------------------
//
// The clock is the PC clock moved by an offset kept in configuration; the
// PC clock itself is never set. The accuracy factor makes it gain (or lose)
// a hundredth of a second every |factor| x 102.4 seconds counted from the
// moment it was last set, as the HP-41CX applies it.

constexpr long long kcorrection_step = 10240;  // hundredths per unit of the factor

long long config_hundredths(cfg record) {
  const std::string t = configvalue(record);
  long long v = 0;
  auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  return r.ec == std::errc() && r.ptr == t.data() + t.size() ? v : 0;
}

long long floor_div(long long a, long long b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

long long host_hundredths() {
  clockreading r = current_host().now();
  return day_number({r.year, r.month, r.day}) * khundredths_per_day +
         ((r.hour * 60LL + r.minute) * 60 + r.second) * 100 + r.hundredths;
}

decimal accuracy_factor() { return value::decode(configvalue(cfg::clock_accuracy)).number(); }

long long correction_after(long long elapsed) {
  const decimal af = accuracy_factor();
  if (af.iszero() || elapsed <= 0) return 0;
  const long long n = (decimal(elapsed) / (af.abs() * decimal(kcorrection_step))).floor().toint();
  return af.negative() ? -n : n;
}

long long uncorrected_clock() { return host_hundredths() + config_hundredths(cfg::clock_offset); }

long long clock_now() {
  const long long u = uncorrected_clock();
  return u + correction_after(u - config_hundredths(cfg::clock_reference));
}

void set_clock(long long reading) {
  setconfigvalue(cfg::clock_offset, std::to_string(reading - host_hundredths()));
  setconfigvalue(cfg::clock_reference, std::to_string(reading));
}

// T+X and SETDATE move the clock and its reference alike, so the
// correction counted so far stays.
void move_clock(long long by) {
  setconfigvalue(cfg::clock_offset, std::to_string(config_hundredths(cfg::clock_offset) + by));
  setconfigvalue(cfg::clock_reference, std::to_string(config_hundredths(cfg::clock_reference) + by));
}

clockreading reading_of(long long h) {
  const long long day = floor_div(h, khundredths_per_day);
  long long in_day = h - day * khundredths_per_day;
  calendar_day c = day_of_number(day);
  clockreading r;
  r.year = int(c.year);
  r.month = int(c.month);
  r.day = int(c.day);
  r.hour = int(in_day / 360000);
  r.minute = int(in_day / 6000 % 60);
  r.second = int(in_day / 100 % 60);
  r.hundredths = int(in_day % 100);
  r.weekday = weekday(c);
  return r;
}

// The years the clock may be set to.
constexpr long kfirst_clock_year = 1900, klast_clock_year = 2199;

long long first_clock_moment() { return day_number({kfirst_clock_year, 1, 1}) * khundredths_per_day; }
long long last_clock_moment() { return (day_number({klast_clock_year, 12, 31}) + 1) * khundredths_per_day - 1; }

// H.MMSSss as hours (any count up to `most_hours`), minutes and seconds
// below 60: hundredths, signed.
bool hms_hundredths(const value& x, long most_hours, long long& h) {
  if (x.is_alpha()) return false;
  split_number d = split_at_point(x.text(), 6);
  const long hours = digits_as_long(d.whole);
  const long minutes = digits_as_long(d.frac.substr(0, 2)), seconds = digits_as_long(d.frac.substr(2, 2));
  if (hours > most_hours || minutes >= 60 || seconds >= 60) return false;
  h = ((hours * 60LL + minutes) * 60 + seconds) * 100 + digits_as_long(d.frac.substr(4, 2));
  if (d.negative) h = -h;
  return true;
}

// A time of day as SETIME and XYZALM take it: a negative time is PM.
bool time_of_day(const value& x, long long& h) {
  if (!hms_hundredths(x, 99, h)) return false;
  if (h < 0) {
    h = -h;
    const long long hour = h / 360000;
    if (hour >= 1 && hour <= 11) h += 12 * 360000LL;
  }
  return h < khundredths_per_day;
}

// H.MMSSss of a count of hundredths, without leading blanks.
std::string hms_number_text(long long h) {
  const bool negative = h < 0;
  if (negative) h = -h;
  char b[48];
  std::snprintf(b, sizeof b, "%s%lld.%02lld%02lld%02lld", negative ? "-" : "", h / 360000, h / 6000 % 60,
                h / 100 % 60, h % 100);
  std::string t = b;
  while (t.back() == '0') t.pop_back();
  if (t.back() == '.') t.pop_back();
  return t == "-0" ? "0" : t;
}

// --- times ----------------------------------------------------------------------

std::string hours_minutes_seconds(const clockreading& r) {
  return two_digits(r.hour) + ":" + two_digits(r.minute) + ":" + two_digits(r.second);
}

// The hour on the 12-hour clock as TIME's message writes it.
std::string twelve_hour_text(long h) {
  char b[24];
  if (h >= 13)
    std::snprintf(b, sizeof b, "%2ld", h - 12);
  else if (h == 12 || h == 0)
    std::snprintf(b, sizeof b, "12");
  else
    std::snprintf(b, sizeof b, "%02ld", h);
  return b;
}

std::string time_message(const clockreading& r) {
  if (!cs.clock_12_hour) return hours_minutes_seconds(r);
  return twelve_hour_text(r.hour) + ":" + two_digits(r.minute) + ":" + two_digits(r.second) +
         (r.hour >= 12 ? " PM" : " AM");
}

std::string clock_display_text(const clockreading& r) {
  if (!cs.clock_shows_date) return time_message(r);
  const std::string d = date_text(today(r)).substr(0, 5);
  if (!cs.clock_12_hour) return two_digits(r.hour) + ":" + two_digits(r.minute) + " " + d;
  return twelve_hour_text(r.hour) + ":" + two_digits(r.minute) + (r.hour >= 12 ? " PM " : " AM ") + d;
}

long long hundredths_since_midnight() {
  clockreading r = current_host().now();
  return ((r.hour * 60LL + r.minute) * 60 + r.second) * 100 + r.hundredths;
}

// hh:mm:ss.ss of a count of hundredths.
std::string stopwatch_text(long long h) {
  if (h < 0) h = 0;
  char b[48];
  std::snprintf(b, sizeof b, "%02lld:%02lld:%02lld.%02lld", h / 360000, h / 6000 % 60, h / 100 % 60, h % 100);
  return b;
}

// Seconds with two decimals, right-aligned in eight characters.
std::string seconds_text(long long h) {
  char num[40], b[48];
  std::snprintf(num, sizeof num, "%lld.%02lld", h / 100, h % 100);
  std::snprintf(b, sizeof b, "%8s", num);
  return b;
}

// A count of seconds in X as hundredths; negative counts start at zero.
long long hundredths_in(const std::string& x) {
  split_number d = split_at_point(x, 2);
  if (d.negative) return 0;
  return digits_as_long(d.whole) * 100LL + digits_as_long(d.frac);
}

// The stopwatch's elapsed time; a start before midnight counts on past it.
long long stopwatch_elapsed() {
  long long e = hundredths_since_midnight() - std::llround(cs.stopwatch_start_seconds * 100);
  // Time only goes forward from the value it started at, which may be
  // negative (SETSW).
  const long long started_at = std::llround(cs.stopwatch_offset_seconds * 100);
  while (e < started_at) e += khundredths_per_day;
  return e;
}

// The stopwatch's reading, running or stopped.
long long stopwatch_reading() {
  return cs.stopwatch_counting ? stopwatch_elapsed() : std::llround(cs.stopwatch_offset_seconds * 100);
}

// A count started below zero gives its TIMER ALARM once, when it reaches
// zero.
bool g_zero_announced = false;

void start_counting_from(long long h) {
  g_zero_announced = false;
  cs.stopwatch_offset_seconds = double(h) / 100;
  cs.stopwatch_start_seconds = double(hundredths_since_midnight() - h) / 100;
  cs.stopwatch_counting = true;
}

void show_stopwatch(const std::string& t) {
  cs.display_text = t;
  cs.exponent_text = "R" + two_digits(cs.next_split_register);
  cs.exponent_box_visible = true;
}

// The time the stopwatch display shows, in hundredths; false when the
// display holds no stopwatch time.
bool shown_stopwatch_time(long long& h) {
  const std::string& d = cs.display_text;
  long long hh, mm, ss, cc;
  char tail;
  if (std::sscanf(d.c_str(), "%lld:%2lld:%2lld.%2lld%c", &hh, &mm, &ss, &cc, &tail) != 4) return false;
  h = ((hh * 60 + mm) * 60 + ss) * 100 + cc;
  return true;
}

// ATIME and ATIME24: X as HH.MMSSss in alpha, on the 12-hour clock when
// asked. |X| of 100 or more is no time of day; the prompt underscore has
// gone from alpha by then all the same.
outcome append_time(bool twelve) {
  drop_alpha_cursor();
  split_number d = split_at_point(stack_value(stack_register::x).text(), 6);
  long h = digits_as_long(d.whole);
  if (d.whole.size() > 2 || h >= 100) return outcome::fail(kdataerror);
  const std::string rest = ":" + d.frac.substr(0, 2) + ":" + d.frac.substr(2, 2) + "." + d.frac.substr(4, 2);
  std::string t;
  if (!twelve) {
    t = two_digits(h) + rest;
  } else {
    long h12 = h == 0 ? 12 : h > 12 ? h - 12 : h;
    t = two_digits(h12) + rest + (h >= 12 ? " PM" : " AM");
  }
  append_to_alpha(t);
  return outcome::ok();
}

// A message that is not an error: it shows until the next key.
void show_message(const std::string& m) {
  cs.message_text = m;
  cs.message_shown = true;
}

}  // namespace

bool is_calendar_date(long y, long m, long d) { return m >= 1 && m <= 12 && d >= 1 && d <= days_in_month(y, m); }

int weekday_of(long y, long m, long d) { return weekday(calendar_day{y, m, d}); }

// DATE and TIME recall their value (the stack lifts only while the lift is
// enabled), DOW replaces the date with its weekday, DATE+ and DDAYS take
// two arguments and drop the stack; SECONDS lifts whatever the lift says.
outcome recall_date(const argument&) {
  clockreading r = calculator_clock();
  calendar_day c = today(r);
  show_message(date_text(c) + ":" + kday_names[weekday(c)]);
  lift_for_recall();
  // The fields run together as digits and divided by a million: the first
  // field has no leading zero.
  long first = cs.date_month_day_year ? c.month : c.day, second = cs.date_month_day_year ? c.day : c.month;
  set_stack_text(stack_register::x, std::to_string(first) + "." + two_digits(second) + four_digits(c.year));
  return outcome::ok();
}

outcome recall_time(const argument&) {
  clockreading r = calculator_clock();
  lift_for_recall();
  set_stack_text(stack_register::x, two_digits(r.hour) + "." + two_digits(r.minute) + two_digits(r.second));
  show_message(time_message(r));
  return outcome::ok();
}

outcome day_of_week(const argument&) {
  calendar_day c;
  if (!day_named_by(stack_value(stack_register::x).text(), c)) return outcome::fail(kdataerror);
  int w = weekday(c);
  show_message(kday_names[w]);
  // The weekday replaces the date, which goes to LAST X.
  set_stack_value(stack_register::l, stack_value(stack_register::x));
  set_stack_text(stack_register::x, std::to_string(w));
  return outcome::ok();
}

outcome add_days_to_date(const argument&) {
  calendar_day c;
  if (!day_named_by(stack_value(stack_register::y).text(), c)) return outcome::fail(kdataerror);
  split_number d = split_at_point(stack_value(stack_register::x).text(), 6);
  long long days = digits_as_long(d.whole);
  if (d.negative) days = -days;
  calendar_day r = day_of_number(day_number(c) + days);
  if (d.whole.size() > 7 || r.year < 1 || r.year > 9999) return outcome::fail(kdataerror);
  // Two arguments, one result: the stack drops.
  set_stack_value(stack_register::l, stack_value(stack_register::x));
  set_stack_text(stack_register::x, date_number_text(r));
  drop_stack();
  return outcome::ok();
}

outcome days_between_dates(const argument&) {
  calendar_day from, to;
  if (!day_named_by(stack_value(stack_register::y).text(), from) || !day_named_by(stack_value(stack_register::x).text(), to)) return outcome::fail(kdataerror);
  char t[32];
  std::snprintf(t, sizeof t, "%10lld", day_number(to) - day_number(from));
  set_stack_value(stack_register::l, stack_value(stack_register::x));
  set_stack_text(stack_register::x, t);
  drop_stack();
  return outcome::ok();
}

outcome append_date_to_alpha(const argument&) {
  drop_alpha_cursor();
  date_fields f = split_date_number(stack_value(stack_register::x).text());
  const char* separator = cs.date_month_day_year ? "/" : ".";
  append_to_alpha(two_digits(f.first) + separator + two_digits(f.second) + separator + four_digits(f.year));
  return outcome::ok();
}

outcome append_time_to_alpha(const argument&) { return append_time(cs.clock_12_hour); }
outcome append_24_hour_time_to_alpha(const argument&) { return append_time(false); }

outcome set_month_day_year(const argument&) {
  cs.date_month_day_year = true;
  return outcome::ok();
}

outcome set_day_month_year(const argument&) {
  cs.date_month_day_year = false;
  return outcome::ok();
}

outcome set_12_hour_clock(const argument&) {
  cs.clock_12_hour = true;
  return outcome::ok();
}

outcome set_24_hour_clock(const argument&) {
  cs.clock_12_hour = false;
  return outcome::ok();
}

outcome clock_shows_date(const argument&) {
  cs.clock_shows_date = true;
  return outcome::ok();
}

outcome clock_shows_time_only(const argument&) {
  cs.clock_shows_date = false;
  return outcome::ok();
}

outcome recall_seconds_since_midnight(const argument&) {
  long long h = hundredths_since_midnight();
  lift_stack();
  set_stack_text(stack_register::x, seconds_text(h));
  return outcome::ok();
}

outcome start_clock_display(const argument& a) {
  current_host().timer_start(timerid::clock, kclock_interval_ms);
  return tick_clock_display(a);
}

outcome tick_clock_display(const argument&) {
  if (!cs.powered_on) {
    current_host().timer_stop(timerid::clock);
    return outcome::ok();
  }
  cs.display_text = clock_display_text(calculator_clock());
  return outcome::ok();
}

// A stopwatch a program started (RUNSW) goes on counting on the display.
outcome enter_stopwatch_mode(const argument&) {
  cs.stopwatch_running = true;
  cs.next_split_register = 0;
  set_stack_value(stack_register::l, stack_value(stack_register::x));
  set_stack_text(stack_register::x, "0");
  if (cs.stopwatch_counting) {
    current_host().timer_start(timerid::stopwatch, kstopwatch_interval_ms);
    show_stopwatch(stopwatch_text(stopwatch_elapsed()));
    return outcome::ok();
  }
  current_host().timer_stop(timerid::stopwatch);
  cs.stopwatch_offset_seconds = 0;
  show_stopwatch(stopwatch_text(0));
  return outcome::ok();
}

outcome start_or_stop_stopwatch(const argument&) {
  if (cs.stopwatch_counting) {
    current_host().timer_stop(timerid::stopwatch);
    long long e = stopwatch_elapsed();
    cs.stopwatch_counting = false;
    cs.stopwatch_offset_seconds = double(e) / 100;
    set_stack_text(stack_register::x, seconds_text(e));
    show_stopwatch(stopwatch_text(e));
    return outcome::ok();
  }
  long long start = hundredths_in(stack_value(stack_register::x).text());
  start_counting_from(start);
  current_host().timer_start(timerid::stopwatch, kstopwatch_interval_ms);
  show_stopwatch(stopwatch_text(start));
  return outcome::ok();
}

outcome tick_stopwatch(const argument&) {
  if (!cs.stopwatch_running || !cs.powered_on || !cs.stopwatch_counting) {
    current_host().timer_stop(timerid::stopwatch);
    return outcome::ok();
  }
  if (stopwatch_reached_zero()) show_timer_alarm();
  // The alarm keeps the display until a key acknowledges it.
  if (alarm_on_show()) return outcome::ok();
  show_stopwatch(stopwatch_text(stopwatch_elapsed()));
  return outcome::ok();
}

outcome store_split_time(const argument&) {
  long long h;
  if (cs.stopwatch_counting) {
    h = stopwatch_elapsed();
  } else if (!shown_stopwatch_time(h)) {
    h = hundredths_in(stack_value(stack_register::x).text());
  }
  const std::string t = stopwatch_text(h);
  show_stopwatch(t);
  // A split has nowhere to go past the last data register; the display
  // line shows why in place of the time.
  if (cs.next_split_register < 0 || cs.next_split_register >= regcount()) {
    const char* const knonexistent = "NONEXISTENT";
    cs.display_text = knonexistent;
    cs.exponent_text = "";
    return outcome::fail(knonexistent);
  }
  // 00:01:15.50 is kept as 00.011550.
  std::string v = t.substr(0, t.find(':')) + "." + t.substr(t.size() - 8, 2) + t.substr(t.size() - 5, 2) +
                  t.substr(t.size() - 2, 2);
  set_register_value(cs.next_split_register, 0, value::decode(v));
  ++cs.next_split_register;
  cs.exponent_text = "R" + two_digits(cs.next_split_register);
  return outcome::ok();
}

// --- the clock set from programs ----------------------------------------------

clockreading calculator_clock() { return reading_of(clock_now()); }

long long calculator_clock_hundredths() { return clock_now(); }

bool read_time_of_day(const value& x, long long& hundredths) { return time_of_day(x, hundredths); }

bool read_hms(const value& x, long most_hours, long long& hundredths) { return hms_hundredths(x, most_hours, hundredths); }

bool read_date(const value& x, long long& day) {
  calendar_day c;
  if (x.is_alpha() || !day_named_by(x.text(), c)) return false;
  day = day_number(c);
  return true;
}

std::string date_number_of_day(long long day) {
  calendar_day c = day_of_number(day);
  long first = cs.date_month_day_year ? c.month : c.day, second = cs.date_month_day_year ? c.day : c.month;
  return std::to_string(first) + "." + two_digits(second) + four_digits(c.year);
}

std::string hms_text(long long hundredths) { return hms_number_text(hundredths); }

namespace {

bool clock_year_ok(long long day) {
  calendar_day c = day_of_number(day);
  return c.year >= kfirst_clock_year && c.year <= klast_clock_year;
}

// The accuracy factor as SETAF keeps it: a tenth, half up; a factor that
// would round to nothing is the smallest one of its sign; 99.95 and beyond
// are no factor.
decimal rounded_factor(const decimal& x) {
  const decimal tenths = (x.abs() * decimal(10) + decimal(5).scale10(-1)).floor();
  if (tenths >= decimal(1000)) return decimal(0);
  decimal r = tenths.scale10(-1);
  if (r.iszero() && !x.iszero()) r = decimal(1).scale10(-1);
  return x.negative() ? -r : r;
}

std::string factor_text(const decimal& af) {
  const long long tenths = (af.abs() * decimal(10)).floor().toint();
  return std::string(af.negative() ? "-" : "") + std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

outcome alpha_data_or(const value& x, const std::string& message) {
  return outcome::fail(x.is_alpha() ? "ALPHA DATA" : message);
}

// A clock that would leave the years it may show: OUT OF RANGE, or with
// flag 24 set the nearest moment it may show.
bool clamp_clock(long long& t) {
  if (t >= first_clock_moment() && t <= last_clock_moment()) return true;
  if (!flag_is_set(24)) return false;
  t = t < first_clock_moment() ? first_clock_moment() : last_clock_moment();
  return true;
}

}  // namespace

outcome set_clock_date(const argument&) {
  const value& x = stack_value(stack_register::x);
  long long day;
  if (!read_date(x, day) || !clock_year_ok(day)) return alpha_data_or(x, kdataerror);
  const long long now = clock_now();
  const long long today_number = floor_div(now, khundredths_per_day);
  move_clock((day - today_number) * khundredths_per_day);
  return outcome::ok();
}

outcome set_clock_time(const argument&) {
  const value& x = stack_value(stack_register::x);
  long long h;
  if (!time_of_day(x, h)) return alpha_data_or(x, kdataerror);
  const long long now = clock_now();
  // A tenth of a second for the time it took to key it, as the CX adds.
  set_clock(floor_div(now, khundredths_per_day) * khundredths_per_day + h + 10);
  return outcome::ok();
}

outcome add_hours_to_clock(const argument&) {
  const value& x = stack_value(stack_register::x);
  long long h;
  if (!hms_hundredths(x, 9999, h)) return alpha_data_or(x, kdataerror);
  long long t = clock_now() + h;
  if (!clamp_clock(t)) return outcome::fail("OUT OF RANGE");
  move_clock(t - clock_now());
  return outcome::ok();
}

// The new factor from the error the clock gathered since it was last set:
// m = 10240 x (correct - shown) / (shown - last set), new = 1 / (1/old + m).
outcome correct_clock(const argument&) {
  const value& x = stack_value(stack_register::x);
  long long h;
  if (!time_of_day(x, h)) return alpha_data_or(x, kdataerror);
  const long long shown = clock_now();
  const long long correct = floor_div(shown, khundredths_per_day) * khundredths_per_day + h;
  const long long since = shown - config_hundredths(cfg::clock_reference);
  if (since > 0) {
    const decimal old = accuracy_factor();
    const decimal m = decimal(kcorrection_step) * decimal(correct - shown) / decimal(since);
    const decimal inverse = (old.iszero() ? decimal(0) : decimal(1) / old) + m;
    setconfigvalue(cfg::clock_accuracy, factor_text(rounded_factor(inverse.iszero() ? decimal(0) : decimal(1) / inverse)));
  }
  set_clock(correct);
  return outcome::ok();
}

// The correction counted so far stays in the clock; counting starts anew.
outcome set_accuracy_factor(const argument&) {
  const value& x = stack_value(stack_register::x);
  if (x.is_alpha()) return outcome::fail("ALPHA DATA");
  const long long now = clock_now();
  setconfigvalue(cfg::clock_accuracy, factor_text(rounded_factor(x.number())));
  set_clock(now);
  return outcome::ok();
}

outcome recall_accuracy_factor(const argument&) {
  if (cs.lift_enabled) lift_stack();
  set_stack_text(stack_register::x, factor_text(accuracy_factor()));
  return outcome::ok();
}

// The stopwatch from programs: the same one the SW display shows.
outcome set_stopwatch(const argument&) {
  const value& x = stack_value(stack_register::x);
  long long h;
  if (!hms_hundredths(x, 99, h)) return alpha_data_or(x, kdataerror);
  if (cs.stopwatch_counting)
    start_counting_from(h);
  else
    cs.stopwatch_offset_seconds = double(h) / 100;
  if (cs.stopwatch_running) show_stopwatch(stopwatch_text(h));
  return outcome::ok();
}

// The reading in H.MMSSss, counted modulo 100 hours.
outcome recall_stopwatch(const argument&) {
  long long h = stopwatch_reading();
  const long long hundred_hours = 100LL * 360000;
  h %= hundred_hours;
  if (cs.lift_enabled) lift_stack();
  set_stack_text(stack_register::x, hms_number_text(h));
  return outcome::ok();
}

outcome run_stopwatch(const argument&) {
  if (!cs.stopwatch_counting) start_counting_from(stopwatch_reading());
  if (cs.stopwatch_running) current_host().timer_start(timerid::stopwatch, kstopwatch_interval_ms);
  // The alarm timer watches a count up to zero when the stopwatch display
  // is not on show.
  if (stopwatch_counting_to_zero() && !current_host().timer_running(timerid::alarm))
    current_host().timer_start(timerid::alarm, 1000);
  return outcome::ok();
}

outcome stop_stopwatch(const argument&) {
  if (!cs.stopwatch_counting) return outcome::ok();
  const long long e = stopwatch_elapsed();
  cs.stopwatch_counting = false;
  cs.stopwatch_offset_seconds = double(e) / 100;
  current_host().timer_stop(timerid::stopwatch);
  if (cs.stopwatch_running) show_stopwatch(stopwatch_text(e));
  return outcome::ok();
}

bool stopwatch_counting_to_zero() {
  return cs.stopwatch_counting && !g_zero_announced && cs.stopwatch_offset_seconds < 0;
}

bool stopwatch_reached_zero() {
  if (!stopwatch_counting_to_zero() || stopwatch_elapsed() < 0) return false;
  g_zero_announced = true;
  return true;
}

}  // namespace zelvan
