// Statistics: the summation block, MEAN and SDEV, SREG and SREG?, the
// refusals, and the keys Σ+ and CLΣ.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "state/calcstate.h"
#include "app/headless.h"
#include "state/commands.h"
#include "session/startup.h"
#include "store/stores.h"
#include "base/numformat.h"
#include "base/textutil.h"
#include "base/decimal.h"
#include "operations/statistics.h"
#include "tests/support.h"

using namespace zelvan;

namespace {

class Statistics : public ::testing::Test {
 protected:
  zelvan::testing::tempfolder folder;
  headless h;

  void SetUp() override {
    setplatform(&h);
    std::string err;
    ASSERT_TRUE(startup(folder.str(), err)) << err;
    cs.statorigen = 11;
    stack("0", "0");
  }
  void TearDown() override {
    if (isstarted()) shutdown();
    setplatform(nullptr);
  }

  void stack(const std::string& x, const std::string& y, const std::string& l = "9") {
    db::stack.gofirst();
    db::stack.set("x", x);
    db::stack.set("y", y);
    db::stack.set("z", "5");
    db::stack.set("t", "6");
    db::stack.set("l", l);
  }
  std::string get(const char* f) {
    db::stack.gofirst();
    return db::stack.raw(f);
  }
  std::string reg(int n) { return db::memoria.rawat(n + 1, db::memoria.fieldindex("mem")); }
  void setreg(int n, const std::string& v) { db::memoria.setat(n + 1, db::memoria.fieldindex("mem"), v); }
  std::vector<std::string> block() {
    std::vector<std::string> b;
    for (int k = 0; k < 6; ++k) b.push_back(reg(cs.statorigen + k));
    return b;
  }
  void run(const std::string& name) {
    cs.hayerror = cs.msgstatus = cs.viewstatus = false;
    cs.msgsent.clear();
    ASSERT_NE(findroutine(name), nullptr) << name << " is not registered";
    callroutine(name);
  }
  // Σ+ of the (x, y) points.
  void points(const std::vector<std::pair<const char*, const char*>>& p) {
    for (auto [x, y] : p) {
      stack(x, y);
      run("sigmamas");
      ASSERT_FALSE(cs.hayerror) << cs.msgsent;
    }
  }
};

using strings = std::vector<std::string>;

TEST_F(Statistics, SigmaPlusAccumulatesTheSixSumsAndDisablesTheLift) {
  run("clsigma");
  stack("3", "4");
  cs.disablestack = "NO";
  run("sigmamas");
  EXPECT_EQ(block(), (strings{"3", "9", "4", "16", "12", "1"}));
  EXPECT_EQ(get("x"), "1");
  EXPECT_EQ(get("y"), "4");
  EXPECT_EQ(get("z"), "5");
  EXPECT_EQ(get("l"), "9");
  EXPECT_EQ(cs.disablestack, "SI");

  stack("0.5", "-2");
  run("sigmamas");
  EXPECT_EQ(block(), (strings{"3.5", "9.25", "2", "20", "11", "2"}));
  EXPECT_EQ(get("x"), "2");
}

TEST_F(Statistics, SigmaMinusOfTheSamePointRestoresTheBlock) {
  run("clsigma");
  stack("3", "4");
  run("sigmamas");
  stack("3", "4");
  cs.disablestack = "NO";
  run("sigmamen");
  EXPECT_EQ(block(), (strings{"0", "0", "0", "0", "0", "0"}));
  EXPECT_EQ(get("x"), "0");
  EXPECT_EQ(get("l"), "9");
  EXPECT_EQ(cs.disablestack, "SI");
}

TEST_F(Statistics, ClearSigmaClearsOnlyTheBlockAtTheOrigin) {
  for (int n = 9; n <= 18; ++n) setreg(n, "7");
  cs.disablestack = "SI";
  run("clsigma");
  EXPECT_EQ(block(), (strings{"0", "0", "0", "0", "0", "0"}));
  EXPECT_EQ(reg(10), "7");
  EXPECT_EQ(reg(17), "7");
  EXPECT_EQ(cs.disablestack, "NO");
}

TEST_F(Statistics, MeanAndStandardDeviation) {
  run("clsigma");
  points({{"2", "1"}, {"4", "3"}});
  stack("8", "8", "1");
  run("mean");
  EXPECT_EQ(get("x"), "3");
  EXPECT_EQ(get("y"), "2");
  EXPECT_EQ(get("z"), "5");
  EXPECT_EQ(get("l"), "1");

  run("clsigma");
  points({{"2", "1"}, {"4", "3"}, {"4", "2"}, {"4", "5"},
          {"5", "4"}, {"5", "6"}, {"7", "8"}, {"9", "7"}});
  stack("0", "0", "1");
  cs.disablestack = "SI";
  run("sdev");
  EXPECT_FALSE(cs.hayerror) << cs.msgsent;
  // sqrt(32 / 7) and sqrt(6).
  EXPECT_EQ(get("x"), "     2.1380899350000");
  EXPECT_EQ(get("y"), "     2.4494897430000");
  EXPECT_EQ(get("l"), "1");
  EXPECT_EQ(cs.disablestack, "NO");

  run("mean");
  EXPECT_EQ(get("x"), "5");
  EXPECT_EQ(get("y"), "4.5");
}

TEST_F(Statistics, IdenticalPointsHaveNoDeviation) {
  run("clsigma");
  points({{"0.1", "1.1"}, {"0.1", "1.1"}, {"0.1", "1.1"}});
  run("sdev");
  EXPECT_FALSE(cs.hayerror) << cs.msgsent;
  EXPECT_EQ(val(get("x")), 0);
  EXPECT_EQ(val(get("y")), 0);

  // The sums hold ten digits, as on the HP-41: the square of 0.3333333333
  // is kept as 0.1111111111, and the deviation is that of the sums as
  // they stand: sqrt((3 x 0.3333333333 - 0.9999999999^2) / 6).
  run("clsigma");
  points({{"0.3333333333", "-0.3333333333"}, {"0.3333333333", "-0.3333333333"},
          {"0.3333333333", "-0.3333333333"}});
  EXPECT_EQ(reg(12), "0.3333333333");
  run("sdev");
  EXPECT_FALSE(cs.hayerror) << cs.msgsent;
  EXPECT_EQ(trim(get("x")), "4.082482904E-6");

  // A spread in the fifth digit is seen; a difference of the sums that comes
  // out below zero through their rounding is no spread, never DATA ERROR.
  run("clsigma");
  points({{"1.00001", "1.000001"}, {"1.00003", "1.000003"}});
  run("sdev");
  EXPECT_FALSE(cs.hayerror) << cs.msgsent;
  EXPECT_EQ(trim(get("x")), "1.414213562E-5");
  EXPECT_EQ(decimal::read(get("y")), decimal(0));
}

TEST_F(Statistics, SregMovesTheBlockAndSregQuestionTellsIt) {
  cs.preslinea = "SREG 05";
  run("psigmarg");
  EXPECT_EQ(cs.statorigen, 5);
  stack("42", "1");
  cs.disablestack = "SI";
  run("sregquestion");
  EXPECT_EQ(get("x"), "5");
  EXPECT_EQ(get("y"), "42");
  EXPECT_EQ(get("z"), "1");
  EXPECT_EQ(get("l"), "42");
  EXPECT_EQ(cs.disablestack, "NO");

  // The block now starts at R05.
  run("clsigma");
  stack("2", "3");
  run("sigmamas");
  EXPECT_EQ(reg(5), "2");
  EXPECT_EQ(reg(10), "1");

  // Indirect: the origin is the value of R20, or of a stack register.
  setreg(20, "30");
  cs.preslinea = "SREG IND 20";
  run("psigmarg");
  EXPECT_EQ(cs.statorigen, 30);
  stack("12", "0");
  cs.preslinea = "SREG IND X";
  run("psigmarg");
  EXPECT_EQ(cs.statorigen, 12);
}

TEST_F(Statistics, RefusalsLeaveBlockAndStackAsTheyWere) {
  struct c {
    const char* what;
    int origin;
    strings block;
    const char* x;
    const char* y;
    const char* routine;
    const char* message;
  };
  const strings zero{"0", "0", "0", "0", "0", "0"};
  const strings one{"3", "9", "4", "16", "12", "1"};
  for (const c& k : std::vector<c>{
           {"mean of no point", 11, zero, "1", "2", "mean", "DATA ERROR"},
           {"sdev of no point", 11, zero, "1", "2", "sdev", "DATA ERROR"},
           {"sdev of one point", 11, one, "1", "2", "sdev", "DATA ERROR"},
           {"a sum beyond the range", 11, one, "1E60", "2", "sigmamas", "OUT OF RANGE"},
           {"a block past the last register", 97, {}, "1", "2", "sigmamas", "NONEXISTENT"},
           {"clearing past the last register", 95, {}, "1", "2", "clsigma", "NONEXISTENT"},
           {"mean past the last register", 99, {}, "1", "2", "mean", "NONEXISTENT"},
       }) {
    SCOPED_TRACE(k.what);
    cs.statorigen = k.origin;
    for (size_t i = 0; i < k.block.size(); ++i) setreg(k.origin + int(i), k.block[i]);
    strings before;
    for (int n = 0; n < 100; ++n) before.push_back(reg(n));
    stack(k.x, k.y);
    cs.disablestack = "SI";
    run(k.routine);
    EXPECT_TRUE(cs.hayerror);
    EXPECT_EQ(cs.msgsent, k.message);
    strings after;
    for (int n = 0; n < 100; ++n) after.push_back(reg(n));
    EXPECT_EQ(after, before);
    EXPECT_EQ(get("x"), k.x);
    EXPECT_EQ(get("y"), k.y);
    EXPECT_EQ(get("l"), "9");
  }
  // A parameter that names no register.
  cs.statorigen = 11;
  cs.preslinea = "SREG IND 99";
  setreg(99, "-4");
  run("psigmarg");
  EXPECT_EQ(cs.msgsent, "NONEXISTENT");
  EXPECT_EQ(cs.statorigen, 11);
}

// --- through the keys ------------------------------------------------------

using zelvan::testing::runlines;
using zelvan::testing::shown;

TEST(StatisticsKeys, SigmaPlusThenShiftedTwentyOneClearsTheBlock) {
  zelvan::testing::tempfolder f;
  auto r = runlines(f.str(),
                    "key 62 41 74 11\n"
                    "show reg 11\nshow reg 12\nshow reg 13\nshow reg 14\nshow reg 15\nshow reg 16\n"
                    "show x\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(shown(r.out, "reg 11"), "3");
  EXPECT_EQ(shown(r.out, "reg 14"), "16");
  EXPECT_EQ(shown(r.out, "reg 16"), "1");
  EXPECT_EQ(shown(r.out, "x"), "1");

  r = runlines(f.str(), "key 31 21\nshow reg 11\nshow reg 12\nshow reg 13\nshow reg 14\n"
                        "show reg 15\nshow reg 16\n");
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* n : {"reg 11", "reg 12", "reg 13", "reg 14", "reg 15", "reg 16"})
    EXPECT_EQ(shown(r.out, n), "0") << n;
}

TEST(StatisticsKeys, ANumberTypedAfterSigmaPlusReplacesTheCount) {
  zelvan::testing::tempfolder f;
  // 4 ENTER 3 S+ 7 ENTER: without a lift by the 7 the count is gone and
  // the old Y reaches Z.
  auto r = runlines(f.str(), "key 62 41 74 11 52 41\nshow x\nshow y\nshow z\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(val(shown(r.out, "x")), 7);
  EXPECT_EQ(val(shown(r.out, "y")), 7);
  EXPECT_EQ(shown(r.out, "z"), "4");
}

}  // namespace
