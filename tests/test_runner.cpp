// The program runner: the run-time dispatch, the return stack, the skip
// contract, ISG and DSE, the display while running, and how a run ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "state/calcstate.h"
#include "app/headless.h"
#include "state/commands.h"
#include "session/startup.h"
#include "store/stores.h"
#include "base/textutil.h"
#include "operations/flags.h"
#include "state/programmemory.h"
#include "program/editing.h"
#include "program/runner.h"
#include "input/xeq.h"
#include "program/xeqtable.h"
#include "tests/support.h"

using namespace zelvan;

namespace {

// The runner's routines by their routine names; each reads its parameter
// from the command text, as a completed prompt leaves it.
void prisg() { callroutine(rid::increment_skip_if_greater); }
void prgto() { callroutine(rid::go_to_label); }
void singlesst() { callroutine(rid::run_one_step); }

// A started calculator on a fresh folder, driven directly (no key handlers).
class Runner : public ::testing::Test {
 protected:
  void SetUp() override {
    before_ = &plat();
    setplatform(&h_);
    std::string err;
    ASSERT_TRUE(startup(folder_.str(), err)) << err;
    db::beginop();
    cs.delaygto = cs.delayview = cs.delaycld = cs.delaycommand = 0;
  }
  void TearDown() override {
    db::commitop();
    shutdown();
    setplatform(before_);
  }

  void load(const std::vector<std::string>& lines) { replaceprogram(lines); }
  // R/S from step n (0: from the pointer as it is).
  void runfrom(int n) {
    if (n > 0) db::templ.go(n);
    cs.run = "SI";
    run_program();
  }
  std::string reg(int n) { return trim(db::memoria.rawat(n + 1, db::memoria.fieldindex("mem"))); }
  void setreg(int n, const std::string& v) { db::memoria.setat(n + 1, db::memoria.fieldindex("mem"), v); }
  std::string stk(const char* f) { return trim(db::stack.rawat(1, db::stack.fieldindex(f))); }
  void setstk(const char* f, const std::string& v) { db::stack.setat(1, db::stack.fieldindex(f), v); }
  int sub(int k) { return int(db::stack.numat(1, db::stack.fieldindex("sub" + std::to_string(k)))); }

  zelvan::testing::tempfolder folder_;
  headless h_;
  platform* before_ = nullptr;
};

}  // namespace

TEST_F(Runner, NumberStepsLiftAndKeepTheirValue) {
  load({"2", "ENTER^", "3", "-1.5E-3", "1E-20", "STOP"});
  setstk("x", "7");
  cs.disablestack = "NO";
  runfrom(1);
  EXPECT_EQ(stk("x"), "1E-20");  // a number too small for the fixed text keeps its digits
  EXPECT_EQ(stk("y"), "-0.0015");
  EXPECT_EQ(stk("z"), "3");
  EXPECT_EQ(stk("t"), "2");
  EXPECT_EQ(pointerstep(), 6);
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
  runfrom(1);
  EXPECT_EQ(stk("x"), "5");
  EXPECT_EQ(stk("y"), "4");
  EXPECT_EQ(stk("z"), "0");
}

TEST_F(Runner, LabelProgramStopsOnRtnAndAgainAtOnce) {
  load({"LBL \"A\"", "2", "ENTER^", "3", "+", "RTN"});
  runfrom(1);
  EXPECT_EQ(stk("x"), "5");
  EXPECT_EQ(pointerstep(), 6);
  setstk("x", "9");
  runfrom(0);
  EXPECT_EQ(stk("x"), "9");
  EXPECT_EQ(pointerstep(), 6);
}

TEST_F(Runner, SubroutineReturnsAfterTheCall) {
  load({"LBL 00", "1", "XEQ 01", "3", "STOP", "LBL 01", "2", "RTN"});
  runfrom(1);
  EXPECT_EQ(stk("x"), "3");
  EXPECT_EQ(stk("y"), "2");
  EXPECT_EQ(stk("z"), "1");
  EXPECT_EQ(pointerstep(), 6);  // after the STOP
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
  setstk("x", "0");
  runfrom(1);
  // Six returns come back; the seventh finds the stack empty and stops on
  // the RTN of LBL 01, never reaching the main program's 99.
  EXPECT_EQ(stk("x"), "0");
  EXPECT_EQ(pointerstep(), 7);
  EXPECT_FALSE(cs.hayerror);
  for (int k = 1; k <= 6; ++k) EXPECT_EQ(sub(k), 0) << k;
}

TEST_F(Runner, CallToAMissingLabelStopsAndKeepsTheReturn) {
  load({"LBL 00", "XEQ 42", "1"});
  runfrom(1);
  EXPECT_TRUE(cs.hayerror);
  EXPECT_EQ(cs.msgsent, "NONEXISTENT");
  EXPECT_TRUE(cs.msgstatus);
  EXPECT_EQ(pointerstep(), 2);
  EXPECT_EQ(sub(1), 2);
}

TEST_F(Runner, ReturnToAStepThatNoLongerExistsEndsTheRun) {
  load({"RTN", "1"});
  db::stack.setnumat(1, db::stack.fieldindex("sub1"), 500);
  setstk("x", "0");
  runfrom(1);
  EXPECT_EQ(stk("x"), "0");
  EXPECT_FALSE(cs.hayerror);
}

struct countercase {
  const char* start;
  const char* op;
  const char* after;
  bool skips;
};

class Counters : public Runner, public ::testing::WithParamInterface<countercase> {};

TEST_P(Counters, CountAndSkip) {
  const countercase& c = GetParam();
  load({std::string(c.op) + " 05", "7", "STOP"});
  setreg(5, c.start);
  setstk("x", "0");
  cs.disablestack = "SI";
  runfrom(1);
  EXPECT_EQ(reg(5), c.after);
  EXPECT_EQ(stk("x"), c.skips ? "0" : "7");
  EXPECT_EQ(pointerstep(), 3);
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
                                           countercase{"  4.01002  ", "DSE", "2.01002", true}));

TEST_F(Runner, CounterFromTheKeyboardNeverSkips) {
  setreg(5, "3.00302");
  cs.preslinea = "ISG 05";
  db::templ.go(1);
  prisg();
  EXPECT_EQ(reg(5), "5.00302");
  EXPECT_EQ(pointerstep(), 0);
}

TEST_F(Runner, SkipOnTheLastStepEndsTheRun) {
  load({"1", "ISG 05"});
  setreg(5, "5");
  runfrom(1);
  EXPECT_EQ(reg(5), "6");
  // Past the end; the window's refresh brings the pointer onto the last step.
  EXPECT_EQ(pointerstep(), 0);
  EXPECT_EQ(db::current(), &db::templ);
  refreshflags();
  EXPECT_EQ(pointerstep(), 2);
}

TEST_F(Runner, FlagTestSkipsWhenFalse) {
  load({"FS? 03", "1", "2", "FS? 03"});
  clearflag(3);
  setstk("x", "0");
  cs.disablestack = "SI";
  runfrom(1);
  EXPECT_EQ(stk("x"), "2");
  EXPECT_EQ(stk("y"), "0");
  EXPECT_EQ(pointerstep(), 0);
}

TEST_F(Runner, StopLeavesThePointerAfterIt) {
  load({"1", "STOP", "2", "STOP"});
  runfrom(1);
  EXPECT_EQ(pointerstep(), 3);
  runfrom(0);
  EXPECT_EQ(stk("x"), "2");
  // A STOP that is the last step keeps the pointer.
  EXPECT_EQ(pointerstep(), 4);
}

TEST_F(Runner, EscapeStopsBeforeTheNextStepAndTheIndicatorWalks) {
  load({"LBL 01", "GTO 01"});
  cs.goose = ">-";
  cs.msgsent = cs.goose;
  cs.msgstatus = true;
  // The LBL once, then the GTO again and again: the loop's advance passes
  // over the label each GTO lands on.
  h_.escapeafter(4);
  runfrom(1);
  EXPECT_EQ(cs.endprog, 1);
  EXPECT_EQ(pointerstep(), 2);  // the GTO not yet run
  EXPECT_EQ(cs.msgsent, "   >-");
  EXPECT_FALSE(cs.msgstatus);  // the display shows X again
  // After 14 characters the indicator starts over.
  cs.msgsent = cs.goose;
  cs.msgstatus = true;
  h_.escapeafter(1 + 13);
  runfrom(1);
  EXPECT_EQ(cs.msgsent, ">-");
  h_.escapeafter(1 + 14);
  cs.msgsent = cs.goose;
  cs.msgstatus = true;
  runfrom(1);
  EXPECT_EQ(cs.msgsent, " >-");
}

TEST_F(Runner, GtoPausesAtTheProgramSpeed) {
  load({"LBL 01", "GTO 01"});
  cs.delaygto = 4000000;  // 40 ms each
  h_.pausedns = 0;
  h_.escapeafter(1 + 5);
  runfrom(1);
  EXPECT_EQ(h_.pausedns, 5 * 40000000LL);
  cs.delaygto = 0;
  h_.pausedns = 0;
  h_.escapeafter(2 * 5);
  runfrom(1);
  EXPECT_EQ(h_.pausedns, 0);
}

TEST_F(Runner, ViewStaysOnShowAfterTheRun) {
  load({"VIEW 01", "2"});
  setreg(1, "42");
  cs.delayview = 30000000;
  h_.pausedns = 0;
  runfrom(1);
  EXPECT_TRUE(cs.viewstatus);
  EXPECT_TRUE(cs.msgstatus);
  EXPECT_EQ(cs.msgsent, "42");
  EXPECT_EQ(h_.pausedns, 300000000LL);
  EXPECT_EQ(stk("x"), "2");
}

TEST_F(Runner, PromptStopsWithTheAlphaRegisterOnShow) {
  load({"\"ABC\"", "PROMPT", "1", "+"});
  setstk("x", "0");
  runfrom(1);
  EXPECT_TRUE(cs.promptstatus);
  EXPECT_TRUE(cs.msgstatus);
  EXPECT_EQ(cs.msgsent, "ABC");
  EXPECT_EQ(cs.displayx, "ABC");
  EXPECT_FALSE(cs.alphamode);
  EXPECT_EQ(pointerstep(), 3);
  setstk("x", "4");
  cs.promptstatus = false;
  runfrom(0);
  EXPECT_EQ(stk("x"), "5");
}

TEST_F(Runner, LongPromptScrollsThenStops) {
  load({"\"ABCDEFGHIJKLMNO\"", "PROMPT"});
  h_.pausedns = 0;
  runfrom(1);
  // 15 characters: two windows of 14, each 10,000,000 counts.
  EXPECT_EQ(h_.pausedns, 2 * 100000000LL);
  EXPECT_EQ(cs.displayx, "BCDEFGHIJKLMNO");
  EXPECT_EQ(cs.msgsent, "ABCDEFGHIJKLMNO");
}

TEST_F(Runner, PseShowsXForItsTimeThenTheIndicator) {
  load({"PSE", "1"});
  cs.psemiliseg = 1000;
  cs.goose = ">-";
  h_.pausedns = 0;
  runfrom(1);
  EXPECT_EQ(h_.pausedns, 1000000000LL);
  EXPECT_EQ(stk("x"), "1");
}

TEST_F(Runner, TextStepsSetAndAppendAlpha) {
  load({"\"AB C\"", "\"|DE\"", "->FG", ">-\"HI\"", ">\"J\"", "^XYZ", "'Q'", "\"|R\""});
  runfrom(1);
  EXPECT_EQ(stk("alpha"), "QR");
  load({"\"ab c\"", "\"|de\"", "->fg", ">-\"hi\"", ">\"j\""});
  runfrom(1);
  EXPECT_EQ(stk("alpha"), "AB\xA0" "CDEFGHIJ");
  load({"\"ABCDEFGHIJKLMNOPQ\""});
  runfrom(1);
  EXPECT_EQ(stk("alpha"), "ABCDEFGHIJKLMNO");
}

TEST_F(Runner, FormatStepsWriteTheConfiguration) {
  load({"SCI 3", "ENG IND 05", "FIX 2"});
  setreg(5, "6");
  db::templ.go(1);
  cs.run = "SI";
  cs.unsolopaso = true;
  run_program();
  EXPECT_TRUE(cs.sci);
  EXPECT_EQ(cs.numdec, 3);
  EXPECT_EQ(configvalue(2), "3");
  cs.unsolopaso = true;
  run_program();
  EXPECT_TRUE(cs.eng);
  EXPECT_EQ(cs.numdec, 6);
  cs.unsolopaso = true;
  run_program();
  EXPECT_TRUE(cs.fix);
  EXPECT_EQ(cs.numdec, 2);
  EXPECT_EQ(configvalue(2), "2");
  EXPECT_EQ(db::stack.numat(1, db::stack.fieldindex("decimals")), 2);
}

TEST_F(Runner, FormatWithADigitCountOutOfRangeIsAnError) {
  load({"FIX IND 05", "1"});
  setreg(5, "12");
  runfrom(1);
  EXPECT_TRUE(cs.hayerror);
  EXPECT_EQ(cs.msgsent, "DATA ERROR");
  EXPECT_EQ(pointerstep(), 1);
}

TEST_F(Runner, UnreadableStepsStopOrDoNothing) {
  // A parameter function without its parameter, a step-number GTO, a GTO
  // with nothing after it: the run stops on the step with a message.
  for (const char* bad : {"STO", "SIZE", "FIX", "VIEW", "GTO. 012", "GTO", "XEQ IND 77"}) {
    load({"1", bad, "2"});
    setstk("x", "0");
    runfrom(1);
    EXPECT_TRUE(cs.hayerror) << bad;
    EXPECT_EQ(cs.msgsent, "NONEXISTENT") << bad;
    EXPECT_EQ(pointerstep(), 2) << bad;
    EXPECT_EQ(db::memoria.reccount() > 0, true) << bad;
  }
  // Steps that match nothing, and those that only the keyboard uses, do
  // nothing and the run goes on.
  load({"1", "CLP", "DEL 005", "CAT 3", "HELLO", "LBL", "RCLSTEP", "2"});
  runfrom(1);
  EXPECT_FALSE(cs.hayerror);
  EXPECT_EQ(stk("x"), "2");
  EXPECT_EQ(stepcount(), 8);
}

TEST_F(Runner, LabelSearchInEmptyMemoryEnds) {
  load({});
  cs.preslinea = "GTO 01";
  prgto();
  EXPECT_TRUE(cs.hayerror);
  EXPECT_EQ(cs.msgsent, "NONEXISTENT");
  EXPECT_EQ(pointerstep(), 0);
  runfrom(0);
  EXPECT_FALSE(cs.prog);
}

TEST_F(Runner, GetpThatLoadsNothingDoesNotLoop) {
  load({"GETP", "1"});
  setstk("x", "0");
  h_.escapeafter(100);
  runfrom(1);
  EXPECT_NE(cs.endprog, 1);
}

TEST_F(Runner, StepsDispatchToTheirRoutines) {
  // "-" alone is the subtraction, not the sign of a number; the test's NO
  // skips the next step.
  load({"7", "ENTER^", "2", "-", "9", "X<>Y", "X>Y?", "10", "20"});
  runfrom(1);
  EXPECT_EQ(stk("x"), "20");
  EXPECT_EQ(std::stod(stk("y")), 5.0);
  EXPECT_EQ(std::stod(stk("z")), 9.0);
}

TEST_F(Runner, ChangedStepIsParsedAgain) {
  load({"1", "2"});
  runfrom(1);
  EXPECT_EQ(stk("x"), "2");
  db::templ.setat(2, db::templ.fieldindex("line"), "+");
  runfrom(1);
  EXPECT_EQ(stk("x"), "3");
}

TEST_F(Runner, LabelsMovedByAnotherWriterAreFound) {
  load({"LBL 01", "GTO 02", "LBL 02", "5", "STOP"});
  runfrom(1);
  EXPECT_EQ(stk("x"), "5");
  // Rewritten behind the programming routines' back, then announced.
  db::templ.setat(3, db::templ.fieldindex("line"), "6");
  db::templ.setat(5, db::templ.fieldindex("line"), "LBL 02");
  progchanged();
  setstk("x", "0");
  runfrom(1);
  EXPECT_FALSE(cs.hayerror);
  EXPECT_EQ(stk("x"), "0");  // 6 and 5 were jumped over
}

TEST_F(Runner, AJumpTakenBeforeFollowsTheProgramAfterAnEdit) {
  load({"LBL 01", "GTO 02", "7", "LBL 02", "STOP"});
  runfrom(1);
  ASSERT_FALSE(cs.hayerror);
  EXPECT_EQ(pointerstep(), 5);
  // The label goes: the same GTO now has nowhere to go.
  db::templ.go(4);
  deletesteps(1);
  runfrom(1);
  EXPECT_TRUE(cs.hayerror);
  EXPECT_EQ(cs.msgsent, "NONEXISTENT");
  // And comes back one step later.
  cs.hayerror = false;
  db::templ.go(3);
  insertstep("LBL 02");
  setstk("x", "0");
  runfrom(1);
  EXPECT_FALSE(cs.hayerror);
  EXPECT_EQ(stk("x"), "0") << "7 was jumped over";
  EXPECT_EQ(pointerstep(), 5);
}

TEST_F(Runner, SingleStepRunsOneStep) {
  load({"1", "2", "3"});
  db::templ.go(1);
  singlesst();
  EXPECT_EQ(stk("x"), "1");
  EXPECT_EQ(pointerstep(), 2);
  EXPECT_EQ(cs.run, "NO");
  EXPECT_FALSE(cs.msgstatus);
  singlesst();
  EXPECT_EQ(stk("x"), "2");
}

TEST_F(Runner, AStepWhoseRoutineIsNotBuiltStopsTheRun) {
  const cmdrow* pending = nullptr;
  for (const cmdrow& row : commandtable())
    if (row.prefix && row.flow == stepflow::call && row.width == 0 && notyet(row.proc)) pending = &row;
  if (!pending) GTEST_SKIP() << "every step's routine is built";
  load({"1", pending->name, "2"});
  runfrom(1);
  EXPECT_EQ(cs.msgsent, "NONEXISTENT") << pending->name;
  EXPECT_EQ(stk("x"), "1") << "the run stopped at " << pending->name;
}
