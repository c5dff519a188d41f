// Program memory: the step display, inserting and deleting, moving the
// pointer, labels, DEL, CLP, and memory that survives a restart.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/headless.h"
#include "session/startup.h"
#include "store/stores.h"
#include "state/programmemory.h"
#include "program/labels.h"
#include "program/progfiles.h"
#include "program/editing.h"
#include "tests/observe.h"

using namespace zelvan;
using zelvan::testing::runlines;
using zelvan::testing::shown;
using folder = zelvan::testing::tempfolder;
using zelvan::testing::calcfolder;
using zelvan::testing::shownat;

namespace {

std::string listing(const std::vector<std::string>& steps) {
  std::string s = "prog:\n";
  for (size_t i = 0; i < steps.size(); ++i) s += (i < 9 ? "0" : "") + std::to_string(i + 1) + " " + steps[i] + "\n";
  return s;
}

// The lines of a script that key a program of number steps 1 ... n.
std::string keynumbers(int n) {
  std::string s;
  for (int i = 1; i <= n; ++i) {
    std::string d = std::to_string(i);
    for (char c : d) {
      static const char* k[] = {"82", "72", "73", "74", "62", "63", "64", "52", "53", "54"};
      s += std::string("key ") + k[c - '0'] + "\n";
    }
    s += "key 41\n";  // ENTER^ ends each number
  }
  return s;
}

class Memory : public ::testing::Test {
 protected:
  void SetUp() override {
    before_ = &current_host();
    set_host(&h_);
    std::string err;
    ASSERT_TRUE(startup(f_.str(), err)) << err;
    db::beginop();
  }
  void TearDown() override {
    db::commitop();
    shutdown();
    set_host(before_);
  }
  std::vector<std::string> steps() {
    std::vector<std::string> v;
    for (int r = 1; r <= stepcount(); ++r) {
      EXPECT_EQ(db::program.number_in(r, db::program.fieldindex("step")), r);
      v.push_back(steplinetext(r));
    }
    return v;
  }
  folder f_;
  headless h_;
  platform* before_ = nullptr;
};

}  // namespace

TEST_F(Memory, InsertAfterThePointerRenumbers) {
  replaceprogram({"A", "B", "C"});
  EXPECT_EQ(pointerstep(), 1);
  insertstep("X<>Y");
  EXPECT_EQ(steps(), (std::vector<std::string>{"A", "X<>Y", "B", "C"}));
  EXPECT_EQ(pointerstep(), 2);
  db::program.go(4);
  insertstep("END");
  EXPECT_EQ(steps(), (std::vector<std::string>{"A", "X<>Y", "B", "C", "END"}));
  EXPECT_EQ(pointerstep(), 5);
  // Before the first step the new step becomes step 1.
  db::program.go(6);
  EXPECT_EQ(steptext(), "00 REG 999");
  insertstep("TOP");
  EXPECT_EQ(steps(), (std::vector<std::string>{"TOP", "A", "X<>Y", "B", "C", "END"}));
  EXPECT_EQ(steptext(), "01 TOP");
}

TEST_F(Memory, DeleteRenumbersAndMovesBack) {
  replaceprogram({"A", "B", "C", "D"});
  db::program.go(3);
  deletesteps(1);
  EXPECT_EQ(steps(), (std::vector<std::string>{"A", "B", "D"}));
  EXPECT_EQ(pointerstep(), 2);
  db::program.go(1);
  deletesteps(1);
  EXPECT_EQ(steps(), (std::vector<std::string>{"B", "D"}));
  // Step 01 deleted: the pointer stands at step 00.
  EXPECT_EQ(steptext(), "00 REG 999");
  db::program.go(1);
  deletesteps(5);
  EXPECT_TRUE(steps().empty());
  EXPECT_EQ(steptext(), "00 REG 999");
  // Inserting after deletions keeps step numbers equal to records.
  insertstep("X");
  insertstep("Y");
  EXPECT_EQ(steps(), (std::vector<std::string>{"X", "Y"}));
}

TEST_F(Memory, LabelSearchWrapsAndEndsWhereItStarted) {
  replaceprogram({"LBL 05", "LBL \"ABCD\"", "X", "LBL 05", "Y", "lbl \"abc\"", "LBL A", "LBL a"});
  db::program.go(2);
  EXPECT_EQ(findlabel("05", true), 4);
  db::program.go(5);
  EXPECT_EQ(findlabel("05", true), 1);  // wraps
  db::program.go(4);
  EXPECT_EQ(findlabel("05", true), 1);  // the start step is examined last
  replaceprogram({"X", "LBL 07"});
  db::program.go(2);
  EXPECT_EQ(findlabel("07", true), 2);
  replaceprogram({"LBL 05", "LBL \"ABCD\"", "X", "lbl \"abc\"", "LBL A", "LBL a"});
  EXPECT_EQ(findlabel("\"ABC\"", false), 0);
  EXPECT_EQ(findlabel("\"abc\"", false), 4);
  EXPECT_EQ(findlabel("A", false), 5);
  EXPECT_EQ(findlabel("a", false), 6);
  EXPECT_EQ(findlabel("06", true), 0);
  // A long name is compared whole.
  replaceprogram({"LBL \"ABCDEFGHIJKLM\"", "LBL \"ABCDEFGHIJKL\""});
  EXPECT_EQ(findlabel("\"ABCDEFGHIJKLM\"", false), 1);
  EXPECT_EQ(firstlabel("\"ABCDEFGHIJKL\"", false), 2);
}

TEST_F(Memory, ProgramFilesReadWhole) {
  std::vector<std::string> lines;
  std::string err;
  EXPECT_FALSE(readprogramfile(f_.file("none.prg"), lines, err));
  EXPECT_TRUE(lines.empty());
  {
    std::ofstream o(f_.file("p.prg"), std::ios::binary);
    o << "LBL \"A\"   \r\n\"\xC3\xA9T\xC3\xA9\"\r\n\r\nRTN\r\n\x1a";
  }
  ASSERT_TRUE(readprogramfile(f_.file("p.prg"), lines, err)) << err;
  EXPECT_EQ(lines, (std::vector<std::string>{"LBL \"A\"", "\"\xE9T\xE9\"", "", "RTN"}));
}

// --- by keystrokes -------------------------------------------------------------

TEST(MemoryDisplay, StepNumbersAndTheDisplay) {
  calcfolder f;
  // Empty memory: the top line, and the next step's number before a text
  // being keyed.
  auto r = f.run("show step\nkey 03\nkey 04\ntype A\nshow display\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(shown(r.out, "step"), "00 REG 999");
  EXPECT_EQ(shown(r.out, "display"), "01 A_");
  f.setprogram({"STO 05"});
  r = f.run("show step\nkey 03\nkey 04\ntype A\nshow display\n");
  EXPECT_EQ(shown(r.out, "step"), "01 STO 05");
  EXPECT_EQ(shown(r.out, "display"), "02 A_");
  // A function with a prompt keyed by name in program mode: its step shows
  // with the prompt's cursor until the parameter is keyed.
  f.setprogram({"STO 05"});
  r = f.run("key 03\nxeq FIX\nshow step\nshow display\n");
  EXPECT_EQ(shown(r.out, "step"), "02 FIX _");
  EXPECT_EQ(shown(r.out, "display"), "02 FIX _");
  // Step numbers have two digits at least.
  std::vector<std::string> many(1000, "ENTER^");
  for (int at : {5, 123, 1000}) {
    f.setprogram(many, at);
    r = f.run("show step\n");
    EXPECT_EQ(shown(r.out, "step"), std::string(at == 5 ? "05" : std::to_string(at)) + " ENTER^");
  }
}

TEST(MemoryKeys, IndirectLabels) {
  calcfolder f;
  f.setprogram({"LBL \"ABC\"", "LBL 07", "LBL A", "GTO IND", "STOP", "GTO IND Q"});
  // GTO IND 12 through R12 = 7, then through R12 = "ABC"; GTO IND X through
  // X = "A", alpha data, names the global label "A", which is not there:
  // the local label A is not it.
  f.setreg(12, "7");
  auto r = f.run("key 31 34 31 72 73\nshow step\n");
  EXPECT_EQ(shown(r.out, "step"), "02 LBL 07");
  f.setreg(12, "\"ABC\"");
  r = f.run("key 31 34 31 72 73\nshow step\n");
  EXPECT_EQ(shown(r.out, "step"), "01 LBL \"ABC\"");
  f.setstack("x", "A");
  r = f.run("key 31 34 31 83 64\nshow display\nshow step\n");
  EXPECT_EQ(shown(r.out, "display"), "NONEXISTENT");
  EXPECT_EQ(shown(r.out, "step"), "01 LBL \"ABC\"");
  // An address that names nothing (none, or no register): NONEXISTENT, and
  // the run stops on the step without going anywhere.
  r = f.run("key 84\nshow display\nshow step\nkey 31 34 83 82 82 64\nkey 84\nshow display\nshow step\n");
  EXPECT_EQ(shownat(r.out, "display", 0), "NONEXISTENT");
  EXPECT_EQ(shownat(r.out, "step", 0), "04 GTO IND");
  EXPECT_EQ(shownat(r.out, "display", 1), "NONEXISTENT");
  EXPECT_EQ(shownat(r.out, "step", 1), "06 GTO IND Q");
}

TEST(Program, KeyingStepsAndEditing) {
  folder f;
  auto r = runlines(f.str(),
                    "key 03\nshow step\nkey 23\nshow step\nkey 24\nkey 25\n"
                    "key 31 35\nkey 31 35\nshow step\nkey 21\nshow prog\n"
                    "key 35\nkey 35\nshow step\nkey 44\nshow step\nshow prog\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("step: 00 REG 999\nstep: 01 SIN\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("step: 01 SIN\n" + listing({"SIN", "X<>Y", "COS", "TAN"})), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("step: 04 TAN\nstep: 03 COS\n" + listing({"SIN", "X<>Y", "COS"})), std::string::npos)
      << r.out;
}

TEST(Program, SstAndBstPassThroughStepZero) {
  folder f;
  auto r = runlines(f.str(), "key 03\nkey 23 24 25\nkey 35\nshow step\nkey 35\nshow step\nkey 31 35\nshow step\n"
                             "key 31 35\nshow step\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("step: 00 REG 999\nstep: 01 SIN\nstep: 00 REG 999\nstep: 03 TAN\n"), std::string::npos)
      << r.out;
}

TEST(Program, DelFromTheKeyboard) {
  folder f;
  std::string s = "key 03\n" + keynumbers(10) + "key 03\n";
  // The pointer to step 4 (of 20: each number is followed by ENTER^), then DEL 002.
  s += "key 31 34 83 82 82 62\nxeq DEL\nkey 82 82 73\nshow prog\n";
  auto r = runlines(f.str(), s);
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> want;
  for (int i = 1; i <= 10; ++i) {
    want.push_back(std::to_string(i));
    want.push_back("ENTER^");
  }
  want.erase(want.begin() + 3, want.begin() + 5);
  EXPECT_NE(r.out.find(listing(want)), std::string::npos) << r.out;
}

TEST(Program, GtoStepNumber) {
  folder f;
  std::string s = "key 03\n" + keynumbers(10) + "key 03\n";
  s += "key 31 34 83 82 82 52\nkey 03\nshow step\nkey 03\n";
  s += "key 31 34 83 54 54 54\nkey 03\nshow step\n";
  auto r = runlines(f.str(), s);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("step: 07 4\nstep: 20 ENTER^\n"), std::string::npos) << r.out;
}

TEST(Program, GtoIndirectFromTheKeyboard) {
  folder f;
  auto r = runlines(f.str(),
                    "key 03\nkey 31 33 52 82\nkey 23\nkey 31 33 82 52\nkey 24\nkey 03\n"
                    "key 52\nkey 33 72 73\nkey 31 34 31 72 73\nkey 03\nshow step\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(shown(r.out, "step"), "03 LBL 07");
}

TEST(Program, ClpAndRtn) {
  folder f;
  auto r = runlines(f.str(), "key 03\nkey 23 24 25\nkey 03\nkey 31 43\nkey 03\nshow step\nkey 03\n");
  ASSERT_EQ(r.status, 0) << r.err;
  // RTN from the keyboard: step 00, before the first step.
  EXPECT_NE(r.out.find("step: 00 REG"), std::string::npos) << r.out;
  {
    // CLP is refused while another instance runs on the folder.
    instancelock other(f.str());
    ASSERT_TRUE(other.held()) << other.failure();
    r = runlines(f.str(), "xeq CLP\nkey 04 04\nshow prog\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(listing({"SIN", "COS", "TAN"})), std::string::npos) << r.out;
  }
  r = runlines(f.str(), "xeq CLP\nkey 04 04\nkey 03\nshow step\nshow prog\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("step: 00 REG 999\nprog:\n"), std::string::npos) << r.out;
}

TEST(Program, MemorySurvivesARestart) {
  folder f;
  auto r = runlines(f.str(), "key 03\nkey 23 24 25\nkey 03\nrestart\nshow prog\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find(listing({"SIN", "COS", "TAN"})), std::string::npos) << r.out;
}
