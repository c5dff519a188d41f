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
#include "operations/alphafns.h"
#include "base/digits.h"
#include "operations/registers.h"
#include "operations/stack.h"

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
  while (e < 0) e += khundredths_per_day;
  return e;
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
  clockreading r = current_host().now();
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
  clockreading r = current_host().now();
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
  cs.display_text = clock_display_text(current_host().now());
  return outcome::ok();
}

outcome enter_stopwatch_mode(const argument&) {
  current_host().timer_stop(timerid::stopwatch);
  cs.stopwatch_running = true;
  cs.next_split_register = 0;
  cs.stopwatch_offset_seconds = 0;
  set_stack_value(stack_register::l, stack_value(stack_register::x));
  set_stack_text(stack_register::x, "0");
  show_stopwatch(stopwatch_text(0));
  return outcome::ok();
}

outcome start_or_stop_stopwatch(const argument&) {
  if (current_host().timer_running(timerid::stopwatch)) {
    current_host().timer_stop(timerid::stopwatch);
    long long e = stopwatch_elapsed();
    set_stack_text(stack_register::x, seconds_text(e));
    show_stopwatch(stopwatch_text(e));
    return outcome::ok();
  }
  long long start = hundredths_in(stack_value(stack_register::x).text());
  cs.stopwatch_offset_seconds = double(start) / 100;
  cs.stopwatch_start_seconds = double(hundredths_since_midnight() - start) / 100;
  current_host().timer_start(timerid::stopwatch, kstopwatch_interval_ms);
  show_stopwatch(stopwatch_text(start));
  return outcome::ok();
}

outcome tick_stopwatch(const argument&) {
  if (!cs.stopwatch_running || !cs.powered_on) {
    current_host().timer_stop(timerid::stopwatch);
    return outcome::ok();
  }
  show_stopwatch(stopwatch_text(stopwatch_elapsed()));
  return outcome::ok();
}

outcome store_split_time(const argument&) {
  long long h;
  if (current_host().timer_running(timerid::stopwatch)) {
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

}  // namespace zelvan
