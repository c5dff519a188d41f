// Step-level commands: POKE, PEEK, APPSTEP, DELSTEP, INSSTEP and EVAL, from
// the keyboard and as program steps.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "state/calcstate.h"
#include "store/stores.h"
#include "base/textutil.h"
#include "operations/stack.h"
#include "state/programmemory.h"
#include "program/runner.h"
#include "program/stepcmds.h"
#include "input/xeq.h"
#include "tests/support.h"

using namespace zelvan;
using zelvan::testing::runlines;
using zelvan::testing::shown;
using folder = zelvan::testing::tempfolder;

namespace {

// The step-level commands by their routine names.
void poke() { callroutine(rid::store_alpha_in_step); }
void peek() { callroutine(rid::recall_step_to_alpha); }
void appstep() { callroutine(rid::append_alpha_step); }
void delstep() { callroutine(rid::delete_step_x); }
void insstep() { callroutine(rid::insert_alpha_step); }
void eval41() { callroutine(rid::evaluate_alpha); }

class Steps : public zelvan::testing::calctest {
 protected:
  void SetUp() override {
    calctest::SetUp();
    cs.delaygto = cs.delayview = cs.delaycld = cs.delaycommand = 0;
  }
  std::vector<std::string> program() {
    std::vector<std::string> r;
    for (int k = 1; k <= stepcount(); ++k) r.push_back(steplinetext(k));
    return r;
  }
  std::vector<int> numbers() {
    std::vector<int> r;
    int f = db::templ.fieldindex("step");
    for (int k = 1; k <= stepcount(); ++k) r.push_back(int(db::templ.numat(k, f)));
    return r;
  }
  void set(const std::string& x, const std::string& alpha) {
    stackput("x", x);
    stackput("alpha", alpha);
  }
  std::string alpha() { return rtrim(stackget("alpha")); }
  std::vector<std::string> ten() {
    std::vector<std::string> r;
    for (int k = 1; k <= 10; ++k) r.push_back(std::to_string(k * 11));
    return r;
  }
  void run() {
    db::templ.go(1);
    cs.run = "SI";
    run_program();
  }
};

}  // namespace

TEST_F(Steps, PokeThenPeek) {
  replaceprogram(ten());
  db::templ.go(7);
  set("3", "SIN_");
  poke();
  EXPECT_EQ(steplinetext(3), "SIN");
  EXPECT_EQ(alpha(), "SIN");  // the entry cursor left the alpha register
  EXPECT_EQ(pointerstep(), 7);
  set("3", "");
  peek();
  EXPECT_EQ(alpha(), "SIN");
  EXPECT_EQ(pointerstep(), 7);
  EXPECT_EQ(stackget("x"), "3");
  // No step of that number: nothing changes, and PEEK empties alpha.
  const auto before = program();
  for (const char* n : {"99", "0", "-2", "2.5"}) {
    set(n, "COS");
    poke();
    EXPECT_EQ(program(), before) << n;
    peek();
    EXPECT_EQ(alpha(), "") << n;
  }
}

TEST_F(Steps, AppstepAddsTheLastStep) {
  replaceprogram(ten());
  set("0", "RTN");
  appstep();
  EXPECT_EQ(stepcount(), 11);
  EXPECT_EQ(steplinetext(11), "RTN");
  EXPECT_EQ(numbers().back(), 11);
  EXPECT_EQ(pointerstep(), 11);
  replaceprogram({});
  set("0", "LN");
  appstep();
  EXPECT_EQ(program(), (std::vector<std::string>{"LN"}));
  EXPECT_EQ(numbers(), (std::vector<int>{1}));
}

TEST_F(Steps, InsstepThenDelstep) {
  replaceprogram({"A", "B", "C"});
  set("2", "NEW");
  insstep();
  EXPECT_EQ(program(), (std::vector<std::string>{"A", "NEW", "B", "C"}));
  EXPECT_EQ(numbers(), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(pointerstep(), 2);
  set("2", "");
  delstep();
  EXPECT_EQ(program(), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(numbers(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(pointerstep(), 0);  // after the end of program memory
  // INSSTEP at the last step, and DELSTEP of a step that is not there.
  set("3", "D");
  insstep();
  EXPECT_EQ(program(), (std::vector<std::string>{"A", "B", "D", "C"}));
  set("9", "");
  delstep();
  EXPECT_EQ(program(), (std::vector<std::string>{"A", "B", "D", "C"}));
}

TEST_F(Steps, InsstepOutsideTheStepsChangesNothing) {
  replaceprogram({"A", "B", "C"});
  db::templ.go(2);
  for (const char* n : {"0", "-1", "0.5", "2.5", "4", "1E3"}) {
    set(n, "X");
    insstep();
    EXPECT_EQ(program(), (std::vector<std::string>{"A", "B", "C"})) << n;
    EXPECT_EQ(pointerstep(), 2) << n;
  }
  // In empty program memory a step number of 0 or less makes step 1.
  replaceprogram({});
  set("1", "X");
  insstep();
  EXPECT_EQ(stepcount(), 0);
  set("0", "X");
  insstep();
  EXPECT_EQ(program(), (std::vector<std::string>{"X"}));
  EXPECT_EQ(pointerstep(), 1);
}

TEST_F(Steps, TheCallersStoreIsCurrentAgain) {
  replaceprogram({"A", "B", "C"});
  db::memoria.go(5);
  db::select(db::memoria);
  for (void (*fn)() : {poke, peek, appstep, delstep, insstep}) {
    set("1", "Z");
    fn();
    EXPECT_EQ(db::current(), &db::memoria);
    EXPECT_EQ(db::memoria.recno(), 5);
  }
}

TEST_F(Steps, AsProgramStepsTheRunGoesOnAfterTheCallingStep) {
  // A program that rewrites its own step 6, appends a step and runs it.
  replaceprogram({"6", "\"X^2\"", "POKE", "\"SQRT\"", "APPSTEP", "0", "9"});
  run();
  EXPECT_EQ(program(), (std::vector<std::string>{"6", "\"X^2\"", "POKE", "\"SQRT\"", "APPSTEP", "X^2", "9", "SQRT"}));
  EXPECT_EQ(stackget("x"), "3");  // the poked X^2 made 36 of the 6, then 9 and its appended root
  EXPECT_FALSE(cs.hayerror) << cs.msgsent;
  // PEEK, DELSTEP and INSSTEP do nothing as steps (RCLSTEP neither).
  replaceprogram({"1", "\"K\"", "PEEK", "RCLSTEP", "DELSTEP", "INSSTEP", "STOP"});
  run();
  EXPECT_EQ(program(), (std::vector<std::string>{"1", "\"K\"", "PEEK", "RCLSTEP", "DELSTEP", "INSSTEP", "STOP"}));
  EXPECT_EQ(alpha(), "K");
}

TEST_F(Steps, EvalRunsTheNameInAlpha) {
  set("16", "SQRT");
  eval41();
  EXPECT_EQ(stackget("x"), "4");
  set("16", "NOSUCH");
  eval41();
  EXPECT_EQ(cs.msgsent, "NONEXISTENT");
  // As a step, a label by name runs and the run goes on after EVAL.
  replaceprogram({"\"SUB\"", "EVAL", "5", "STOP", "LBL \"SUB\"", "2", "RTN"});
  stackput("x", "0");
  run();
  EXPECT_FALSE(cs.hayerror) << cs.msgsent;
  EXPECT_EQ(stackget("x"), "5");
  EXPECT_EQ(stackget("y"), "2");
  EXPECT_EQ(pointerstep(), 5);
}

TEST_F(Steps, EvalOfAProgramFileInARunEndsTheRunItStoodIn) {
  {
    std::ofstream o(f.file("programs/q.prg"), std::ios::binary);
    o << "7\r\n8\r\n9\r\n";
  }
  replaceprogram({"\"Q\"", "EVAL", "99", "99"});
  stackput("x", "0");
  run();
  // The loaded program ran once from its step 1, and nothing after it.
  EXPECT_EQ(program(), (std::vector<std::string>{"7", "8", "9"}));
  EXPECT_EQ(stackget("x"), "9");
  EXPECT_EQ(stackget("y"), "8");
  EXPECT_EQ(stackget("z"), "7");
  EXPECT_EQ(trim(stackget("t")), "0");
}

TEST(StepCommands, ByKeystrokes) {
  folder f;
  auto r = runlines(f.str(),
                    "key 03\nkey 23 24 25\nkey 03\n"
                    "key 74\nkey 04\ntype LN\nkey 04\nxeq POKE\nshow prog\n"
                    "key 72\nkey 04\ntype E^X\nkey 04\nxeq INSSTEP\nshow prog\n"
                    "key 74\nxeq DELSTEP\nkey 72\nxeq RCLSTEP\nshow alpha\nshow prog\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("prog:\n01 SIN\n02 COS\n03 LN\nprog:\n01 E^X\n02 SIN\n03 COS\n04 LN\n"), std::string::npos)
      << r.out;
  EXPECT_EQ(shown(r.out, "alpha"), "E^X");
  EXPECT_NE(r.out.find("prog:\n01 E^X\n02 SIN\n03 LN\n"), std::string::npos) << r.out;
}
