// The HP-41CX functions that take the keyboard: ED editing an ASCII file,
// an alarm that shows until a key acknowledges it, the interrupting alarm
// that calls its label from inside a running program, and the stopwatch
// counting up from a negative time to its TIMER ALARM. The script runner
// fixes the clock, so every moment is known in advance.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/observe.h"

using zelvan::testing::keynumber;
using zelvan::testing::runlines;
using zelvan::testing::shownat;

namespace {

std::string alpha(const std::string& text) { return "key 04\ntype " + text + "\nkey 04\n"; }

// The record texts of the current file, from record 000 on, into alpha
// one after the other ("show alpha" after each).
std::string show_records(int count) {
  std::string s;
  for (int n = 0; n < count; ++n)
    s += "xeq CLA\n" + keynumber(std::to_string(n)) + "xeq SEEKPT\nxeq GETREC\nshow alpha\n";
  return s;
}

struct editcase {
  const char* what;
  std::string keys;                   // after XEQ "ED" on a new file NOTE of one record
  std::vector<std::string> displays;  // each "show display" in keys, in order
  std::vector<std::string> records;   // the file afterwards
};

}  // namespace

TEST(AsciiEditor, EditingSessionsWriteTheFile) {
  const std::vector<editcase> cases = {
      {"letters type at the cursor, USER moves it left, PRGM right",
       "key 11\nkey 12\nshow display\nkey 02\nkey 13\nshow display\nkey 03\nkey 14\nshow display\n",
       {"AB_", "AC_B", "ACBD_"},
       {"ACBD"}},
      {"R/S opens a record after this one; ALPHA gives the digit keys; SST and BST step",
       "key 11\nkey 84\nkey 04\nkey 72\nkey 42\nshow display\nkey 31\nkey 35\nshow display\n"
       "key 35\nshow display\n",
       {"1-_", "_A", "_1-"},
       {"A", "1-"}},
      {"shift R/S opens a record in front of this one",
       "key 11\nkey 31\nkey 84\nkey 12\nshow display\n",
       {"B_"},
       {"B", "A"}},
      {"← takes the character before the cursor; shift ← the whole record",
       "key 11\nkey 12\nkey 13\nkey 44\nshow display\nkey 84\nkey 14\nkey 31\nkey 44\nshow display\n",
       {"AB_", "_AB"},
       {"AB"}},
      {"shift STO switches to replacing the character under the cursor",
       "key 11\nkey 12\nkey 13\nkey 02\nkey 02\nkey 31\nkey 33\nshow display\nkey 15\nshow display\n",
       {"A_C", "AE_"},
       {"AEC"}},
      {"shift USER and shift PRGM move twelve; the display follows the cursor",
       "type ABCDEFGHIJKLMN\nshow display\nkey 31\nkey 02\nshow display\nkey 31\nkey 03\nkey 11\nshow display\n",
       {"DEFGHIJKLMN_", "AB_CDEFGHIJK", "EFGHIJKLMNA_"},
       {"ABCDEFGHIJKLMNA"}},
      {"shift XEQ asks for a record number", "key 11\nkey 84\nkey 12\nkey 84\nkey 13\nkey 31\nkey 32\nkey 82\n"
       "show display\nkey 82\nkey 72\nkey 15\nshow display\n",
       {"GTO 0 _ _", "E_B"},
       {"A", "EB", "C"}},
  };
  for (const editcase& c : cases) {
    zelvan::testing::tempfolder f;
    auto r = runlines(f.str(), alpha("NOTE") + keynumber("1") + "xeq CRFLAS\nxeq ED\n" + c.keys + "key 01\n" +
                                   "show display\n" + show_records(int(c.records.size()) + 1));
    ASSERT_EQ(r.status, 0) << c.what << ": " << r.err;
    for (size_t k = 0; k < c.displays.size(); ++k)
      EXPECT_EQ(shownat(r.out, "display", int(k)), c.displays[k]) << c.what << "\n" << r.out;
    // ON gave the calculator its display back: X, not the record.
    EXPECT_EQ(shownat(r.out, "display", int(c.displays.size())).find('_'), std::string::npos) << c.what;
    for (size_t k = 0; k < c.records.size(); ++k)
      EXPECT_EQ(shownat(r.out, "alpha", int(k)), c.records[k]) << c.what << " record " << k << "\n" << r.out;
    // Nothing past the last record: GETREC there is END OF FL, alpha empty.
    EXPECT_EQ(shownat(r.out, "alpha", int(c.records.size())), "") << c.what << "\n" << r.out;
  }
}

TEST(AsciiEditor, FileChecksAndARunningProgram) {
  struct errorcase {
    const char* what;
    std::string script;
    const char* display;
  };
  const std::vector<errorcase> cases = {
      {"a data file is not edited", alpha("NUMS") + keynumber("2") + "xeq CRFLD\nxeq ED\n", "FL TYPE ERR"},
      {"no file of that name", alpha("NONE") + "xeq ED\n", "FL NOT FOUND"},
      {"empty alpha and no current file", "xeq CLA\nxeq ED\n", "FL NOT FOUND"},
      {"a name no file may have", alpha("../X") + "xeq ED\n", "NAME ERR"},
  };
  for (const errorcase& c : cases) {
    zelvan::testing::tempfolder f;
    auto r = runlines(f.str(), c.script + "show display\n");
    ASSERT_EQ(r.status, 0) << c.what << ": " << r.err;
    EXPECT_EQ(shownat(r.out, "display", -1), c.display) << c.what << "\n" << r.out;
  }

  // Empty alpha edits the current file.
  {
    zelvan::testing::tempfolder f;
    auto r = runlines(f.str(), alpha("NOTE") + keynumber("1") + "xeq CRFLAS\nxeq CLA\nxeq ED\nkey 11\nkey 01\n" +
                                   show_records(1));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(shownat(r.out, "alpha", 0), "A") << r.out;
  }

  // A program that runs ED waits on it; after ON, R/S goes on with the
  // step after ED.
  zelvan::testing::tempfolder f;
  std::filesystem::create_directories(f.p);
  const std::string listing = (f.p / "ed.txt").string();
  std::ofstream(listing) << "LBL \"EDIT\"\n\"NOTE\"\nED\n5\nEND\n";
  auto r = runlines(f.str(), alpha("NOTE") + keynumber("1") + "xeq CRFLAS\nimport " + listing +
                                 "\nxeq EDIT\nkey 11\nkey 12\nshow display\nkey 01\nshow x\nkey 84\nshow x\n" +
                                 show_records(1));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(shownat(r.out, "display", 0), "AB_") << r.out;
  EXPECT_VALUE(shownat(r.out, "x", 0), "1");
  EXPECT_VALUE(shownat(r.out, "x", 1), "5");
  EXPECT_EQ(shownat(r.out, "alpha", 0), "AB") << r.out;
}

namespace {

// An alarm today at `time` with message `message` and a repeat interval
// (H.MMSS, "0" none).
std::string alarm_at(const std::string& message, const std::string& time, const std::string& interval = "0") {
  return alpha(message) + "xeq CLST\n" + keynumber(interval) + "key 41\n" + keynumber("0") + "key 41\n" +
         keynumber(time) + "xeq XYZALM\n";
}

struct alarmcase {
  const char* what;
  std::string script;  // after the clock has passed the alarm's time
  std::vector<std::pair<const char*, const char*>> expect;  // against the last "show" of each name
};

}  // namespace

TEST(TimeModuleAlarms, AKeyAcknowledgesTheAlarmOnShow) {
  const std::string due = "clock 2030-01-01 07:30:01\ntick alarm\n";
  const std::string first = keynumber("1") + "xeq RCLALM\nshow display\nshow x\n";
  const std::string gone = keynumber("1") + "xeq RCLALM\nshow display\n";
  const std::vector<alarmcase> cases = {
      {"the message shows; a key takes it away and does not run its function",
       alarm_at("WAKE", "7.3") + due + "show display\nkey 23\nshow x\n" + gone,
       {{"display", "NO SUCH ALM"}, {"x", "7.3"}}},
      {"the message stays on show until a key",
       alarm_at("WAKE", "7.3") + due + "tick alarm\ntick alarm\nshow display\n", {{"display", "WAKE"}}},
      {"a repeating alarm moves on to its next time", alarm_at("WAKE", "7.3", "1") + due + "key 23\n" + first,
       {{"x", "8.3"}}},
      {"shift √x removes even a repeating alarm",
       alarm_at("WAKE", "7.3", "1") + due + "key 31\nkey 13\n" + gone, {{"display", "NO SUCH ALM"}}},
      {"STO leaves the alarm past due", alarm_at("WAKE", "7.3") + due + "key 33\nshow display\n" + first +
                                            "show alpha\n",
       {{"x", "7.3"}, {"alpha", "WAKE"}}},
      {"unanswered, it is past due and its message stays",
       alarm_at("WAKE", "7.3") + due + [] {
         std::string t;
         for (int k = 0; k < 19; ++k) t += "tick alarm\n";
         return t;
       }() + "show display\nkey 23\n" + first + "show alpha\n",
       {{"x", "7.3"}, {"alpha", "WAKE"}}},
      {"a long message shows its rest after the first key",
       alarm_at("ABCDEFGHIJKLMNOP", "7.3") + due + "show display\nkey 23\nshow display\n",
       {{"display", "MNOP"}}},
      {"← takes a long message away at once", alarm_at("ABCDEFGHIJKLMNOP", "7.3") + due + "key 44\nshow display\n",
       {{"display", "7.3000"}}},
  };
  for (const alarmcase& c : cases) {
    zelvan::testing::tempfolder f;
    auto r = runlines(f.str(), "clock 2030-01-01 07:00:00\n" + c.script);
    ASSERT_EQ(r.status, 0) << c.what << ": " << r.err;
    for (const auto& [name, want] : c.expect)
      EXPECT_VALUE(shownat(r.out, name, -1), want) << c.what << " (" << name << ")\n" << r.out;
  }
  // The first display of each message-alarm case is its message.
  zelvan::testing::tempfolder f;
  auto r = runlines(f.str(), "clock 2030-01-01 07:00:00\n" + alarm_at("ABCDEFGHIJKLMNOP", "7.3") + due +
                                 "show display\n");
  EXPECT_EQ(shownat(r.out, "display", 0), "ABCDEFGHIJKL") << r.out;
}

// ↑↑INT has come due when MAIN starts: INT runs as a subroutine at the
// first step boundary with the lift enabled (after the LBL), and MAIN goes
// on after its RTN, to the end of its count.
TEST(TimeModuleAlarms, AnInterruptingAlarmCallsItsLabelInsideARunningProgram) {
  zelvan::testing::tempfolder f;
  std::filesystem::create_directories(f.p);
  const std::string listing = (f.p / "main.txt").string();
  std::ofstream(listing) << "LBL \"MAIN\"\n0\nSTO 01\nLBL 01\n1\nST+ 01\n40\nRCL 01\nX<Y?\nGTO 01\nRTN\n"
                            "LBL \"INT\"\n7\nSTO 02\nRTN\nEND\n";
  auto r = runlines(f.str(), "clock 2030-01-01 07:00:00\nimport " + listing + "\n" + alarm_at("^^INT", "7.3") +
                                 "clock 2030-01-01 07:31:00\nxeq MAIN\nshow reg 01\nshow reg 02\n" +
                                 "show display\n" + keynumber("1") + "xeq RCLALM\nshow display\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_VALUE(shownat(r.out, "reg 01", -1), "40") << r.out;
  EXPECT_VALUE(shownat(r.out, "reg 02", -1), "7") << r.out;
  EXPECT_VALUE(shownat(r.out, "display", 0), "40.0000") << r.out;
  EXPECT_EQ(shownat(r.out, "display", -1), "NO SUCH ALM") << r.out;

  // Not yet due: the count runs alone and the alarm waits.
  zelvan::testing::tempfolder g;
  std::filesystem::create_directories(g.p);
  std::ofstream((g.p / "main.txt").string()) << "LBL \"MAIN\"\n0\nSTO 01\nLBL 01\n1\nST+ 01\n40\nRCL 01\n"
                                                "X<Y?\nGTO 01\nRTN\nLBL \"INT\"\n7\nSTO 02\nRTN\nEND\n";
  r = runlines(g.str(), "clock 2030-01-01 07:00:00\nimport " + (g.p / "main.txt").string() + "\n" +
                            alarm_at("^^INT", "7.3") + "xeq MAIN\nshow reg 02\n" + keynumber("1") +
                            "xeq RCLALM\nshow alpha\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_VALUE(shownat(r.out, "reg 02", -1), "0") << r.out;
  EXPECT_EQ(shownat(r.out, "alpha", -1), "^^INT") << r.out;
}

TEST(TimeModuleAlarms, AStopwatchCountingUpFromBelowZeroGivesTimerAlarm) {
  zelvan::testing::tempfolder f;
  auto r = runlines(f.str(), "clock 2030-01-01 07:00:00\n" + keynumber("0.0005") +
                                 "key 42\nxeq SETSW\nxeq RUNSW\nclock 2030-01-01 07:00:04\ntick alarm\nshow display\n"
                                 "clock 2030-01-01 07:00:06\ntick alarm\nshow display\ntick alarm\nshow display\n"
                                 "key 23\nshow display\nshow x\nclock 2030-01-01 07:00:10\ntick alarm\nshow display\n"
                                 "xeq RCLSW\nshow x\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(shownat(r.out, "display", 0), "TIMER ALARM") << r.out;
  EXPECT_EQ(shownat(r.out, "display", 1), "TIMER ALARM") << r.out;
  EXPECT_EQ(shownat(r.out, "display", 2), "TIMER ALARM") << r.out;
  // The key only acknowledged it (SIN did not run), and it comes once.
  EXPECT_NE(shownat(r.out, "display", 3), "TIMER ALARM") << r.out;
  EXPECT_VALUE(shownat(r.out, "x", 0), "-0.0005");
  EXPECT_NE(shownat(r.out, "display", 4), "TIMER ALARM") << r.out;
  EXPECT_VALUE(shownat(r.out, "x", 1), "0.0005");
}
