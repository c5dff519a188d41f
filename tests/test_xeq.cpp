// XEQ by name: the run-mode table, the dictionary that program mode records
// from, program files and labels by name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "app/headless.h"
#include "session/startup.h"
#include "store/stores.h"
#include "base/textutil.h"
#include "input/xeq.h"
#include "program/xeqtable.h"
#include "tests/support.h"

using namespace zelvan;
using zelvan::testing::runlines;
using zelvan::testing::shown;
using zelvan::testing::plainvalue;
using folder = zelvan::testing::tempfolder;

namespace {

// The shipped dictionary as the first start writes it: name -> nparameter.
std::map<std::string, int> shippeddictionary() {
  // A first start needs an empty folder of its own, so the dictionary read below is the one
  // startup writes there.
  folder f;
  headless h;
  // The host is global and h is local to this function, so the previous host is kept here and put
  // back before h goes out of scope.
  platform* before = &current_host();
  set_host(&h);
  std::string err;
  std::map<std::string, int> d;
  // A failed start leaves the map empty; the test that uses it asserts on that before comparing
  // any name.
  if (startup(f.str(), err)) {
    store& s = db::function_dictionary;
    int kf = s.fieldindex("keycommand"), nf = s.fieldindex("nparameter");
    // Records count from 1. The stored name is stripped of trailing blanks so that it compares
    // equal to a plain command name. All reading has to happen before shutdown().
    for (int r = 1; r <= s.record_count(); ++r) d[rtrim(s.raw_in(r, kf))] = int(s.number_in(r, nf));
    shutdown();
  }
  set_host(before);
  return d;
}

}  // namespace

TEST(XeqTable, HoldsTheRunModeNamesOnce) {
  auto rows = xeq_table_rows();
  // The 220 names the run-mode table always had, the X-Functions' and Time module's added since,
  // and the 18 of the printer module.
  const char* const module_names[] = {"RCLFLAG", "STOFLAG", "PCLPS",  "EMDIRX",  "EMDIR",  "EMROOM",
                                      "ASROOM",  "FLSIZE",  "SAVEAS", "GETAS",   "GETKEYX", "ED",
                                      "SETDATE", "SETIME",  "T+X",    "CORRECT", "SETAF",  "RCLAF",
                                      "SETSW",   "RCLSW",   "RUNSW",  "STOPSW",  "XYZALM", "ALMCAT",
                                      "ALMNOW",  "RCLALM",  "CLALMA", "CLALMX",  "CLRALMS"};
  // The total is 220 + 29 + 18 = 267, so adding or dropping a table row means changing this sum as
  // well.
  EXPECT_EQ(rows.size(), 220u + std::size(module_names) + 18u);
  for (const char* n : module_names) EXPECT_NE(find_xeq_name(n), nullptr) << n;
  std::set<std::string> names;
  // insert().second is false for a name already in the set. The set holds strings, so two rows
  // with equal text clash even when their pointers differ.
  for (auto* r : rows) EXPECT_TRUE(names.insert(r->name).second) << r->name;
  // Lookup is exact: case and a longer or shorter name do not match.
  EXPECT_NE(find_xeq_name("SIN"), nullptr);
  // Trailing blanks are the exception to exact lookup: a padded name still finds its row.
  EXPECT_NE(find_xeq_name("SIN  "), nullptr);
  EXPECT_EQ(find_xeq_name("sin"), nullptr);
  EXPECT_EQ(find_xeq_name("SI"), nullptr);
  // GTO has a row for running steps, as the StepMatch cases show, but it is not a name that XEQ
  // finds.
  EXPECT_EQ(find_xeq_name("GTO"), nullptr);
  EXPECT_EQ(find_xeq_name("SIN")->keyboard_routine, routine_id::sine);
  // One row carries two routines. At the keyboard the comparison shows its answer, while in a
  // program it decides whether the next step is skipped, so the two fields must not be swapped.
  EXPECT_EQ(find_xeq_name("X<=Y?")->keyboard_routine, routine_id::show_x_le_y);
  EXPECT_EQ(find_xeq_name("X<=Y?")->step_routine, routine_id::skip_unless_x_le_y);
}

// The map lists the names that prompt for digits. A row whose name is absent from it must have
// width 0, so a new prompting function needs an entry here too.
TEST(XeqTable, PromptWidthsOfTheParameterNames) {
  const std::map<std::string, int> widths = {
      {"CAT", 1},  {"CF", 2},   {"DEL", 3},  {"DSE", 2},  {"ENG", 1},  {"FC?C", 2}, {"FC?", 2},
      {"FIX", 1},  {"FS?C", 2}, {"FS?", 2},  {"ISG", 2},  {"LBL", 2},  {"RCL", 2},  {"SCI", 1},
      {"SF", 2},   {"SREG", 2}, {"SIZE", 3}, {"ST+", 2},  {"ST-", 2},  {"ST*", 2},  {"ST/", 2},
      {"ST^", 2},  {"STO", 2},  {"TONE", 1}, {"VIEW", 2}, {"X<>", 2},  {"ARCL", 2}, {"ASTO", 2}};
  for (auto* r : xeq_table_rows()) {
    auto it = widths.find(r->name);
    EXPECT_EQ(r->parameter_digits, it == widths.end() ? 0 : it->second) << r->name;
  }
}

TEST(XeqTable, DictionaryHoldsEveryNameWithItsWidth) {
  auto d = shippeddictionary();
  ASSERT_FALSE(d.empty());
  // Every name XEQ knows, and every name the runner executes as a bare
  // step, is recorded as itself with the width of its prompt.
  for (const command_row& r : command_table()) {
    auto it = d.find(r.name);
    ASSERT_NE(it, d.end()) << r.name << " is missing from prgdictionary";
    // The width counts only for rows that XEQ knows; a row kept just for running steps must be
    // recorded with 0, whatever its parameter_digits holds.
    EXPECT_EQ(it->second, r.in_xeq_table ? r.parameter_digits : 0) << r.name;
  }
}

// One step text and the name of the row it must select.
struct matchcase {
  const char* step;
  const char* row;  // nullptr: no row
};

// An empty fixture that only carries the parameter, so each matchcase runs and fails as a test of
// its own.
class StepMatch : public ::testing::TestWithParam<matchcase> {};

TEST_P(StepMatch, FirstPrefixInRunOrder) {
  const matchcase& c = GetParam();
  const command_row* r = match_step_row(c.step);
  if (!c.row) {
    EXPECT_EQ(r, nullptr) << c.step << " matched " << (r ? r->name : "");
  } else {
    // ASSERT rather than EXPECT, because the next check dereferences r.
    ASSERT_NE(r, nullptr) << c.step;
    // Both names are C strings; wrapping one in std::string compares the text instead of the
    // addresses.
    EXPECT_EQ(std::string(r->name), c.row) << c.step;
  }
}

// Names that begin alike are the hard part: "STO 05" must give STO, but STOP and STOSTEP their own
// rows, and "X<> 05" gives X<> while "X<>Y" gives X<>Y. A row name followed directly by other text
// is no match, as "-X" shows. DEL and CAT take a prompt width above, yet have no row as steps.
INSTANTIATE_TEST_SUITE_P(
    Order, StepMatch,
    ::testing::Values(matchcase{"CLFLAGS", "CLFLAGS"}, matchcase{"CLFL", "CLFL"},
                      matchcase{"X<=NN?", "X<=NN?"}, matchcase{"X<NN?", "X<NN?"},
                      matchcase{"X<>Y", "X<>Y"}, matchcase{"X<> 05", "X<>"},
                      matchcase{"-", "-"}, matchcase{"- ", "-"}, matchcase{"-X", nullptr},
                      matchcase{"STO 05", "STO"}, matchcase{"STO", "STO"}, matchcase{"STOP", "STOP"},
                      matchcase{"STOSTEP", "STOSTEP"}, matchcase{"ST+ IND 05", "ST+"},
                      matchcase{"RCL 05", "RCL"}, matchcase{"RCLPTA", "RCLPTA"},
                      matchcase{"E^X-1", "E^X-1"}, matchcase{"E^X", "E^X"},
                      matchcase{"ENTER^", "ENTER^"}, matchcase{"ENTER", "ENTER"},
                      matchcase{"END", "END"}, matchcase{"RTN", "RTN"}, matchcase{"DATE+", "DATE+"},
                      matchcase{"LN1+X", "LN1+X"}, matchcase{"SIGN", "SIGN"}, matchcase{"SIN", "SIN"},
                      matchcase{"GTO 01", "GTO"}, matchcase{"XEQ \"A\"", "XEQ"},
                      matchcase{"DEL 005", nullptr}, matchcase{"CLP", nullptr},
                      matchcase{"CAT 2", nullptr}, matchcase{"PEEK", nullptr},
                      matchcase{"", nullptr}));

// --- by keystrokes -------------------------------------------------------------

TEST(Xeq, RunModeRunsTheFunction) {
  folder f;
  // The keys enter 20 for SQRT and then 10 for LOG, giving 4.472135955 and 1.
  auto r = runlines(f.str(), "key 73 82\nxeq SQRT\nshow x\nkey 72 82\nxeq LOG\nshow x\n");
  ASSERT_EQ(r.status, 0) << r.err;
  // shown() gives the last value printed under a name, here the one after LOG; the earlier square
  // root has to be searched for in the whole output.
  EXPECT_EQ(plainvalue(shown(r.out, "x")), "1");
  EXPECT_NE(r.out.find("x: 4.4721359550000\n"), std::string::npos) << r.out;
}

// Program mode records one step per entry. A known function is stored as itself, an unknown name
// becomes a quoted global label, and a single letter such as A or c becomes an unquoted local
// label. LBL and GTO follow the same quoting.
TEST(Xeq, ProgramModeRecordsNamesAndLabels) {
  folder f;
  auto r = runlines(f.str(),
                    "key 03\n"
                    "xeq SIN\nshow step\n"
                    "xeq FOO\nshow step\n"
                    "xeq A\nshow step\n"
                    "key 31 33 04\ntype c\nkey 04\nshow step\n"
                    "key 31 34 04\ntype BAR\nkey 04\nshow step\n"
                    "key 31 33 04\ntype BAR\nkey 04\nshow step\n"
                    "xeq STO\nshow step\nkey 72 73\nshow step\n"
                    "xeq\nshow step\n"
                    "show prog\n");
  ASSERT_EQ(r.status, 2);  // the bare "xeq" line is malformed: everything before it ran
  EXPECT_NE(r.out.find("step: 01 SIN\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("step: 02 XEQ \"FOO\"\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("step: 03 XEQ A\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("step: 04 LBL c\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("step: 05 GTO \"BAR\"\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("step: 06 LBL \"BAR\"\n"), std::string::npos) << r.out;
  // STO waits for two digits, so the step first shows an open prompt. Keys 72 and 73 type 1 and 2,
  // which complete step 07 in place instead of adding step 08.
  EXPECT_NE(r.out.find("step: 07 STO _\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("step: 07 STO 12\n"), std::string::npos) << r.out;
}

TEST(Xeq, EmptyNameOnlyClosesThePrompt) {
  folder f;
  // Key 32 opens XEQ, and the two presses of 04 open and close alpha with nothing typed. The later
  // key 61 is plus: it adds the 1 in X to the 0 in Y, which shows that the keyboard is back to
  // normal.
  auto r = runlines(f.str(), "key 72\nkey 32 04 04\nshow x\nshow state entrandopar\nshow state inxeq\nkey 61\nshow x\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(shown(r.out, "state entrandopar"), "NO");
  EXPECT_EQ(shown(r.out, "state inxeq"), "false");
  EXPECT_EQ(plainvalue(shown(r.out, "x")), "1");
}

TEST(Xeq, AonLeavesAlphaModeOn) {
  folder f;
  // Entering a name uses alpha mode itself, so closing the prompt must not undo what AON has just
  // set. The mode, the annunciator and flag 48 have to agree.
  auto r = runlines(f.str(), "xeq AON\nshow state alphamode\nshow annunciators\nshow flag 48\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(shown(r.out, "state alphamode"), "true");
  EXPECT_EQ(shown(r.out, "annunciators"), "ALPHA");
  EXPECT_EQ(shown(r.out, "flag 48"), "1");
}

TEST(Xeq, UnknownNameIsNonexistent) {
  folder f;
  // With a fresh folder, FOO is neither a function, a label nor a file. The calculator reports
  // that on its display; the script itself still ends with status 0.
  auto r = runlines(f.str(), "xeq FOO\nshow display\nshow state hayerror\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(shown(r.out, "display"), "NONEXISTENT");
}

TEST(Xeq, ProgramFileRunsFromItsFirstStep) {
  folder f(true);
  std::filesystem::create_directories(f.p / "programs");
  {
    // Binary mode keeps the CR LF line ends exactly as written on any platform. The inner block
    // closes the stream, so the file is complete before the calculator reads it.
    std::ofstream o(f.file("programs/foo.prg"), std::ios::binary);
    o << "LBL \"FOO\"\r\n7\r\nENTER^\r\n6\r\n*\r\nRTN\r\n";
  }
  // The name FOO finds foo.prg despite its case. Its steps become program memory without their
  // line ends, and running them computes 7 * 6 = 42.
  auto r = runlines(f.str(), "xeq FOO\nshow x\nshow prog\nshow state nameprog\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(plainvalue(shown(r.out, "x")), "42");
  EXPECT_NE(r.out.find("prog:\n01 LBL \"FOO\"\n02 7\n03 ENTER^\n04 6\n05 *\n06 RTN\n"), std::string::npos) << r.out;
  EXPECT_EQ(shown(r.out, "state nameprog"), "FOO");
}

TEST(Xeq, WorkingFolderFileWinsOverPrograms) {
  folder f(true);
  std::filesystem::create_directories(f.p / "programs");
  { std::ofstream(f.file("programs/TWO.PRG")) << "1\n"; }
  { std::ofstream(f.file("Two.prg")) << "2\n"; }
  // The file in programs spells the name exactly and the one in the working folder does not, so a
  // result of 2 shows that the place outranks the spelling.
  auto r = runlines(f.str(), "xeq TWO\nshow x\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(shown(r.out, "x"), "2");
}

TEST(Xeq, NamesThatArePathsReachNoFile) {
  folder f(true);
  std::filesystem::create_directories(f.p / "programs");
  // A program outside both folders, and one in a subfolder.
  std::string outside = f.str() + "-outside";
  // This folder sits beside the test's folder, where a name starting with "../" would lead.
  std::filesystem::create_directories(outside);
  { std::ofstream(outside + "/EVIL.prg") << "666\n"; }
  std::filesystem::create_directories(f.p / "programs/sub");
  { std::ofstream(f.file("programs/sub/IN.prg")) << "5\n"; }
  EXPECT_EQ(programfile("../" + std::filesystem::path(outside).filename().string() + "/EVIL"), "");
  // The 1 keyed first is a marker: had either program run, X would hold 666 or 5 instead.
  auto r = runlines(f.str(), "key 72\nxeq ..\nshow display\nxeq SUB:IN\nshow display\nshow x\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(shown(r.out, "display"), "NONEXISTENT");
  EXPECT_EQ(shown(r.out, "x"), "1");
  // The sibling folder is not inside f, so the test removes it itself.
  std::filesystem::remove_all(outside);
}

TEST(Xeq, LinksToProgramsOutsideTheFolderAreNotFollowed) {
  folder f(true);
  namespace fs = std::filesystem;
  fs::create_directories(f.p / "programs");
  std::string outside = f.str() + "-outside";
  fs::create_directories(outside);
  { std::ofstream(outside + "/EVIL.prg") << "666\n"; }
  { std::ofstream(f.file("programs/REAL.prg")) << "5\n"; }
  // One link goes into each of the two folders searched for programs, since both lookups have to
  // refuse a target outside.
  fs::create_symlink(outside + "/EVIL.prg", f.p / "programs/EVIL.prg");
  fs::create_symlink(outside + "/EVIL.prg", f.p / "EVIL2.prg");
  // A link that stays inside the folder is as good as the file.
  fs::create_symlink("REAL.prg", f.p / "programs/ALIAS.prg");
  EXPECT_EQ(programfile("EVIL"), "") << "not started: no folder yet";
  auto r = runlines(f.str(), "key 72\nxeq EVIL\nshow display\nxeq EVIL2\nshow display\nshow x\n"
                             "xeq ALIAS\nshow x\nshow prog\n");
  ASSERT_EQ(r.status, 0) << r.err;
  // X still holds the keyed 1 after both refusals, so neither link's 666 was run.
  EXPECT_NE(r.out.find("display: NONEXISTENT\ndisplay: NONEXISTENT\nx: 1\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("x: 5\nprog:\n01 5\n"), std::string::npos) << r.out;
  fs::remove_all(outside);
}

TEST(Xeq, UnreadableProgramFileLeavesMemoryAlone) {
  folder f(true);
  std::filesystem::create_directories(f.p / "programs");
  // A folder named like a program file cannot be read as one.
  std::filesystem::create_directories(f.p / "BAD.prg");
  // SIN and COS are recorded first so that there is a program to lose. A load that cleared memory
  // before it had read the file would leave the listing empty.
  auto r = runlines(f.str(), "key 03\nxeq SIN\nxeq COS\nkey 03\nxeq BAD\nshow prog\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("prog:\n01 SIN\n02 COS\n"), std::string::npos) << r.out;
}

TEST(Xeq, ProgramFileRefusedWithSeveralInstances) {
  folder f(true);
  std::filesystem::create_directories(f.p / "programs");
  { std::ofstream(f.file("programs/P.prg")) << "9\n"; }
  // The instances running on the folder are what the refusal goes by.
  ASSERT_EQ(runlines(f.str(), "key 03\nxeq SIN\nkey 03\n").status, 0);
  // This lock stands for a second running instance. It is held until the end of the test, so it
  // covers the run below.
  instancelock other(f.str());
  ASSERT_TRUE(other.held()) << other.failure();
  // A refusal must leave the recorded SIN in place and X at 0 rather than 9, and must still close
  // the name entry, hence the check on alpha mode.
  auto r = runlines(f.str(), "xeq P\nshow prog\nshow state alphamode\nshow x\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("prog:\n01 SIN\n"), std::string::npos) << r.out;
  EXPECT_EQ(shown(r.out, "state alphamode"), "false");
  EXPECT_EQ(shown(r.out, "x"), "0");
}

TEST(Xeq, NameAsGlobalLabelRunsAndStopsOnItsReturn) {
  folder f;
  // The keys record 01 LBL "AB", 02 3, 03 RTN, 04 1. X ending as 3 shows that step 04 did not run,
  // and the pointer rests on the RTN that stopped the program.
  auto r = runlines(f.str(),
                    "key 03\nkey 31 33 04\ntype AB\nkey 04\nkey 74\nkey 31 43\nkey 72\nkey 03\n"
                    "xeq AB\nshow x\nshow step\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(shown(r.out, "x"), "3");
  EXPECT_EQ(shown(r.out, "step"), "03 RTN");
}

// A global label is the one nearest the bottom of program memory, wherever
// the pointer stands.
TEST(Xeq, GtoByNameFindsTheLowestLabel) {
  folder f;
  // The program is 01 LBL "ABC", 02 LBL "ABCD", 03 LBL "ABC". The second GTO starts from step 03
  // itself; a search that went on from the pointer and wrapped round would land on 01.
  auto r = runlines(f.str(),
                    "key 03\nkey 31 33 04\ntype ABC\nkey 04\nkey 31 33 04\ntype ABCD\nkey 04\n"
                    "key 31 33 04\ntype ABC\nkey 04\nkey 03\n"
                    "key 31 34 04\ntype ABC\nkey 04\nshow step\n"
                    "key 31 34 04\ntype ABC\nkey 04\nshow step\n"
                    "key 31 34 04\ntype XY\nkey 04\nshow display\nkey 44\nshow step\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("step: 03 LBL \"ABC\"\nstep: 03 LBL \"ABC\"\n"), std::string::npos) << r.out;
  EXPECT_EQ(shown(r.out, "display"), "NONEXISTENT");
}

TEST(Xeq, SeedMakesRandReproducible) {
  folder f;
  // The same seed, 1, is given twice, and X is shown after each SEED and each RAND, which makes
  // four lines.
  auto r = runlines(f.str(), "key 72\nxeq SEED\nshow x\nxeq RAND\nshow x\nkey 72\nxeq SEED\nshow x\nxeq RAND\nshow x\n");
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> xs;
  std::istringstream in(r.out);
  for (std::string l; std::getline(in, l);) xs.push_back(l);
  ASSERT_EQ(xs.size(), 4u);
  EXPECT_EQ(xs[0], xs[2]);
  EXPECT_EQ(xs[1], xs[3]);
  // The random number must differ from what SEED left in X; otherwise a RAND that did nothing
  // would pass the two checks above.
  EXPECT_NE(xs[0], xs[1]);
  // substr(3) skips the "x: " that precedes the number.
  double v = std::stod(xs[1].substr(3));
  EXPECT_GE(v, 0);
  EXPECT_LT(v, 1);
}

TEST(Xeq, ClearAllByName) {
  folder f;
  // Each item is first given a value to lose: 1 in Y, 2 in X, 2 in register 05, flag 01 set, five
  // decimals in a format other than FIX, and AB in alpha.
  auto r = runlines(f.str(),
                    "key 72\nkey 41\nkey 73\nkey 33 82 63\nkey 31 52 82 72\nkey 31 73 63\nkey 04\ntype AB\nkey 04\n"
                    "xeq CL*\nshow x\nshow y\nshow l\nshow alpha\nshow reg 05\nshow flag 1\nshow state numdec\n"
                    "show state fix\n");
  ASSERT_EQ(r.status, 0) << r.err;
  // Clearing the display format means going back to FIX with 4 decimals, not to 0. Comparing the
  // whole output also catches any extra line.
  EXPECT_EQ(r.out, "x: 0\ny: 0\nl: 0\nalpha: \nreg 05: 0\nflag 1: 0\nstate numdec: 4\nstate fix: true\n");
}

TEST(Xeq, ClflagsStepClearsTheFlags) {
  folder f;
  // Flag 04 is set, then CLFLAGS is recorded and run as a program step: RTN in run mode moves the
  // pointer back to the top and key 84 starts the program. This takes the step's route, not the
  // keyboard's.
  auto r = runlines(f.str(), "key 31 52 82 62\nkey 03\nxeq CLFLAGS\nkey 03\nkey 31 43\nkey 84\nshow flag 4\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(shown(r.out, "flag 4"), "0");
}
