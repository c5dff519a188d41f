// The program runner: the run-time dispatch, the return stack, the skip
// contract, ISG and DSE, the display while running, and how a run ends.
// Programs are loaded as the program window loads a file and run with
// GTO . nnn and R/S.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/headless.h"
#include "base/textutil.h"
#include "program/runner.h"
#include "program/xeqtable.h"
#include "state/commands.h"
#include "state/instance.h"
#include "state/programmemory.h"
#include "store/stores.h"
#include "tests/support.h"

using namespace zelvan;
using zelvan::testing::formatkeys;
using zelvan::testing::numberkeys;
using zelvan::testing::valueof;

namespace {

// A started calculator on a fresh folder whose program speed (the pauses
// of configuration records 7 to 10) is zero.
class Runner : public zelvan::testing::keyedcalc {
 protected:
  void SetUp() override {
    start();
    for (int record : {7, 8, 9, 10}) config(record, "0");
    restart();
  }
  // R/S from step n; 0: from the pointer as it is.
  void run(int n) {
    if (n > 0)
      runfrom(n);
    else
      press("84");
  }
  // A data register from the keyboard: the value pasted into X, STO nn.
  void setreg(int n, const std::string& v) {
    ASSERT_TRUE(paste(v));
    char d[3];
    std::snprintf(d, sizeof d, "%02d", n);
    press("33 " + numberkeys(d));
  }
  decimal regvalue(int n) { return valueof(reg(n)); }
  // X 0 from CLX: the stack lift disabled.
  void clearx() { press("31 44"); }
  // Return address k of the return stack (the stack record's sub1 ... sub6).
  int sub(int k) {
    int v = 0;
    inop([&] { v = int(db::stack.number_in(1, db::stack.fieldindex("sub" + std::to_string(k)))); });
    return v;
  }
  bool error() { return state("hayerror") == "true"; }
};

}  // namespace

TEST_F(Runner, NumberStepsLiftAndKeepTheirValue) {
  load({"2", "ENTER^", "3", "-1.5E-3", "1E-20", "STOP"});
  ASSERT_TRUE(paste("7"));
  run(1);
  // A number too small for the fixed text keeps its digits.
  EXPECT_EQ(value("x"), valueof("1E-20")) << stacktext("x");
  EXPECT_EQ(value("y"), valueof("-0.0015"));
  EXPECT_EQ(value("z"), valueof("3"));
  EXPECT_EQ(value("t"), valueof("2"));
  EXPECT_EQ(pointer(), 6);
}

TEST(NumberSteps, ValueInX) {
  EXPECT_EQ(numberstepvalue("12"), "12");
  EXPECT_EQ(numberstepvalue("-3.50"), "-3.5");
  EXPECT_EQ(numberstepvalue("0.0005"), "0.0005");
  EXPECT_EQ(numberstepvalue("1.5E-3"), "0.0015");
  EXPECT_EQ(numberstepvalue("1E5"), "100000");
  EXPECT_EQ(numberstepvalue("1.23456789E-9"), "1.23456789E-9");
  EXPECT_EQ(numberstepvalue("1E-20"), "1E-20");
  EXPECT_EQ(numberstepvalue("0"), "0");
}

TEST_F(Runner, AfterEnterTheNextNumberOverwritesX) {
  load({"4", "ENTER^", "5"});
  run(1);
  EXPECT_EQ(value("x"), valueof("5"));
  EXPECT_EQ(value("y"), valueof("4"));
  EXPECT_TRUE(value("z").iszero());
}

TEST_F(Runner, LabelProgramStopsOnRtnAndAgainAtOnce) {
  load({"LBL \"A\"", "2", "ENTER^", "3", "+", "RTN"});
  run(1);
  EXPECT_EQ(value("x"), valueof("5"));
  EXPECT_EQ(pointer(), 6);
  ASSERT_TRUE(paste("9"));
  run(0);
  EXPECT_EQ(value("x"), valueof("9"));
  EXPECT_EQ(pointer(), 6);
}

TEST_F(Runner, SubroutineReturnsAfterTheCall) {
  load({"LBL 00", "1", "XEQ 01", "3", "STOP", "LBL 01", "2", "RTN"});
  run(1);
  EXPECT_EQ(value("x"), valueof("3"));
  EXPECT_EQ(value("y"), valueof("2"));
  EXPECT_EQ(value("z"), valueof("1"));
  EXPECT_EQ(pointer(), 6);  // after the STOP
  for (int k = 1; k <= 6; ++k) EXPECT_EQ(sub(k), 0) << k;
}

TEST_F(Runner, SeventhNestedCallLosesTheOldestReturn) {
  std::vector<std::string> p = {"LBL 00", "XEQ 01", "99", "STOP"};
  for (int k = 1; k <= 6; ++k) {
    p.push_back("LBL 0" + std::to_string(k));
    p.push_back("XEQ 0" + std::to_string(k + 1));
    p.push_back("RTN");
  }
  p.push_back("LBL 07");
  p.push_back("RTN");
  load(p);
  ASSERT_TRUE(paste("0"));
  run(1);
  // Six returns come back; the seventh finds the stack empty and stops on
  // the RTN of LBL 01, never reaching the main program's 99.
  EXPECT_TRUE(value("x").iszero());
  EXPECT_EQ(pointer(), 7);
  EXPECT_FALSE(error());
  EXPECT_EQ(display(), "0.0000");
  for (int k = 1; k <= 6; ++k) EXPECT_EQ(sub(k), 0) << k;
}

TEST_F(Runner, CallToAMissingLabelStopsAndKeepsTheReturn) {
  load({"LBL 00", "XEQ 42", "1"});
  run(1);
  EXPECT_TRUE(error());
  EXPECT_EQ(display(), "NONEXISTENT");
  EXPECT_EQ(pointer(), 2);
  EXPECT_EQ(sub(1), 2);
}

TEST_F(Runner, ReturnToAStepThatNoLongerExistsEndsTheRun) {
  // A run stopped inside a subroutine called from step 6; then steps 1 to
  // 6 go, and the return address names no step. Every step left would
  // change X if the run went on anywhere.
  load({"1", "2", "3", "4", "5", "XEQ 01", "9", "LBL 01", "STOP", "RTN", "8"});
  run(1);
  ASSERT_EQ(sub(1), 6);
  ASSERT_EQ(pointer(), 10);
  // BST and SST move the pointer without abandoning the pending return
  // (GTO . would).
  press("03 31 35 31 35 31 35 31 35");
  ASSERT_EQ(pointer(), 6);
  press("44 44 44 44 44 44");
  ASSERT_EQ(prog(), (std::vector<std::string>{"9", "LBL 01", "STOP", "RTN", "8"}));
  while (pointer() < 4) press("35");
  press("03");
  ASSERT_EQ(sub(1), 6);
  ASSERT_TRUE(paste("0"));
  run(0);
  EXPECT_TRUE(value("x").iszero()) << stacktext("x");
  EXPECT_FALSE(error());
  EXPECT_EQ(display(), "0.0000");
}

struct countercase {
  const char* start;
  const char* op;
  const char* after;
  bool skips;
  bool stored = false;  // the register's text as a file or another instance left it
};

class Counters : public Runner, public ::testing::WithParamInterface<countercase> {};

TEST_P(Counters, CountAndSkip) {
  const countercase& c = GetParam();
  load({std::string(c.op) + " 05", "7", "STOP"});
  if (c.stored) {
    inop([&] { db::registers.set_in(6, db::registers.fieldindex("mem"), c.start); });
    restart();
  } else {
    setreg(5, c.start);
  }
  clearx();
  run(1);
  EXPECT_EQ(regvalue(5), valueof(c.after)) << reg(5);
  EXPECT_EQ(value("x"), valueof(c.skips ? "0" : "7"));
  EXPECT_EQ(pointer(), 3);
}

INSTANTIATE_TEST_SUITE_P(IsgDse, Counters,
                         ::testing::Values(countercase{"1.00302", "ISG", "3.00302", false},
                                           countercase{"3.00302", "ISG", "5.00302", true},
                                           countercase{"0.00001", "ISG", "1.00001", true},
                                           countercase{"0", "ISG", "1", true},
                                           countercase{"3.001", "DSE", "2.001", false},
                                           countercase{"2.001", "DSE", "1.001", true},
                                           countercase{"10", "DSE", "9", false},
                                           countercase{"-3.00002", "ISG", "-1.00002", false},
                                           countercase{"-1.00002", "ISG", "1.00002", true},
                                           countercase{"-0.5", "DSE", "-1.5", true},
                                           countercase{"-2.00501", "ISG", "-1.00501", false},
                                           countercase{"-6000000", "ISG", "-5999999", false},
                                           countercase{"-1", "ISG", "0", false},
                                           countercase{"-0.00002", "ISG", "2.00002", true},
                                           countercase{"-5.00302", "DSE", "-7.00302", true},
                                           countercase{"-0.00105", "DSE", "-5.00105", true},
                                           countercase{"-1.000011", "ISG", "0.000011", false},
                                           countercase{"-9999999999.001", "DSE", "-10000000000", true},
                                           // Around the limits of the whole-unit counting: six
                                           // decimals, a final value without increment digits,
                                           // counting through zero, a counter of 10^10.
                                           countercase{"1.000011", "ISG", "2.000011", true},
                                           countercase{"5.01", "ISG", "6.01", false},
                                           countercase{"10.01", "ISG", "11.01", true},
                                           countercase{"7.00705", "DSE", "2.00705", true},
                                           countercase{"0.00002", "DSE", "-1.99998", true},
                                           countercase{"1", "DSE", "0", true},
                                           countercase{"9999999999.001", "ISG", "10000000000", true},
                                           countercase{"  4.01002  ", "DSE", "2.01002", true, true}));

TEST_F(Runner, CounterFromTheKeyboardNeverSkips) {
  load({"1", "2", "3"});
  setreg(5, "3.00302");
  press("31 42 82 63");  // ISG 05
  EXPECT_EQ(regvalue(5), valueof("5.00302"));
  EXPECT_EQ(pointer(), 1);
}

TEST_F(Runner, SkipOnTheLastStepEndsTheRun) {
  load({"1", "ISG 05"});
  setreg(5, "5");
  run(1);
  EXPECT_EQ(regvalue(5), valueof("6"));
  EXPECT_EQ(value("x"), valueof("1"));
  // Past the end; the window's refresh brings the pointer onto the last step.
  EXPECT_EQ(pointer(), 2);
  EXPECT_FALSE(error());
}

TEST_F(Runner, FlagTestSkipsWhenFalse) {
  load({"FS? 03", "1", "2", "FS? 03"});
  press("31 53 82 74");  // CF 03
  clearx();
  run(1);
  EXPECT_EQ(value("x"), valueof("2"));
  EXPECT_TRUE(value("y").iszero());
  // The last step's skip went past the end; the refresh puts the pointer on it.
  EXPECT_EQ(pointer(), 4);
}

TEST_F(Runner, StopLeavesThePointerAfterIt) {
  load({"1", "STOP", "2", "STOP"});
  run(1);
  EXPECT_EQ(pointer(), 3);
  run(0);
  EXPECT_EQ(value("x"), valueof("2"));
  // A STOP that is the last step keeps the pointer.
  EXPECT_EQ(pointer(), 4);
}

TEST_F(Runner, EscapeStopsBeforeTheNextStepAndTheIndicatorWalks) {
  load({"LBL 01", "GTO 01"});
  // The LBL once, then the GTO again and again: the loop's advance passes
  // over the label each GTO lands on. Each GTO paints the running
  // indicator one place further right.
  h.painted.clear();
  h.escapeafter(4);
  run(1);
  EXPECT_EQ(pointer(), 2);  // the GTO not yet run
  EXPECT_EQ(h.painted, (std::vector<std::string>{">-", " >-", "  >-", "   >-"}));
  EXPECT_EQ(display(), "0.0000");  // the display shows X again
  // The bird stays inside the display's twelve cells: from its last place
  // (cells 11 and 12) it starts over at the left.
  h.painted.clear();
  h.escapeafter(1 + 11);
  run(1);
  ASSERT_GE(h.painted.size(), 2u);
  EXPECT_EQ(h.painted.back(), ">-");
  EXPECT_EQ(h.painted[h.painted.size() - 2], std::string(10, ' ') + ">-");
  for (const std::string& p : h.painted) EXPECT_LE(p.size(), 12u) << p;
  h.painted.clear();
  h.escapeafter(1 + 12);
  run(1);
  ASSERT_FALSE(h.painted.empty());
  EXPECT_EQ(h.painted.back(), " >-");
}

// Runs that commit at every clock check (each 16 steps), so the indicator's
// own steps come at fixed step counts: every tenth commit, 160 steps.
class RunnerEveryCommit : public Runner {
 protected:
  void SetUp() override {
    Runner::SetUp();
    setcommitinterval(0);
  }
  void TearDown() override {
    setcommitinterval(10);
    Runner::TearDown();
  }
  // LBL "A", 0, then pairs of 1 and +: no GTO, nothing shown, X counts the
  // pairs.
  void loadcounting(int pairs, const std::vector<std::string>& head = {}) {
    std::vector<std::string> p = {"LBL \"A\"", "0"};
    p.insert(p.end(), head.begin(), head.end());
    for (int i = 0; i < pairs; ++i) {
      p.push_back("1");
      p.push_back("+");
    }
    load(p);
  }
  bool isindicator(const std::string& painted) {
    const std::size_t at = painted.find_first_not_of(' ');
    return at != std::string::npos && painted.substr(at) == ">-";
  }
};

TEST_F(RunnerEveryCommit, RunWithoutGtoShowsTheIndicatorWalking) {
  // By R/S from step 1 and from the XEQ prompt (XEQ ALPHA A ALPHA): the
  // prompt gives way to the indicator at once.
  struct startcase {
    const char* name;
    const char* keys;
  };
  for (const startcase& c : {startcase{"R/S", ""}, startcase{"XEQ prompt", "32 04 11 04"}}) {
    SCOPED_TRACE(c.name);
    loadcounting(160);  // 321 steps: commits after 16, 32, ... 320
    h.painted.clear();
    if (*c.keys)
      press(c.keys);
    else
      run(1);
    EXPECT_EQ(h.painted, (std::vector<std::string>{">-", " >-", "  >-"}));
    EXPECT_EQ(value("x"), valueof("160"));
    EXPECT_EQ(display(), "160.0000");
  }
  // The bird starts over at the left once it would leave the display.
  loadcounting(80 * 12);
  h.painted.clear();
  run(1);
  ASSERT_EQ(h.painted.size(), 13u);
  for (std::size_t i = 0; i < 11; ++i) EXPECT_EQ(h.painted[i], std::string(i, ' ') + ">-") << i;
  EXPECT_EQ(h.painted[11], ">-");
  EXPECT_EQ(h.painted[12], " >-");
}

TEST_F(RunnerEveryCommit, ViewAndPseKeepTheirTextInALongRun) {
  setreg(1, "42");
  // VIEW stays on show for the rest of the run: no indicator over it.
  loadcounting(160, {"VIEW 01"});
  h.painted.clear();
  run(1);
  EXPECT_EQ(h.painted, (std::vector<std::string>{">-", "42.0000"}));
  EXPECT_EQ(display(), "42.0000");
  // AVIEW likewise.
  loadcounting(160, {"\"HELLO\"", "AVIEW"});
  h.painted.clear();
  run(1);
  ASSERT_GE(h.painted.size(), 2u);
  EXPECT_EQ(h.painted[1], "HELLO");
  EXPECT_TRUE(std::none_of(h.painted.begin() + 1, h.painted.end(),
                           [&](const std::string& p) { return isindicator(p); }));
  EXPECT_EQ(display(), "HELLO");
  // PSE shows X for its time, then the indicator walks on.
  loadcounting(160, {"PSE"});
  h.painted.clear();
  run(1);
  ASSERT_GE(h.painted.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(h.painted.begin(), h.painted.begin() + 3),
            (std::vector<std::string>{">-", "0.0000", ">-"}));
  EXPECT_EQ(h.painted[3], " >-");
  EXPECT_TRUE(std::all_of(h.painted.begin() + 3, h.painted.end(),
                          [&](const std::string& p) { return isindicator(p); }));
}

TEST_F(Runner, GtoPausesAtTheProgramSpeed) {
  load({"LBL 01", "GTO 01"});
  config(8, "4000000");  // 40 ms each
  restart();
  gotostep(1);
  h.paused_ns = 0;
  h.escapeafter(1 + 5);
  press("84");
  EXPECT_EQ(h.paused_ns, 5 * 40000000LL);
  config(8, "0");
  restart();
  gotostep(1);
  h.paused_ns = 0;
  h.escapeafter(2 * 5);
  press("84");
  EXPECT_EQ(h.paused_ns, 0);
}

TEST_F(Runner, ViewStaysOnShowAfterTheRun) {
  load({"VIEW 01", "2"});
  setreg(1, "42");
  config(9, "30000000");
  restart();
  gotostep(1);
  h.paused_ns = 0;
  press("84");
  EXPECT_EQ(display(), "42.0000");
  EXPECT_EQ(h.paused_ns, 300000000LL);
  EXPECT_EQ(value("x"), valueof("2"));
  // The message goes with the next key.
  press("31");
  EXPECT_EQ(display(), "42.0000");
  press("31 44");
  EXPECT_EQ(display(), "2.0000");
}

TEST_F(Runner, PromptStopsWithTheAlphaRegisterOnShow) {
  load({"\"ABC\"", "PROMPT", "1", "+"});
  ASSERT_TRUE(paste("0"));
  run(1);
  EXPECT_EQ(display(), "ABC");
  EXPECT_EQ(annunciators(), "") << "PROMPT does not switch alpha mode on";
  EXPECT_EQ(pointer(), 3);
  // The user keys a number and goes on with R/S.
  press("62 84");
  EXPECT_EQ(value("x"), valueof("5"));
}

// PROMPT and AVIEW of a text longer than the display: windows of twelve,
// one character further left each time, each held for the command pause,
// ending on the last twelve, which stay. AVIEW scrolls before the run goes
// on.
TEST_F(Runner, LongPromptAndAviewScrollThenHoldTheRightEnd) {
  config(7, "4000000");  // the command pause, 40 ms
  restart();
  const std::string text = "ABCDEFGHIJKLMNOPQRSTU";  // 21 characters
  std::vector<std::string> windows;
  for (size_t i = 0; i + 12 <= text.size(); ++i) windows.push_back(text.substr(i, 12));
  ASSERT_EQ(windows.size(), 10u);
  ASSERT_EQ(windows.back(), "JKLMNOPQRSTU");

  load({"\"ABCDEFGHIJKLMNO\"", "\"|PQRSTU\"", "PROMPT", "1"});
  gotostep(1);
  h.paused_ns = 0;
  h.painted.clear();
  press("84");
  EXPECT_EQ(h.paused_ns, 10 * 40000000LL);
  ASSERT_GE(h.painted.size(), windows.size());
  EXPECT_EQ(std::vector<std::string>(h.painted.end() - 10, h.painted.end()), windows);
  EXPECT_EQ(display(), "JKLMNOPQRSTU");
  EXPECT_EQ(pointer(), 4) << "stopped after the PROMPT";

  // AVIEW in a run: the scroll, then the run goes on (the VIEW pause is 0
  // here) to the step after it.
  load({"\"ABCDEFGHIJKLMNO\"", "\"|PQRSTU\"", "AVIEW", "7"});
  gotostep(1);
  h.paused_ns = 0;
  h.painted.clear();
  press("84");
  ASSERT_GE(h.painted.size(), 11u);
  EXPECT_EQ(std::vector<std::string>(h.painted.begin() + 1, h.painted.begin() + 11), windows);
  EXPECT_EQ(h.paused_ns, 10 * 40000000LL);
  EXPECT_EQ(value("x"), valueof("7")) << "the run went on after the scroll";
  EXPECT_EQ(display(), "JKLMNOPQRSTU");
  // A step number of the alpha register stays whole: only the display holds
  // the right end.
  EXPECT_EQ(stacktext("alpha"), text);

  // From the keyboard: shifted R/S in ALPHA, and XEQ AVIEW by name.
  struct keyboardcase {
    const char* name;
    std::function<void()> keys;
  };
  for (const keyboardcase& c : {keyboardcase{"shifted R/S", [this] { press("04 31 84"); }},
                                keyboardcase{"XEQ AVIEW", [this] { xeq("AVIEW"); }}}) {
    SCOPED_TRACE(c.name);
    h.paused_ns = 0;
    h.painted.clear();
    c.keys();
    ASSERT_GE(h.painted.size(), windows.size());
    EXPECT_EQ(std::vector<std::string>(h.painted.end() - 10, h.painted.end()), windows);
    EXPECT_EQ(display(), "JKLMNOPQRSTU");
    if (annunciators() == "ALPHA") press("04");
    EXPECT_EQ(stacktext("alpha"), text);
  }
}

TEST_F(Runner, PseShowsXForItsTimeThenTheIndicator) {
  load({"PSE", "1"});
  gotostep(1);
  h.paused_ns = 0;
  h.painted.clear();
  press("84");
  EXPECT_EQ(h.paused_ns, 1000000000LL);  // configuration record 32: 1000 ms
  EXPECT_EQ(h.painted, (std::vector<std::string>{">-", "0.0000", ">-"}));
  EXPECT_EQ(value("x"), valueof("1"));
}

TEST_F(Runner, TextStepsSetAndAppendAlpha) {
  load({"\"AB C\"", "\"|DE\"", "->FG", ">-\"HI\"", ">\"J\"", "^XYZ", "'Q'", "\"|R\""});
  run(1);
  EXPECT_EQ(stacktext("alpha"), "QR");
  load({"\"ab c\"", "\"|de\"", "->fg", ">-\"hi\"", ">\"j\""});
  run(1);
  EXPECT_EQ(stacktext("alpha"), "AB\xA0" "CDEFGHIJ");
  load({"\"ABCDEFGHIJKLMNOPQ\""});
  run(1);
  EXPECT_EQ(stacktext("alpha"), "ABCDEFGHIJKLMNO");
}

TEST_F(Runner, FormatStepsWriteTheConfiguration) {
  load({"SCI 3", "ENG IND 05", "FIX 2"});
  setreg(5, "6");
  ASSERT_TRUE(paste("12345"));
  gotostep(1);
  auto record = [&](int n) {
    std::string v;
    inop([&] { v = configrecord(n); });
    return v;
  };
  press("35");  // SST
  EXPECT_EQ(display(), "1.235");
  EXPECT_EQ(expo(), "04");
  EXPECT_EQ(record(2), "3");
  press("35");
  EXPECT_EQ(display(), "12.34500");
  EXPECT_EQ(expo(), "03");
  press("35");
  EXPECT_EQ(display(), "12345.00");
  EXPECT_EQ(expo(), "");
  EXPECT_EQ(record(2), "2");
  double decimals = 0;
  inop([&] { decimals = db::stack.number_in(1, db::stack.fieldindex("decimals")); });
  EXPECT_EQ(decimals, 2);
  // The format is the one a new start begins with.
  restart();
  EXPECT_EQ(display(), "12345.00");
}

TEST_F(Runner, FormatWithADigitCountOutOfRangeIsAnError) {
  load({"FIX IND 05", "1"});
  setreg(5, "12");
  run(1);
  EXPECT_TRUE(error());
  EXPECT_EQ(display(), "DATA ERROR");
  EXPECT_EQ(pointer(), 1);
}

TEST_F(Runner, UnreadableStepsStopOrDoNothing) {
  // A parameter function without its parameter, a step-number GTO, a GTO
  // with nothing after it: the run stops on the step with a message.
  for (const char* bad : {"STO", "SIZE", "FIX", "VIEW", "GTO. 012", "GTO", "XEQ IND 77"}) {
    load({"1", bad, "2"});
    ASSERT_TRUE(paste("0"));
    run(1);
    EXPECT_TRUE(error()) << bad;
    EXPECT_EQ(display(), "NONEXISTENT") << bad;
    EXPECT_EQ(pointer(), 2) << bad;
    int size = 0;
    inop([&] { size = db::registers.record_count(); });
    EXPECT_GT(size, 0) << bad;
    press("44");
  }
  // Steps that match nothing, and those that only the keyboard uses, do
  // nothing and the run goes on.
  load({"1", "CLP", "DEL 005", "CAT 3", "HELLO", "LBL", "RCLSTEP", "2"});
  run(1);
  EXPECT_FALSE(error());
  EXPECT_EQ(value("x"), valueof("2"));
  EXPECT_EQ(prog().size(), 8u);
}

TEST_F(Runner, LabelSearchInEmptyMemoryEnds) {
  press("31 34 82 72");  // GTO 01
  EXPECT_TRUE(error());
  EXPECT_EQ(display(), "NONEXISTENT");
  EXPECT_EQ(pointer(), 0);
  // R/S finds nothing to run and ends at once.
  press("44 84");
  EXPECT_FALSE(error());
  EXPECT_EQ(display(), "0.0000");
  EXPECT_EQ(pointer(), 0);
}

TEST_F(Runner, GetpThatLoadsNothingDoesNotLoop) {
  load({"GETP", "1"});
  ASSERT_TRUE(paste("0"));
  h.escapeafter(100);
  run(1);
  // The run ended by itself: Escape, asked before every step, never came.
  EXPECT_GT(h.escape_after_steps, 0);
}

TEST_F(Runner, StepsDispatchToTheirRoutines) {
  // "-" alone is the subtraction, not the sign of a number; the test's NO
  // skips the next step.
  load({"7", "ENTER^", "2", "-", "9", "X<>Y", "X>Y?", "10", "20"});
  run(1);
  EXPECT_EQ(value("x"), valueof("20"));
  EXPECT_EQ(value("y"), valueof("5"));
  EXPECT_EQ(value("z"), valueof("9"));
}

TEST_F(Runner, ChangedStepIsParsedAgain) {
  load({"1", "2"});
  run(1);
  EXPECT_EQ(value("x"), valueof("2"));
  // Rewritten in the store, as another instance sharing it would.
  inop([] { db::program.set_in(2, db::program.fieldindex("line"), "+"); });
  run(1);
  EXPECT_EQ(value("x"), valueof("3"));
}

TEST_F(Runner, LabelsMovedByAnotherWriterAreFound) {
  load({"LBL 01", "GTO 02", "LBL 02", "5", "STOP"});
  run(1);
  EXPECT_EQ(value("x"), valueof("5"));
  // Rewritten behind the programming routines' back, then announced.
  inop([] {
    db::program.set_in(3, db::program.fieldindex("line"), "6");
    db::program.set_in(5, db::program.fieldindex("line"), "LBL 02");
    progchanged();
  });
  ASSERT_TRUE(paste("0"));
  run(1);
  EXPECT_FALSE(error());
  EXPECT_TRUE(value("x").iszero()) << "6 and 5 were jumped over";
}

TEST_F(Runner, AJumpTakenBeforeFollowsTheProgramAfterAnEdit) {
  load({"LBL 01", "GTO 02", "7", "LBL 02", "STOP"});
  run(1);
  ASSERT_FALSE(error());
  EXPECT_EQ(pointer(), 5);
  // The label goes: the same GTO now has nowhere to go.
  press("03");
  gotostep(4);
  press("44 03");
  ASSERT_EQ(prog(), (std::vector<std::string>{"LBL 01", "GTO 02", "7", "STOP"}));
  run(1);
  EXPECT_TRUE(error());
  EXPECT_EQ(display(), "NONEXISTENT");
  press("44");
  // And comes back one step later.
  press("03");
  gotostep(3);
  press("31 33 82 73 03");  // LBL 02
  ASSERT_EQ(prog(), (std::vector<std::string>{"LBL 01", "GTO 02", "7", "LBL 02", "STOP"}));
  ASSERT_TRUE(paste("0"));
  run(1);
  EXPECT_FALSE(error());
  EXPECT_TRUE(value("x").iszero()) << "7 was jumped over";
  EXPECT_EQ(pointer(), 5);
}

TEST_F(Runner, SingleStepRunsOneStep) {
  load({"1", "2", "3"});
  press("35");  // SST
  EXPECT_EQ(value("x"), valueof("1"));
  EXPECT_EQ(pointer(), 2);
  EXPECT_EQ(state("run"), "NO");
  EXPECT_EQ(display(), "1.0000");
  press("35");
  EXPECT_EQ(value("x"), valueof("2"));
}

TEST_F(Runner, AStepWhoseRoutineIsNotBuiltStopsTheRun) {
  const command_row* pending = nullptr;
  for (const command_row& row : command_table())
    if (row.prefix && row.flow == stepflow::call && row.parameter_digits == 0 && notyet(row.keyboard_routine))
      pending = &row;
  if (!pending) GTEST_SKIP() << "every step's routine is built";
  load({"1", pending->name, "2"});
  run(1);
  EXPECT_EQ(display(), "NONEXISTENT") << pending->name;
  EXPECT_EQ(value("x"), valueof("1")) << "the run stopped at " << pending->name;
}
