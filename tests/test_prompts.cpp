// Parameter prompts: opening, the key masks, IND, ST, the arithmetic forms
// of STO, GTO., cancelling, and what a completed prompt runs or records.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "state/calcstate.h"
#include "app/headless.h"
#include "state/commands.h"
#include "session/startup.h"
#include "store/stores.h"
#include "input/prompts.h"
#include "state/programmemory.h"
#include "tests/support.h"

using namespace zelvan;
using zelvan::testing::runlines;
using zelvan::testing::shown;
using folder = zelvan::testing::tempfolder;

namespace {

// The prompt routines by the names these tests were written with.
void begincommand(const std::string& name, int width) { open_prompt(name, width); }
void contcommand(const std::string& name, int width) { continue_prompt(name, width); }
void endparameter() { complete_prompt(); }
void endwithstack() { complete_stack_prompt(); }

class Prompts : public ::testing::Test {
 protected:
  void SetUp() override {
    setplatform(&h);
    std::string err;
    ASSERT_TRUE(startup(f.str(), err)) << err;
    startup_finish();
    db::beginop();
    clearcalls();
  }
  void TearDown() override {
    db::commitop();
    if (isstarted()) shutdown();
    setplatform(nullptr);
  }
  void steps(const std::vector<std::string>& lines) {
    store& t = db::templ;
    for (size_t i = 0; i < lines.size(); ++i) {
      t.appendblank();
      t.setnum("step", double(t.count()));
      t.set("line", lines[i]);
    }
    progchanged();
  }
  std::vector<std::string> program() {
    std::vector<std::string> v;
    store& t = db::templ;
    int fi = t.fieldindex("line");
    for (int r = 1; r <= t.reccount(); ++r) v.push_back(t.rawat(r, fi));
    return v;
  }
  // Types digits into an open prompt the way number entry does.
  void type(const std::string& digits) {
    for (char d : digits) {
      while (!cs.displayx.empty() && cs.displayx.back() == '_') cs.displayx.pop_back();
      cs.displayx += d;
      cs.displayx += '_';
      ++cs.ancho;
    }
  }
  void setstack(const std::string& f, const std::string& v) {
    store& s = db::stack;
    s.setat(1, s.fieldindex(f), v);
  }
  std::string stack(const std::string& f) {
    store& s = db::stack;
    return s.rawat(1, s.fieldindex(f));
  }
  bool atrest() {
    return cs.entrandopar == "NO" && cs.entrandonumero == "NO" && !cs.insto && !cs.inastoarcl &&
           !cs.inxeq && !cs.inlbl && !cs.ingto && cs.withindirect == "NO" && cs.withstack == "NO" &&
           !cs.contxeq && cs.allowedkeys == ZELVAN_ALLKEYS && cs.anchomax == cs.widthmax;
  }

  folder f;
  headless h;
};

TEST_F(Prompts, OpeningSetsTextMaskAndKind) {
  struct row {
    const char* name;
    int width;
    const char* display;
    const char* mask;
    bool insto, inastoarcl, ingto, inxeq, inlbl;
  } rows[] = {
      {"STO", 2, "STO __", kmasksto, true, false, false, false, false},
      {"RCL", 2, "RCL __", kmaskother, false, false, false, false, false},
      {"fix", 1, "FIX _", kmaskother, false, false, false, false, false},
      {"SIZE", 3, "SIZE ___", kmaskother, false, false, false, false, false},
      {"ST+", 2, "ST+ __", kmaskother, false, false, false, false, false},
      {"ASTO", 2, "ASTO __", kmaskother, false, true, false, false, false},
      {"GTO", 2, "GTO __", kmasklabel, false, false, true, false, false},
      {"gto.", 3, "GTO. ___", kmasklabel, false, false, true, false, false},
      {"XEQ", 2, "XEQ __", kmasklabel, false, false, false, true, false},
      {"LBL", 2, "LBL __", kmasklabel, false, false, false, false, true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    cancelprompt();
    cs.disp_expo = "05";
    begincommand(r.name, r.width);
    EXPECT_EQ(cs.displayx, r.display);
    EXPECT_EQ(cs.allowedkeys, r.mask);
    EXPECT_EQ(cs.disp_expo, "");
    EXPECT_EQ(cs.anchomax, r.width);
    EXPECT_EQ(cs.ancho, 0);
    EXPECT_EQ(cs.entrandopar, "SI");
    EXPECT_EQ(cs.entrandonumero, "SI");
    EXPECT_EQ(cs.insto, r.insto);
    EXPECT_EQ(cs.inastoarcl, r.inastoarcl);
    EXPECT_EQ(cs.ingto, r.ingto);
    EXPECT_EQ(cs.inxeq, r.inxeq);
    EXPECT_EQ(cs.inlbl, r.inlbl);
  }
}

TEST_F(Prompts, ProgramModePromptsCarryTheNextStepNumber) {
  cs.prgmmode = true;
  begincommand("STO", 2);
  EXPECT_EQ(cs.displayx, "01 STO __");
  cancelprompt();
  steps({"1", "2", "3", "4", "5"});
  db::templ.go(5);
  begincommand("STO", 2);
  EXPECT_EQ(cs.displayx, "06 STO __");
}

TEST_F(Prompts, ContinuingKeepsMaskAndDisplay) {
  cs.prgmmode = true;
  cs.displayx = "06 STO _";
  cs.allowedkeys = ZELVAN_ALLKEYS;
  contcommand("STO ", 2);
  EXPECT_EQ(cs.displayx, "06 STO _");
  EXPECT_EQ(cs.allowedkeys, ZELVAN_ALLKEYS);
  EXPECT_TRUE(cs.insto);
  EXPECT_EQ(cs.anchomax, 2);
  EXPECT_EQ(cs.entrandopar, "SI");
}

TEST_F(Prompts, ShiftTurnsAPromptIndirect) {
  struct row {
    const char* name;
    int width;
    bool prgm;
    bool taken;
    const char* display;
    int anchomax;
  } rows[] = {
      {"STO", 2, false, true, "STO IND __", 2},
      {"FIX", 1, false, true, "FIX IND __", 2},
      {"TONE", 1, false, true, "TONE IND __", 2},
      {"RCL", 2, true, true, "01 RCL IND __", 2},
      {"XEQ", 2, false, true, "XEQ IND __", 2},
      {"LBL", 2, false, false, "LBL __", 2},
      {"LBL", 2, true, false, "01 LBL __", 2},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(std::string(r.name) + (r.prgm ? " program" : ""));
    cancelprompt();
    cs.prgmmode = r.prgm;
    begincommand(r.name, r.width);
    EXPECT_EQ(promptshift(), r.taken);
    EXPECT_EQ(cs.displayx, r.display);
    EXPECT_EQ(cs.anchomax, r.anchomax);
    EXPECT_EQ(cs.withindirect, r.taken ? "YES" : "NO");
    // A second shift is an ordinary shift.
    std::string d = cs.displayx;
    EXPECT_FALSE(promptshift());
    EXPECT_EQ(cs.displayx, d);
  }
  cs.prgmmode = false;
  // Not with a digit typed, nor while an XEQ name is typed in alpha mode.
  cancelprompt();
  begincommand("STO", 2);
  type("1");
  EXPECT_FALSE(promptshift());
  EXPECT_EQ(cs.displayx, "STO 1_");
  cancelprompt();
  begincommand("XEQ", 2);
  cs.alphamode = true;
  EXPECT_FALSE(promptshift());
  EXPECT_EQ(cs.withindirect, "NO");
  cs.alphamode = false;
  // Nothing at all while "ST _" waits.
  cancelprompt();
  begincommand("RCL", 2);
  ASSERT_TRUE(promptpoint());
  EXPECT_TRUE(promptshift());
  EXPECT_EQ(cs.displayx, "RCL ST _");
  EXPECT_EQ(cs.withindirect, "NO");
  // No prompt: the shift is the shift.
  cancelprompt();
  EXPECT_FALSE(promptshift());
}

TEST_F(Prompts, PointOpensTheStackFormOrGtoDot) {
  struct row {
    const char* name;
    bool ind;
    const char* display;
    const char* withstack;
    const char* withindirect;
  } rows[] = {
      {"STO", false, "STO ST _", "YES", "NO"},
      {"RCL", true, "RCL IND ST _", "YES", "YES"},
      {"VIEW", false, "VIEW ST _", "YES", "NO"},
      {"XEQ", false, "XEQ __", "NO", "NO"},  // does nothing without IND
      {"XEQ", true, "XEQ IND ST _", "YES", "NO"},
      {"GTO", true, "GTO IND ST _", "YES", "NO"},
      {"GTO", false, "GTO. ___", "NO", "NO"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(std::string(r.name) + (r.ind ? " IND" : ""));
    cancelprompt();
    begincommand(r.name, 2);
    if (r.ind) ASSERT_TRUE(promptshift());
    EXPECT_TRUE(promptpoint());
    EXPECT_EQ(cs.displayx, r.display);
    EXPECT_EQ(cs.withstack, r.withstack);
    EXPECT_EQ(cs.withindirect, r.withindirect);
  }
  EXPECT_EQ(cs.anchomax, 3);
  EXPECT_TRUE(cs.ingto);
  // After a digit the point belongs to number entry.
  cancelprompt();
  begincommand("STO", 2);
  type("1");
  EXPECT_FALSE(promptpoint());
  // In alpha mode (not ASTO or ARCL) the point is an alpha character.
  cancelprompt();
  begincommand("XEQ", 2);
  cs.alphamode = true;
  EXPECT_FALSE(promptpoint());
  cancelprompt();
  cs.inastoarcl = true;
  begincommand("ARCL", 2);
  EXPECT_TRUE(promptpoint());
  EXPECT_EQ(cs.displayx, "ARCL ST _");
  cs.alphamode = false;
}

TEST_F(Prompts, ArithmeticKeysTurnStoIntoStoreArithmetic) {
  begincommand("STO", 2);
  EXPECT_TRUE(promptarith('-'));
  EXPECT_EQ(cs.displayx, "ST- _");
  EXPECT_TRUE(promptarith('*'));
  EXPECT_EQ(cs.displayx, "ST* _");
  EXPECT_TRUE(cs.insto);
  EXPECT_EQ(cs.anchomax, 2);
  cancelprompt();
  cs.prgmmode = true;
  begincommand("STO", 2);
  EXPECT_TRUE(promptarith('+'));
  EXPECT_EQ(cs.displayx, "01 ST+ __");
  EXPECT_TRUE(promptarith('/'));
  EXPECT_EQ(cs.displayx, "01 ST/ __");
  cancelprompt();
  cs.prgmmode = false;
  // IND keeps its place.
  begincommand("STO", 2);
  promptshift();
  EXPECT_TRUE(promptarith('-'));
  EXPECT_EQ(cs.displayx, "ST- IND __");
  EXPECT_EQ(cs.withindirect, "YES");
  // Not after a digit, not in other prompts, not while ST waits (× is Y there).
  cancelprompt();
  begincommand("STO", 2);
  type("1");
  EXPECT_FALSE(promptarith('-'));
  cancelprompt();
  begincommand("RCL", 2);
  EXPECT_FALSE(promptarith('-'));
  cancelprompt();
  begincommand("STO", 2);
  promptpoint();
  EXPECT_FALSE(promptarith('*'));
  EXPECT_EQ(cs.displayx, "STO ST _");
}

TEST_F(Prompts, BackArrowAbandonsWithoutEffect) {
  cs.prgmmode = true;
  steps({"SIN"});
  db::templ.go(1);
  begincommand("STO", 2);
  promptshift();
  promptpoint();
  cs.shift = true;
  cs.msgstatus = true;
  cancelprompt();
  EXPECT_TRUE(atrest());
  EXPECT_FALSE(cs.shift);
  EXPECT_FALSE(cs.msgstatus);
  EXPECT_EQ(program(), std::vector<std::string>{"SIN"});
  EXPECT_TRUE(routinecalls().empty());
}

// Run mode: the first row whose word begins the completed text runs, by
// the routine's name.
TEST_F(Prompts, CompletionRunsTheFirstMatchingRow) {
  struct row {
    const char* display;
    const char* routine;  // "" for none
  } rows[] = {
      {"ARCL 05", "prarcl"},     {"ASTO IND 12", "prasto"}, {"CAT 3", "prcatalog"},
      {"CF 05", "prcf"},         {"DSE 05", "prdse"},       {"ENG 3", "preng"},
      {"FIX 4", "prfix"},        {"FC?C 05", "keyisfcc"},   {"FC? 05", "keyisfc"},
      {"FS?C 05", "keyisfsc"},   {"FS? 05", "keyisfs"},     {"ISG 05", "prisg"},
      {"RCL 05", "prrcl"},       {"SCI 2", "prsci"},        {"SF 05", "prsf"},
      {"SIZE 045", "prsize"},    {"SREG 05", "psigmarg"},   {"ST+ 03", "prstomas"},
      {"ST- 03", "prstomenos"},  {"ST* 03", "prstopor"},    {"ST/ 03", "prstodivide"},
      {"ST^ 03", "prstomax"},    {"STO 05", "prsto"},       {"TONE 5", "prtone"},
      {"VIEW 05", "prview"},     {"X<> 05", "prxintmm"},    {"LBL 05", ""},
      {"AVIEW 05", ""},          {"FIX IND 05", "prfix"},   {"STO IND 12", "prsto"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.display);
    cancelprompt();
    begincommand("XXX", 2);
    cs.displayx = std::string(r.display) + "_";
    clearcalls();
    endparameter();
    std::vector<std::string> want;
    if (*r.routine) want.push_back(r.routine);
    auto calls = routinecalls();
    // Routines that exist may call others by name in turn; the first call is the row's.
    if (!calls.empty() && !want.empty()) calls.resize(1);
    EXPECT_EQ(calls, want);
    if (*r.routine) EXPECT_EQ(cs.preslinea, r.display);
    EXPECT_TRUE(atrest());
  }
}

TEST_F(Prompts, StackCompletionRunsTheBareLetter) {
  struct row {
    const char* display;
    const char* preslinea;
    const char* routine;
  } rows[] = {
      {"RCL ST X", "RCL X", "prrcl"},      {"STO IND ST Z", "STO IND Z", "prsto"},
      {"VIEW ST Y", "VIEW Y", "prview"},   {"ST+ ST L", "ST+ L", "prstomas"},
      {"SIZE ST X", "SIZE X", ""},         {"CAT ST X", "CAT X", ""},
      {"SREG ST X", "SREG X", ""},         {"TONE ST X", "TONE X", "prtone"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.display);
    cancelprompt();
    begincommand("XXX", 2);
    cs.displayx = r.display;
    cs.withstack = "YES";
    clearcalls();
    endwithstack();
    auto calls = routinecalls();
    if (calls.size() > 1) calls.resize(1);
    EXPECT_EQ(calls, *r.routine ? std::vector<std::string>{r.routine} : std::vector<std::string>{});
    EXPECT_EQ(cs.preslinea, r.preslinea);
    EXPECT_TRUE(atrest());
  }
}

TEST_F(Prompts, LetterKeysCompleteTheStackForm) {
  setstack("x", "7");
  setstack("y", "3");
  begincommand("STO", 2);
  ASSERT_TRUE(promptpoint());
  cs.shift = true;
  h.pausedns = 0;
  EXPECT_TRUE(promptletter('Y'));
  EXPECT_EQ(stack("y"), "7");
  EXPECT_FALSE(cs.shift);
  EXPECT_TRUE(atrest());
  EXPECT_EQ(h.pausedns, cs.delaycommand * 10);
  // T shows no pause; a letter with no ST waiting is not a prompt key.
  begincommand("RCL", 2);
  promptpoint();
  h.pausedns = 0;
  EXPECT_TRUE(promptletter('T'));
  EXPECT_EQ(h.pausedns, 0);
  EXPECT_FALSE(promptletter('X'));
  begincommand("RCL", 2);
  promptpoint();
  EXPECT_FALSE(promptletter('Q'));
  EXPECT_EQ(cs.withstack, "YES");
}

TEST_F(Prompts, ProgramModeRecordsTheStep) {
  cs.prgmmode = true;
  steps({"1", "2", "3", "4", "5"});
  db::templ.go(5);
  begincommand("STO", 2);
  type("07");
  endparameter();
  EXPECT_EQ(program(), (std::vector<std::string>{"1", "2", "3", "4", "5", "STO 07"}));
  EXPECT_EQ(db::templ.recno(), 6);
  EXPECT_TRUE(routinecalls().empty());  // nothing runs in program mode
  // RCL . 1 records RCL Z after it.
  begincommand("RCL", 2);
  promptpoint();
  EXPECT_EQ(cs.displayx, "07 RCL ST _");
  promptletter('Z');
  EXPECT_EQ(program(), (std::vector<std::string>{"1", "2", "3", "4", "5", "STO 07", "RCL Z"}));
  // After step 2: STO - IND 12 goes in as step 3.
  db::templ.go(2);
  begincommand("STO", 2);
  promptarith('-');
  promptshift();
  EXPECT_EQ(cs.displayx, "03 ST- IND __");
  type("12");
  endparameter();
  EXPECT_EQ(program(),
            (std::vector<std::string>{"1", "2", "ST- IND 12", "3", "4", "5", "STO 07", "RCL Z"}));
  EXPECT_TRUE(atrest());
}

TEST_F(Prompts, AStepKeyedByNameIsRewrittenWithItsParameter) {
  cs.prgmmode = true;
  steps({"SIN", "STO"});
  db::templ.go(2);
  cs.contxeq = true;
  cs.displayx = "02 STO _";
  contcommand("STO ", 2);
  type("05");
  endparameter();
  EXPECT_EQ(program(), (std::vector<std::string>{"SIN", "STO 05"}));
  EXPECT_FALSE(cs.contxeq);
  EXPECT_TRUE(atrest());
}

// --- from the keys -----------------------------------------------------------------

struct keycase {
  const char* name;
  const char* script;
  const char* out;
};

class PromptKeys : public ::testing::TestWithParam<keycase> {};

TEST_P(PromptKeys, Script) {
  const keycase& c = GetParam();
  folder f;
  auto r = runlines(f.str(), c.script);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, c.out);
}

// Keys: XEQ 32, STO 33, RCL 34, shift 31, point 83, ENTER 41, CHS 42,
// - 51, back 44, PRGM 03, digits 0 82, 1 72, 2 73, 3 74, 5 63, 6 64, 7 52.
const keycase kpromptkeys[] = {
    {"FixIndirect", "key 31 72\nshow display\nkey 31\nshow display\nshow annunciators\n",
     "display: FIX _\ndisplay: FIX IND __\nannunciators: \n"},
    {"StoIndirect", "key 33 31 72\nshow display\n", "display: STO IND 1_\n"},
    {"StoStack", "key 33 83\nshow display\nkey 31\nshow display\n",
     "display: STO ST _\ndisplay: STO ST _\n"},
    {"StoMaskIgnoresEnter", "key 33 41 42\nshow display\nkey 51\nshow display\n",
     "display: STO __\ndisplay: ST- _\n"},
    {"LblNeverIndirect", "key 31 33\nshow display\nkey 31\nshow display\nshow annunciators\n",
     "display: LBL __\ndisplay: LBL __\nannunciators: SHIFT\n"},
    {"XeqPointWithoutInd", "key 32 83\nshow display\n", "display: XEQ __\n"},
    {"GtoDot", "key 31 34 83\nshow display\nshow state anchomax\n",
     "display: GTO. ___\nstate anchomax: 3\n"},
    {"ShiftNormalAfterAbandon", "key 33 31 44\nshow display\nkey 31\nshow annunciators\n",
     "display: 0.0000\nannunciators: SHIFT\n"},
    {"BackArrowTwiceThenMinus", "key 63 41 73 33 72 44\nshow display\nkey 44 51\nshow display\n",
     "display: STO _\ndisplay: 3.0000\n"},
    {"ProgramSteps",
     "key 03 72 41 73 41 13\nshow step\nkey 33 82 52\nshow step\nkey 34 83 72\nshow step\nshow prog\n",
     "step: 05 SQRT\nstep: 06 STO 07\nstep: 07 RCL Z\nprog:\n01 1\n02 ENTER^\n03 2\n04 ENTER^\n"
     "05 SQRT\n06 STO 07\n07 RCL Z\n"},
    {"ProgramIndirectAndArithmetic", "key 03 33 31\nshow display\nkey 82 63\nkey 33 51 82 74\nshow prog\n",
     "display: 01 STO IND __\nprog:\n01 STO IND 05\n02 ST- 03\n"},
    {"StepByNameTakesItsParameter", "key 03\nxeq STO\nshow step\nkey 72 73\nshow step\nshow prog\n",
     "step: 01 STO _\nstep: 01 STO 12\nprog:\n01 STO 12\n"},
    {"XeqAndGtoALabel",
     // Program LBL 05, 7, RTN; XEQ 05 runs it; XEQ 06 finds nothing; GTO 05.
     "key 03 31 33 82 63 52 31 43 03\nkey 32 82 63\nshow x\nkey 32 82 64\nshow display\n"
     "key 44 31 34 82 63\nshow step\n",
     "x: 7\ndisplay: NONEXISTENT\nstep: 01 LBL 05\n"},
};

INSTANTIATE_TEST_SUITE_P(Keys, PromptKeys, ::testing::ValuesIn(kpromptkeys),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(PromptKeysProgram, GtoDotMovesThePointer) {
  folder f;
  auto r = runlines(f.str(),
                    "key 03 13 14 15 23\nkey 31 34 83 82 82 73\nshow step\n"
                    "key 03\nkey 31 34 83 82 82 72\nkey 03\nshow step\nshow prog\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(shown(r.out, "step"), "01 SQRT");
  EXPECT_NE(r.out.find("step: 02 LOG\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("prog:\n01 SQRT\n02 LOG\n03 LN\n04 SIN\n"), std::string::npos) << r.out;
}

}  // namespace
