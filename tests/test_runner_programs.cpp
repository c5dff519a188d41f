// Whole programs keyed in program mode through the script runner and run
// by name, checked against results worked out by hand; and the runs that
// keys start: R/S, SST, XEQ of a label, PROMPT and R/S, Escape.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support.h"

using zelvan::testing::runlines;
using zelvan::testing::shown;
using folder = zelvan::testing::tempfolder;

namespace {

// Digits as calculator keys.
std::string digits(const std::string& n) {
  static const char* k[] = {"82", "72", "73", "74", "62", "63", "64", "52", "53", "54"};
  std::string s = "key";
  for (char c : n) {
    if (c == '-') continue;
    s += std::string(" ") + k[c - '0'];
  }
  if (!n.empty() && n[0] == '-') s += " 42";  // CHS after the digits
  return s + "\n";
}

const char* kquad =
    "key 03\n"
    "key 31 33 04\ntype QUAD\nkey 04\n"
    "key 34 82 73\nkey 42\nkey 34 82 72\nkey 73\nkey 71\nkey 81\nkey 33 82 64\n"
    "key 31 13\nkey 34 82 74\nkey 34 82 72\nkey 81\nkey 51\nkey 13\nkey 33 82 52\n"
    "key 34 82 64\nkey 61\nkey 33 82 62\nkey 34 82 64\nkey 34 82 52\nkey 51\nkey 33 82 63\n"
    "key 31 43\n"
    "key 03\n";

const char* kfact =
    "key 03\n"
    "key 31 33 04\ntype NFAC\nkey 04\n"
    "key 33 82 72\nkey 72\nkey 33 82 73\nkey 34 82 72\nkey 72 82 82 82\nkey 81\nkey 72\nkey 61\n"
    "key 33 82 74\n"
    "key 31 33 82 72\nkey 34 82 74\nxeq INT\nkey 33 71 82 73\nkey 31 42 82 74\nkey 31 34 82 72\n"
    "key 34 82 73\nkey 31 43\n"
    "key 03\n";

const char* kprime =
    "key 03\n"
    "key 31 33 04\ntype PRIM\nkey 04\n"
    "key 33 82 72\nkey 73\nkey 33 82 73\n"
    "key 31 33 82 72\nkey 34 82 73\nkey 31 13\nkey 34 82 72\nxeq X<Y?\nkey 31 34 82 73\n"
    "key 34 82 72\nkey 34 82 73\nxeq MOD\nkey 31 81\nkey 31 34 82 74\nkey 72\nkey 33 61 82 73\n"
    "key 31 34 82 72\n"
    "key 31 33 82 73\nkey 72\nkey 31 43\n"
    "key 31 33 82 74\nkey 82\nkey 31 43\n"
    "key 03\n";

}  // namespace

TEST(Programs, QuadraticSolver) {
  struct { const char *a, *b, *c, *x1, *x2; } cases[] = {
      {"1", "-3", "2", "2", "1"},     // (x - 2)(x - 1)
      {"2", "4", "-6", "1", "-3"},    // 2(x - 1)(x + 3)
      {"1", "-2", "1", "1", "1"},     // a double root
      {"4", "0", "-9", "1.5", "-1.5"},
  };
  for (auto& c : cases) {
    folder f;
    std::string s = kquad;
    s += digits(c.a) + "key 33 82 72\n" + digits(c.b) + "key 33 82 73\n" + digits(c.c) + "key 33 82 74\n";
    s += "xeq QUAD\nshow reg 04\nshow reg 05\nshow prog\n";
    auto r = runlines(f.str(), s);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(shown(r.out, "reg 04"), c.x1) << r.out;
    EXPECT_EQ(shown(r.out, "reg 05"), c.x2) << c.a << " " << c.b << " " << c.c;
  }
}

TEST(Programs, QuadraticSolverListing) {
  folder f;
  auto r = runlines(f.str(), std::string(kquad) + "show prog\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("prog:\n01 LBL \"QUAD\"\n02 RCL 02\n03 CHS\n04 RCL 01\n05 2\n06 *\n07 /\n"
                       "08 STO 06\n09 X^2\n10 RCL 03\n11 RCL 01\n12 /\n13 -\n14 SQRT\n15 STO 07\n"
                       "16 RCL 06\n17 +\n18 STO 04\n19 RCL 06\n20 RCL 07\n21 -\n22 STO 05\n23 RTN\n"),
            std::string::npos)
      << r.out;
}

TEST(Programs, FactorialWithIsg) {
  struct { const char *n, *fact; } cases[] = {{"0", "1"}, {"1", "1"}, {"5", "120"}, {"10", "3628800"}};
  for (auto& c : cases) {
    folder f;
    auto r = runlines(f.str(), std::string(kfact) + digits(c.n) + "xeq NFAC\nshow x\nshow reg 03\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(shown(r.out, "x"), c.fact) << c.n << "\n" << r.out;
  }
}

TEST(Programs, PrimeTest) {
  struct { const char *n, *prime; } cases[] = {{"2", "1"},  {"3", "1"},  {"4", "0"},  {"7", "1"},
                                               {"9", "0"},  {"25", "0"}, {"91", "0"}, {"97", "1"}};
  folder f;
  std::string s = kprime;
  for (auto& c : cases) s += digits(c.n) + "xeq PRIM\nshow x\n";
  auto r = runlines(f.str(), s);
  ASSERT_EQ(r.status, 0) << r.err;
  std::string want;
  for (auto& c : cases) want += std::string("x: ") + c.prime + "\n";
  EXPECT_EQ(r.out, want);
}

TEST(Runs, RunStopAndSingleStep) {
  folder f;
  auto r = runlines(f.str(),
                    "key 03\nkey 72\nkey 84\nkey 73\nkey 84\nkey 74\nkey 03\n"
                    "key 31 43\nkey 84\nshow x\nshow step\nshow display\nshow state run\n"
                    "key 35\nshow x\nshow step\nkey 35\nshow step\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("x: 1\nstep: 03 2\ndisplay: 1.0000\nstate run: NO\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("x: 2\nstep: 04 STOP\n"), std::string::npos) << r.out;
}

TEST(Runs, PromptStaysOnShowThenRsContinues) {
  folder f;
  auto r = runlines(f.str(),
                    "key 03\nkey 04\ntype N?\nkey 04\nxeq PROMPT\nkey 72\nkey 61\nkey 03\n"
                    "key 31 43\nkey 84\nshow display\nshow state alphamode\n"
                    "key 62\nkey 84\nshow x\nshow display\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("display: N?\nstate alphamode: false\n"), std::string::npos) << r.out;
  EXPECT_EQ(shown(r.out, "x"), "5");
}

TEST(Runs, ViewStaysOnShowAfterTheRun) {
  folder f;
  auto r = runlines(f.str(),
                    "key 63\nkey 33 82 72\nkey 03\nkey 31 84 82 72\nkey 73\nkey 03\nkey 31 43\nkey 84\n"
                    "show display\nshow x\nkey 61\nshow display\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("display: 5.0000\nx: 2\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("display: 7.0000\n"), std::string::npos) << r.out;
}

TEST(Runs, EscapeStopsAnEndlessLoop) {
  folder f;
  auto r = runlines(f.str(),
                    "key 03\nkey 31 33 82 72\nkey 31 34 82 72\nkey 03\nkey 31 43\n"
                    "escape after 20\nkey 84\nshow step\nshow display\nshow state run\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("step: 02 GTO 01\ndisplay: 0.0000\nstate run: NO\n"), std::string::npos) << r.out;
}

TEST(Runs, ErrorStopsOnTheFailingStep) {
  folder f;
  auto r = runlines(f.str(), "key 03\nkey 72\nkey 41\nkey 82\nkey 81\nkey 73\nkey 03\nkey 31 43\nkey 84\n"
                             "show display\nshow step\nshow x\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(shown(r.out, "display"), "DATA ERROR");
  EXPECT_EQ(shown(r.out, "step"), "04 /");
}

TEST(Runs, UserModeLetterKeyRunsItsLabel) {
  folder f;
  auto r = runlines(f.str(), "key 03\nkey 31 33 04\ntype A\nkey 04\nkey 54\nkey 31 43\nkey 03\n"
                             "key 02\nkey 11\nshow x\nkey 02\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(shown(r.out, "x"), "9");
}

TEST(Runs, XeqOfANumberedLabelFromTheKeyboard) {
  folder f;
  auto r = runlines(f.str(), "key 03\nkey 31 33 82 72\nkey 62\nkey 31 43\nkey 03\nkey 32 82 72\nshow x\nshow state run\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(shown(r.out, "x"), "4");
  EXPECT_EQ(shown(r.out, "state run"), "NO");
}

TEST(Runs, GetkeyWaitsThenTheKeyResumes) {
  folder f;
  auto r = runlines(f.str(),
                    "key 03\nxeq GETKEY\nkey 72\nkey 61\nkey 03\nkey 31 43\nkey 84\n"
                    "show display\nshow state ingetkey\nkey 71\nshow x\nshow state ingetkey\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("display: >-\nstate ingetkey: true\n"), std::string::npos) << r.out;
  EXPECT_EQ(shown(r.out, "x"), "72");
  EXPECT_EQ(shown(r.out, "state ingetkey"), "false");
}

TEST(Runs, AutomaticStartRunsFromThePointer) {
  folder f;
  auto r = runlines(f.str(), "key 03\nkey 63\nkey 03\nkey 31 43\nkey 31 52 72 72\nshow flag 11\nrestart\nshow x\nshow flag 11\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(shown(r.out, "x"), "5");
  EXPECT_EQ(shown(r.out, "flag 11"), "0");
}
