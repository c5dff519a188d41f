// Date, time, the clock display and the stopwatch, with the clock fixed by
// the script runner so every result is known in advance.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/headless.h"
#include "tests/observe.h"

using namespace zelvan;
using zelvan::testing::runlines;
using zelvan::testing::shown;
using zelvan::testing::asvalues;
using zelvan::testing::calcfolder;
using zelvan::testing::errorshown;
using zelvan::testing::livecalc;
using zelvan::testing::shownat;
using zelvan::testing::storefile;

namespace {

// Each script gets a fresh temporary folder, so no settings or registers carry over between
// scripts. A failing status is a non-fatal expectation: the output is still returned, and the
// caller's own checks then run on it.
std::string run(const std::string& script) {
  zelvan::testing::tempfolder f;
  auto r = runlines(f.str(), script);
  EXPECT_EQ(r.status, 0) << r.err;
  return r.out;
}

// A calculator running on a folder; the stack and alpha are set as the
// stack window sets them, the functions run by XEQ.
class TimeFns : public ::testing::Test {
 protected:
  void SetUp() override { c_ = std::make_unique<livecalc>(f_.str(), h); }
  // The calculator is built on the folder path and the host h, so it is released here while both
  // still exist.
  void TearDown() override { c_.reset(); }
  std::string stk(const char* fld) { return c_->stack(fld); }
  // The value goes straight into record 1 of the stack's store file. No key is pressed, so a test
  // can prepare X and Y without entering digits.
  void setstk(const char* fld, const std::string& v) { storefile(f_.file("dat/stack.41c")).set(1, fld, v); }
  std::string alpha() {
    // Only ordinary blanks at the end are cut; a trailing \xA0 counts as text. For a field of
    // nothing but blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is
    // empty.
    std::string a = stk("alpha");
    return a.substr(0, a.find_last_not_of(' ') + 1);
  }
  void call(const std::string& name) { c_->xeq(name); }
  // The reading stays fixed until the next call, so a test moves time on by calling this again.
  void at(int y, int mo, int d, int hh, int mi, int s, int cc = 0) {
    clockreading c;
    c.year = y, c.month = mo, c.day = d, c.hour = hh, c.minute = mi, c.second = s, c.hundredths = cc;
    h.fixclock(c);
  }
  calcfolder f_;
  headless h;
  std::unique_ptr<livecalc> c_;
};

}  // namespace

TEST(TimeScripts, DateInBothFormats) {
  // DATE runs twice without clearing the stack, so the second date lifts the first into Y: 5
  // January is 1.052013 as month.day and 5.012013 as day.month. Key 44 takes the first message
  // away before the formats switch.
  std::string out = run(
      "clock 2013-01-05 10:00:00\nxeq DATE\nshow display\nshow x\nkey 44\n"
      "xeq DMY\nxeq DATE\nshow display\nshow x\nshow y\n");
  EXPECT_NE(asvalues(out).find(asvalues("display: 01/05/2013:SAT\nx: 1.052013\n")), std::string::npos) << out;
  EXPECT_NE(asvalues(out).find(asvalues("display: 05.01.2013:SAT\nx: 5.012013\ny: 1.052013\n")), std::string::npos)
      << out;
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
                          "\nxeq TIME\nshow display\nshow x\nkey 44\n"
                          "xeq CLK24\nxeq TIME\nshow display\n");
    // Index 0 is the first display shown, from the run on the 12-hour clock; the next line reads
    // the last one, after CLK24.
    EXPECT_EQ(shownat(out, "display", 0), c.twelve);
    EXPECT_EQ(shown(out, "display"), c.clock);
    EXPECT_VALUE(shown(out, "x"), c.x);
  }
}

TEST_F(TimeFns, DowDatePlusAndDdays) {
  // The result column is not read in the DATA ERROR rows, so it is left empty there. DATE+ drops
  // the fraction of the days: 12.292012 plus 0.9 stays on the 29th. DDAYS counts from Y to X, so 1
  // January 2013 to 25 December 2012 gives -7. From 1900 to 2000 it gives 100 * 365 + 24 = 36524,
  // as 1900 is no leap year.
  struct {
    const char* y;
    const char* x;
    const char* fn;
    bool dmy;
    const char* result;
    const char* message;
  } cases[] = {
      {"0", "12.252012", "DOW", false, "2", "TUE"},
      {"0", "25.122012", "DOW", true, "2", "TUE"},
      {"0", "12.252012", "DOW", true, "", "DATA ERROR"},  // month 25
      {"0", "2.292012", "DOW", false, "3", "WED"},
      {"0", "2.292013", "DOW", false, "", "DATA ERROR"},
      {"0", "13.012013", "DOW", false, "", "DATA ERROR"},
      {"0", "1.322013", "DOW", false, "", "DATA ERROR"},
      {"0", "1.010000", "DOW", false, "", "DATA ERROR"},
      {"12.252012", "10", "DATE+", false, "01.042013", ""},
      {"12.252012", "-10", "DATE+", false, "12.152012", ""},
      {"12.292012", "0.9", "DATE+", false, "12.292012", ""},
      {"28.022012", "1", "DATE+", true, "29.022012", ""},
      {"12.252012", "1E12", "DATE+", false, "", "DATA ERROR"},
      {"13.252012", "1", "DATE+", false, "", "DATA ERROR"},
      {"1.012013", "12.252012", "DDAYS", false, "-7", ""},
      {"1.011900", "1.012000", "DDAYS", false, "36524", ""},
      {"1.012013", "12.322012", "DDAYS", false, "", "DATA ERROR"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(std::string(c.fn) + " " + c.y + " " + c.x);
    c_->keys("44");  // the last case's message goes
    // The date format outlives a case, so each one sets its own. The registers are stored after
    // the key and this call, so neither can disturb them.
    call(c.dmy ? "DMY" : "MDY");
    setstk("y", c.y);
    setstk("x", c.x);
    // The letter L marks LAST X: a refused function must leave it there, a successful one must
    // replace it with the old X.
    setstk("l", "L");
    call(c.fn);
    if (std::string(c.message) == "DATA ERROR") {
      EXPECT_EQ(livecalc::display(), "DATA ERROR");
      EXPECT_VALUE(stk("x"), c.x);
      EXPECT_VALUE(stk("l"), "L");
      continue;
    }
    EXPECT_EQ(errorshown(livecalc::display()), "");
    EXPECT_VALUE(stk("x"), c.result);
    if (std::string(c.fn) == "DOW") {
      // The weekday replaces the date, which goes to LAST X.
      EXPECT_VALUE(stk("y"), c.y) << "the stack stays";
      EXPECT_VALUE(stk("l"), c.x);
      EXPECT_EQ(livecalc::display(), c.message);
      EXPECT_EQ(livecalc::state("viewstatus"), "false");
    } else {
      // Two arguments, one result: the stack drops.
      EXPECT_VALUE(stk("l"), c.x);
      // Y takes what was in Z, which no case sets, so it is still the zero of a new calculator.
      EXPECT_VALUE(stk("y"), "0") << "the stack dropped";
    }
  }
}

TEST_F(TimeFns, AlphaDatesAndTimes) {
  // ADATE reads X in the current format, so 1.052013 is 5 January under MDY and 1 May under DMY.
  // ATIME follows the clock format, while ATIME24 gives 24 hours even under CLK12. The sign of the
  // time is dropped, and 100 hours either way is an error. An empty alpha column marks the error
  // rows.
  struct {
    const char* fn;
    bool mdy, twelve;
    const char* x;
    const char* alpha;
  } cases[] = {
      {"ADATE", true, true, "1.052013", "01/05/2013"},
      {"ADATE", false, true, "1.052013", "01.05.2013"},
      {"ADATE", true, true, "12.212012", "12/21/2012"},
      {"ATIME24", true, true, "13.455923", "13:45:59.23"},
      {"ATIME24", true, true, "13.4559", "13:45:59.00"},
      {"ATIME24", true, true, "8.0503", "08:05:03.00"},
      {"ATIME24", true, true, "-8.0503", "08:05:03.00"},
      {"ATIME", true, true, "0.30", "12:30:00.00 AM"},
      {"ATIME", true, true, "12.30", "12:30:00.00 PM"},
      {"ATIME", true, true, "13.30", "01:30:00.00 PM"},
      {"ATIME", true, false, "13.30", "13:30:00.00"},
      {"ATIME24", true, true, "100", ""},
      {"ATIME", true, true, "-100", ""},
  };
  for (auto& c : cases) {
    std::string what = std::string(c.fn) + " " + c.x;
    SCOPED_TRACE(what);
    call(c.mdy ? "MDY" : "DMY");
    call(c.twelve ? "CLK12" : "CLK24");
    // Right after ENTER, the lift disabled; alpha with the entry cursor.
    c_->keys("41");
    // The registers are stored after ENTER, which would otherwise copy X over Y.
    setstk("alpha", "_");
    setstk("x", c.x);
    setstk("y", "3");
    setstk("z", "4");
    call(c.fn);
    // This holds for the error rows too: the entry cursor is gone from alpha even when the
    // function refuses its argument.
    EXPECT_EQ(alpha(), c.alpha);
    EXPECT_VALUE(stk("x"), c.x);
    if (*c.alpha) {
      EXPECT_EQ(c_->lift(), "lifts");
    } else {
      EXPECT_EQ(livecalc::display(), "DATA ERROR");
      EXPECT_EQ(livecalc::state("viewstatus"), "true");
    }
    c_->keys("41");
  }
  setstk("alpha", "AT\xA0");
  setstk("x", "9.15");
  call("ATIME24");
  // The literal is split because a hex escape takes in every hex digit that follows, and 09 would
  // become part of \xA0.
  EXPECT_EQ(alpha(), "AT\xA0" "09:15:00.00") << "appended to the text";
}

TEST_F(TimeFns, SecondsAndTheSwitches) {
  at(2012, 12, 21, 13, 45, 59, 7);
  // Right after ENTER (X 4, Y 4, Z 3): SECONDS lifts, and leaves the lift
  // disabled.
  setstk("x", "4");
  setstk("y", "3");
  c_->keys("41");
  call("SECONDS");
  // 13 * 3600 + 45 * 60 + 59 = 49559 seconds, and the 7 hundredths follow as .07. The old X and Y,
  // both 4 after ENTER, move up to Y and Z.
  EXPECT_VALUE(stk("x"), "49559.07");
  EXPECT_VALUE(stk("y"), "4");
  EXPECT_VALUE(stk("z"), "4");
  EXPECT_EQ(c_->lift(), "no lift");
  c_->keys("41");
  at(2012, 12, 21, 0, 0, 1, 0);
  call("SECONDS");
  EXPECT_VALUE(stk("x"), "1");
  // The switches, seen in TIME, DATE and the clock display.
  at(2012, 12, 21, 13, 45, 59, 0);
  // All three switches are set before any of them is checked, and the second round below sets them
  // all back, so both positions of each are seen.
  call("CLK24");
  call("CLKTD");
  call("DMY");
  EXPECT_TRUE(zelvan::testing::numbershown(livecalc::display())) << "no message: " << livecalc::display();
  call("TIME");
  EXPECT_EQ(livecalc::display(), "13:45:59");
  c_->keys("44");
  call("DATE");
  EXPECT_EQ(livecalc::display(), "21.12.2012:FRI");
  c_->keys("44");
  call("CLOCK");
  // The test fires the clock's timer itself; no real time has to pass. With CLKTD the display
  // gives up the seconds and the year to make room for the date.
  c_->tick(timerid::clock);
  EXPECT_EQ(livecalc::display(), "13:45 21.12");
  c_->keys("44");
  call("CLK12");
  call("CLKT");
  call("MDY");
  EXPECT_TRUE(zelvan::testing::numbershown(livecalc::display())) << "no message: " << livecalc::display();
  call("TIME");
  EXPECT_EQ(livecalc::display(), " 1:45:59 PM");
  c_->keys("44");
  call("DATE");
  EXPECT_EQ(livecalc::display(), "12/21/2012:FRI");
  c_->keys("44");
  call("CLOCK");
  c_->tick(timerid::clock);
  EXPECT_EQ(livecalc::display(), " 1:45:59 PM");
  c_->keys("44");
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
    // CLOCK starts at midnight and the time changes before the tick, so the expected text can only
    // come from a fresh reading. After back-arrow the clock moves to 23:00 and ticks once more,
    // which must leave the plain number standing.
    std::string out = run(std::string("clock 2012-12-21 00:00:00\n") + c.switches + "xeq CLOCK\n" +
                          "clock 2012-12-21 " + c.clock + "\ntick clock\nshow display\n" +
                          "key 44\nclock 2012-12-21 23:00:00\ntick clock\nshow display\n");
    EXPECT_NE(out.find(std::string("display: ") + c.display + "\n"), std::string::npos) << c.switches << out;
    EXPECT_EQ(shown(out, "display"), "0.0000") << "back-arrow stopped the clock";
  }
  // The shifted ON key starts it too; switching off stops it.
  std::string out = run("clock 2012-12-21 08:00:00\nkey 31 1\nshow display\nkey 1\nkey 1\n"
                        "tick clock\nshow display\n");
  // No tick comes before this display, so the clock shows as soon as the key starts it. The two
  // presses of key 1 that follow switch off and on again.
  EXPECT_NE(out.find("display: 08:00:00 AM\n"), std::string::npos) << out;
  EXPECT_EQ(shown(out, "display"), "0.0000");
}

TEST(TimeScripts, StopwatchStartStopSplitAndReset) {
  // Keys 72 82 enter 10, which SW moves to LAST X as it sets X to 0. A split is stored as
  // hours.minutes, seconds and hundredths, so 75.5 seconds becomes 00.011550, and the register
  // pointer then steps from R00 to R01. Key 44 zeroes the display and X but leaves the pointer and
  // runsw alone; the shifted key 44 turns runsw off.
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
  // X, LAST X and the split registers as values; the stopwatch's running
  // switch by name, as no display tells it once reset.
  const std::string seen = asvalues(out);
  for (const char* part : {"display: 00:00:00.00\nexpo: R00\nx: 0\nl: 10\n",
                           "display: 00:00:30.25\nreg 0: 00.003025\nexpo: R01\n",
                           "display: 00:01:15.50\nx: 75.50\ndisplay: 00:01:15.50\n",
                           "reg 1: 00.011550\nexpo: R02\n",
                           "display: 00:00:00.00\nx: 0\nexpo: R02\nstate runsw: true\n",
                           "state runsw: false\n"})
    EXPECT_NE(seen.find(asvalues(part)), std::string::npos) << part << "\n" << out;
  // The stopped time from 10:01:15.50 to 11:00:00 does not count: 75.5 + 10 = 85.5 seconds, or
  // 1:25.50.
  EXPECT_NE(out.find("display: 00:01:25.50\n"), std::string::npos) << "R/S goes on from 75.5 seconds\n" << out;
}

TEST(TimeScripts, StopwatchAcrossMidnightAndASplitWithNoRegister) {
  // The time of day falls from 23:59:50 to 00:00:05, so the date must count for the result to be
  // 15 seconds. The clock then stands still, so the later key presses add nothing to the split.
  // The first split fills R00, the last register SIZE 001 allows, and the second finds none.
  std::string out = run(
      "clock 2012-12-21 23:59:50.00\nxeq SW\nkey 84\nclock 2012-12-22 00:00:05.00\ntick stopwatch\n"
      "show display\nxeq SIZE\nkey 82 82 72\nkey 84\nkey 84\nkey 41\nkey 41\nshow reg 0\nshow display\n"
      "show state mem_split\n");
  EXPECT_NE(out.find("display: 00:00:15.00\n"), std::string::npos) << out;
  EXPECT_VALUE(shown(out, "reg 0"), "00.001500");
  EXPECT_EQ(shown(out, "display"), "NONEXISTENT") << "SIZE 001 has no R01";
  // The failed split leaves the pointer at 1, the register it could not reach.
  EXPECT_EQ(shown(out, "state mem_split"), "1");
}

TEST(TimeScripts, AonRunByNameKeepsAlphaModeInAgreement) {
  // Each program is keyed in with AON or AOFF as its one step after the label, then run by its
  // name.
  std::string out = run(
      "key 3\nkey 31 33 4\ntype TT\nkey 4\nxeq AON\nkey 3\n"
      "xeq TT\nshow annunciators\nshow flag 48\n"
      "key 3\nkey 31 33 4\ntype UU\nkey 4\nxeq AOFF\nkey 3\n"
      "xeq UU\nshow annunciators\nshow flag 48\n");
  // The annunciator and flag 48 are matched as one text, so the check fails if either one changes
  // without the other.
  EXPECT_NE(out.find("annunciators: ALPHA\nflag 48: 1\n"), std::string::npos) << out;
  EXPECT_NE(out.find("annunciators: \nflag 48: 0\n"), std::string::npos) << out;
}
