// Statistics: the summation block, MEAN and SDEV, SREG and SREG?, the
// refusals, and the keys Σ+ and CLΣ.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/observe.h"

using namespace zelvan;
using zelvan::testing::calcfolder;
using zelvan::testing::lift;
using zelvan::testing::liftprobe;
using zelvan::testing::numbershown;
using zelvan::testing::runlines;
using zelvan::testing::shown;
using zelvan::testing::shownat;
using zelvan::testing::value;

namespace {

using strings = std::vector<std::string>;

// Keys: Σ+ 11, Σ- shifted 11, CLΣ shifted 21; MEAN, SDEV, SREG and SREG?
// by name.
const char* const kplus = "key 11\n";
const char* const kminus = "key 31 11\n";
const char* const kclear = "key 31 21\n";

// X and Y as the stack window sets them; Z 5, T 6, LAST X `l`.
void stack(calcfolder& f, const std::string& x, const std::string& y, const std::string& l = "9") {
  f.setstack(x, y, "5", "6", l);
}

// The six sums from the origin, as values.
strings block(calcfolder& f, int origin = 11) {
  strings b;
  for (int k = 0; k < 6; ++k) b.push_back(value(f.reg(origin + k)));
  return b;
}

strings values(const strings& v) {
  strings r;
  for (auto& s : v) r.push_back(value(s));
  return r;
}

// Σ+ of each (x, y) point, each keyed on a stack set to it.
void points(calcfolder& f, const std::vector<std::pair<const char*, const char*>>& p) {
  for (auto [x, y] : p) {
    stack(f, x, y);
    auto r = f.run(std::string(kplus) + "show display\n");
    ASSERT_TRUE(numbershown(shown(r.out, "display"))) << x << " " << y << ": " << r.out;
  }
}

}  // namespace

TEST(Statistics, SigmaPlusAccumulatesTheSixSumsAndDisablesTheLift) {
  calcfolder f;
  f.run(kclear);
  stack(f, "3", "4");
  auto r = f.run(std::string(kplus) + "show x\nshow y\nshow z\nshow l\n" + liftprobe);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(block(f), values({"3", "9", "4", "16", "12", "1"}));
  EXPECT_VALUE(shownat(r.out, "x", 0), "1");
  EXPECT_VALUE(shownat(r.out, "y", 0), "4");
  EXPECT_VALUE(shownat(r.out, "z", 0), "5");
  EXPECT_VALUE(shown(r.out, "l"), "3");  // the point's X
  EXPECT_EQ(lift(r.out), "no lift");

  stack(f, "0.5", "-2");
  r = f.run(std::string(kplus) + "show x\n");
  EXPECT_EQ(block(f), values({"3.5", "9.25", "2", "20", "11", "2"}));
  EXPECT_VALUE(shown(r.out, "x"), "2");
}

TEST(Statistics, SigmaMinusOfTheSamePointRestoresTheBlock) {
  calcfolder f;
  f.run(kclear);
  points(f, {{"3", "4"}});
  stack(f, "3", "4");
  auto r = f.run(std::string(kminus) + "show x\nshow l\n" + liftprobe);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(block(f), values({"0", "0", "0", "0", "0", "0"}));
  EXPECT_VALUE(shownat(r.out, "x", 0), "0");
  EXPECT_VALUE(shown(r.out, "l"), "3");
  EXPECT_EQ(lift(r.out), "no lift");
}

TEST(Statistics, ClearSigmaClearsOnlyTheBlockAtTheOrigin) {
  calcfolder f;
  for (int n = 9; n <= 18; ++n) f.setreg(n, "7");
  f.setstack("1", "2", "3", "4", "9");
  // After ENTER, which disabled the lift: CLΣ enables it.
  auto r = f.run(std::string("key 41\n") + kclear + liftprobe);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(block(f), values({"0", "0", "0", "0", "0", "0"}));
  EXPECT_VALUE(f.reg(10), "7");
  EXPECT_VALUE(f.reg(17), "7");
  EXPECT_EQ(lift(r.out), "lifts");
}

TEST(Statistics, MeanAndStandardDeviation) {
  calcfolder f;
  f.run(kclear);
  points(f, {{"2", "1"}, {"4", "3"}});
  stack(f, "8", "8", "1");
  auto r = f.run("xeq MEAN\nshow x\nshow y\nshow z\nshow l\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_VALUE(shown(r.out, "x"), "3");
  EXPECT_VALUE(shown(r.out, "y"), "2");
  EXPECT_VALUE(shown(r.out, "z"), "5");
  EXPECT_VALUE(shown(r.out, "l"), "1");

  f.run(kclear);
  points(f, {{"2", "1"}, {"4", "3"}, {"4", "2"}, {"4", "5"}, {"5", "4"}, {"5", "6"}, {"7", "8"}, {"9", "7"}});
  stack(f, "0", "0", "1");
  // After ENTER: SDEV enables the lift.
  r = f.run("key 41\nxeq SDEV\nshow display\nshow x\nshow y\nshow l\n" + std::string(liftprobe));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(numbershown(shown(r.out, "display"))) << shown(r.out, "display");
  // sqrt(32 / 7) and sqrt(6).
  EXPECT_VALUE(shownat(r.out, "x", 0), "2.138089935");
  EXPECT_VALUE(shownat(r.out, "y", 0), "2.449489743");
  EXPECT_VALUE(shown(r.out, "l"), "1");
  EXPECT_EQ(lift(r.out), "lifts");

  r = f.run("xeq MEAN\nshow x\nshow y\n");
  EXPECT_VALUE(shown(r.out, "x"), "5");
  EXPECT_VALUE(shown(r.out, "y"), "4.5");
}

TEST(Statistics, IdenticalPointsHaveNoDeviation) {
  calcfolder f;
  f.run(kclear);
  points(f, {{"0.1", "1.1"}, {"0.1", "1.1"}, {"0.1", "1.1"}});
  auto r = f.run("xeq SDEV\nshow display\nshow x\nshow y\n");
  EXPECT_TRUE(numbershown(shown(r.out, "display"))) << shown(r.out, "display");
  EXPECT_VALUE(shown(r.out, "x"), "0");
  EXPECT_VALUE(shown(r.out, "y"), "0");

  // The sums hold ten digits, as on the HP-41: the square of 0.3333333333
  // is kept as 0.1111111111, and the deviation is that of the sums as
  // they stand: sqrt((3 x 0.3333333333 - 0.9999999999^2) / 6).
  f.run(kclear);
  points(f, {{"0.3333333333", "-0.3333333333"}, {"0.3333333333", "-0.3333333333"},
             {"0.3333333333", "-0.3333333333"}});
  EXPECT_VALUE(f.reg(12), "0.3333333333");
  r = f.run("xeq SDEV\nshow display\nshow x\n");
  EXPECT_TRUE(numbershown(shown(r.out, "display"))) << shown(r.out, "display");
  EXPECT_VALUE(shown(r.out, "x"), "4.082482904E-6");

  // A spread in the fifth digit is seen; a difference of the sums that comes
  // out below zero through their rounding is no spread, never DATA ERROR.
  f.run(kclear);
  points(f, {{"1.00001", "1.000001"}, {"1.00003", "1.000003"}});
  r = f.run("xeq SDEV\nshow display\nshow x\nshow y\n");
  EXPECT_TRUE(numbershown(shown(r.out, "display"))) << shown(r.out, "display");
  EXPECT_VALUE(shown(r.out, "x"), "1.414213562E-5");
  EXPECT_VALUE(shown(r.out, "y"), "0");
}

// The origin lasts until the calculator stops, so each script sets it.
TEST(Statistics, SregMovesTheBlockAndSregQuestionTellsIt) {
  calcfolder f;
  f.setstack("42", "1", "5", "6", "9");
  // After ENTER (X 42, Y 42, Z 1) SREG? recalls: the 5 overwrites X.
  auto r = f.run("xeq SREG\nkey 82 63\nkey 41\nxeq SREG?\nshow x\nshow y\nshow z\nshow t\nshow l\n" +
                 std::string(liftprobe));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_VALUE(shownat(r.out, "x", 0), "5");
  EXPECT_VALUE(shownat(r.out, "y", 0), "42");
  EXPECT_VALUE(shownat(r.out, "z", 0), "1");
  EXPECT_VALUE(shown(r.out, "t"), "5");
  EXPECT_VALUE(shown(r.out, "l"), "42");
  EXPECT_EQ(lift(r.out), "lifts");

  // The block now starts at R05: CLΣ, then Σ+ of (2, 3).
  r = f.run("xeq SREG\nkey 82 63\n" + std::string(kclear) + "key 74 41 73 11\n");
  EXPECT_VALUE(f.reg(5), "2");
  EXPECT_VALUE(f.reg(10), "1");

  // Indirect: the origin is the value of R20, or of a stack register.
  f.setreg(20, "30");
  r = f.run("xeq SREG\nkey 31 73 82\nxeq SREG?\nshow x\n");
  EXPECT_VALUE(shown(r.out, "x"), "30");
  f.setstack("x", "12");
  f.setprogram({"SREG IND X", "SREG?"});
  r = f.run(zelvan::testing::runstep(1) + "show x\n");
  EXPECT_VALUE(shown(r.out, "x"), "12");
}

TEST(Statistics, RefusalsLeaveBlockAndStackAsTheyWere) {
  calcfolder f;
  struct c {
    const char* what;
    const char* origin;
    strings block;
    const char* x;
    const char* y;
    const char* keys;
    const char* message;
  };
  const strings zero{"0", "0", "0", "0", "0", "0"};
  const strings one{"3", "9", "4", "16", "12", "1"};
  for (const c& k : std::vector<c>{
           {"mean of no point", "11", zero, "1", "2", "xeq MEAN\n", "DATA ERROR"},
           {"sdev of no point", "11", zero, "1", "2", "xeq SDEV\n", "DATA ERROR"},
           {"sdev of one point", "11", one, "1", "2", "xeq SDEV\n", "DATA ERROR"},
           {"a sum beyond the range", "11", one, "1E60", "2", kplus, "OUT OF RANGE"},
           {"a block past the last register", "97", {}, "1", "2", kplus, "NONEXISTENT"},
           {"clearing past the last register", "95", {}, "1", "2", kclear, "NONEXISTENT"},
           {"mean past the last register", "99", {}, "1", "2", "xeq MEAN\n", "NONEXISTENT"},
       }) {
    SCOPED_TRACE(k.what);
    for (size_t i = 0; i < k.block.size(); ++i) f.setreg(std::stoi(k.origin) + int(i), k.block[i]);
    stack(f, k.x, k.y);
    const auto before = f.snapshot();
    auto r = f.run("xeq SREG\n" + zelvan::testing::keynumber(k.origin) + k.keys +
                   "show display\nshow x\nshow y\nshow l\n");
    EXPECT_EQ(shown(r.out, "display"), k.message);
    EXPECT_VALUE(shown(r.out, "x"), k.x);
    EXPECT_VALUE(shown(r.out, "y"), k.y);
    EXPECT_VALUE(shown(r.out, "l"), "9");
    EXPECT_EQ(f.changessince(before), "");
  }
  // A parameter that names no register leaves the origin where it was.
  f.setreg(99, "-4");
  auto r = f.run("xeq SREG\nkey 31 54 54\nshow display\nxeq SREG?\nshow x\n");
  EXPECT_EQ(shown(r.out, "display"), "NONEXISTENT");
  EXPECT_VALUE(shown(r.out, "x"), "11");
}

// --- through the keys ------------------------------------------------------

TEST(StatisticsKeys, SigmaPlusThenShiftedTwentyOneClearsTheBlock) {
  zelvan::testing::tempfolder f;
  auto r = runlines(f.str(),
                    "key 62 41 74 11\n"
                    "show reg 11\nshow reg 12\nshow reg 13\nshow reg 14\nshow reg 15\nshow reg 16\n"
                    "show x\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_VALUE(shown(r.out, "reg 11"), "3");
  EXPECT_VALUE(shown(r.out, "reg 14"), "16");
  EXPECT_VALUE(shown(r.out, "reg 16"), "1");
  EXPECT_VALUE(shown(r.out, "x"), "1");

  r = runlines(f.str(), "key 31 21\nshow reg 11\nshow reg 12\nshow reg 13\nshow reg 14\n"
                        "show reg 15\nshow reg 16\n");
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* n : {"reg 11", "reg 12", "reg 13", "reg 14", "reg 15", "reg 16"})
    EXPECT_VALUE(shown(r.out, n), "0") << n;
}

TEST(StatisticsKeys, ANumberTypedAfterSigmaPlusReplacesTheCount) {
  zelvan::testing::tempfolder f;
  // 4 ENTER 3 S+ 7 ENTER: without a lift by the 7 the count is gone and
  // the old Y reaches Z.
  auto r = runlines(f.str(), "key 62 41 74 11 52 41\nshow x\nshow y\nshow z\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_VALUE(shown(r.out, "x"), "7");
  EXPECT_VALUE(shown(r.out, "y"), "7");
  EXPECT_VALUE(shown(r.out, "z"), "4");
}
