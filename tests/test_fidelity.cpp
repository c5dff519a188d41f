// The HP-41's own answers to keystroke sequences an owner of the machine
// tries first: the stack lift of each kind of function, LAST X of the
// statistics, alpha data refused by the functions that need numbers, flag
// 25, the label searches, the function domains, the system flags, the
// 24-character alpha register, ARCL, the display's rounding, the label
// letters of the prompts, SST and RTN from the keyboard, and the HP-41's
// indirect addresses. Each table row is a script as a user keys it and the
// values the HP-41 shows for it.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support.h"

namespace {

using zelvan::testing::numberkeys;
using zelvan::testing::plainvalue;
using zelvan::testing::runlines;
using zelvan::testing::shown;
using zelvan::testing::tempfolder;

// The keys of a number, as a script line.
std::string keyin(const std::string& n) { return "key " + numberkeys(n) + "\n"; }
// A program keyed in program mode from its script lines.
std::string program(const std::string& lines) { return "key 03\n" + lines + "key 03\n"; }
std::string lbl(const std::string& name) { return "key 31 33 04\ntype " + name + "\nkey 04\n"; }
std::string text(const std::string& t) { return "key 04\ntype " + t + "\nkey 04\n"; }
const char* const krtn = "key 31 43\n";

struct expect {
  const char* what;  // a "show" item: x, y, z, display, expo, alpha, step, "reg 11", "flag 25"
  const char* value;
};

struct scriptcase {
  std::string name;
  std::string keys;
  std::vector<expect> shows;
};

// Runs each case on a fresh folder and compares what it shows; numbers in
// the stack and registers are compared as values, everything else as text.
void runcases(const std::vector<scriptcase>& cases) {
  for (const scriptcase& c : cases) {
    SCOPED_TRACE(c.name);
    tempfolder f;
    std::string s = c.keys;
    for (const expect& e : c.shows) s += std::string("show ") + e.what + "\n";
    const auto r = runlines(f.str(), s);
    ASSERT_EQ(r.status, 0) << r.err;
    for (const expect& e : c.shows) {
      const std::string what = e.what;
      std::string got = shown(r.out, what);
      const bool numeric = what == "x" || what == "y" || what == "z" || what == "t" || what == "l" ||
                           what.rfind("reg ", 0) == 0;
      if (numeric) got = plainvalue(got);
      EXPECT_EQ(got, e.value) << c.name << ": " << what << "\n" << r.out;
    }
  }
}

// How each kind of function leaves the stack lift. The stack is
// 1 ENTER 2 ENTER (X = Y = 2, Z = 1, the lift disabled); the function runs
// and a 7 is keyed: a function that enables the lift makes the 7 lift the
// stack as it starts (Z becomes 2), one that leaves it disabled lets the 7
// overwrite X (Z stays 1; CLST left 0 there). The HP-41's classes: ENTER,
// CLX, CLST, Σ+ and Σ− disable; every other function enables, the display
// format, angle mode, alpha and flag functions and VIEW included.
TEST(Fidelity, EveryKindOfFunctionSetsTheLiftAsTheHp41Does) {
  struct liftrow {
    const char* name;
    const char* keys;
    bool enables;
  } rows[] = {
      {"FIX 3", "key 31 72 74\n", true},   {"SCI 2", "key 31 73 73\n", true},
      {"ENG 2", "key 31 74 73\n", true},   {"DEG", "xeq DEG\n", true},
      {"RAD", "xeq RAD\n", true},          {"GRAD", "xeq GRAD\n", true},
      {"CLA", "xeq CLA\n", true},          {"SF 01", "key 31 52 82 72\n", true},
      {"CF 01", "key 31 53 82 72\n", true}, {"VIEW 01", "key 31 84 82 72\n", true},
      {"CHS", "key 42\n", true},           {"STO 01", "key 33 82 72\n", true},
      {"REGMOVE", "xeq REGMOVE\n", true},  {"CLST", "xeq CLST\n", false},
      {"CLX", "key 31 44\n", false},
  };
  std::vector<scriptcase> cases;
  for (const liftrow& r : rows)
    cases.push_back({r.name, "key 72 41 73 41\n" + std::string(r.keys) + "key 52\n",
                     {{"z", r.enables ? "2" : r.name == std::string("CLST") ? "0" : "1"}}});
  runcases(cases);
}

// Values that reach X by recall lift only while the lift is
// enabled; CHS of a completed number and R/S that starts a program enable
// it.
TEST(Fidelity, RecallsRespectADisabledLift) {
  runcases({
      {"RCL after ENTER", "key 63\nkey 33 82 72\nxeq CLST\nkey 74 41 62 41\nkey 34 82 72\nkey 71\nkey 61\n",
       {{"x", "23"}}},
      {"PI after CLX", "key 72 41 73\nkey 31 44\nkey 31 82\n", {{"x", "3.141592654"}, {"y", "1"}, {"z", "0"}}},
      {"LASTX after CLX", "key 63 13\nkey 31 44\nkey 31 83\n", {{"y", "0"}}},
      {"SIZE? after ENTER", "key 72 41\nxeq SIZE?\n", {{"y", "1"}, {"z", "0"}}},
      {"ALENG after ENTER", text("AB") + "key 52 41\nxeq ALENG\n", {{"x", "2"}, {"y", "7"}, {"z", "0"}}},
      {"ATOX after ENTER", text("A") + "key 52 41\nxeq ATOX\n", {{"x", "65"}, {"y", "7"}, {"z", "0"}}},
      {"CHS enables", "key 52 41 42 73\n", {{"y", "-7"}, {"z", "7"}}},
      // X<>Y twice ends the entry and leaves the stack as it was.
      {"CHS while keying", "key 52 41 73 42 74\nkey 21 21\n", {{"x", "-23"}, {"y", "7"}}},
      {"R/S enables", program("key 73\nkey 61\nkey 84\n") + krtn + "key 74 41\nkey 31 44\nkey 84\n",
       {{"x", "2"}}},
  });
}

// Σ+ and Σ− save X in LAST X, so LASTX Σ− takes a point back out.
TEST(Fidelity, SigmaFunctionsSaveLastX) {
  runcases({
      {"Σ+ then LASTX Σ−", "xeq CLS\nkey 74 41 63 11\nkey 31 83\nkey 31 11\n",
       {{"l", "5"}, {"reg 11", "0"}, {"reg 12", "0"}, {"reg 13", "0"}, {"reg 14", "0"}, {"reg 15", "0"},
        {"reg 16", "0"}}},
      {"Σ+ keeps X in LAST X", "xeq CLS\nkey 62 11\n", {{"x", "1"}, {"l", "4"}}},
  });
}

// A function that needs a number refuses alpha data with "ALPHA
// DATA" and changes nothing.
TEST(Fidelity, AlphaDataIsRefusedByNumericFunctions) {
  const std::string abc = text("ABC") + "xeq ASTO\nkey 82 82\nkey 34 82 82\n";
  runcases({
      {"ABC + 1", abc + "key 72 61\n", {{"display", "ALPHA DATA"}, {"x", "1"}, {"y", "ABC"}}},
      {"1 + ABC", "key 72\n" + abc + "key 61\n", {{"display", "ALPHA DATA"}, {"x", "ABC"}, {"y", "1"}}},
      {"SIN of ABC", abc + "key 23\n", {{"display", "ALPHA DATA"}, {"x", "ABC"}}},
      {"CHS of ABC", abc + "key 42\n", {{"display", "ALPHA DATA"}, {"x", "ABC"}}},
      {"ST+ with ABC", abc + "key 33 61 82 72\n", {{"display", "ALPHA DATA"}, {"reg 01", "0"}}},
      {"ST+ into ABC", abc + "key 73\nkey 33 61 82 82\n", {{"display", "ALPHA DATA"}, {"reg 00", "ABC"}}},
      {"Σ+ of ABC", "xeq CLS\n" + abc + "key 11\n", {{"display", "ALPHA DATA"}, {"reg 16", "0"}}},
  });
}

// With flag 25 set an error is not carried out: the flag is
// cleared and the program goes on with the next step, the stack as it was.
TEST(Fidelity, FlagTwentyFiveIgnoresOneError) {
  const std::string prog = program("key 31 52 73 63\nkey 72\nkey 41\nkey 82\nkey 81\nxeq FC?\nkey 73 63\n"
                                   "key 52\nkey 84\n");
  runcases({
      {"SF 25, 1 ENTER 0 ÷, FC? 25, 7", prog + krtn + "key 84\n",
       {{"x", "7"}, {"y", "0"}, {"z", "1"}, {"flag 25", "0"}, {"display", "7.0000"}}},
      {"without flag 25 the error stops the run", "key 72 41 82 81\n", {{"display", "DATA ERROR"}, {"x", "0"}}},
      {"from the keyboard", "key 31 52 73 63\nkey 72 41 82 81\n",
       {{"display", "0.0000"}, {"x", "0"}, {"y", "1"}, {"flag 25", "0"}}},
      // A register address that names nothing is an error like any other.
      {"SF 25, VIEW IND 01 with R01 = 5000", "key 63 82 82 82\nkey 33 82 72\nkey 31 52 73 63\nkey 31 84\nkey 31\nkey 82 72\n",
       {{"display", "5000.0000"}, {"flag 25", "0"}}},
      {"without flag 25, VIEW IND 01 with R01 = 5000", "key 63 82 82 82\nkey 33 82 72\nkey 31 84\nkey 31\nkey 82 72\n",
       {{"display", "NONEXISTENT"}}},
  });
}

// Local labels belong to their program, global labels are found
// from the bottom of memory, program memory comes before the functions, and
// IND takes a label name from a register.
TEST(Fidelity, LabelsAreSearchedAsTheHp41SearchesThem) {
  const std::string twoprograms = program(lbl("P1") + "key 31 33 82 54\nkey 72\n" + krtn + "xeq END\n" +
                                          lbl("P2") + "key 32 82 54\nxeq END\n");
  const std::string abc = text("ABC") + "xeq ASTO\nkey 82 72\n";
  runcases({
      {"XEQ 09 of another program", twoprograms + "xeq P2\n", {{"display", "NONEXISTENT"}}},
      {"LBL 09 only in the programs before and after", program(lbl("P1") + "key 31 33 82 54\nkey 72\n" + krtn + "xeq END\n" +
                                            lbl("P2") + "key 32 82 54\nxeq END\n" + lbl("P3") + "key 31 33 82 54\n" +
                                            "key 73\n" + krtn) +
                                        "xeq P2\n",
       {{"display", "NONEXISTENT"}}},
      {"two programs called DUP", program(lbl("DUP") + "key 72\nxeq END\n" + lbl("DUP") + "key 73\nxeq END\n") +
                                      "xeq DUP\n",
       {{"x", "2"}}},
      {"a program called SIN", program(lbl("SIN") + "key 63\n" + krtn) + "key 74 82\nxeq SIN\n",
       {{"x", "5"}, {"y", "30"}}},
      {"XEQ IND with alpha data", program(lbl("ABC") + "key 53\n" + krtn) + abc + "key 32 31 82 72\n",
       {{"x", "8"}}},
      {"GTO IND with alpha data", program(lbl("ABC") + "key 53\n" + krtn) + abc + "key 31 34 31 82 72\n",
       {{"step", "01 LBL \"ABC\""}}},
      {"GTO .. ends the last program", program(lbl("A1") + "key 72\n") + "key 31 34 83 83\nkey 03\nkey 73\nkey 03\n",
       {{"step", "01 2"}}},  // the first step of the new program
  });
  // Control: the local label of the program the pointer stands in is found.
  tempfolder f;
  auto r = runlines(f.str(), program(lbl("P1") + "key 32 82 54\n" + krtn + "key 31 33 82 54\nkey 72\nxeq END\n") +
                                 "xeq P1\nshow x\n");
  EXPECT_EQ(plainvalue(shown(r.out, "x")), "1") << r.out;
}

// MOD has the sign of X; FRC keeps the sign; the domains of FACT,
// DEC, OCT and 0^0; P-R rounds the exact product.
TEST(Fidelity, FunctionsGiveTheHp41Results) {
  struct row {
    const char* name;
    std::string keys;
    const char* x;
    const char* display;
  } rows[] = {
      {"-7 MOD 3", keyin("-7") + "key 41\n" + keyin("3") + "xeq MOD\n", "2", nullptr},
      {"7 MOD -3", keyin("7") + "key 41\n" + keyin("-3") + "xeq MOD\n", "-2", nullptr},
      {"7 MOD 3", keyin("7") + "key 41\n" + keyin("3") + "xeq MOD\n", "1", nullptr},
      {"FRC -2.5", keyin("-2.5") + "xeq FRC\n", "-0.5", "-0.5000"},
      {"FRC -55.2 in FIX 4", keyin("-55.2") + "xeq FRC\n", "-0.2", "-0.2000"},
      {"FACT -1", keyin("-1") + "xeq FACT\n", "-1", "DATA ERROR"},
      {"FACT 2.5", keyin("2.5") + "xeq FACT\n", "2.5", "DATA ERROR"},
      {"FACT 5", keyin("5") + "xeq FACT\n", "120", nullptr},
      {"DEC 18", keyin("18") + "xeq DEC\n", "18", "DATA ERROR"},
      {"DEC 17", keyin("17") + "xeq DEC\n", "15", nullptr},
      {"OCT 2.5", keyin("2.5") + "xeq OCT\n", "2.5", "DATA ERROR"},
      {"OCT -8", keyin("-8") + "xeq OCT\n", "-10", nullptr},
      {"0^0", "key 82 41 82\nkey 31 12\n", "0", "DATA ERROR"},
      {"P-R at 120 degrees", keyin("120") + "key 41\n" + keyin("7.368616961E11") + "key 31 63\n",
       "-368430848100", nullptr},
  };
  std::vector<scriptcase> cases;
  for (const row& r : rows) {
    scriptcase c{r.name, r.keys, {{"x", r.x}}};
    if (r.display) c.shows.push_back({"display", r.display});
    cases.push_back(c);
  }
  runcases(cases);
}

// FS? and FC? of flags 36 to 43 answer from the modes; SF and CF of
// the system flags 30 to 55 are NONEXISTENT.
TEST(Fidelity, SystemFlagsAnswerFromTheModesAndRefuseSfAndCf) {
  const std::string fs = "key 31 54 ";
  runcases({
      {"RAD, FS? 43", "xeq RAD\n" + fs + "62 74\n", {{"display", "YES"}}},
      {"RAD, FS? 42", "xeq RAD\n" + fs + "62 73\n", {{"display", "NO"}}},
      {"GRAD, FS? 42", "xeq GRAD\n" + fs + "62 73\n", {{"display", "YES"}}},
      {"FIX, FS? 40", fs + "62 82\n", {{"display", "YES"}}},
      {"ENG 2, FS? 41", "key 31 74 73\n" + fs + "62 72\n", {{"display", "YES"}}},
      {"SCI 2, FS? 40", "key 31 73 73\n" + fs + "62 82\n", {{"display", "NO"}}},
      {"FIX 4, FS? 37", fs + "74 52\n", {{"display", "YES"}}},
      {"FIX 4, FS? 36", fs + "74 64\n", {{"display", "NO"}}},
      {"SF 48", "key 31 52 62 53\n", {{"display", "NONEXISTENT"}, {"annunciators", ""}, {"flag 48", "0"}}},
      {"SF 30", "key 31 52 74 82\n", {{"display", "NONEXISTENT"}, {"flag 30", "0"}}},
      {"SF 55", "key 31 52 63 63\n", {{"display", "NONEXISTENT"}}},
      {"CF 43 after RAD", "xeq RAD\nkey 31 53 62 74\n", {{"display", "NONEXISTENT"}, {"annunciators", "RAD"}}},
      {"SF 29", "key 31 52 73 54\n", {{"flag 29", "1"}}},
      {"SF 48 in a program", program("key 31 52 62 53\nkey 72\n") + krtn + "key 84\n",
       {{"display", "NONEXISTENT"}, {"x", "0"}}},
  });
}

// The alpha register keeps the rightmost 24 characters.
TEST(Fidelity, AlphaKeepsTheRightmostTwentyFourCharacters) {
  runcases({
      {"typing A to Z", text("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), {{"alpha", "CDEFGHIJKLMNOPQRSTUVWXYZ"}}},
      {"ARCL past 24", text("ABCDEFGHIJKLMNOPQRSTU") + "key 31 72 82\n" + keyin("12345") +
                           "key 33 82 72\nxeq ARCL\nkey 82 72\n",
       {{"alpha", "DEFGHIJKLMNOPQRSTU12345."}}},
      {"a text step past 24", program(text("ABCDEFGHIJKL") + "key 04\nkey 31 32\ntype MNOPQRSTUVWX\nkey 04\n" +
                                      "key 04\nkey 31 32\ntype YZ\nkey 04\n") +
                                  "key 31 43\nkey 84\n",
       {{"alpha", "CDEFGHIJKLMNOPQRSTUVWXYZ"}}},
  });
}

// ARCL appends X as the display shows it in the current mode.
TEST(Fidelity, ArclAppendsTheNumberAsTheDisplayShowsIt) {
  struct row {
    const char* x;
    const char* format;  // the keys of the format
    const char* alpha;
  } rows[] = {
      {"1.23E-5", "key 31 72 62\n", "1.2300E-5"}, {"0.5", "key 31 73 74\n", "5.000E-1"},
      {"123456", "key 31 73 74\n", "1.235E5"},    {"6.02E23", "key 31 73 74\n", "6.020E23"},
      {"2.5", "key 31 72 73\n", "2.50"},          {"2.5", "key 31 73 73\n", "2.50E0"},
      {"12345", "key 31 74 73\n", "12.3E3"},      {"-0.5", "key 31 72 82\n", "-1."},
      {"0", "key 31 72 62\n", "0.0000"},          {"99999.5", "key 31 72 82\n", "100000."},
  };
  std::vector<scriptcase> cases;
  for (const row& r : rows)
    cases.push_back({r.alpha, keyin(r.x) + "key 33 82 72\n" + r.format + "xeq CLA\nxeq ARCL\nkey 82 72\n",
                     {{"alpha", r.alpha}}});
  runcases(cases);
}

// SCI and ENG round into the exponent and never past the largest
// number; FIX keeps every value that rounds to a shown digit.
TEST(Fidelity, TheDisplayRoundsAsTheHp41Does) {
  struct row {
    const char* x;
    const char* format;
    const char* display;
    const char* expo;
  } rows[] = {
      {"9999999999", "key 31 73 62\n", "1.0000", "10"},
      {"9999999999", "key 31 74 73\n", "10.0", "09"},
      {"9.999999999E99", "key 31 73 62\n", "9.9999", "99"},
      {"9.99995", "key 31 73 62\n", "1.0000", "01"},
      {"0.5", "key 31 72 82\n", "1.", ""},
      {"0.00005", "key 31 72 62\n", "0.0001", ""},
      {"0.00004", "key 31 72 62\n", "4.0000", "-05"},
      {"-0.4", "key 31 72 82\n", "-4.", "-01"},
      {"123456", "key 31 73 74\n", "1.235", "05"},
      {"99999.6", "key 31 73 62\n", "1.0000", "05"},
      {"9.999999E22", "key 31 73 62\n", "1.0000", "23"},
      {"9999.9", "key 31 74 73\n", "10.0", "03"},
  };
  std::vector<scriptcase> cases;
  for (const row& r : rows)
    cases.push_back({std::string(r.x) + " " + r.display, keyin(r.x) + "key 41\n" + r.format,
                     {{"display", r.display}, {"expo", r.expo}}});
  runcases(cases);
}

// The top-row keys give the local letter labels in the LBL, GTO
// and XEQ prompts.
TEST(Fidelity, TopRowKeysGiveLetterLabelsInLabelPrompts) {
  runcases({
      {"LBL Σ+", "key 03\nkey 31 33 11\n", {{"step", "01 LBL A"}}},
      {"LBL shift Σ+", "key 03\nkey 31 33 31 11\n", {{"step", "01 LBL a"}}},
      {"LBL TAN", "key 03\nkey 31 33 25\n", {{"step", "01 LBL J"}}},
      {"XEQ 1/X in a program", "key 03\nkey 32 12\n", {{"step", "01 XEQ B"}}},
      {"GTO shift LOG in a program", "key 03\nkey 31 34 31 14\n", {{"step", "01 GTO d"}}},
      {"XEQ A from the keyboard", program("key 31 33 11\nkey 62\n" + std::string(krtn)) + "key 32 11\n",
       {{"x", "4"}}},
  });
}

// SST shows the error of the step it ran; RTN from the keyboard
// puts the pointer at step 00.
TEST(Fidelity, SstShowsItsErrorAndRtnGoesToStepZero) {
  const std::string prog = program("key 72\nkey 41\nkey 82\nkey 81\nkey 63\n") + krtn;
  runcases({
      {"SST onto ÷ by 0", prog + "key 35\nkey 35\nkey 35\nkey 35\n", {{"display", "DATA ERROR"}}},
      {"SST of a good step", prog + "key 35\n", {{"display", "1.0000"}}},
      {"RTN, then a step keyed", program("key 23\nkey 24\n") + krtn + "key 03\nkey 25\n",
       {{"step", "01 TAN"}}},
  });
}

// Configuration record 35 at 0 makes an indirect address use its
// integer part, as the HP-41 does with its ISG counters; at 1 (the default)
// the fraction names a column. An import with IND steps says so while
// record 35 is 1.
TEST(Fidelity, RecordThirtyFiveChoosesTheHp41IndirectAddress) {
  const std::string setup = keyin("42") + "key 33 72 82\n" + keyin("10.012") + "key 33 82 72\n";
  runcases({
      {"record 35 at 0", "config 35 0\n" + setup + "key 34 31 82 72\n", {{"x", "42"}}},
      {"record 35 at 1", "config 35 1\n" + setup + "key 34 31 82 72\n", {{"x", "0"}}},
      {"ISG counter as pointer", "config 35 0\n" + setup + "key 74\nkey 33 31 82 72\n", {{"reg 10", "3"}}},
  });
  tempfolder f, files(true);
  const std::string listing = files.file("ind.txt");
  {
    std::ofstream out(listing);
    out << "01 LBL \"P\"\n02 RCL IND 01\n03 END\n";
  }
  auto with = runlines(f.str(), "config 35 1\nimport " + listing + "\n");
  EXPECT_NE(with.out.find("record 35"), std::string::npos) << with.out;
  auto without = runlines(f.str(), "config 35 0\nimport " + listing + "\n");
  EXPECT_NE(without.out.find("imported"), std::string::npos) << without.out;
  EXPECT_EQ(without.out.find("record 35"), std::string::npos) << without.out;
}

}  // namespace
