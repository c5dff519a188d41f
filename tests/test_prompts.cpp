// Parameter prompts: opening, the key masks, IND, ST, the arithmetic forms
// of STO, GTO., cancelling, and what a completed prompt runs or records.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/headless.h"
#include "input/prompts.h"
#include "session/startup.h"
#include "state/commands.h"
#include "state/instance.h"
#include "store/stores.h"
#include "tests/support.h"

using namespace zelvan;
using zelvan::testing::runlines;
using zelvan::testing::shown;
using zelvan::testing::valueof;
using folder = zelvan::testing::tempfolder;

namespace {

class Prompts : public zelvan::testing::keyedcalc {
 protected:
  // Nothing open: no prompt, no number, every key allowed, the full width.
  bool atrest() {
    return state("entrandopar") == "NO" && state("entrandonumero") == "NO" && state("insto") == "false" &&
           state("inastoarcl") == "false" && state("inxeq") == "false" && state("inlbl") == "false" &&
           state("ingto") == "false" && state("withindirect") == "NO" && state("withstack") == "NO" &&
           state("contxeq") == "false" && state("allowedkeys") == ZELVAN_ALLKEYS &&
           state("anchomax") == state("widthmax");
  }
  bool shiftlit() { return annunciators().find("SHIFT") != std::string::npos; }
  // The keys, with the routine calls counted from the last of them.
  void presslast(const std::string& keys) {
    const size_t cut = keys.rfind(' ');
    if (cut != std::string::npos) press(keys.substr(0, cut));
    clearcalls();
    press(cut == std::string::npos ? keys : keys.substr(cut + 1));
  }
  // The first routine the last keys called ("" for none).
  std::string firstcall() { return routinecalls().empty() ? "" : routinecalls().front(); }
};

TEST_F(Prompts, OpeningSetsTextMaskAndKind) {
  struct row {
    const char* name;
    const char* keys;  // "" to open it by name with XEQ
    bool alpha;        // opened in alpha mode
    int width;
    const char* display;
    const char* mask;
    bool insto, inastoarcl, ingto, inxeq, inlbl;
  } rows[] = {
      {"STO", "33", false, 2, "STO __", key_mask_sto, true, false, false, false, false},
      {"RCL", "34", false, 2, "RCL __", key_mask_other, false, false, false, false, false},
      {"FIX", "31 72", false, 1, "FIX _", key_mask_other, false, false, false, false, false},
      {"SIZE", "", false, 3, "SIZE ___", key_mask_other, false, false, false, false, false},
      {"ST+", "", false, 2, "ST+ __", key_mask_other, false, false, false, false, false},
      {"ASTO", "31 33", true, 2, "ASTO __", key_mask_other, false, true, false, false, false},
      {"GTO", "31 34", false, 2, "GTO __", key_mask_label, false, false, true, false, false},
      {"GTO.", "31 34 83", false, 3, "GTO. ___", key_mask_label, false, false, true, false, false},
      {"XEQ", "32", false, 2, "XEQ __", key_mask_label, false, false, false, true, false},
      {"LBL", "31 33", false, 2, "LBL __", key_mask_label, false, false, false, false, true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    // X with an exponent on show: the prompt empties the exponent box.
    ASSERT_TRUE(paste("1E-20"));
    ASSERT_EQ(expo(), "-20");
    if (r.alpha) press("04");
    if (*r.keys)
      press(r.keys);
    else
      xeq(r.name);
    EXPECT_EQ(display(), r.display);
    EXPECT_EQ(state("allowedkeys"), r.mask);
    EXPECT_EQ(expo(), "");
    EXPECT_EQ(state("anchomax"), std::to_string(r.width));
    EXPECT_EQ(state("ancho"), "0");
    EXPECT_EQ(state("entrandopar"), "SI");
    EXPECT_EQ(state("entrandonumero"), "SI");
    EXPECT_EQ(state("insto"), r.insto ? "true" : "false");
    EXPECT_EQ(state("inastoarcl"), r.inastoarcl ? "true" : "false");
    EXPECT_EQ(state("ingto"), r.ingto ? "true" : "false");
    EXPECT_EQ(state("inxeq"), r.inxeq ? "true" : "false");
    EXPECT_EQ(state("inlbl"), r.inlbl ? "true" : "false");
    press("44");
    EXPECT_TRUE(atrest());
    if (r.alpha) press("04");
  }
}

TEST_F(Prompts, ProgramModePromptsCarryTheNextStepNumber) {
  press("03 33");
  EXPECT_EQ(display(), "01 STO __");
  press("44 03");
  load({"1", "2", "3", "4", "5"});
  gotostep(5);
  press("03 33");
  EXPECT_EQ(display(), "06 STO __");
}

TEST_F(Prompts, ContinuingKeepsMaskAndDisplay) {
  // STO keyed by name in program mode is a step that waits for its
  // parameter; its prompt continues with every key allowed.
  load({"1", "2", "3", "4", "5"});
  gotostep(5);
  press("03");
  xeq("STO");
  EXPECT_EQ(display(), "06 STO _");
  EXPECT_EQ(state("allowedkeys"), ZELVAN_ALLKEYS);
  EXPECT_EQ(state("insto"), "true");
  EXPECT_EQ(state("anchomax"), "2");
  EXPECT_EQ(state("entrandopar"), "SI");
}

TEST_F(Prompts, ShiftTurnsAPromptIndirect) {
  struct row {
    const char* name;
    const char* keys;  // "" to open it by name
    bool prgm;
    bool taken;
    const char* display;
    int anchomax;
  } rows[] = {
      {"STO", "33", false, true, "STO IND __", 2},
      {"FIX", "31 72", false, true, "FIX IND __", 2},
      {"TONE", "", false, true, "TONE IND __", 2},
      {"RCL", "34", true, true, "01 RCL IND __", 2},
      {"XEQ", "32", false, true, "XEQ IND __", 2},
      {"LBL", "31 33", false, false, "LBL __", 2},
      {"LBL", "31 33", true, false, "01 LBL __", 2},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(std::string(r.name) + (r.prgm ? " program" : ""));
    if (r.prgm) press("03");
    if (*r.keys)
      press(r.keys);
    else
      xeq(r.name);
    press("31");
    EXPECT_EQ(display(), r.display);
    EXPECT_EQ(shiftlit(), !r.taken) << "a shift the prompt does not take is the shift";
    EXPECT_EQ(state("anchomax"), std::to_string(r.anchomax));
    EXPECT_EQ(state("withindirect"), r.taken ? "YES" : "NO");
    // A second shift is an ordinary shift.
    press("31");
    EXPECT_EQ(display(), r.display);
    EXPECT_EQ(shiftlit(), r.taken);
    press("44");
    ASSERT_TRUE(atrest());
    if (r.prgm) press("03");
  }
  // FIX IND takes two digits.
  press("31 72 31 72");
  EXPECT_EQ(display(), "FIX IND 1_");
  press("44 44");
  // Not with a digit typed, nor while an XEQ name is typed in alpha mode.
  press("33 72 31");
  EXPECT_EQ(display(), "STO 1_");
  EXPECT_TRUE(shiftlit());
  press("31 44 44");
  press("32 04 31");
  EXPECT_EQ(state("withindirect"), "NO");
  EXPECT_EQ(display().find("IND"), std::string::npos) << display();
  press("31 44 44");
  if (state("alphamode") == "true") press("04");
  ASSERT_TRUE(atrest());
  // Nothing at all while "ST _" waits.
  press("34 83 31");
  EXPECT_EQ(display(), "RCL ST _");
  EXPECT_EQ(state("withindirect"), "NO");
  EXPECT_FALSE(shiftlit());
  press("44");
  // No prompt: the shift is the shift.
  press("31");
  EXPECT_TRUE(shiftlit());
}

TEST_F(Prompts, PointOpensTheStackFormOrGtoDot) {
  struct row {
    const char* name;
    const char* keys;  // opening it, IND included
    const char* display;
    const char* withstack;
    const char* withindirect;
  } rows[] = {
      {"STO", "33", "STO ST _", "YES", "NO"},
      {"RCL IND", "34 31", "RCL IND ST _", "YES", "YES"},
      {"VIEW", "31 84", "VIEW ST _", "YES", "NO"},
      {"XEQ", "32", "XEQ __", "NO", "NO"},  // does nothing without IND
      {"XEQ IND", "32 31", "XEQ IND ST _", "YES", "NO"},
      {"GTO IND", "31 34 31", "GTO IND ST _", "YES", "NO"},
      {"GTO", "31 34", "GTO. ___", "NO", "NO"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    press(r.keys);
    press("83");
    EXPECT_EQ(display(), r.display);
    EXPECT_EQ(state("withstack"), r.withstack);
    EXPECT_EQ(state("withindirect"), r.withindirect);
    if (std::string(r.name) == "GTO") {
      EXPECT_EQ(state("anchomax"), "3");
      EXPECT_EQ(state("ingto"), "true");
    }
    press("44");
    ASSERT_TRUE(atrest());
  }
  // After a digit the point belongs to number entry, which has no part in
  // a prompt.
  press("33 72 83");
  EXPECT_EQ(display(), "STO 1_");
  press("44 44");
  // In alpha mode (not ASTO or ARCL) the point is an alpha character.
  press("32 04 83");
  EXPECT_EQ(display(), "XEQ ,_");
  EXPECT_EQ(state("withstack"), "NO");
  press("44 44");
  if (state("alphamode") == "true") press("04");
  ASSERT_TRUE(atrest());
  press("04 31 34 83");  // ARCL in alpha mode
  EXPECT_EQ(display(), "ARCL ST _");
  press("44 04");
}

TEST_F(Prompts, ArithmeticKeysTurnStoIntoStoreArithmetic) {
  press("33 51");
  EXPECT_EQ(display(), "ST- _");
  press("71");
  EXPECT_EQ(display(), "ST* _");
  EXPECT_EQ(state("insto"), "true");
  EXPECT_EQ(state("anchomax"), "2");
  press("44");
  press("03 33 61");
  EXPECT_EQ(display(), "01 ST+ __");
  press("81");
  EXPECT_EQ(display(), "01 ST/ __");
  press("44 03");
  // IND keeps its place.
  press("33 31 51");
  EXPECT_EQ(display(), "ST- IND __");
  EXPECT_EQ(state("withindirect"), "YES");
  press("44");
  // Not after a digit, not in other prompts.
  press("33 72 51");
  EXPECT_EQ(display(), "STO 1_");
  press("44 44 34 51");
  EXPECT_EQ(display(), "RCL __");
  press("44");
  // Not while ST waits: × is the letter Y there, and STO ST Y is done.
  ASSERT_TRUE(paste("3"));
  ASSERT_TRUE(paste("8"));
  press("33 83 71");
  EXPECT_TRUE(atrest());
  EXPECT_EQ(value("y"), valueof("8"));
  EXPECT_EQ(value("x"), valueof("8"));
}

TEST_F(Prompts, BackArrowAbandonsWithoutEffect) {
  load({"SIN"});
  press("03");
  // STO IND with the shift pending, then STO IND ST: each abandoned.
  for (const char* keys : {"33 31 31", "33 31 83"}) {
    SCOPED_TRACE(keys);
    clearcalls();
    press(keys);
    press("44");
    EXPECT_TRUE(atrest());
    EXPECT_FALSE(shiftlit());
    EXPECT_EQ(display(), "01 SIN");
    EXPECT_EQ(prog(), std::vector<std::string>{"SIN"});
    EXPECT_TRUE(routinecalls().empty());
  }
}

// Run mode: the first row whose word begins the completed text runs, by
// the routine's name.
TEST_F(Prompts, CompletionRunsTheFirstMatchingRow) {
  struct row {
    const char* text;     // the completed prompt
    const char* name;     // opened by XEQ with this name; "" by its keys
    const char* keys;     // the keys after the name, or all of them
    const char* routine;  // "" for none
    bool alpha = false;   // keyed in alpha mode
  } rows[] = {
      {"ARCL 05", "", "31 34 82 63", "prarcl", true},
      {"ASTO IND 12", "", "31 33 31 72 73", "prasto", true},
      {"CAT 3", "", "31 41 74", "prcatalog"},
      {"CF 05", "", "31 53 82 63", "prcf"},
      {"DSE 05", "DSE", "82 63", "prdse"},
      {"ENG 3", "", "31 74 74", "preng"},
      {"FIX 4", "", "31 72 62", "prfix"},
      {"FC?C 05", "FC?C", "82 63", "keyisfcc"},
      {"FC? 05", "FC?", "82 63", "keyisfc"},
      {"FS?C 05", "FS?C", "82 63", "keyisfsc"},
      {"FS? 05", "", "31 54 82 63", "keyisfs"},
      {"ISG 05", "", "31 42 82 63", "prisg"},
      {"RCL 05", "", "34 82 63", "prrcl"},
      {"SCI 2", "", "31 73 73", "prsci"},
      {"SF 05", "", "31 52 82 63", "prsf"},
      {"SIZE 045", "SIZE", "82 62 63", "prsize"},
      {"SREG 05", "SREG", "82 63", "psigmarg"},
      {"ST+ 03", "", "33 61 82 74", "prstomas"},
      {"ST- 03", "", "33 51 82 74", "prstomenos"},
      {"ST* 03", "", "33 71 82 74", "prstopor"},
      {"ST/ 03", "", "33 81 82 74", "prstodivide"},
      {"ST^ 03", "ST^", "82 74", "prstomax"},
      {"STO 05", "", "33 82 63", "prsto"},
      {"TONE 5", "TONE", "63", "prtone"},
      {"VIEW 05", "", "31 84 82 63", "prview"},
      {"X<> 05", "X<>", "82 63", "prxintmm"},
      {"LBL 05", "", "31 33 82 63", ""},
      {"FIX IND 05", "", "31 72 31 82 63", "prfix"},
      {"STO IND 12", "", "33 31 72 73", "prsto"},
  };
  // Registers 3 to 12 hold small whole numbers, for the IND forms.
  for (int n = 3; n <= 12; ++n) {
    keyin("2");
    press("33 " + zelvan::testing::numberkeys(n < 10 ? "0" + std::to_string(n) : std::to_string(n)));
  }
  for (const row& r : rows) {
    SCOPED_TRACE(r.text);
    if (r.alpha) press("04");
    if (*r.name) xeq(r.name);
    presslast(r.keys);
    if (*r.routine) {
      ASSERT_FALSE(routinecalls().empty());
      // Routines may call others by name in turn; the first call is the row's.
      EXPECT_EQ(firstcall(), r.routine);
      EXPECT_EQ(state("preslinea"), r.text);
    } else {
      EXPECT_TRUE(routinecalls().empty()) << firstcall();
    }
    EXPECT_TRUE(atrest());
    press("44");
    if (state("alphamode") == "true") press("04");
    press(zelvan::testing::formatkeys('F', 4));
  }
}

TEST_F(Prompts, StackCompletionRunsTheBareLetter) {
  struct row {
    const char* name;  // opened by XEQ; "" by its keys
    const char* keys;
    const char* preslinea;
    const char* routine;
  } rows[] = {
      {"", "34 83 64", "RCL X", "prrcl"},          {"", "33 31 83 72", "STO IND Z", "prsto"},
      {"", "31 84 83 71", "VIEW Y", "prview"},     {"", "33 61 83 33", "ST+ L", "prstomas"},
      {"SIZE", "83 64", "SIZE X", ""},             {"", "31 41 83 64", "CAT X", ""},
      {"SREG", "83 64", "SREG X", ""},             {"TONE", "83 64", "TONE X", "prtone"},
  };
  keyin("2");
  press("41");
  for (const row& r : rows) {
    SCOPED_TRACE(r.preslinea);
    if (*r.name) xeq(r.name);
    presslast(r.keys);
    if (*r.routine)
      EXPECT_EQ(firstcall(), r.routine);
    else
      EXPECT_TRUE(routinecalls().empty()) << firstcall();
    EXPECT_EQ(state("preslinea"), r.preslinea);
    EXPECT_TRUE(atrest());
    press("44");
  }
}

TEST_F(Prompts, LetterKeysCompleteTheStackForm) {
  ASSERT_TRUE(paste("3"));
  ASSERT_TRUE(paste("7"));
  std::string delay;
  inop([&] { delay = configvalue(cfg::command_pause); });
  press("33 83");
  h.paused_ns = 0;
  press("71");  // Y
  EXPECT_EQ(value("y"), valueof("7"));
  EXPECT_TRUE(atrest());
  // The full prompt stays on show for the command delay.
  EXPECT_EQ(h.paused_ns, std::stoll(delay) * 10);
  // T shows no pause; a letter key with no ST waiting is its own key.
  press("34 83");
  h.paused_ns = 0;
  press("54");  // T
  EXPECT_EQ(h.paused_ns, 0);
  EXPECT_TRUE(atrest());
  press("64");
  EXPECT_EQ(display(), "6_");
  press("41 34 83 51");  // RCL ST, then Q: no stack register
  EXPECT_EQ(display(), "RCL ST _");
  EXPECT_EQ(state("withstack"), "YES");
}

TEST_F(Prompts, ProgramModeRecordsTheStep) {
  load({"1", "2", "3", "4", "5"});
  gotostep(5);
  press("03");
  clearcalls();
  press("33 82 52");  // STO 07
  EXPECT_EQ(prog(), (std::vector<std::string>{"1", "2", "3", "4", "5", "STO 07"}));
  EXPECT_EQ(pointer(), 6);
  EXPECT_TRUE(routinecalls().empty());  // nothing runs in program mode
  // RCL . 1 records RCL Z after it.
  press("34 83");
  EXPECT_EQ(display(), "07 RCL ST _");
  press("72");
  EXPECT_EQ(prog(), (std::vector<std::string>{"1", "2", "3", "4", "5", "STO 07", "RCL Z"}));
  // After step 2: STO - IND 12 goes in as step 3.
  gotostep(2);
  press("33 51 31");
  EXPECT_EQ(display(), "03 ST- IND __");
  press("72 73");
  EXPECT_EQ(prog(), (std::vector<std::string>{"1", "2", "ST- IND 12", "3", "4", "5", "STO 07", "RCL Z"}));
  EXPECT_TRUE(atrest());
}

TEST_F(Prompts, AStepKeyedByNameIsRewrittenWithItsParameter) {
  load({"SIN"});
  press("03");
  xeq("STO");
  EXPECT_EQ(display(), "02 STO _");
  EXPECT_EQ(prog(), (std::vector<std::string>{"SIN", "STO"}));
  press("82 63");
  EXPECT_EQ(prog(), (std::vector<std::string>{"SIN", "STO 05"}));
  EXPECT_EQ(step(), "02 STO 05");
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
    // Back-arrow in a name typed in alpha mode deletes its last character;
    // with none left it cancels the prompt, recording and running nothing.
    {"LblAlphaBackDeletes",
     "key 03\nkey 31 33\nkey 04\ntype R\nkey 44\nshow display\ntype SQ\nkey 04\nshow prog\n",
     "display: 01 LBL _\nprog:\n01 LBL \"SQ\"\n"},
    {"LblAlphaBackCancels",
     "key 03\nkey 31 33\nkey 04\ntype R\nkey 44 44\nshow state inlbl\nkey 04\nshow prog\n",
     "state inlbl: false\nprog:\n"},
    {"GtoAlphaBackCancelsUntyped", "key 31 34\nkey 04\nkey 44\nshow state ingto\nshow state entrandoalfa\n",
     "state ingto: false\nstate entrandoalfa: NO\n"},
    {"XeqAlphaBackRunsTheCorrectedName",
     "key 03\nkey 31 33\nkey 04\ntype SQ\nkey 04\nkey 42\nkey 03\n"
     "key 62\nkey 32\nkey 04\ntype R\nkey 44\ntype SQ\nkey 04\nshow x\nshow alpha\n",
     "x: -4\nalpha: \n"},
    {"XeqAlphaBackCancelsLeavingAlphaAlone",
     "key 04\ntype AB\nkey 04\nkey 32\nkey 04\ntype R\nkey 44 44\nshow state inxeq\nkey 04\nshow alpha\n",
     "state inxeq: false\nalpha: AB\n"},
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
