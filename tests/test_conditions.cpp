// The conditional tests in both forms: the answer of the keyboard form, the
// skip of the program form, and the numeric and text equality rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "state/calcstate.h"
#include "app/headless.h"
#include "state/commands.h"
#include "session/startup.h"
#include "store/stores.h"
#include "base/numformat.h"
#include "operations/conditions.h"
#include "tests/support.h"

using namespace zelvan;

namespace {

class Conditions : public ::testing::Test {
 protected:
  zelvan::testing::tempfolder folder;
  headless h;

  void SetUp() override {
    setplatform(&h);
    std::string err;
    ASSERT_TRUE(startup(folder.str(), err)) << err;
    // A program of three steps; the test under study is step 1.
    for (const char* line : {"X=Y?", "BEEP", "STOP"}) {
      db::templ.appendblank();
      db::templ.setnum("step", db::templ.recno());
      db::templ.set("line", line);
    }
  }
  void TearDown() override {
    if (isstarted()) shutdown();
    setplatform(nullptr);
  }

  void stack(const std::string& x, const std::string& y) {
    db::stack.gofirst();
    db::stack.set("x", x);
    db::stack.set("y", y);
    db::stack.set("z", "5");
    db::stack.set("l", "9");
  }
  std::string get(const char* f) {
    db::stack.gofirst();
    return db::stack.raw(f);
  }
  void setreg(int n, const std::string& v) {
    db::memoria.setat(n + 1, db::memoria.fieldindex("mem"), v);
  }

  // The keyboard form's answer.
  std::string keyboard(const std::string& routine) {
    cs.msgstatus = false;
    cs.msgsent.clear();
    cs.disablestack = "SI";
    EXPECT_NE(findroutine(routine), nullptr) << routine;
    callroutine(routine);
    EXPECT_TRUE(cs.msgstatus);
    EXPECT_EQ(cs.disablestack, "NO");
    return cs.msgsent;
  }
  // Whether the program form lets the next step run, with the pointer on
  // step 1.
  bool program(const std::string& routine) {
    db::templ.go(1);
    cs.skiptrace = false;
    cs.msgstatus = false;
    cs.msgsent.clear();
    cs.disablestack = "SI";
    EXPECT_NE(findroutine(routine), nullptr) << routine;
    callroutine(routine);
    EXPECT_FALSE(cs.msgstatus);
    EXPECT_EQ(cs.msgsent, "");
    EXPECT_EQ(cs.disablestack, "SI");
    int at = db::templ.recno();
    EXPECT_TRUE(at == 1 || at == 2) << at;
    EXPECT_EQ(cs.skiptrace, at == 2);
    return at == 1;
  }
};

struct forms {
  const char* keyboard;
  const char* program;
};
const forms x0[] = {{"txigual0", "xigual0"}, {"txdif0", "xdif0"},     {"txmenor0", "xmenor0"},
                   {"txmenig0", "xmenigu0"}, {"txmayor0", "xmayor0"}};
const forms xy[] = {{"txigualy", "xigualy"}, {"txdify", "xdify"},     {"txmenory", "xmenory"},
                   {"txmenigy", "xmeniguy"}, {"txmayory", "xmayory"}};
const forms xnn[] = {{"txequalnn", "xequalnn"}, {"txdifnn", "xdifnn"},     {"txmenornn", "xmenornn"},
                    {"txmeneqnn", "xmeneqnn"}, {"txmayornn", "xmayornn"}, {"txmayeqnn", "xmayeqnn"}};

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
    stack(k.x, "7");
    for (size_t i = 0; i < 5; ++i) {
      SCOPED_TRACE(x0[i].keyboard);
      bool yes = k.answers[i] == 'Y';
      EXPECT_EQ(keyboard(x0[i].keyboard), yes ? "YES" : "NO");
      EXPECT_EQ(program(x0[i].program), yes);
    }
    EXPECT_EQ(get("x"), k.x);
    EXPECT_EQ(get("y"), "7");
    EXPECT_EQ(get("l"), "9");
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
    stack(k.x, k.y);
    for (size_t i = 0; i < 5; ++i) {
      SCOPED_TRACE(xy[i].keyboard);
      EXPECT_EQ(keyboard(xy[i].keyboard), k.keyboard[i] == 'Y' ? "YES" : "NO");
      EXPECT_EQ(program(xy[i].program), k.program[i] == 'Y');
    }
    EXPECT_EQ(get("x"), k.x);
    EXPECT_EQ(get("y"), k.y);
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
    setreg(0, "0.0");
    setreg(2, k.r02);
    stack(k.x, k.y);
    for (size_t i = 0; i < 6; ++i) {
      SCOPED_TRACE(xnn[i].keyboard);
      EXPECT_EQ(keyboard(xnn[i].keyboard), k.keyboard[i] == 'Y' ? "YES" : "NO");
      EXPECT_EQ(program(xnn[i].program), k.program[i] == 'Y');
    }
    EXPECT_EQ(get("x"), k.x);
    EXPECT_EQ(get("y"), k.y);
  }
}

TEST_F(Conditions, AFalseTestOnTheLastStepLeavesThePointerAfterTheEnd) {
  stack("1", "2");
  db::templ.go(3);
  callroutine("xigualy");
  EXPECT_TRUE(db::templ.eof());
  EXPECT_TRUE(cs.skiptrace);

  // A true one leaves it on the step.
  cs.skiptrace = false;
  stack("2", "2");
  db::templ.go(3);
  callroutine("xigualy");
  EXPECT_EQ(db::templ.recno(), 3);
  EXPECT_FALSE(cs.skiptrace);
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
    double want;
  };
  // 3 ENTER n TEST 1: the 1 is keyed only when the test holds.
  for (const c& k : std::vector<c>{{"74", "51", 1},    // 3 X=Y? 3
                                   {"73", "51", 2},    // 3 X=Y? 2
                                   {"73", "61", 1},    // 2 X<=Y? 3
                                   {"73", "71", 2},    // 2 X>Y? 3
                                   {"82", "81", 1}}) { // 0 X=0?
    SCOPED_TRACE(std::string(k.second) + " " + k.test);
    zelvan::testing::tempfolder f;
    std::string keys = std::string("key 03 74 41 ") + k.second + " 31 " + k.test + " 72 03\n" +
                       "key 31 43 84\nshow x\nshow prog\n";
    auto r = runlines(f.str(), keys);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(val(shown(r.out, "x")), k.want) << r.out;
  }
}

}  // namespace
