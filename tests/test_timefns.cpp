// Date, time, the clock display and the stopwatch, with the clock fixed by
// the script runner so every result is known in advance.
#include <gtest/gtest.h>

#include <string>

#include "state/calcstate.h"
#include "app/headless.h"
#include "state/commands.h"
#include "store/stores.h"
#include "base/textutil.h"
#include "tests/support.h"

using namespace zelvan;
using zelvan::testing::runlines;
using zelvan::testing::shown;

namespace {

std::string run(const std::string& script) {
  zelvan::testing::tempfolder f;
  auto r = runlines(f.str(), script);
  EXPECT_EQ(r.status, 0) << r.err;
  return r.out;
}

class TimeFns : public zelvan::testing::calctest {
 protected:
  std::string stk(const char* fld) { return db::stack.rawat(1, db::stack.fieldindex(fld)); }
  void setstk(const char* fld, const std::string& v) { db::stack.setat(1, db::stack.fieldindex(fld), v); }
  std::string alpha() { return rtrim(stk("alpha")); }
  void call(rid r) {
    cs.hayerror = cs.msgstatus = cs.viewstatus = false;
    cs.msgsent = "";
    callroutine(r);
  }
  void at(int y, int mo, int d, int h, int mi, int s, int cc = 0) {
    clockreading c;
    c.year = y, c.month = mo, c.day = d, c.hour = h, c.minute = mi, c.second = s, c.hundredths = cc;
    h_fixed(c);
  }
  void h_fixed(const clockreading& c) { h.fixclock(c); }
};

}  // namespace

TEST(TimeScripts, DateInBothFormats) {
  std::string out = run(
      "clock 2013-01-05 10:00:00\nxeq DATE\nshow display\nshow x\nkey 44\n"
      "xeq DMY\nxeq DATE\nshow display\nshow x\nshow y\n");
  EXPECT_NE(out.find("display: 01/05/2013:SAT\nx: 1.052013\n"), std::string::npos) << out;
  EXPECT_NE(out.find("display: 05.01.2013:SAT\nx: 5.012013\ny: 1.052013\n"), std::string::npos) << out;
}

TEST(TimeScripts, TimeMessageOnBothClocks) {
  struct {
    const char* clock;
    const char* x;
    const char* twelve;
  } cases[] = {
      {"13:45:59", "13.4559", " 1:45:59 PM"}, {"23:45:59", "23.4559", "11:45:59 PM"},
      {"12:45:59", "12.4559", "12:45:59 PM"}, {"00:05:03", "00.0503", "12:05:03 AM"},
      {"09:05:03", "09.0503", "09:05:03 AM"},
  };
  for (auto& c : cases) {
    std::string out = run(std::string("clock 2012-12-21 ") + c.clock +
                          "\nxeq TIME\nshow display\nshow state msgsent\nshow x\nkey 44\n"
                          "xeq CLK24\nxeq TIME\nshow state msgsent\n");
    EXPECT_NE(out.find(std::string("state msgsent: ") + c.twelve + "\n"), std::string::npos) << out;
    EXPECT_EQ(shown(out, "state msgsent"), c.clock);
    EXPECT_NE(out.find(std::string("x: ") + c.x + "\n"), std::string::npos) << out;
  }
}

TEST_F(TimeFns, DowDatePlusAndDdays) {
  struct {
    const char* y;
    const char* x;
    rid fn;
    bool dmy;
    const char* result;
    const char* message;
  } cases[] = {
      {"0", "12.252012", rid::day_of_week, false, "2", "TUE"},
      {"0", "25.122012", rid::day_of_week, true, "2", "TUE"},
      {"0", "12.252012", rid::day_of_week, true, "", "DATA ERROR"},  // month 25
      {"0", "2.292012", rid::day_of_week, false, "3", "WED"},
      {"0", "2.292013", rid::day_of_week, false, "", "DATA ERROR"},
      {"0", "13.012013", rid::day_of_week, false, "", "DATA ERROR"},
      {"0", "1.322013", rid::day_of_week, false, "", "DATA ERROR"},
      {"0", "1.010000", rid::day_of_week, false, "", "DATA ERROR"},
      {"12.252012", "10", rid::add_days_to_date, false, "01.042013", ""},
      {"12.252012", "-10", rid::add_days_to_date, false, "12.152012", ""},
      {"12.292012", "0.9", rid::add_days_to_date, false, "12.292012", ""},
      {"28.022012", "1", rid::add_days_to_date, true, "29.022012", ""},
      {"12.252012", "1E12", rid::add_days_to_date, false, "", "DATA ERROR"},
      {"13.252012", "1", rid::add_days_to_date, false, "", "DATA ERROR"},
      {"1.012013", "12.252012", rid::days_between_dates, false, "        -7", ""},
      {"1.011900", "1.012000", rid::days_between_dates, false, "     36524", ""},
      {"1.012013", "12.322012", rid::days_between_dates, false, "", "DATA ERROR"},
  };
  for (auto& c : cases) {
    cs.datemdy = !c.dmy;
    setstk("y", c.y);
    setstk("x", c.x);
    setstk("l", "L");
    call(c.fn);
    std::string what = std::string(routinename(c.fn)) + " " + c.y + " " + c.x;
    if (std::string(c.message) == "DATA ERROR") {
      EXPECT_TRUE(cs.hayerror) << what;
      EXPECT_EQ(stk("x"), c.x) << what;
      EXPECT_EQ(stk("l"), "L") << what;
      continue;
    }
    EXPECT_FALSE(cs.hayerror) << what;
    EXPECT_EQ(stk("x"), c.result) << what;
    EXPECT_EQ(stk("y"), c.x) << what << ": the stack lifted";
    if (c.fn == rid::day_of_week) {
      EXPECT_EQ(cs.msgsent, c.message) << what;
      EXPECT_FALSE(cs.viewstatus);
    } else {
      EXPECT_EQ(stk("l"), c.x) << what;
    }
  }
}

TEST_F(TimeFns, AlphaDatesAndTimes) {
  struct {
    rid fn;
    bool mdy, twelve;
    const char* x;
    const char* alpha;
  } cases[] = {
      {rid::append_date_to_alpha, true, true, "1.052013", "01/05/2013"},
      {rid::append_date_to_alpha, false, true, "1.052013", "01.05.2013"},
      {rid::append_date_to_alpha, true, true, "12.212012", "12/21/2012"},
      {rid::append_24_hour_time_to_alpha, true, true, "13.455923", "13:45:59.23"},
      {rid::append_24_hour_time_to_alpha, true, true, "13.4559", "13:45:59.00"},
      {rid::append_24_hour_time_to_alpha, true, true, "8.0503", "08:05:03.00"},
      {rid::append_24_hour_time_to_alpha, true, true, "-8.0503", "08:05:03.00"},
      {rid::append_time_to_alpha, true, true, "0.30", "12:30:00.00 AM"},
      {rid::append_time_to_alpha, true, true, "12.30", "12:30:00.00 PM"},
      {rid::append_time_to_alpha, true, true, "13.30", "01:30:00.00 PM"},
      {rid::append_time_to_alpha, true, false, "13.30", "13:30:00.00"},
      {rid::append_24_hour_time_to_alpha, true, true, "100", ""},
      {rid::append_time_to_alpha, true, true, "-100", ""},
  };
  for (auto& c : cases) {
    cs.datemdy = c.mdy;
    cs.clock12 = c.twelve;
    cs.disablestack = "SI";
    setstk("alpha", "_");
    setstk("x", c.x);
    call(c.fn);
    std::string what = std::string(routinename(c.fn)) + " " + c.x;
    EXPECT_EQ(alpha(), c.alpha) << what;
    EXPECT_EQ(stk("x"), c.x) << what;
    if (*c.alpha) {
      EXPECT_EQ(cs.disablestack, "NO") << what;
    } else {
      EXPECT_TRUE(cs.hayerror && cs.viewstatus) << what;
      EXPECT_EQ(cs.msgsent, "DATA ERROR") << what;
    }
  }
  setstk("alpha", "AT\xA0");
  setstk("x", "9.15");
  call(rid::append_24_hour_time_to_alpha);
  EXPECT_EQ(alpha(), "AT\xA0" "09:15:00.00") << "appended to the text";
}

TEST_F(TimeFns, SecondsAndTheSwitches) {
  at(2012, 12, 21, 13, 45, 59, 7);
  cs.disablestack = "SI";
  setstk("x", "4");
  call(rid::recall_seconds_since_midnight);
  EXPECT_EQ(stk("x"), "49559.07");
  EXPECT_EQ(stk("y"), "4");
  EXPECT_EQ(cs.disablestack, "SI");
  at(2012, 12, 21, 0, 0, 1, 0);
  call(rid::recall_seconds_since_midnight);
  EXPECT_EQ(stk("x"), "    1.00");
  call(rid::set_24_hour_clock);
  call(rid::clock_shows_date);
  call(rid::set_day_month_year);
  EXPECT_FALSE(cs.clock12);
  EXPECT_TRUE(cs.clockdate);
  EXPECT_FALSE(cs.datemdy);
  call(rid::set_12_hour_clock);
  call(rid::clock_shows_time_only);
  call(rid::set_month_day_year);
  EXPECT_TRUE(cs.clock12 && !cs.clockdate && cs.datemdy);
  EXPECT_FALSE(cs.msgstatus);
}

TEST(TimeScripts, ClockDisplayTicksUntilBackArrow) {
  struct {
    const char* switches;
    const char* clock;
    const char* display;
  } cases[] = {
      {"xeq CLK24\n", "13:45:59", "13:45:59"},
      {"", "13:45:59", " 1:45:59 PM"},
      {"xeq CLK24\nxeq CLKTD\n", "13:45:59", "13:45 12/21"},
      {"xeq CLKTD\n", "13:45:59", " 1:45 PM 12/21"},
      {"xeq CLKTD\n", "09:05:03", "09:05 AM 12/21"},
      {"xeq CLKTD\n", "00:05:03", "12:05 AM 12/21"},
      {"xeq CLKTD\nxeq DMY\n", "12:05:03", "12:05 PM 21.12"},
  };
  for (auto& c : cases) {
    std::string out = run(std::string("clock 2012-12-21 00:00:00\n") + c.switches + "xeq CLOCK\n" +
                          "clock 2012-12-21 " + c.clock + "\ntick clock\nshow display\n" +
                          "key 44\nclock 2012-12-21 23:00:00\ntick clock\nshow display\n");
    EXPECT_NE(out.find(std::string("display: ") + c.display + "\n"), std::string::npos) << c.switches << out;
    EXPECT_EQ(shown(out, "display"), "0.0000") << "back-arrow stopped the clock";
  }
  // The shifted ON key starts it too; switching off stops it.
  std::string out = run("clock 2012-12-21 08:00:00\nkey 31 1\nshow display\nkey 1\nkey 1\n"
                        "tick clock\nshow display\n");
  EXPECT_NE(out.find("display: 08:00:00 AM\n"), std::string::npos) << out;
  EXPECT_EQ(shown(out, "display"), "0.0000");
}

TEST(TimeScripts, StopwatchStartStopSplitAndReset) {
  std::string out = run(
      "clock 2012-12-21 10:00:00.00\nkey 72 82\nxeq SW\nshow display\nshow expo\nshow x\nshow l\n"
      "key 84\n"                                           // start at 0
      "clock 2012-12-21 10:00:30.25\ntick stopwatch\nshow display\n"
      "key 41\nshow reg 0\nshow expo\n"                    // split into R00
      "clock 2012-12-21 10:01:15.50\nkey 84\nshow display\nshow x\n"  // stop at 75.5 s
      "clock 2012-12-21 11:00:00.00\ntick stopwatch\nshow display\n"  // stopped: no tick
      "key 41\nshow reg 1\nshow expo\n"                    // split of the stopped time
      "key 84\nclock 2012-12-21 11:00:10.00\ntick stopwatch\nshow display\n"  // resumes
      "key 44\nshow display\nshow x\nshow expo\nshow state runsw\n"
      "key 31 44\nshow state runsw\nkey 84\nshow state run\n");
  EXPECT_NE(out.find("display: 00:00:00.00\nexpo: R00\nx: 0\nl: 10\n"), std::string::npos) << out;
  EXPECT_NE(out.find("display: 00:00:30.25\nreg 0: 00.003025\nexpo: R01\n"), std::string::npos) << out;
  EXPECT_NE(out.find("display: 00:01:15.50\nx:    75.50\ndisplay: 00:01:15.50\n"), std::string::npos) << out;
  EXPECT_NE(out.find("reg 1: 00.011550\nexpo: R02\n"), std::string::npos) << out;
  EXPECT_NE(out.find("display: 00:01:25.50\n"), std::string::npos) << "R/S goes on from 75.5 seconds\n" << out;
  EXPECT_NE(out.find("display: 00:00:00.00\nx: 0\nexpo: R02\nstate runsw: true\n"), std::string::npos) << out;
  EXPECT_NE(out.find("state runsw: false\n"), std::string::npos) << out;
}

TEST(TimeScripts, StopwatchAcrossMidnightAndASplitWithNoRegister) {
  std::string out = run(
      "clock 2012-12-21 23:59:50.00\nxeq SW\nkey 84\nclock 2012-12-22 00:00:05.00\ntick stopwatch\n"
      "show display\nxeq SIZE\nkey 82 82 72\nkey 84\nkey 84\nkey 41\nkey 41\nshow reg 0\nshow display\n"
      "show state mem_split\n");
  EXPECT_NE(out.find("display: 00:00:15.00\n"), std::string::npos) << out;
  EXPECT_EQ(shown(out, "reg 0"), "00.001500");
  EXPECT_EQ(shown(out, "display"), "NONEXISTENT") << "SIZE 001 has no R01";
  EXPECT_EQ(shown(out, "state mem_split"), "1");
}

TEST(TimeScripts, AonRunByNameKeepsAlphaModeInAgreement) {
  if (notyet(rid::alpha_mode_on)) GTEST_SKIP() << "AON is not built yet";
  std::string out = run(
      "key 3\nkey 31 33 4\ntype TT\nkey 4\nxeq AON\nkey 3\n"
      "xeq TT\nshow annunciators\nshow state alphamode\nshow flag 48\n"
      "key 3\nkey 31 33 4\ntype UU\nkey 4\nxeq AOFF\nkey 3\n"
      "xeq UU\nshow annunciators\nshow state alphamode\nshow flag 48\n");
  EXPECT_NE(out.find("annunciators: ALPHA\nstate alphamode: true\nflag 48: 1\n"), std::string::npos) << out;
  EXPECT_NE(out.find("annunciators: \nstate alphamode: false\nflag 48: 0\n"), std::string::npos) << out;
}
