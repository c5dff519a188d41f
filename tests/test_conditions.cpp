// The conditional tests in both forms: the answer of the keyboard form, the
// skip of the program form, and the numeric and text equality rules.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/headless.h"
#include "tests/observe.h"

using namespace zelvan;
using zelvan::testing::calcfolder;
using zelvan::testing::errorshown;
using zelvan::testing::livecalc;
using zelvan::testing::runstep;
using zelvan::testing::storefile;

namespace {

// A calculator running on a folder whose stack, registers, flags and
// program the test writes between key presses, as the side windows (or
// another instance) do.
class Conditions : public ::testing::Test {
 protected:
  void SetUp() override { c_ = std::make_unique<livecalc>(f_.str(), h_); }
  void TearDown() override { c_.reset(); }

  void stack(const std::string& x, const std::string& y) {
    storefile s(f_.file("dat/stack.41c"));
    s.set(1, "x", x);
    s.set(1, "y", y);
    s.set(1, "z", "5");
    s.set(1, "l", "9");
  }
  std::string x() { return c_->stack("x"); }
  std::string y() { return c_->stack("y"); }

  // The keyboard form's answer, asked right after ENTER (the lift
  // disabled) on this stack; afterwards a keyed number lifts.
  std::string keyboard(const std::string& test, const std::string& sx, const std::string& sy) {
    c_->keys("41");
    c_->keys("32 4");
    c_->type(test);
    stack(sx, sy);
    c_->keys("4");
    const std::string answer = livecalc::display();
    EXPECT_TRUE(answer == "YES" || answer == "NO") << answer;
    EXPECT_VALUE(x(), sx);
    EXPECT_VALUE(y(), sy);
    EXPECT_EQ(c_->lift(), "lifts");
    return answer;
  }
  // Whether the program form lets the next step run: the program is the
  // test, SF 01, STOP, run from the test; flag 1 tells.
  bool program(const std::string& test, const std::string& sx, const std::string& sy) {
    c_->keys("41");
    f_.setprogram({test, "SF 01", "STOP"});
    storefile(f_.file("dat/flags.41c")).set(2, "status", "0");
    c_->keys("31 34 83 82 82 72");
    stack(sx, sy);
    c_->keys("84");
    // No answer on show, no error.
    const std::string d = livecalc::display();
    EXPECT_TRUE(d != "YES" && d != "NO" && errorshown(d).empty()) << d;
    EXPECT_VALUE(x(), sx);
    EXPECT_VALUE(y(), sy);
    return storefile(f_.file("dat/flags.41c")).get(2, "status") == "1";
  }

  calcfolder f_;
  headless h_;
  std::unique_ptr<livecalc> c_;
};

const char* const x0[] = {"X=0?", "X#0?", "X<0?", "X<=0?", "X>0?"};
const char* const xy[] = {"X=Y?", "X#Y?", "X<Y?", "X<=Y?", "X>Y?"};
const char* const xnn[] = {"X=NN?", "X#NN?", "X<NN?", "X<=NN?", "X>NN?", "X>=NN?"};

}  // namespace

TEST_F(Conditions, TestsAgainstZero) {
  struct c {
    const char* x;
    const char* answers;  // = # < <= >
  };
  for (const c& k : std::vector<c>{{"0", "YNNYN"},
                                   {"0.0000000000000", "YNNYN"},
                                   {"     0.0000000000000", "YNNYN"},
                                   {"-0.0001", "NYYYN"},
                                   {"3", "NYNNY"},
                                   {"1E-99", "NYNNY"},
                                   {"ABC", "YNNYN"}}) {
    SCOPED_TRACE(k.x);
    for (size_t i = 0; i < 5; ++i) {
      SCOPED_TRACE(x0[i]);
      bool yes = k.answers[i] == 'Y';
      EXPECT_EQ(keyboard(x0[i], k.x, "7"), yes ? "YES" : "NO");
      EXPECT_EQ(program(x0[i], k.x, "7"), yes);
    }
    EXPECT_VALUE(c_->stack("l"), "9");
  }
}

TEST_F(Conditions, TestsAgainstY) {
  struct c {
    const char* x;
    const char* y;
    const char* keyboard;  // = # < <= >
    const char* program;
  };
  for (const c& k : std::vector<c>{
           {"3", "3.0", "YNNYN", "YNNYN"},
           {"     3.0000000000000", "3", "YNNYN", "YNNYN"},
           {"2", "5", "NYYYN", "NYYYN"},
           {"5", "-2", "NYNNY", "NYNNY"},
           // Alpha data in Y counts as 0 for a numeric X, but a program
           // compares the texts.
           {"0", "ABC", "YNNYN", "NYNYN"},
           {"ABC", "ABC", "YNNYN", "YNNYN"},
           {" ABC ", "ABC", "YNNYN", "YNNYN"},
           {"abc", "ABC", "NYNYN", "NYNYN"},
           {"ABC", "0", "NYNYN", "NYNYN"},
           {"ABC", "5", "NYYYN", "NYYYN"},
       }) {
    SCOPED_TRACE(std::string("X ") + k.x + ", Y " + k.y);
    for (size_t i = 0; i < 5; ++i) {
      SCOPED_TRACE(xy[i]);
      EXPECT_EQ(keyboard(xy[i], k.x, k.y), k.keyboard[i] == 'Y' ? "YES" : "NO");
      EXPECT_EQ(program(xy[i], k.x, k.y), k.program[i] == 'Y');
    }
  }
}

TEST_F(Conditions, TestsAgainstTheRegisterNamedByY) {
  struct c {
    const char* x;
    const char* y;
    const char* r02;
    const char* keyboard;  // = # < <= > >=
    const char* program;
  };
  for (const c& k : std::vector<c>{
           {"5", "2", "5", "YNNYNY", "YNNYNY"},
           {"3", "2", "7", "NYYYNN", "NYYYNN"},
           {"9", "2", "7", "NYNNYY", "NYNNYY"},
           {"ABCD", "2", "ABC", "NYNYNY", "NYNYNY"},
           {"ABC", "2", "ABC", "YNNYNY", "YNNYNY"},
           {"0", "2", "ABC", "YNNYNY", "YNNYNY"},
           // Y names no register: an empty register, 0 as a number.
           {"0", "150", "7", "YNNYNY", "YNNYNY"},
           {"-1", "2.5", "7", "NYYYNN", "NYYYNN"},
           {"ABC", "150", "7", "NYNYNY", "NYNYNY"},
           // Alpha data in Y reads as register 0 (holding 0.0 here); the
           // program form then compares the texts "0" and "0.0".
           {"0", "ABC", "7", "YNNYNY", "NYNYNY"},
       }) {
    SCOPED_TRACE(std::string("X ") + k.x + ", Y " + k.y + ", R02 " + k.r02);
    {
      storefile m(f_.file("mem.41c"));
      m.set(1, "mem", "0.0");
      m.set(3, "mem", k.r02);
    }
    for (size_t i = 0; i < 6; ++i) {
      SCOPED_TRACE(xnn[i]);
      EXPECT_EQ(keyboard(xnn[i], k.x, k.y), k.keyboard[i] == 'Y' ? "YES" : "NO");
      EXPECT_EQ(program(xnn[i], k.x, k.y), k.program[i] == 'Y');
    }
  }
}

// As program steps the tests enable the lift, whether the next step runs or
// not, as every HP-41 test does: after ENTER^, the first number after the
// test lifts the stack.
TEST_F(Conditions, ProgramTestsEnableTheLift) {
  std::vector<std::string> tests(std::begin(x0), std::end(x0));
  tests.insert(tests.end(), std::begin(xy), std::end(xy));
  tests.insert(tests.end(), std::begin(xnn), std::end(xnn));
  for (const std::string& t : tests) {
    SCOPED_TRACE(t);
    // True: GTO 01, then 8; false: 7.
    f_.setprogram({"ENTER^", t, "GTO 01", "7", "STOP", "LBL 01", "8", "STOP"});
    c_->keys("31 34 83 82 82 72");
    stack("3", "5");
    c_->keys("84");
    EXPECT_TRUE(errorshown(livecalc::display()).empty()) << livecalc::display();
    const std::string n = zelvan::testing::value(x());
    EXPECT_TRUE(n == "7" || n == "8") << n;
    EXPECT_VALUE(y(), "3");
    EXPECT_VALUE(c_->stack("z"), "3");
    EXPECT_VALUE(c_->stack("t"), "5");
  }
}

// A false test on the last step ends the run there, without an error and
// without going round to the top.
TEST_F(Conditions, AFalseTestOnTheLastStepEndsTheRun) {
  for (const char* sx : {"1", "2"}) {
    SCOPED_TRACE(std::string("X ") + sx + ", Y 2");
    f_.setprogram({"SF 01", "STOP", "X=Y?"});
    storefile(f_.file("dat/flags.41c")).set(2, "status", "0");
    c_->keys("31 34 83 82 82 74");
    stack(sx, "2");
    c_->keys("84");
    EXPECT_TRUE(errorshown(livecalc::display()).empty()) << livecalc::display();
    EXPECT_EQ(storefile(f_.file("dat/flags.41c")).get(2, "status"), "0");
    EXPECT_VALUE(x(), sx);
  }
}

// --- through the keys ------------------------------------------------------

using zelvan::testing::runlines;
using zelvan::testing::shown;

TEST(ConditionKeys, ShiftedKeysAnswerYesOrNo) {
  struct c {
    const char* keys;
    const char* want;
  };
  for (const c& k : std::vector<c>{{"key 74 41 74 31 51", "YES"},
                                   {"key 74 41 73 31 51", "NO"},
                                   {"key 74 41 73 31 61", "YES"},
                                   {"key 74 41 73 31 71", "NO"},
                                   {"key 82 31 81", "YES"}}) {
    SCOPED_TRACE(k.keys);
    zelvan::testing::tempfolder f;
    auto r = runlines(f.str(), std::string(k.keys) + "\nshow display\nshow x\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(shown(r.out, "display"), k.want);
  }
}

TEST(ConditionKeys, InAProgramAFalseTestLeavesOutTheNextStep) {
  struct c {
    const char* second;  // the key of the second number
    const char* test;    // the shifted key of the test
    const char* want;
  };
  // 3 ENTER n TEST 1: the 1 is keyed only when the test holds.
  for (const c& k : std::vector<c>{{"74", "51", "1"},    // 3 X=Y? 3
                                   {"73", "51", "2"},    // 3 X=Y? 2
                                   {"73", "61", "1"},    // 2 X<=Y? 3
                                   {"73", "71", "2"},    // 2 X>Y? 3
                                   {"82", "81", "1"}}) { // 0 X=0?
    SCOPED_TRACE(std::string(k.second) + " " + k.test);
    zelvan::testing::tempfolder f;
    std::string keys = std::string("key 03 74 41 ") + k.second + " 31 " + k.test + " 72 03\n" +
                       "key 31 43 84\nshow x\nshow prog\n";
    auto r = runlines(f.str(), keys);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_VALUE(shown(r.out, "x"), k.want) << r.out;
  }
}
