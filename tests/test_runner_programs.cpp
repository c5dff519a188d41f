// Whole programs keyed in program mode through the script runner and run
// by name, checked against results worked out by hand; and the runs that
// keys start: R/S, SST, XEQ of a label, PROMPT and R/S, Escape.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support.h"

using zelvan::testing::runlines;
using zelvan::testing::shown;
using zelvan::testing::plainvalue;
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
  EXPECT_EQ(plainvalue(shown(r.out, "x")), "5");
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
  EXPECT_EQ(plainvalue(shown(r.out, "x")), "72");
  EXPECT_EQ(shown(r.out, "state ingetkey"), "false");
}

TEST(Runs, AutomaticStartRunsFromThePointer) {
  folder f;
  auto r = runlines(f.str(), "key 03\nkey 63\nkey 03\nkey 31 43\nkey 31 52 72 72\nshow flag 11\nrestart\nshow x\nshow flag 11\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(shown(r.out, "x"), "5");
  EXPECT_EQ(shown(r.out, "flag 11"), "0");
}

// --- runs started from the keyboard resume where they stopped ----------------

namespace {

// Program-mode keys for an alpha label, an alpha text step and a name.
std::string lbl(const std::string& name) { return "key 31 33 04\ntype " + name + "\nkey 04\n"; }
std::string text(const std::string& t) { return "key 04\ntype " + t + "\nkey 04\n"; }
std::string named(const std::string& n) { return "xeq " + n + "\n"; }
const char* const krtn = "key 31 43\n";

std::string program(const std::string& steps) { return "key 03\n" + steps + "key 03\n"; }

}  // namespace

TEST(Resume, ThePointerStaysWhereTheRunStopped) {
  struct row {
    const char* name;
    std::string steps, keys;
    const char* x;
    const char* step;  // after the run, "" to leave unchecked
  } rows[] = {
      // R/S after PROMPT runs the step after it.
      {"prompt", lbl("PR") + text("N?") + named("PROMPT") + named("X^2") + krtn, "xeq PR\nkey 63 84\n",
       "25", "05 RTN"},
      // R/S after STOP goes on with the step after STOP.
      {"stop", lbl("ST") + "key 72\nkey 84\nkey 73\nkey 61\n" + krtn, "xeq ST\nkey 84\n", "3", "06 RTN"},
      // An error leaves the pointer on the failing step.
      {"error", lbl("E1") + "key 82\n" + named("1/X") + "key 63\n" + krtn, "xeq E1\n", "0", "03 1/X"},
  };
  for (auto& r : rows) {
    folder f;
    auto out = runlines(f.str(), program(r.steps) + r.keys + "show x\nshow step\nshow display\n");
    ASSERT_EQ(out.status, 0) << r.name << ": " << out.err;
    EXPECT_EQ(plainvalue(shown(out.out, "x")), r.x) << r.name << "\n" << out.out;
    EXPECT_EQ(shown(out.out, "step"), r.step) << r.name;
  }
}

// Every way a run stops, for every way a run starts from the keyboard: the
// pointer after the stop, and what a following R/S does from there.
TEST(Resume, StoppingCausesByStarts) {
  struct cause {
    const char* name;
    std::string body;     // steps after the three labels (steps 04 on)
    int escapebefore;     // Escape before this step (0: none)
    const char* stepped;  // the step shown after the stop
    const char* display;  // the display after the stop ("" unchecked)
    const char* keys;     // keys pressed before R/S, then R/S
    const char* x;        // X after that R/S
    const char* last;     // the step after that R/S
  } causes[] = {
      {"STOP", "key 72\nkey 84\nkey 73\nkey 61\n" + std::string(krtn), 0, "06 2", "1.0000", "", "3",
       "08 RTN"},
      {"PROMPT", text("N?") + named("PROMPT") + named("X^2") + krtn, 0, "06 X^2", "N?", "key 63\n", "25",
       "07 RTN"},
      // The key pressed for GETKEY (R/S, 84) goes into X and the run goes on.
      {"GETKEY", named("GETKEY") + "key 72\nkey 61\n" + krtn, 0, "05 1", ">-", "", "85", "07 RTN"},
      {"error", named("1/X") + "key 63\nkey 61\n" + krtn, 0, "04 1/X", "DATA ERROR", "key 73\n", "5.5",
       "07 RTN"},
      {"Escape", "key 72\nkey 41\nkey 73\nkey 61\n" + std::string(krtn), 7, "07 +", "2.0000", "", "3",
       "08 RTN"},
      // RTN with no pending return stops on the RTN; R/S stops there again.
      {"RTN", "key 64\n" + std::string(krtn) + "key 53\n" + krtn, 0, "05 RTN", "6.0000", "", "6", "05 RTN"},
      // Past the last step the pointer comes back onto it; R/S runs it again.
      {"end of memory", "key 74\n" + named("X^2"), 0, "05 X^2", "9.0000", "", "81", "05 X^2"},
  };
  struct start {
    const char* name;
    const char* keys;
    int first;  // the step the run starts at
    bool user;
  } starts[] = {
      {"XEQ alpha", "xeq T\n", 1, false},
      {"XEQ 01", "key 32 82 72\n", 2, false},
      {"R/S", "key 31 43\nkey 84\n", 1, false},  // RTN puts the pointer on step 1
      {"user key A", "key 11\n", 3, true},
  };
  for (auto& c : causes)
    for (auto& s : starts) {
      std::string what = std::string(c.name) + " / " + s.name;
      folder f;
      std::string sc = program(lbl("T") + "key 31 33 82 72\n" + lbl("A") + c.body);
      if (s.user) sc += "key 02\n";
      if (c.escapebefore) sc += "escape after " + std::to_string(c.escapebefore - s.first) + "\n";
      sc += s.keys;
      sc += "show step\nshow display\nshow state run\n";
      sc += std::string(c.keys) + "key 84\nshow x\nshow step\n";
      auto r = runlines(f.str(), sc);
      ASSERT_EQ(r.status, 0) << what << ": " << r.err;
      size_t mid = r.out.find("state run: ");
      ASSERT_NE(mid, std::string::npos) << what << "\n" << r.out;
      std::string first = r.out.substr(0, mid), second = r.out.substr(mid);
      EXPECT_EQ(shown(first, "step"), c.stepped) << what << "\n" << r.out;
      if (*c.display) EXPECT_EQ(shown(first, "display"), c.display) << what;
      EXPECT_EQ(plainvalue(shown(second, "x")), c.x) << what << "\n" << r.out;
      EXPECT_EQ(shown(second, "step"), c.last) << what;
    }
}

// Program: LBL "AA", XEQ 01, 5, RTN, LBL 01, STOP, RTN, LBL "BB", 7, RTN. XEQ
// "AA" stops inside 01 with a return into AA pending; whatever the keyboard
// does next to move the pointer abandons that return.
TEST(Resume, KeyboardXeqGtoAndRtnDropPendingReturns) {
  const std::string prog = program(lbl("AA") + "key 32 82 72\nkey 63\n" + krtn + "key 31 33 82 72\nkey 84\n" +
                                   krtn + lbl("BB") + "key 52\n" + krtn) +
                           "xeq AA\n";
  struct row {
    const char* name;
    const char* keys;
    const char* x;
    const char* y;
  } rows[] = {
      {"XEQ alpha", "xeq BB\n", "7", "0"},
      {"GTO alpha", "key 31 34 04\ntype BB\nkey 04\nkey 84\n", "7", "0"},
      {"GTO 01", "key 31 34 82 72\nkey 84\nkey 84\n", "0", "0"},
      {"GTO .010", "key 31 34 83 82 72 82\nkey 84\n", "0", "0"},
      {"XEQ 01", "key 32 82 72\nkey 84\n", "0", "0"},
      // RTN from the keyboard, then BST onto the last step (a RTN), R/S.
      {"RTN", "key 31 43\nkey 22\nkey 31 35\nkey 84\n", "0", "0"},
      // R/S resumes: the pending return is taken, so the run ends in AA.
      {"R/S", "key 84\n", "5", "0"},
  };
  for (auto& r : rows) {
    folder f;
    auto out = runlines(f.str(), prog + r.keys + "show x\nshow y\n");
    ASSERT_EQ(out.status, 0) << r.name << ": " << out.err;
    EXPECT_EQ(plainvalue(shown(out.out, "x")), r.x) << r.name << "\n" << out.out;
    EXPECT_EQ(shown(out.out, "y"), r.y) << r.name;
  }
}

TEST(Resume, FifteenCharacterNamesAreRecordedWhole) {
  const std::string n15 = "ABCDEFGHIJKLMNO";
  // LBL, XEQ, GTO and an alpha text of 15 characters at steps 01 to 04, and
  // again at steps 100 to 103, where the step number is one digit longer.
  std::string keys = lbl(n15) + named(n15) + "key 31 34 04\ntype " + n15 + "\nkey 04\n" + text(n15);
  std::string fill;
  for (int k = 5; k < 100; ++k) fill += "key 61\n";
  folder f;
  auto r = runlines(f.str(), program(keys + fill + keys) + "show prog\n");
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* at : {"01", "02", "03", "04"})
    for (const char* prefix : {"", "1"}) {
      int k = std::stoi(at);
      std::string n = prefix[0] ? std::to_string(99 + k) : at;
      std::string want = k == 1 ? "LBL \"" + n15 + "\"" : k == 2 ? "XEQ \"" + n15 + "\"" :
                         k == 3 ? "GTO \"" + n15 + "\"" : "\"" + n15 + "\"";
      EXPECT_NE(r.out.find("\n" + n + " " + want + "\n"), std::string::npos) << n << "\n" << r.out.substr(0, 300);
    }
  // The name keyed in run mode finds its label.
  folder g;
  auto run = runlines(g.str(), program(lbl(n15) + "key 52\n" + krtn) + "xeq " + n15 + "\nshow x\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(shown(run.out, "x"), "7");
}

TEST(Resume, OneCharacterNamesFindGlobalThenLocalLabels) {
  struct row {
    const char* name;
    std::string steps;
    const char* run;
    const char* x;
  } rows[] = {
      // W is no local letter, so LBL W is recorded as the global LBL "W".
      {"global W", lbl("W") + "key 52\n" + krtn, "xeq W\n", "7"},
      {"local A", lbl("A") + "key 73\n" + krtn, "xeq A\n", "2"},
      {"local e", "key 31 33 04\nkey 31 15\nkey 04\nkey 74\n" + std::string(krtn), "key 32 04 31 15 04\n", "3"},
      {"missing", lbl("W") + "key 52\n" + krtn, "xeq V\n", "0"},
  };
  for (auto& r : rows) {
    folder f;
    auto out = runlines(f.str(), program(r.steps) + r.run + "show x\nshow display\nshow prog\n");
    ASSERT_EQ(out.status, 0) << r.name << ": " << out.err;
    EXPECT_EQ(plainvalue(shown(out.out, "x")), r.x) << r.name << "\n" << out.out;
    if (std::string(r.name) == "missing") EXPECT_EQ(shown(out.out, "display"), "NONEXISTENT");
  }
}

TEST(Resume, AppendMarkIsTypedAndRuns) {
  folder f;
  auto r = runlines(f.str(), program(text("XY") + text("|AB")) + "key 31 43\nkey 84\nshow alpha\nshow prog\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("02 \"|AB\"\n"), std::string::npos) << r.out;
  EXPECT_EQ(shown(r.out, "alpha"), "XYAB");
}

TEST(Resume, AnnunciatorsFollowTheStateFromTheStart) {
  folder f;
  auto r = runlines(f.str(), "config 3 RAD\nkey 31 52 82 73\nrestart\nshow annunciators\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(shown(r.out, "annunciators"), "RAD 2");
}
