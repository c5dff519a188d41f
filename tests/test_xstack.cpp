// The extended stack: STACK adding and removing level fields in order, the
// levels in use by lift and drop and across a restart, STACK refused while
// another instance has the stack store; ENTER> and SWAP> with and without
// ALLON; AON and AOFF.
#include <gtest/gtest.h>

#include <sys/file.h>

#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "app/headless.h"
#include "tests/observe.h"

using namespace zelvan;
using zelvan::testing::calcfolder;
using zelvan::testing::heldstore;
using zelvan::testing::livecalc;
using zelvan::testing::runlines;
using zelvan::testing::runstep;
using zelvan::testing::shown;
using zelvan::testing::storefile;
using zelvan::testing::value;
using folder = zelvan::testing::tempfolder;

namespace {

// A calculator running on a folder; the stack's fields are read and set
// as the stack windows show and edit them.
class XStack : public ::testing::Test {
 protected:
  void SetUp() override { c_ = std::make_unique<livecalc>(f_.str(), h); }
  void TearDown() override { c_.reset(); }

  storefile stackfile() { return storefile(f_.file("dat/stack.41c")); }
  void set(const std::string& fld, const std::string& v) { stackfile().set(1, fld, v); }
  std::string get(const std::string& fld) { return value(stackfile().get(1, fld)); }
  // The extra levels' fields, in field order.
  std::vector<std::string> levels() {
    std::vector<std::string> v;
    for (auto& n : stackfile().fields())
      if (n.size() == 4 && n.rfind("st", 0) == 0) v.push_back(n);
    return v;
  }
  // No instance holds the stack store exclusively: any other can open it.
  bool shared() {
    int fd = ::open(f_.file("dat/stack.41c-lock").c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = flock(fd, LOCK_SH | LOCK_NB) == 0;
    ::close(fd);
    return ok;
  }
  void stackto(const char* x) {
    set("x", x);
    c_->xeq("STACK");
  }
  // Column c (0 to 3) as "x,y,z,t".
  std::string column(int c) {
    std::string s;
    for (const char* r : {"x", "y", "z", "t"}) s += (s.empty() ? "" : ",") + get(c ? r + std::to_string(c) : r);
    return s;
  }
  void fillcolumns() {
    storefile s = stackfile();
    for (int c = 0; c < 4; ++c)
      for (const char* r : {"x", "y", "z", "t"})
        s.set(1, c ? r + std::to_string(c) : r, std::string(1, char(std::toupper(*r))) + std::to_string(c));
  }
  // Runs program memory from step 1.
  void run(const std::vector<std::string>& steps) {
    f_.setprogram(steps);
    c_->keys("31 34 83 82 82 72 84");
  }

  calcfolder f_;
  headless h;
  std::unique_ptr<livecalc> c_;
};

TEST_F(XStack, StackAddsAndRemovesLevelsInOrder) {
  EXPECT_TRUE(levels().empty()) << "four levels at first";
  stackto("6");
  EXPECT_EQ(levels(), (std::vector<std::string>{"st04", "st05"}));
  EXPECT_EQ(get("st04"), "0");
  EXPECT_EQ(get("st05"), "0");
  EXPECT_EQ(get("x"), "6") << "X is not changed";
  stackto("4");
  EXPECT_TRUE(levels().empty());
  for (const char* few : {"1", "0", "-7", "ABC"}) {
    stackto(few);
    EXPECT_TRUE(levels().empty()) << few;
  }
  stackto("500");
  auto l = levels();
  ASSERT_EQ(l.size(), 96u);
  EXPECT_EQ(l.front(), "st04");
  EXPECT_EQ(l.back(), "st99");
  EXPECT_EQ(stackfile().fields().back(), "st99") << "levels are the last fields";
  stackto("10.9");
  l = levels();
  EXPECT_EQ(l.size(), 6u);
  EXPECT_EQ(l.back(), "st09");
  EXPECT_TRUE(shared()) << "shared again afterwards";
}

TEST_F(XStack, LiftAndDropMoveTheExtraLevels) {
  stackto("6");
  // Six numbers, each lifting the stack; then + drops it.
  run({"1", "2", "3", "4", "5", "6"});
  EXPECT_EQ(get("st05"), "1");
  EXPECT_EQ(get("st04"), "2");
  EXPECT_EQ(get("t"), "3");
  run({"+"});
  EXPECT_EQ(get("t"), "2");
  EXPECT_EQ(get("st04"), "1");
  // Lifted values keep all their characters in the extra levels.
  f_.setreg(10, "-1.234567890123E-100");
  run({"X<> 10", "ENTER^", "ENTER^", "ENTER^", "ENTER^"});
  EXPECT_EQ(stackfile().get(1, "st04"), "-1.234567890123E-100");
}

TEST_F(XStack, RefusedWhileAnotherInstanceHoldsTheStack) {
  {
    heldstore other(f_.file("dat/stack.41c"));
    h.messages.clear();
    stackto("8");
    EXPECT_TRUE(levels().empty());
    ASSERT_EQ(h.messages.size(), 1u);
    EXPECT_NE(h.messages[0].find("instances > 1"), std::string::npos);
  }
  stackto("8");
  EXPECT_EQ(levels().size(), 4u);
}

TEST_F(XStack, EnterAndSwapColumns) {
  fillcolumns();
  c_->xeq("ENTER>");
  EXPECT_EQ(column(0), "X0,Y0,Z0,T0");
  EXPECT_EQ(column(1), "X0,Y0,Z0,T0");
  EXPECT_EQ(column(2), "X1,Y1,Z1,T1");
  EXPECT_EQ(column(3), "X2,Y2,Z2,T2");

  fillcolumns();
  c_->xeq("ALLOFF");
  fillcolumns();
  c_->xeq("ENTER>");
  EXPECT_EQ(column(1), "X0,Y1,Z1,T1");
  EXPECT_EQ(column(2), "X1,Y2,Z2,T2");
  EXPECT_EQ(column(3), "X2,Y3,Z3,T3");

  fillcolumns();
  c_->xeq("SWAP>");
  EXPECT_EQ(column(0), "X1,Y0,Z0,T0");
  EXPECT_EQ(column(1), "X0,Y1,Z1,T1");
  c_->xeq("ALLON");
  fillcolumns();
  c_->xeq("SWAP>");
  EXPECT_EQ(column(0), "X1,Y1,Z1,T1");
  EXPECT_EQ(column(1), "X0,Y0,Z0,T0");
  c_->xeq("SWAP>");
  EXPECT_EQ(column(0), "X0,Y0,Z0,T0");
  EXPECT_EQ(column(1), "X1,Y1,Z1,T1");
  EXPECT_EQ(column(3), "X3,Y3,Z3,T3");
}

TEST_F(XStack, EnterColumnEndsANumberBeingKeyed) {
  c_->keys("74 63");  // 35 being keyed
  EXPECT_EQ(livecalc::display(), "35_");
  c_->xeq("ENTER>");
  EXPECT_EQ(get("x"), "35");
  EXPECT_EQ(get("x1"), "35");
  // The entry is over: a digit now starts a number of its own.
  c_->keys("72");
  EXPECT_EQ(livecalc::display(), "1_");
}

TEST_F(XStack, AlphaOnAndOff) {
  set("alpha", "HELLO");
  f_.setprogram({"AOFF"});
  c_->xeq("AON");
  EXPECT_EQ(livecalc::display(), "HELLO");
  EXPECT_EQ(storefile(f_.file("dat/flags.41c")).get(49, "status"), "1");
  EXPECT_EQ(livecalc::annunciators(), "ALPHA");
  // A letter key now types: alpha mode is on.
  c_->keys("11");
  const std::string typed = livecalc::display();
  ASSERT_GE(typed.size(), 2u);
  EXPECT_EQ(typed.substr(typed.size() - 2), "A_") << typed;
  c_->keys("4 4");
  // AOFF as the program's step, run by R/S from alpha mode.
  c_->keys("84");
  EXPECT_EQ(storefile(f_.file("dat/flags.41c")).get(49, "status"), "0");
  EXPECT_EQ(livecalc::annunciators(), "");
  c_->keys("72");
  EXPECT_EQ(livecalc::display(), "1_") << "a digit key keys a number again";
}

TEST_F(XStack, AlphaSwitchesInAProgram) {
  run({"LBL \"AF\"", "AON", "AOFF", "AON", "RTN"});
  EXPECT_TRUE(zelvan::testing::errorshown(livecalc::display()).empty()) << livecalc::display();
  EXPECT_EQ(livecalc::annunciators(), "ALPHA");
  EXPECT_EQ(storefile(f_.file("dat/flags.41c")).get(49, "status"), "1");
  c_->keys("4");
  run({"LBL \"AG\"", "AOFF", "RTN"});
  EXPECT_EQ(livecalc::annunciators(), "");
  EXPECT_EQ(storefile(f_.file("dat/flags.41c")).get(49, "status"), "0");
}

TEST(XStackScript, ThroughXeq) {
  folder f;
  // 5 ENTER 4 ENTER>: column 1 takes the stack; after ALLOFF, 1 ENTER>
  // moves X alone.
  auto r = runlines(f.str(),
                    "key 63 41 62\nxeq ENTER>\nxeq ALLOFF\nkey 72\nxeq ENTER>\n"
                    "key 52\nxeq STACK\n"
                    "restart\n"
                    "xeq AON\nshow annunciators\nshow flag 48\n");
  ASSERT_EQ(r.status, 0) << r.err;
  storefile s(f.file("dat/stack.41c"));
  EXPECT_EQ(value(s.get(1, "x1")), "1");
  EXPECT_EQ(value(s.get(1, "y1")), "5");
  std::vector<std::string> extra;
  for (auto& n : s.fields())
    if (n.size() == 4 && n.rfind("st", 0) == 0) extra.push_back(n);
  EXPECT_EQ(extra, (std::vector<std::string>{"st04", "st05", "st06"})) << "seven levels kept across a restart";
  EXPECT_NE(r.out.find("annunciators: ALPHA"), std::string::npos) << "XEQ AON leaves alpha on";
  EXPECT_EQ(shown(r.out, "flag 48"), "1");
}

}  // namespace
