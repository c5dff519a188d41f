// Program memory edited as an HP-41 owner edits it, with three programs in
// memory: each numbered from 01 with a step 00 of its own, the pointer
// moved inside the current program, the commands that act at once in
// program mode, CLP of one program, local labels on the top two rows,
// key codes that name no key, and catalogues that run, stop and step.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/observe.h"
#include "state/instance.h"

using zelvan::testing::calcfolder;
using zelvan::testing::shown;
using zelvan::testing::shownat;

namespace {

// P1: records 1-3, P2: 4-7, P3 (the last, closed by the .END.): 8-11.
const std::vector<std::string> kthree = {"LBL \"P1\"", "SIN", "END",          "LBL \"P2\"", "COS", "TAN",
                                         "END",        "LBL \"P3\"", "5", "LBL A",     "RTN"};

const char* const kthreelisted =
    "prog:\n"
    "01 LBL \"P1\"\n02 SIN\n03 END\n"
    "01 LBL \"P2\"\n02 COS\n03 TAN\n04 END\n"
    "01 LBL \"P3\"\n02 5\n03 LBL A\n04 RTN\n";

// The lines of "show prog" in a script's output, up to the next line that
// is no step.
std::string progsection(const std::string& out) {
  size_t p = out.rfind("prog:\n");
  if (p == std::string::npos) return "<no prog>";
  std::istringstream in(out.substr(p + 6));
  std::string r = "prog:\n";
  for (std::string l; std::getline(in, l);) {
    if (l.size() < 3 || !std::isdigit(static_cast<unsigned char>(l[0])) || l.find(": ") != std::string::npos) break;
    r += l + "\n";
  }
  return r;
}

}  // namespace

TEST(ProgramEditing, EveryProgramIsNumberedFromOne) {
  calcfolder f;
  f.setprogram(kthree, 5);
  // Keying a step after P2's END opens a step 01 of the program after it.
  auto r = f.run("show prog\nkey 03\nshow step\nkey 31 34 83 82 82 74\nkey 35\nshow step\nkey 04\ntype A\nshow display\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(progsection(r.out), kthreelisted);
  EXPECT_EQ(shownat(r.out, "step", 0), "02 COS");
  EXPECT_EQ(shownat(r.out, "step", 1), "04 END");
  EXPECT_EQ(shown(r.out, "display"), "01 A_");
}

TEST(ProgramEditing, ThePointerStaysInsideTheCurrentProgram) {
  struct row {
    int at;            // record the pointer starts on (0: the top of memory)
    const char* keys;  // in program mode
    const char* step;  // the step shown afterwards
  } rows[] = {
      {5, "35", "03 TAN"},
      // SST from the last step shows the END, then step 00, then step 01.
      {6, "35", "04 END"},
      {7, "35", "00 REG 999"},
      {7, "35 35", "01 LBL \"P2\""},
      // BST from 01 shows step 00, then the program's END.
      {4, "31 35", "00 REG 999"},
      {4, "31 35 31 35", "04 END"},
      {1, "31 35", "00 REG 999"},
      {1, "31 35 31 35", "03 END"},
      // The last program ends at the last step of memory.
      {11, "35", "00 REG 999"},
      {11, "35 35", "01 LBL \"P3\""},
      {8, "31 35 31 35", "04 RTN"},
      // GTO . nnn counts inside the current program; 000 is its step 00,
      // past its last step it stops there.
      {6, "31 34 83 82 82 82", "00 REG 999"},
      {6, "31 34 83 82 82 73", "02 COS"},
      {5, "31 34 83 82 82 54", "04 END"},
      {9, "31 34 83 82 82 73", "02 5"},
      {0, "31 34 83 82 82 74", "03 END"},
      // GTO . and a global name goes there, in whichever program.
      {2, "31 34 83 04\ntype P3\nkey 04", "01 LBL \"P3\""},
      // From step 00 a GTO to the label on step 01 shows step 01.
      {4, "31 35 31 34 83 04\ntype P2\nkey 04", "01 LBL \"P2\""},
      // The shift in the GTO . prompt is no IND: the name still works.
      {2, "31 34 83 31 04\ntype P2\nkey 04", "01 LBL \"P2\""},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(std::to_string(r.at) + ": " + r.keys);
    calcfolder f;
    f.setprogram(kthree, r.at);
    auto out = f.run(std::string("key 03\nkey ") + r.keys + "\nshow step\nshow prog\n");
    ASSERT_EQ(out.status, 0) << out.err;
    EXPECT_EQ(shown(out.out, "step"), r.step) << out.out;
    // None of these records a step.
    EXPECT_EQ(progsection(out.out), kthreelisted);
  }
}

TEST(ProgramEditing, BackArrowAndDelKeepToTheProgram) {
  struct row {
    int at;
    const char* keys;
    const char* step;
    std::vector<std::string> left;  // program memory afterwards
  } rows[] = {
      // Back-arrow on step 01 deletes it and shows step 00.
      {4, "44", "00 REG 999", {"LBL \"P1\"", "SIN", "END", "COS", "TAN", "END", "LBL \"P3\"", "5", "LBL A", "RTN"}},
      {6, "44", "02 COS", {"LBL \"P1\"", "SIN", "END", "LBL \"P2\"", "COS", "END", "LBL \"P3\"", "5", "LBL A", "RTN"}},
      // DEL 009 from COS stops before P2's END; DEL 001 deletes one step.
      {5, "xeq DEL\nkey 82 82 54", "01 LBL \"P2\"",
       {"LBL \"P1\"", "SIN", "END", "LBL \"P2\"", "END", "LBL \"P3\"", "5", "LBL A", "RTN"}},
      {9, "xeq DEL\nkey 82 82 72", "01 LBL \"P3\"",
       {"LBL \"P1\"", "SIN", "END", "LBL \"P2\"", "COS", "TAN", "END", "LBL \"P3\"", "LBL A", "RTN"}},
      // In the last program DEL runs to the end of memory.
      {10, "xeq DEL\nkey 82 82 54", "02 5", {"LBL \"P1\"", "SIN", "END", "LBL \"P2\"", "COS", "TAN", "END", "LBL \"P3\"", "5"}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(std::to_string(r.at) + ": " + r.keys);
    calcfolder f;
    f.setprogram(kthree, r.at);
    std::string keys = r.keys;
    if (keys.rfind("xeq", 0) != 0) keys = "key " + keys;
    auto out = f.run("key 03\n" + keys + "\nshow step\n");
    ASSERT_EQ(out.status, 0) << out.err;
    EXPECT_EQ(shown(out.out, "step"), r.step) << out.out;
    EXPECT_EQ(f.steps(), r.left);
  }
}

TEST(ProgramEditing, CommandsOnMemoryActAtOnceInProgramMode) {
  struct row {
    const char* keys;
    const char* display;  // what shows afterwards ("" not checked)
  } rows[] = {
      {"xeq SIZE\nkey 82 74 63", "02 COS"},
      {"xeq PACK", ""},
      {"xeq CAT\nkey 74", ""},
      {"key 31 41 72", "LBL \"P1\""},  // the CATALOG key: CAT 1 runs
      {"xeq CAT\nkey 63", "02 COS"},     // CAT 5 lists nothing
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.keys);
    calcfolder f;
    f.setprogram(kthree, 5);
    auto out = f.run(std::string("key 03\n") + r.keys + "\nshow display\nshow prog\n");
    ASSERT_EQ(out.status, 0) << out.err;
    if (*r.display) EXPECT_EQ(shown(out.out, "display"), r.display) << out.out;
    EXPECT_EQ(progsection(out.out), kthreelisted);
  }
  // SIZE acted: 35 registers.
  calcfolder f;
  f.setprogram(kthree, 5);
  auto out = f.run("key 03\nxeq SIZE\nkey 82 74 63\nkey 03\nxeq SIZE?\nshow x\n");
  EXPECT_VALUE(shown(out.out, "x"), "35");
}

TEST(ProgramEditing, ClpClearsOneProgram) {
  const std::vector<std::string> p1 = {"LBL \"P1\"", "SIN", "END"};
  const std::vector<std::string> p2 = {"LBL \"P2\"", "COS", "TAN", "END"};
  const std::vector<std::string> p3 = {"LBL \"P3\"", "5", "LBL A", "RTN"};
  auto join = [](std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> v;
    for (auto& p : parts) v.insert(v.end(), p.begin(), p.end());
    return v;
  };
  struct row {
    int at;
    const char* keys;
    std::vector<std::string> left;
    const char* display;
  } rows[] = {
      // By name, in run and in program mode; the pointer keeps its step.
      {2, "xeq CLP\nkey 04\ntype P2\nkey 04", join({p1, p3}), "0.0000"},
      {9, "key 03\nxeq CLP\nkey 04\ntype P1\nkey 04", join({p2, p3}), "02 5"},
      // No name: the current program.
      {9, "xeq CLP\nkey 04 04", join({p1, p2}), "0.0000"},
      {5, "key 03\nxeq CLP\nkey 04 04", join({p1, p3}), "00 REG 999"},
      {1, "key 03\nxeq CLP\nkey 04 04", join({p2, p3}), "00 REG 999"},
      // A name that no program has changes nothing.
      {5, "xeq CLP\nkey 04\ntype P9\nkey 04", kthree, "NONEXISTENT"},
      // Back-arrow leaves the prompt; digits and the shift have no part in it.
      {5, "xeq CLP\nkey 72 31 44", kthree, "0.0000"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.keys);
    calcfolder f;
    f.setprogram(kthree, r.at);
    auto out = f.run(std::string(r.keys) + "\nshow display\n");
    ASSERT_EQ(out.status, 0) << out.err;
    EXPECT_EQ(f.steps(), r.left);
    EXPECT_EQ(shown(out.out, "display"), r.display) << out.out;
  }
  // The prompt itself, and the refusal while another instance runs.
  calcfolder f;
  f.setprogram(kthree, 5);
  auto out = f.run("xeq CLP\nshow display\nkey 04\ntype P2\nshow display\n");
  EXPECT_EQ(shownat(out.out, "display", 0), "CLP _");
  EXPECT_EQ(shownat(out.out, "display", 1), "CLP P2_");
  {
    zelvan::instancelock other(f.str());
    ASSERT_TRUE(other.held()) << other.failure();
    f.run("xeq CLP\nkey 04\ntype P2\nkey 04\n");
  }
  EXPECT_EQ(f.steps(), kthree);
}

TEST(ProgramEditing, UserModeLooksForLocalLabelsOnTheTopRowsOnly) {
  calcfolder f;
  f.setprogram({"LBL \"R\"", "42", "RTN", "LBL A", "99", "RTN", "END", "LBL B", "77", "RTN"}, 1);
  struct row {
    const char* keys;  // after USER
    const char* x;     // X afterwards
  } rows[] = {
      {"52 41", "7"},        // 7 is a digit, LBL "R" or not
      {"11", "99"},          // A runs LBL A
      {"72 41 73 21", "1"},  // X<>Y, no LBL F
      {"72 41 73 12", "77"}, // B runs LBL B, in whichever program for now
      {"72 41 73 51", "-1"}, // − is −: no label Q is looked for
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.keys);
    auto out = f.run(std::string("key 02\nkey ") + r.keys + "\nshow x\nkey 02\n");
    ASSERT_EQ(out.status, 0) << out.err;
    EXPECT_VALUE(shown(out.out, "x"), r.x);
  }
}

TEST(ProgramEditing, KeyCodesThatNameNoKey) {
  struct row {
    const char* x;
    const char* display;  // after PASN
    bool assigned;
  } rows[] = {
      {"16", "KEYCODE ERR", false}, {"31", "KEYCODE ERR", false}, {"1", "KEYCODE ERR", false},
      {"85", "KEYCODE ERR", false}, {"-90", "KEYCODE ERR", false}, {"-25", "-25.0000", true},
      {"15", "15.0000", true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.x);
    calcfolder f;
    auto out = f.run("key 04\ntype SIN\nkey 04\nkey " + zelvan::testing::numberkeys(r.x) +
                     "\nxeq PASN\nshow display\nkey 44\nkey 31 41 64\nshow display\nshow expo\n");
    ASSERT_EQ(out.status, 0) << out.err;
    EXPECT_EQ(shownat(out.out, "display", 0), r.display);
    if (r.assigned) {
      EXPECT_EQ(shownat(out.out, "display", 1), "SIN");
      EXPECT_EQ(shown(out.out, "expo"), r.x);
    } else {
      EXPECT_EQ(shownat(out.out, "display", 1), "CAT EMPTY");
    }
  }
}

TEST(ProgramEditing, TheExponentAfterTenDigits) {
  struct row {
    const char* keys;
    const char* step;
  } rows[] = {
      {"72 73 74 62 63 64 52 53 54 72 43 73", "1234567891E2"},
      {"72 73 74 62 63 64 52 53 54 72 43 73 42", "1234567891E-2"},
      {"72 43 73 74 62", "1E34"},  // the exponent's last two digits, as in run mode
      {"72 83 63 43 74", "1.5E3"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.keys);
    calcfolder f;
    auto out = f.run(std::string("key 03\nkey ") + r.keys + "\nkey 41\nkey 03\nshow prog\nkey " + r.keys +
                     "\nkey 41\nshow x\n");
    ASSERT_EQ(out.status, 0) << out.err;
    EXPECT_EQ(progsection(out.out), std::string("prog:\n01 ") + r.step + "\n02 ENTER^\n");
    // Run mode takes the same number.
    EXPECT_EQ(zelvan::testing::valueof(shown(out.out, "x")), zelvan::testing::valueof(r.step));
  }
}

TEST(ProgramEditing, CatalogueOneRunsStopsAndSteps) {
  calcfolder f;
  f.setprogram(kthree, 2);
  auto out = f.run(
      "key 31 41 72\nshow display\ntick getkey\nshow display\ntick getkey\nshow display\n"
      // R/S stops it: the pause passes without a change.
      "key 84\ntick getkey\nshow display\n"
      // SST and BST step through it; R/S runs it on to the end.
      "key 35\nshow display\nkey 31 35\nkey 31 35\nshow display\nkey 84\ntick getkey\ntick getkey\nshow display\n"
      "tick getkey\nshow display\ntick getkey\nshow display\ntick getkey\nshow display\n");
  ASSERT_EQ(out.status, 0) << out.err;
  // P1's label and END, P2's label (stopped), P2's END (SST), P1's END (two
  // BST), then on from there.
  const std::vector<std::string> want = {"LBL \"P1\"", "END", "LBL \"P2\"", "LBL \"P2\"", "END",
                                         "END",        "END", "LBL \"P3\"", ".END. REG 999"};
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(shownat(out.out, "display", int(i)), want[i]) << out.out;
  // After the last entry the display is X again.
  EXPECT_EQ(shownat(out.out, "display", -1), "0.0000") << out.out;

  // Stopped on an entry and left with back-arrow, the program pointer is on
  // that step.
  out = f.run("key 31 41 72\ntick getkey\ntick getkey\ntick getkey\nkey 84\nkey 44\nshow display\nkey 03\nshow step\n");
  EXPECT_EQ(shownat(out.out, "display", 0), "0.0000");
  EXPECT_EQ(shown(out.out, "step"), "04 END");
  // Other keys do nothing while it is on show.
  out = f.run("key 31 41 72\nkey 23\nshow display\nkey 44\nshow display\n");
  EXPECT_EQ(shownat(out.out, "display", 0), "LBL \"P1\"");
  EXPECT_EQ(shownat(out.out, "display", 1), "0.0000");

  // Nothing to list.
  calcfolder empty;
  out = empty.run("key 31 41 72\nshow display\n");
  EXPECT_EQ(shown(out.out, "display"), "CAT EMPTY");
}

TEST(ProgramEditing, ListingsAreNumberedProgramByProgram) {
  calcfolder f;
  f.setprogram(kthree, 1);
  const std::string path = f.file("three.txt");
  auto out = f.run("export " + path + "\n");
  ASSERT_EQ(out.status, 0) << out.err;
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(),
            "01 LBL \"P1\"\n02 SIN\n03 END\n"
            "01 LBL \"P2\"\n02 COS\n03 TAN\n04 END\n"
            "01 LBL \"P3\"\n02 5\n03 LBL A\n04 RTN\n05 END\n");
  // Read back step for step (the listing's closing END is a step).
  calcfolder g;
  out = g.run("import " + path + "\nshow prog\n");
  ASSERT_EQ(out.status, 0) << out.err;
  std::vector<std::string> want = kthree;
  want.push_back("END");
  EXPECT_EQ(g.steps(), want);
  EXPECT_EQ(progsection(out.out), std::string(kthreelisted) + "05 END\n");
}
