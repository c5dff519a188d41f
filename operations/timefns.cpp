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

constexpr int kclockms = 1000;
constexpr int kstopwatchms = 100;
constexpr long long kday = 8640000;  // hundredths of a second

const char* const kdays[] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};

std::string two(long n) {
  char b[24];
  std::snprintf(b, sizeof b, "%02ld", n);
  return b;
}

std::string four(long n) {
  char b[24];
  std::snprintf(b, sizeof b, "%04ld", n);
  return b;
}

// --- date numbers -------------------------------------------------------------

// The three fields of a date number as its digits give them: the first (the
// month in MDY, the day in DMY), the second and the year.
struct datefields {
  long first = 0, second = 0, year = 0;
  bool negative = false;
};

datefields splitdate(const std::string& x) {
  digitparts d = splitdigits(x, 6);
  datefields f;
  f.negative = d.negative;
  f.first = digitsvalue(d.whole);
  f.second = digitsvalue(d.frac.substr(0, 2));
  f.year = digitsvalue(d.frac.substr(2, 4));
  return f;
}

struct ymd {
  long y = 0, m = 0, d = 0;
};

bool leap(long y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

long monthdays(long y, long m) {
  static const int n[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && leap(y) ? 29 : n[m - 1];
}

// The calendar day a date number names in the current format; false for a
// number that names none (month 13, day 32, year 0).
bool calendarday(const std::string& x, ymd& out) {
  datefields f = splitdate(x);
  out.y = f.year;
  out.m = cs.datemdy ? f.first : f.second;
  out.d = cs.datemdy ? f.second : f.first;
  if (f.negative || out.y < 1 || out.m < 1 || out.m > 12 || out.d < 1) return false;
  return out.d <= monthdays(out.y, out.m);
}

// Days since 1 January 1970 (negative before).
long long daynumber(const ymd& c) {
  long long y = c.y - (c.m <= 2);
  long long era = (y >= 0 ? y : y - 399) / 400;
  long long yoe = y - era * 400;
  long long doy = (153 * (c.m + (c.m > 2 ? -3 : 9)) + 2) / 5 + c.d - 1;
  long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

ymd fromdaynumber(long long z) {
  z += 719468;
  long long era = (z >= 0 ? z : z - 146096) / 146097;
  long long doe = z - era * 146097;
  long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  long long y = yoe + era * 400;
  long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  long long mp = (5 * doy + 2) / 153;
  ymd r;
  r.d = long(doy - (153 * mp + 2) / 5 + 1);
  r.m = long(mp < 10 ? mp + 3 : mp - 9);
  r.y = long(y + (r.m <= 2));
  return r;
}

int weekday(const ymd& c) {
  long long n = daynumber(c);  // 1 January 1970 was a Thursday
  return int(((n % 7) + 7 + 4) % 7);
}

// mm/dd/yyyy or dd.mm.yyyy.
std::string datetext(const ymd& c) {
  return cs.datemdy ? two(c.m) + "/" + two(c.d) + "/" + four(c.y) : two(c.d) + "." + two(c.m) + "." + four(c.y);
}

// The date number of the current format, the first field written with two
// digits.
std::string datenumber(const ymd& c) {
  long first = cs.datemdy ? c.m : c.d, second = cs.datemdy ? c.d : c.m;
  return two(first) + "." + two(second) + four(c.y);
}

ymd today(const clockreading& r) { return {r.year, r.month, r.day}; }

// --- times ----------------------------------------------------------------------

std::string hms(const clockreading& r) { return two(r.hour) + ":" + two(r.minute) + ":" + two(r.second); }

// The hour on the 12-hour clock as TIME's message writes it.
std::string hour12(long h) {
  char b[24];
  if (h >= 13)
    std::snprintf(b, sizeof b, "%2ld", h - 12);
  else if (h == 12 || h == 0)
    std::snprintf(b, sizeof b, "12");
  else
    std::snprintf(b, sizeof b, "%02ld", h);
  return b;
}

std::string timemessage(const clockreading& r) {
  if (!cs.clock12) return hms(r);
  return hour12(r.hour) + ":" + two(r.minute) + ":" + two(r.second) + (r.hour >= 12 ? " PM" : " AM");
}

std::string clocktext(const clockreading& r) {
  if (!cs.clockdate) return timemessage(r);
  const std::string d = datetext(today(r)).substr(0, 5);
  if (!cs.clock12) return two(r.hour) + ":" + two(r.minute) + " " + d;
  return hour12(r.hour) + ":" + two(r.minute) + (r.hour >= 12 ? " PM " : " AM ") + d;
}

long long nowhundredths() {
  clockreading r = plat().now();
  return ((r.hour * 60LL + r.minute) * 60 + r.second) * 100 + r.hundredths;
}

// hh:mm:ss.ss of a count of hundredths.
std::string stopwatchtext(long long h) {
  if (h < 0) h = 0;
  char b[48];
  std::snprintf(b, sizeof b, "%02lld:%02lld:%02lld.%02lld", h / 360000, h / 6000 % 60, h / 100 % 60, h % 100);
  return b;
}

// Seconds with two decimals, right-aligned in eight characters.
std::string secondstext(long long h) {
  char num[40], b[48];
  std::snprintf(num, sizeof num, "%lld.%02lld", h / 100, h % 100);
  std::snprintf(b, sizeof b, "%8s", num);
  return b;
}

// A count of seconds in X as hundredths; negative counts start at zero.
long long hundredthsof(const std::string& x) {
  digitparts d = splitdigits(x, 2);
  if (d.negative) return 0;
  return digitsvalue(d.whole) * 100LL + digitsvalue(d.frac);
}

// The stopwatch's elapsed time; a start before midnight counts on past it.
long long elapsed() {
  long long e = nowhundredths() - std::llround(cs.swsecini * 100);
  while (e < 0) e += kday;
  return e;
}

void showstopwatch(const std::string& t) {
  cs.displayx = t;
  cs.disp_expo = "R" + two(cs.mem_split);
  cs.expo_visible = true;
}

// The time the stopwatch display shows, in hundredths; false when the
// display holds no stopwatch time.
bool shownhundredths(long long& h) {
  const std::string& d = cs.displayx;
  long long hh, mm, ss, cc;
  char tail;
  if (std::sscanf(d.c_str(), "%lld:%2lld:%2lld.%2lld%c", &hh, &mm, &ss, &cc, &tail) != 4) return false;
  h = ((hh * 60 + mm) * 60 + ss) * 100 + cc;
  return true;
}

// ATIME and ATIME24: X as HH.MMSSss in alpha, on the 12-hour clock when
// asked. |X| of 100 or more is no time of day.
void appendtime(bool twelve) {
  alphadropcursor();
  digitparts d = splitdigits(stackget("x"), 6);
  long h = digitsvalue(d.whole);
  if (d.whole.size() > 2 || h >= 100) {
    seterror(cs.mierrmsg);
    return;
  }
  const std::string rest = ":" + d.frac.substr(0, 2) + ":" + d.frac.substr(2, 2) + "." + d.frac.substr(4, 2);
  std::string t;
  if (!twelve) {
    t = two(h) + rest;
  } else {
    long h12 = h == 0 ? 12 : h > 12 ? h - 12 : h;
    t = two(h12) + rest + (h >= 12 ? " PM" : " AM");
  }
  alphaappendtext(t);
  cs.disablestack = "NO";
}

void message(const std::string& m) {
  cs.msgsent = m;
  cs.msgstatus = true;
}

}  // namespace

bool isdate(long y, long m, long d) { return m >= 1 && m <= 12 && d >= 1 && d <= monthdays(y, m); }

int weekdayof(long y, long m, long d) { return weekday(ymd{y, m, d}); }

void date() {
  clockreading r = plat().now();
  ymd c = today(r);
  message(datetext(c) + ":" + kdays[weekday(c)]);
  subestac();
  // The fields run together as digits and divided by a million: the first
  // field has no leading zero.
  long first = cs.datemdy ? c.m : c.d, second = cs.datemdy ? c.d : c.m;
  stackput("x", std::to_string(first) + "." + two(second) + four(c.y));
}

void time() {
  clockreading r = plat().now();
  subestac();
  stackput("x", two(r.hour) + "." + two(r.minute) + two(r.second));
  message(timemessage(r));
  cs.disablestack = "NO";
}

void dow() {
  ymd c;
  if (!calendarday(stackget("x"), c)) {
    seterror(cs.mierrmsg);
    return;
  }
  int w = weekday(c);
  message(kdays[w]);
  subestac();
  stackput("x", std::to_string(w));
}

void dateplus() {
  ymd c;
  if (!calendarday(stackget("y"), c)) {
    seterror(cs.mierrmsg);
    return;
  }
  digitparts d = splitdigits(stackget("x"), 6);
  long long days = digitsvalue(d.whole);
  if (d.negative) days = -days;
  long long n = daynumber(c) + days;
  ymd r = fromdaynumber(n);
  if (d.whole.size() > 7 || r.y < 1 || r.y > 9999) {
    seterror(cs.mierrmsg);
    return;
  }
  stackput("l", stackget("x"));
  subestac();
  stackput("x", datenumber(r));
}

void ddays() {
  ymd a, b;
  if (!calendarday(stackget("y"), a) || !calendarday(stackget("x"), b)) {
    seterror(cs.mierrmsg);
    return;
  }
  char t[32];
  std::snprintf(t, sizeof t, "%10lld", daynumber(b) - daynumber(a));
  stackput("l", stackget("x"));
  subestac();
  stackput("x", t);
}

void adate() {
  alphadropcursor();
  datefields f = splitdate(stackget("x"));
  const char* sep = cs.datemdy ? "/" : ".";
  alphaappendtext(two(f.first) + sep + two(f.second) + sep + four(f.year));
  cs.disablestack = "NO";
}

void atime() { appendtime(cs.clock12); }
void atime24() { appendtime(false); }

void mdy() { cs.datemdy = true; }
void dmy() { cs.datemdy = false; }
void clk12() { cs.clock12 = true; }
void clk24() { cs.clock12 = false; }
void clktd() { cs.clockdate = true; }
void clkt() { cs.clockdate = false; }

void seconds() {
  long long h = nowhundredths();
  subestac();
  stackput("x", secondstext(h));
}

void clock() {
  plat().timer_start(timerid::clock, kclockms);
  clocktick();
}

void clocktick() {
  if (cs.power != "ON") {
    plat().timer_stop(timerid::clock);
    return;
  }
  cs.displayx = clocktext(plat().now());
}

void sw() {
  plat().timer_stop(timerid::stopwatch);
  cs.runsw = true;
  cs.mem_split = 0;
  cs.swsecdelta = 0;
  stackput("l", stackget("x"));
  stackput("x", "0");
  showstopwatch(stopwatchtext(0));
}

void swrs() {
  if (plat().timer_running(timerid::stopwatch)) {
    plat().timer_stop(timerid::stopwatch);
    long long e = elapsed();
    stackput("x", secondstext(e));
    showstopwatch(stopwatchtext(e));
    return;
  }
  long long start = hundredthsof(stackget("x"));
  cs.swsecdelta = double(start) / 100;
  cs.swsecini = double(nowhundredths() - start) / 100;
  plat().timer_start(timerid::stopwatch, kstopwatchms);
  showstopwatch(stopwatchtext(start));
}

void swtick() {
  if (!cs.runsw || cs.power != "ON") {
    plat().timer_stop(timerid::stopwatch);
    return;
  }
  showstopwatch(stopwatchtext(elapsed()));
}

void swsplit() {
  long long h;
  if (plat().timer_running(timerid::stopwatch)) {
    h = elapsed();
  } else if (!shownhundredths(h)) {
    h = hundredthsof(stackget("x"));
  }
  const std::string t = stopwatchtext(h);
  showstopwatch(t);
  // A split has nowhere to go past the last data register.
  if (cs.mem_split < 0 || cs.mem_split >= regcount()) {
    seterror("NONEXISTENT");
    cs.displayx = cs.msgsent;
    cs.disp_expo = "";
    return;
  }
  // 00:01:15.50 is kept as 00.011550.
  std::string v = t.substr(0, t.find(':')) + "." + t.substr(t.size() - 8, 2) + t.substr(t.size() - 5, 2) +
                  t.substr(t.size() - 2, 2);
  store& m = db::memoria;
  m.setat(cs.mem_split + 1, m.fieldindex("mem"), v);
  ++cs.mem_split;
  cs.disp_expo = "R" + two(cs.mem_split);
}

}  // namespace zelvan
