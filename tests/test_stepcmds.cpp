// Step-level commands: POKE, PEEK, APPSTEP, DELSTEP, INSSTEP and EVAL, from
// the keyboard and as program steps.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/headless.h"
#include "tests/observe.h"

using namespace zelvan;
using zelvan::testing::runlines;
using zelvan::testing::shown;
using zelvan::testing::plainvalue;
using folder = zelvan::testing::tempfolder;
using zelvan::testing::calcfolder;
using zelvan::testing::errorshown;
using zelvan::testing::livecalc;
using zelvan::testing::storefile;

namespace {

// A calculator running on a folder: X and alpha set as the stack window
// sets them, the functions run by XEQ, program memory read from its store
// and the pointer as PRGM shows it.
class Steps : public ::testing::Test {
 protected:
  void SetUp() override { c_ = std::make_unique<livecalc>(f_.str(), h_); }
  void TearDown() override { c_.reset(); }
  std::vector<std::string> program() { return f_.steps(); }
  // The step numbers as PRGM shows them, stepping through from step 1
  // (the pointer is left on the last step).
  std::vector<int> numbers() {
    std::vector<int> r;
    const size_t n = program().size();
    if (n == 0) return r;
    c_->keys("3 31 34 83 82 82 72");
    for (size_t k = 0; k < n; ++k) {
      std::string d = livecalc::display();
      r.push_back(std::stoi(d.substr(0, d.find(' '))));
      if (k + 1 < n) c_->keys("35");
    }
    c_->keys("3");
    return r;
  }
  void set(const std::string& x, const std::string& alpha) {
    storefile s(f_.file("dat/stack.41c"));
    s.set(1, "x", x);
    s.set(1, "alpha", alpha);
  }
  std::string alpha() {
    std::string a = c_->stack("alpha");
    return a.substr(0, a.find_last_not_of(' ') + 1);
  }
  std::string stk(const char* f) { return zelvan::testing::value(c_->stack(f)); }
  // Program memory replaced, the pointer on step `at` by GTO.
  void program(const std::vector<std::string>& steps, int at = 1) {
    f_.setprogram(steps);
    if (at >= 1) c_->keys("31 34 83 " + zelvan::testing::numberkeys((at < 10 ? "00" : "0") + std::to_string(at)));
  }
  std::vector<std::string> ten() {
    std::vector<std::string> r;
    for (int k = 1; k <= 10; ++k) r.push_back(std::to_string(k * 11));
    return r;
  }
  // Runs program memory from step 1.
  void run() { c_->keys("31 34 83 82 82 72 84"); }
  calcfolder f_;
  headless h_;
  std::unique_ptr<livecalc> c_;
};

}  // namespace

TEST_F(Steps, PokeThenPeek) {
  program(ten(), 7);
  set("3", "SIN_");
  c_->xeq("POKE");
  EXPECT_EQ(program().at(2), "SIN");
  EXPECT_EQ(alpha(), "SIN");  // the entry cursor left the alpha register
  EXPECT_EQ(c_->stepnumber(), 7);
  set("3", "");
  c_->xeq("PEEK");
  EXPECT_EQ(alpha(), "SIN");
  EXPECT_EQ(c_->stepnumber(), 7);
  EXPECT_EQ(stk("x"), "3");
  // No step of that number: nothing changes, and PEEK empties alpha.
  const auto before = program();
  for (const char* n : {"99", "0", "-2", "2.5"}) {
    SCOPED_TRACE(n);
    set(n, "COS");
    c_->xeq("POKE");
    EXPECT_EQ(program(), before);
    c_->xeq("PEEK");
    EXPECT_EQ(alpha(), "");
  }
}

TEST_F(Steps, AppstepAddsTheLastStep) {
  program(ten());
  set("0", "RTN");
  c_->xeq("APPSTEP");
  ASSERT_EQ(program().size(), 11u);
  EXPECT_EQ(program().at(10), "RTN");
  EXPECT_EQ(c_->stepnumber(), 11);
  EXPECT_EQ(numbers().back(), 11);
  program({}, 0);
  set("0", "LN");
  c_->xeq("APPSTEP");
  EXPECT_EQ(program(), (std::vector<std::string>{"LN"}));
  EXPECT_EQ(numbers(), (std::vector<int>{1}));
}

TEST_F(Steps, InsstepThenDelstep) {
  program({"A", "B", "C"});
  set("2", "NEW");
  c_->xeq("INSSTEP");
  EXPECT_EQ(program(), (std::vector<std::string>{"A", "NEW", "B", "C"}));
  EXPECT_EQ(c_->stepnumber(), 2);
  EXPECT_EQ(numbers(), (std::vector<int>{1, 2, 3, 4}));
  set("2", "");
  c_->xeq("DELSTEP");
  EXPECT_EQ(program(), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(c_->step(), "00 REG 999") << "after the end of program memory";
  EXPECT_EQ(numbers(), (std::vector<int>{1, 2, 3}));
  // INSSTEP at the last step, and DELSTEP of a step that is not there.
  set("3", "D");
  c_->xeq("INSSTEP");
  EXPECT_EQ(program(), (std::vector<std::string>{"A", "B", "D", "C"}));
  set("9", "");
  c_->xeq("DELSTEP");
  EXPECT_EQ(program(), (std::vector<std::string>{"A", "B", "D", "C"}));
}

TEST_F(Steps, InsstepOutsideTheStepsChangesNothing) {
  program({"A", "B", "C"}, 2);
  for (const char* n : {"0", "-1", "0.5", "2.5", "4", "1E3"}) {
    SCOPED_TRACE(n);
    set(n, "X");
    c_->xeq("INSSTEP");
    EXPECT_EQ(program(), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(c_->stepnumber(), 2);
  }
  // In empty program memory a step number of 0 or less makes step 1.
  program({}, 0);
  set("1", "X");
  c_->xeq("INSSTEP");
  EXPECT_TRUE(program().empty());
  set("0", "X");
  c_->xeq("INSSTEP");
  EXPECT_EQ(program(), (std::vector<std::string>{"X"}));
  EXPECT_EQ(c_->stepnumber(), 1);
}

// The register store's current record (the register window's) is where
// it was after each of them.
TEST(StepsStores, TheRegisterRecordStaysPut) {
  calcfolder f;
  f.setprogram({"A", "B", "C"});
  storefile(f.file("mem.41c")).setcursor(5);
  headless h;
  livecalc c(f.str(), h);
  for (const char* fn : {"POKE", "PEEK", "APPSTEP", "DELSTEP", "INSSTEP"}) {
    SCOPED_TRACE(fn);
    storefile s(f.file("dat/stack.41c"));
    s.set(1, "x", "1");
    s.set(1, "alpha", "Z");
    c.xeq(fn);
    EXPECT_EQ(storefile(f.file("mem.41c")).cursor(), 5);
  }
}

TEST_F(Steps, AsProgramStepsTheRunGoesOnAfterTheCallingStep) {
  // A program that rewrites its own step 6, appends a step and runs it.
  program({"6", "\"X^2\"", "POKE", "\"SQRT\"", "APPSTEP", "0", "9"});
  run();
  EXPECT_EQ(program(), (std::vector<std::string>{"6", "\"X^2\"", "POKE", "\"SQRT\"", "APPSTEP", "X^2", "9", "SQRT"}));
  EXPECT_EQ(stk("x"), "3");  // the poked X^2 made 36 of the 6, then 9 and its appended root
  EXPECT_EQ(errorshown(livecalc::display()), "");
  // PEEK, DELSTEP and INSSTEP do nothing as steps (RCLSTEP neither).
  program({"1", "\"K\"", "PEEK", "RCLSTEP", "DELSTEP", "INSSTEP", "STOP"});
  run();
  EXPECT_EQ(program(), (std::vector<std::string>{"1", "\"K\"", "PEEK", "RCLSTEP", "DELSTEP", "INSSTEP", "STOP"}));
  EXPECT_EQ(alpha(), "K");
}

TEST_F(Steps, EvalRunsTheNameInAlpha) {
  set("16", "SQRT");
  c_->xeq("EVAL");
  EXPECT_EQ(stk("x"), "4");
  set("16", "NOSUCH");
  c_->xeq("EVAL");
  EXPECT_EQ(livecalc::display(), "NONEXISTENT");
  // As a step, a label by name runs and the run goes on after EVAL.
  program({"\"SUB\"", "EVAL", "5", "STOP", "LBL \"SUB\"", "2", "RTN"});
  set("0", "");
  run();
  EXPECT_EQ(errorshown(livecalc::display()), "");
  EXPECT_EQ(stk("x"), "5");
  EXPECT_EQ(stk("y"), "2");
  EXPECT_EQ(c_->stepnumber(), 5);
}

TEST_F(Steps, EvalOfAProgramFileInARunEndsTheRunItStoodIn) {
  {
    std::ofstream o(f_.file("programs/q.prg"), std::ios::binary);
    o << "7\r\n8\r\n9\r\n";
  }
  program({"\"Q\"", "EVAL", "99", "99"});
  set("0", "");
  run();
  // The loaded program ran once from its step 1, and nothing after it.
  EXPECT_EQ(program(), (std::vector<std::string>{"7", "8", "9"}));
  EXPECT_EQ(stk("x"), "9");
  EXPECT_EQ(stk("y"), "8");
  EXPECT_EQ(stk("z"), "7");
  EXPECT_EQ(stk("t"), "0");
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
