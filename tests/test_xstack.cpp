// The extended stack: STACK adding and removing level fields in order, the
// levels in use by lift and drop and across a restart, STACK refused while
// another instance has the stack store; ENTER> and SWAP> with and without
// ALLON; AON and AOFF.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "state/calcstate.h"
#include "app/headless.h"
#include "state/commands.h"
#include "session/startup.h"
#include "store/stores.h"
#include "base/textutil.h"
#include "operations/xstack.h"
#include "operations/flags.h"
#include "operations/stack.h"
#include "input/keys.h"
#include "state/programmemory.h"
#include "program/runner.h"
#include "tests/support.h"

using namespace zelvan;
using zelvan::testing::runlines;
using zelvan::testing::shown;
using folder = zelvan::testing::tempfolder;

namespace {

// Runs the stack operations directly on row 1 of db::stack and reads the raw fields back to see
// where the values went. A level count passes through the X register: the test writes it there,
// setstack adds or removes fields, and cs.mystack keeps the number in use. Levels beyond x, y, z
// and t are fields named st04 and up, while the columns of ENTER> and SWAP> are fields such as x1
// or t3. The last test goes through the script runner instead, so that it can cover XEQ and a
// restart.
class XStack : public zelvan::testing::calctest {
 protected:
  // The field index is looked up by name at each call, since setstack changes the set of fields
  // between calls.
  void set(const std::string& f, const std::string& v) { db::stack.setat(1, db::stack.fieldindex(f), v); }
  std::string get(const std::string& f) { return trim(db::stack.rawat(1, db::stack.fieldindex(f))); }
  std::vector<std::string> levels() {
    std::vector<std::string> v;
    // Keeps the table's own field order, so a comparison with this list checks the order of the
    // levels as well as their names.
    for (auto& f : db::stack.fields())
      if (f.name.size() == 4 && begins(f.name, "st")) v.push_back(f.name);
    return v;
  }
  void stackto(const char* x) {
    set("x", x);
    // setstack takes the wanted number from X, so X must be written first.
    setstack();
  }
  // Column c (0 to 3) as "x,y,z,t".
  std::string column(int c) {
    std::string s;
    // Column 0 has the bare names and the others a digit: c = 2 reads x2, y2, z2, t2.
    for (const char* r : {"x", "y", "z", "t"}) s += (s.empty() ? "" : ",") + get(c ? r + std::to_string(c) : r);
    return s;
  }
  void fillcolumns() {
    // Gives each cell a value naming its own place, z2 holding "Z2", so a moved value shows where
    // it came from.
    for (int c = 0; c < 4; ++c)
      for (const char* r : {"x", "y", "z", "t"})
        set(c ? r + std::to_string(c) : r, std::string(1, char(std::toupper(*r))) + std::to_string(c));
  }
};

TEST_F(XStack, StackAddsAndRemovesLevelsInOrder) {
  EXPECT_EQ(cs.mystack, 4);
  stackto("6");
  // Levels count from zero with x as 0 and t as 3, so six levels add numbers 4 and 5.
  EXPECT_EQ(levels(), (std::vector<std::string>{"st04", "st05"}));
  EXPECT_EQ(get("st04"), "0");
  EXPECT_EQ(get("st05"), "0");
  EXPECT_EQ(cs.mystack, 6);
  EXPECT_EQ(get("x"), "6") << "X is not changed";
  stackto("4");
  EXPECT_TRUE(levels().empty());
  EXPECT_EQ(cs.mystack, 4);
  // A count below four, negative or not numeric leaves the four basic levels.
  for (const char* few : {"1", "0", "-7", "ABC"}) {
    stackto(few);
    EXPECT_TRUE(levels().empty()) << few;
    EXPECT_EQ(cs.mystack, 4);
  }
  stackto("500");
  auto l = levels();
  // 500 is cut to 100 levels: four named ones and 96 fields, st04 to st99. The assertion stops the
  // test before front() and back() could meet an empty list.
  ASSERT_EQ(l.size(), 96u);
  EXPECT_EQ(l.front(), "st04");
  EXPECT_EQ(l.back(), "st99");
  EXPECT_EQ(cs.mystack, 100);
  EXPECT_EQ(db::stack.fields().back().name, "st99") << "levels are the last fields";
  // The fraction is dropped: 10.9 gives ten levels, so st10 to st99 go and st04 to st09 stay.
  stackto("10.9");
  l = levels();
  EXPECT_EQ(l.size(), 6u);
  EXPECT_EQ(l.back(), "st09");
  EXPECT_FALSE(db::stack.isexclusive()) << "shared again afterwards";
}

TEST_F(XStack, LiftAndDropMoveTheExtraLevels) {
  stackto("6");
  for (const char* v : {"1", "2", "3", "4", "5", "6"}) {
    // The lift comes before the new X. After six rounds x to t hold 6, 5, 4, 3 and the extra
    // levels 2 and 1.
    subestac();
    set("x", v);
  }
  EXPECT_EQ(get("st05"), "1");
  EXPECT_EQ(get("st04"), "2");
  EXPECT_EQ(get("t"), "3");
  bajastac();
  EXPECT_EQ(get("t"), "2");
  EXPECT_EQ(get("st04"), "1");
  // Lifted values keep all their characters in the extra levels.
  set("x", "-1.234567890123E-100");
  // Four lifts carry X through y, z and t into st04.
  for (int i = 0; i < 4; ++i) subestac();
  EXPECT_EQ(get("st04"), "-1.234567890123E-100");
}

TEST_F(XStack, RefusedWhileAnotherInstanceHoldsTheStack) {
  store other("stack");
  std::string err;
  ASSERT_TRUE(other.open(wpath("dat/stack.41c"), false, err)) << err;
  h.messages.clear();
  stackto("8");
  EXPECT_TRUE(levels().empty());
  EXPECT_EQ(cs.mystack, 4);
  ASSERT_EQ(h.messages.size(), 1u);
  EXPECT_NE(h.messages[0].find("instances > 1"), std::string::npos);
  other.close();
  stackto("8");
  EXPECT_EQ(levels().size(), 4u);
}

TEST_F(XStack, EnterAndSwapColumns) {
  fillcolumns();
  // With ALLON in force whole columns move up by one: 0 to 1, 1 to 2, 2 to 3. Column 0 stays and
  // the old column 3 is lost.
  entercol();
  EXPECT_EQ(column(0), "X0,Y0,Z0,T0");
  EXPECT_EQ(column(1), "X0,Y0,Z0,T0");
  EXPECT_EQ(column(2), "X1,Y1,Z1,T1");
  EXPECT_EQ(column(3), "X2,Y2,Z2,T2");

  fillcolumns();
  alloff();
  EXPECT_FALSE(cs.allstack);
  // With ALLOFF just the x row moves; y, z and t keep the values of the refill.
  entercol();
  EXPECT_EQ(column(1), "X0,Y1,Z1,T1");
  EXPECT_EQ(column(2), "X1,Y2,Z2,T2");
  EXPECT_EQ(column(3), "X2,Y3,Z3,T3");

  fillcolumns();
  swapcol();
  EXPECT_EQ(column(0), "X1,Y0,Z0,T0");
  EXPECT_EQ(column(1), "X0,Y1,Z1,T1");
  allon();
  fillcolumns();
  swapcol();
  EXPECT_EQ(column(0), "X1,Y1,Z1,T1");
  EXPECT_EQ(column(1), "X0,Y0,Z0,T0");
  swapcol();
  EXPECT_EQ(column(0), "X0,Y0,Z0,T0");
  EXPECT_EQ(column(1), "X1,Y1,Z1,T1");
  EXPECT_EQ(column(3), "X3,Y3,Z3,T3");
}

TEST_F(XStack, EnterColumnEndsANumberBeingKeyed) {
  presskey(74);  // 3
  presskey(63);  // 5
  ASSERT_EQ(cs.entrandonumero, "SI");
  // The pending entry must be closed before the copy, so that both columns receive the finished
  // 35.
  entercol();
  EXPECT_EQ(cs.entrandonumero, "NO");
  EXPECT_EQ(get("x"), "35");
  EXPECT_EQ(get("x1"), "35");
}

TEST_F(XStack, AlphaOnAndOff) {
  set("alpha", "HELLO");
  aon();
  EXPECT_TRUE(cs.alphamode);
  EXPECT_FALSE(cs.rpnmode);
  EXPECT_TRUE(flagset(48));
  EXPECT_TRUE(cs.ann_alpha);
  EXPECT_EQ(cs.displayx, "HELLO");
  aoff();
  EXPECT_FALSE(cs.alphamode);
  EXPECT_TRUE(cs.rpnmode);
  EXPECT_FALSE(flagset(48));
  EXPECT_FALSE(cs.ann_alpha);
}

TEST_F(XStack, AlphaSwitchesInAProgram) {
  replaceprogram({"LBL \"AF\"", "AON", "AOFF", "AON", "RTN"});
  db::templ.go(1);
  start_run();
  EXPECT_FALSE(cs.hayerror) << cs.msgsent;
  EXPECT_TRUE(cs.alphamode);
  EXPECT_TRUE(flagset(48));
  // The first program left alpha on, so AOFF has a mode to end here.
  replaceprogram({"LBL \"AG\"", "AOFF", "RTN"});
  db::templ.go(1);
  start_run();
  EXPECT_FALSE(cs.alphamode);
  EXPECT_FALSE(flagset(48));
}

TEST(XStackScript, ThroughXeq) {
  folder f;
  // Key 52 is the digit 7, so STACK asks for seven levels; the count is shown before and after the
  // restart.
  auto r = runlines(f.str(),
                    "key 63 41 62\nxeq ENTER>\nshow state allstack\nxeq ALLOFF\nshow state allstack\n"
                    "key 52\nxeq STACK\nshow state mystack\n"
                    "restart\nshow state mystack\n"
                    "xeq AON\nshow annunciators\nshow flag 48\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(shown(r.out, "state allstack"), "false");
  EXPECT_EQ(shown(r.out, "state mystack"), "7") << "levels kept across a restart";
  EXPECT_NE(r.out.find("annunciators: ALPHA"), std::string::npos) << "XEQ AON leaves alpha on";
  EXPECT_EQ(shown(r.out, "flag 48"), "1");
}

}  // namespace
