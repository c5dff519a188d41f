// The X-Functions' and the Time module's functions that programs for the
// HP-41CX use, each keyed as a script with the value its handbook gives for
// its example (extended memory is that of a CX with two X-Memory modules:
// 600 registers where the bare CX has 124). The clock is fixed by the
// script runner, so every time is known in advance.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "interchange/rawfile.h"
#include "program/xeqtable.h"
#include "state/commands.h"
#include "tests/observe.h"

using namespace zelvan;
using zelvan::testing::keynumber;
using zelvan::testing::runlines;
using zelvan::testing::shownat;

namespace {

// Alpha typed as the user types it.
std::string alpha(const std::string& text) { return "key 04\ntype " + text + "\nkey 04\n"; }
// An empty alpha matters to what follows: FLSIZE then takes the current file instead of a named
// one, and XYZALM stores an alarm without a message.
std::string clearalpha() { return "xeq CLA\n"; }
// An alarm today at `time` with message `message`, no repeat.
std::string alarmat(const std::string& message, const std::string& time) {
  // The order counts. Alpha holds the message first, then CLST zeroes the stack, so that once the
  // time is keyed into X, Y holds 0 (date: today) and Z holds 0 (no repeat). Without CLST, numbers
  // left by an earlier step would be read as a date and an interval. The time is in hours, minutes
  // and seconds: "7.3" is 07:30.
  return alpha(message) + "xeq CLST\n" + keynumber(time) + "xeq XYZALM\n";
}

// One value to look up in the output of a script. The script must contain a "show" of the same
// name, or there is nothing to compare.
struct expectation {
  const char* shown;  // "x", "display", "alpha", "config 36" ...
  const char* value;  // compared as a value (numbers by their value)
};

// One independent run: its script may not count on files, alarms or flags left by another case.
struct scriptcase {
  // Used only in failure messages, to tell which row of the table went wrong.
  const char* what;
  std::string script;
  std::vector<expectation> expect;  // each against the last "show" of its name
};

// Runs each case on a new folder and checks what the last "show" lines
// printed.
void runcases(const std::vector<scriptcase>& cases) {
  for (const scriptcase& c : cases) {
    // Made inside the loop, so that each case starts from a folder of its own and the numbers of
    // alarms and the room in extended memory begin anew.
    zelvan::testing::tempfolder f;
    // The clock is set before the case's own lines, so a date of 0 means 2030-01-01 and TIME
    // starts at 7. A case may move the clock later with its own "clock" line.
    auto r = runlines(f.str(), "clock 2030-01-01 07:00:00\n" + c.script);
    // A failed script ends runcases here and the rest of the table is not run, while a wrong value
    // below is reported and the loop goes on.
    ASSERT_EQ(r.status, 0) << c.what << ": " << r.err;
    // The index -1 takes the last "show" of the name, so a script may show X midway and again at
    // its end; only the later one is judged.
    for (const expectation& e : c.expect)
      EXPECT_VALUE(shownat(r.out, e.shown, -1), e.value) << c.what << " (" << e.shown << ")\n" << r.out;
  }
}

// Gives one line per name in the order listed: {"x", "y"} becomes "show x" and "show y". It ends
// in a newline, so more lines can be joined after it.
std::string show(std::initializer_list<const char*> names) {
  std::string s;
  for (const char* n : names) s += std::string("show ") + n + "\n";
  return s;
}

}  // namespace

// Key numbers are row and column, so a two-digit argument is two keys: "82 63" answers SF with 05.
// In the range case 2.04 means flags 2 to 4: flag 3, set after RCLFLAG, goes back to clear, while
// flag 1 lies outside and stays set. GETKEYX leaves the character code in X and the key in Y,
// negative when shifted: key 52 is the digit 7, code 55.
TEST(XFunctionsModule, HandbookExamples) {
  // Makes the data file ABC of 10 registers and leaves it current. It takes 12 registers of the
  // 600, its own 10 and 2 more, hence the 588 below. The ASCII file T of 5 registers takes 7 in
  // the same way, which leaves 581.
  const std::string abc10 = alpha("ABC") + keynumber("10") + "xeq CRFLD\n";
  // The ASROOM case keeps the first reading in the stack and subtracts the second: HELLO has 5
  // characters and a length byte, so the difference is 6. In the GETAS case CLFL empties the file
  // between saving and reading back, so TWO, record 1 counted from 0, can only have come from the
  // text file.
  runcases({
      {"RCLFLAG then STOFLAG of X brings FIX 2 back",
       "xeq FIX\nkey 73\nxeq RCLFLAG\nxeq FIX\nkey 64\nxeq STOFLAG\nkey 44\n" + keynumber("2.5") + "key 41\n" +
           show({"display"}),
       {{"display", "2.50"}}},
      {"STOFLAG of one flag from Y, bb in X",
       "xeq SF\nkey 82 63\nxeq RCLFLAG\nxeq CF\nkey 82 63\n" + keynumber("5") + "xeq STOFLAG\n" +
           show({"flag 5", "x"}),
       {{"flag 5", "1"}, {"x", "5"}}},
      {"STOFLAG of a range leaves the flags outside it",
       "xeq RCLFLAG\nxeq SF\nkey 82 72\nxeq SF\nkey 82 74\n" + keynumber("2.04") + "xeq STOFLAG\n" +
           show({"flag 1", "flag 3"}),
       {{"flag 1", "1"}, {"flag 3", "0"}}},
      {"STOFLAG of a range beyond 43",
       "xeq RCLFLAG\n" + keynumber("2.44") + "xeq STOFLAG\n" + show({"display"}), {{"display", "NONEXISTENT"}}},
      {"STOFLAG of a value that did not come from RCLFLAG",
       alpha("ABC") + "xeq ASTO\nkey 83 64\nxeq STOFLAG\n" + show({"display"}), {{"display", "DATA ERROR"}}},
      {"EMDIR of an empty memory: DIR EMPTY, X the room, the copied 1 overwritten",
       keynumber("1") + "key 41\nxeq EMDIR\n" + show({"display", "x", "y"}),
       {{"display", "DIR EMPTY"}, {"x", "600"}, {"y", "1"}}},
      {"EMDIR lists ABC and leaves the room", "window printer open\n" + abc10 + "xeq EMDIR\n" + show({"x"}),
       {{"x", "588"}}},
      {"EMDIRX 1: the type in X, the name in alpha, n in LAST X",
       abc10 + keynumber("1") + "xeq EMDIRX\n" + show({"x", "alpha", "l"}),
       {{"x", "DA"}, {"alpha", "ABC"}, {"l", "1"}}},
      {"EMDIRX past the last file", abc10 + keynumber("2") + "xeq EMDIRX\n" + show({"x", "alpha"}),
       {{"x", "0"}, {"alpha", ""}}},
      {"EMDIRX 0", keynumber("0") + "xeq EMDIRX\n" + show({"display"}), {{"display", "DATA ERROR"}}},
      {"EMROOM after a data file and an ASCII file",
       abc10 + alpha("T") + keynumber("5") + "xeq CRFLAS\nxeq EMROOM\n" + show({"x"}), {{"x", "581"}}},
      {"FLSIZE of the named file", abc10 + alpha("ABC") + "xeq FLSIZE\n" + show({"x"}), {{"x", "10"}}},
      {"FLSIZE of the current file", abc10 + clearalpha() + "xeq FLSIZE\n" + show({"x"}), {{"x", "10"}}},
      {"FLSIZE of a missing file", alpha("NONE") + "xeq FLSIZE\n" + show({"display"}),
       {{"display", "FL NOT FOUND"}}},
      {"ASROOM falls by a record's characters and its length byte",
       alpha("T") + keynumber("3") + "xeq CRFLAS\nxeq ASROOM\n" + alpha("HELLO") + "xeq APPREC\nxeq ASROOM\n" +
           "show x\nxeq -\n" + show({"x"}),
       {{"x", "6"}}},
      {"ASROOM of a data file", abc10 + "xeq ASROOM\n" + show({"display"}), {{"display", "FL TYPE ERR"}}},
      {"SAVEAS and GETAS: the records back from the text file",
       alpha("T") + keynumber("0") + "xeq CRFLAS\n" + alpha("ONE") + "xeq APPREC\n" + alpha("TWO") +
           "xeq APPREC\n" + alpha("T") + "xeq SAVEAS\nxeq CLFL\nxeq GETAS\n" + keynumber("1") +
           "xeq SEEKPT\nxeq GETREC\n" + show({"alpha"}),
       {{"alpha", "TWO"}}},
      {"GETAS without its text file", alpha("T") + keynumber("1") + "xeq CRFLAS\nxeq GETAS\n" + show({"display"}),
       {{"display", "FL NOT FOUND"}}},
      {"GETKEYX outside alpha mode: SIN gives key 23, no character",
       keynumber("5") + "xeq GETKEYX\nkey 23\n" + show({"x", "y", "l"}), {{"x", "0"}, {"y", "23"}, {"l", "5"}}},
      {"GETKEYX: a digit key gives its character",
       keynumber("5") + "xeq GETKEYX\nkey 52\n" + show({"x", "y"}), {{"x", "55"}, {"y", "52"}}},
      {"GETKEYX: the shift key only shifts",
       keynumber("5") + "xeq GETKEYX\nkey 31\nkey 23\n" + show({"x", "y"}), {{"x", "0"}, {"y", "-23"}}},
      {"GETKEYX times out with 0 and 0",
       keynumber("7") + "key 41\n" + keynumber("5") + "xeq GETKEYX\ntick getkey\n" + show({"x", "y", "z"}),
       {{"x", "0"}, {"y", "0"}, {"z", "7"}}},
      {"GETKEYX of 100 seconds", keynumber("100") + "xeq GETKEYX\n" + show({"display"}),
       {{"display", "DATA ERROR"}}},
  });
}

// The word RCLFLAG makes is the HP-41's: the mark 1FF, then flags 00 to 43
// four to a hexadecimal digit, flag 00 the highest bit.
TEST(XFunctionsModule, RclflagWordHoldsTheFlagsAsTheHp41Does) {
  zelvan::testing::tempfolder f;
  // The keys 82 63 give flag 05 and 72 72 give flag 11. Nothing else is changed, so the display
  // and angle flags are those of a new calculator.
  auto r = runlines(f.str(), "xeq SF\nkey 82 63\nxeq SF\nkey 72 72\nxeq RCLFLAG\nshow x\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string word = shownat(r.out, "x", -1);
  // Three digits of mark and eleven digits for the 44 flags make 14. This must stop the test on
  // failure, since substr(12) throws on a shorter word.
  ASSERT_EQ(word.size(), 14u) << word;
  // After the mark, flags 00 to 03 give 0, flags 04 to 07 give 4 and flags 08 to 11 give 1.
  EXPECT_EQ(word.substr(0, 6), "1FF041");  // flags 05 and 11 (0100, 0001)
  // The last two digits are flags 36 to 39, which hold the number of decimals, 4, and flags 40 to
  // 43, where 8 is flag 40 alone: FIX, with both angle flags clear.
  EXPECT_EQ(word.substr(12), "48");        // FIX 4, DEG
}

TEST(XFunctionsModule, PclpsClearsTheProgramAndThoseBelowIt) {
  zelvan::testing::tempfolder f;
  // The folder has to exist before the listing is written: an ofstream does not create directories
  // and would fail without a message.
  std::filesystem::create_directories(f.p);
  const std::string listing = (f.p / "abc.txt").string();
  // The stream is a temporary, closed at the end of this statement, so the listing is complete on
  // disk when the script imports it.
  std::ofstream(listing) << "LBL \"A\"\n1\nEND\nLBL \"B\"\n2\nEND\nLBL \"C\"\n3\nEND\n";
  // The first PCLPS names the middle program, so A above it has to survive. The second names a
  // label that does not exist and must give an error instead of clearing something else.
  auto r = runlines(f.str(), "import " + listing + "\n" + alpha("B") + "xeq PCLPS\nshow prog\n" + alpha("Z") +
                                 "xeq PCLPS\nshow display\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("prog:\n01 LBL \"A\"\n02 1\n03 END\n"), std::string::npos) << r.out;
  EXPECT_EQ(shownat(r.out, "display", -1), "NAME ERR");
}

TEST(XFunctionsModule, PclpsInARunningProgramEndsTheRun) {
  zelvan::testing::tempfolder f;
  std::filesystem::create_directories(f.p);
  const std::string listing = (f.p / "abc.txt").string();
  // CLA empties alpha, so PCLPS has no name to go by and takes the program it runs in. A stands
  // above B and must remain.
  std::ofstream(listing) << "LBL \"A\"\n1\nEND\nLBL \"B\"\nCLA\nPCLPS\n7\nEND\n";
  auto r = runlines(f.str(), "import " + listing + "\nxeq B\nshow x\nshow prog\n");
  ASSERT_EQ(r.status, 0) << r.err;
  // The 7 after PCLPS never ran: the program that held it is gone.
  EXPECT_NE(shownat(r.out, "x", -1), "7");
  EXPECT_NE(r.out.find("prog:\n01 LBL \"A\"\n02 1\n03 END\n"), std::string::npos) << r.out;
}

TEST(XFunctionsModule, EmdirShowsAndPrintsEachFile) {
  zelvan::testing::tempfolder f;
  // The printer window is opened first, because functions print only while it is open. T is
  // created before PRG, which lets the listing show its order.
  auto r = runlines(f.str(), "window printer open\n" + alpha("ABC") + keynumber("10") + "xeq CRFLD\n" +
                                 alpha("T") + keynumber("3") + "xeq CRFLAS\n" + alpha("PRG") +
                                 "xeq SAVEP\nxeq EMDIR\nshow printed\n");
  ASSERT_EQ(r.status, 0) << r.err;
  // Names are padded to eight columns, then come the type letter and the size in three digits. PRG
  // stands before T although it was made later.
  EXPECT_NE(r.out.find("printed:\nABC     D010\nPRG     P001\nT       A003\n"), std::string::npos) << r.out;
}

// Times are keyed as H.MMSS and dates as MM.DDYYYY. Key 42 changes the sign, and a negative hour
// is PM: -2.3 sets 14:30. 12.6 is refused because it means 60 minutes. T+X adds 18 hours to 07:00
// and so lands on January 2.
TEST(TimeModule, HandbookExamples) {
  // A factor of 0.8 gains a hundredth every 81.92 s, about 1054 hundredths in a day, so TIME reads
  // 7.0010 after 24 hours. The stopwatch set to 0.01 starts at one minute and runs 1:15.50, which
  // gives 0.021550. The hourly alarm of 7:30, first looked at by 9:45, skips 8:30 and 9:30 and is
  // next due at 10:30.
  runcases({
      {"SETIME of a PM time", keynumber("2.3") + "key 42\nxeq SETIME\nxeq TIME\n" + show({"x"}),
       {{"x", "14.3000"}}},
      {"SETIME of a bad time", keynumber("12.6") + "xeq SETIME\n" + show({"display"}), {{"display", "DATA ERROR"}}},
      {"SETDATE keeps the time of day",
       keynumber("12.252023") + "xeq SETDATE\nxeq DATE\nshow x\nxeq TIME\n" + show({"x"}), {{"x", "7"}}},
      {"SETDATE sets the date", keynumber("12.252023") + "xeq SETDATE\nxeq DATE\n" + show({"x"}),
       {{"x", "12.252023"}}},
      {"SETDATE before 1900", keynumber("1.011899") + "xeq SETDATE\n" + show({"display"}),
       {{"display", "DATA ERROR"}}},
      {"the clock is an offset in configuration: the PC clock moves it on",
       keynumber("9") + "xeq SETIME\nclock 2030-01-01 07:10:00\nxeq TIME\n" + show({"x"}), {{"x", "9.1000"}}},
      {"T+X rolls the date over", keynumber("18") + "xeq T+X\nxeq DATE\n" + show({"x"}), {{"x", "1.022030"}}},
      {"T+X past 2199", keynumber("12.312199") + "xeq SETDATE\n" + keynumber("24") + "xeq T+X\n" + show({"display"}),
       {{"display", "OUT OF RANGE"}}},
      {"T+X past 2199 with flag 24 set stops at the last moment",
       "xeq SF\nkey 73 62\n" + keynumber("12.312199") + "xeq SETDATE\n" + keynumber("24") +
           "xeq T+X\nxeq DATE\nshow y\nxeq TIME\n" + show({"x", "y"}),
       {{"x", "23.5959"}, {"y", "12.312199"}}},
      {"SETAF rounds to a tenth", keynumber("5.26") + "xeq SETAF\nxeq RCLAF\n" + show({"x"}), {{"x", "5.3"}}},
      {"SETAF of 100 is no factor", keynumber("100") + "xeq SETAF\nxeq RCLAF\n" + show({"x"}), {{"x", "0"}}},
      {"SETAF of a factor that rounds to nothing", keynumber("0.01") + "xeq SETAF\nxeq RCLAF\n" + show({"x"}),
       {{"x", "0.1"}}},
      {"CORRECT after a day 10 seconds slow",
       keynumber("12") + "xeq SETIME\nclock 2030-01-02 07:00:00\n" + keynumber("12.001") +
           "xeq CORRECT\nxeq RCLAF\nshow x\nxeq TIME\n" + show({"x"}),
       {{"x", "12.0010"}}},
      {"CORRECT's factor", keynumber("12") + "xeq SETIME\nclock 2030-01-02 06:59:59.90\n" + keynumber("12.001") +
                               "xeq CORRECT\nxeq RCLAF\n" + show({"x"}),
       {{"x", "0.8"}}},
      {"the clock follows its factor: 0.8 gains a hundredth every 81.92 s",
       keynumber("0.8") + "xeq SETAF\nclock 2030-01-02 07:00:00\nxeq TIME\n" + show({"x"}), {{"x", "7.0010"}}},
      {"SETSW then RCLSW of a stopped stopwatch", keynumber("1.2345") + "xeq SETSW\nxeq RCLSW\n" + show({"x"}),
       {{"x", "1.2345"}}},
      {"SETSW of 60 seconds", keynumber("0.006") + "xeq SETSW\n" + show({"display"}),
       {{"display", "DATA ERROR"}}},
      {"RUNSW counts on from the value set, STOPSW keeps the reading",
       keynumber("0.01") + "xeq SETSW\nxeq RUNSW\nclock 2030-01-01 07:01:15.50\nxeq STOPSW\n"
       "clock 2030-01-01 08:00:00\nxeq RCLSW\n" + show({"x"}),
       {{"x", "0.021550"}}},
      {"the SW display shows the stopwatch a program runs",
       "xeq RUNSW\nclock 2030-01-01 07:00:05\nxeq SW\ntick stopwatch\n" + show({"display"}),
       {{"display", "00:00:05.00"}}},
      {"R/S in the SW display stops what RUNSW started",
       "xeq RUNSW\nxeq SW\nclock 2030-01-01 07:00:05\nkey 84\nxeq RCLSW\n" + show({"x"}), {{"x", "0.0005"}}},
      {"XYZALM then RCLALM",
       alpha("WAKE") + keynumber("0") + "key 41\n" + keynumber("1.012031") + "key 41\n" + keynumber("7.3") +
           "xeq XYZALM\n" + keynumber("1") + "xeq RCLALM\n" + show({"x", "y", "z", "alpha", "l"}),
       {{"x", "7.3"}, {"y", "1.012031"}, {"z", "0"}, {"alpha", "WAKE"}, {"l", "1"}}},
      {"XYZALM of today (date 0) with an interval",
       clearalpha() + keynumber("0.3") + "key 41\n" + keynumber("0") + "key 41\n" + keynumber("8") +
           "xeq XYZALM\n" + keynumber("1") + "xeq RCLALM\n" + show({"y", "z"}),
       {{"y", "1.012030"}, {"z", "0.3"}}},
      {"XYZALM of a bad time", keynumber("25") + "xeq XYZALM\n" + show({"display"}),
       {{"display", "DATA ERROR X"}}},
      {"XYZALM of a bad date", keynumber("13.012030") + "key 41\n" + keynumber("8") + "xeq XYZALM\n" +
           show({"display"}),
       {{"display", "DATA ERROR Y"}}},
      {"XYZALM of an interval under a second",
       keynumber("0.00001") + "key 41\n" + keynumber("0") + "key 41\n" + keynumber("8") + "xeq XYZALM\n" +
           show({"display"}),
       {{"display", "DATA ERROR Z"}}},
      {"alarms are numbered from the earliest",
       alarmat("LATE", "9") + alarmat("SOON", "8") + keynumber("1") + "xeq RCLALM\n" + show({"alpha"}),
       {{"alpha", "SOON"}}},
      {"RCLALM with no such alarm", keynumber("1") + "xeq RCLALM\n" + show({"display"}),
       {{"display", "NO SUCH ALM"}}},
      {"CLALMA clears the alarm of alpha's message",
       alarmat("A1", "8") + alarmat("A2", "9") + alpha("A1") + "xeq CLALMA\n" + keynumber("1") + "xeq RCLALM\n" + show({"alpha"}),
       {{"alpha", "A2"}}},
      {"CLALMA of a message no alarm has", alpha("A1") + "xeq CLALMA\n" + show({"display"}),
       {{"display", "NO SUCH ALM"}}},
      {"CLALMX clears alarm n",
       alarmat("A1", "8") + alarmat("A2", "9") + keynumber("1") + "xeq CLALMX\n" + keynumber("1") + "xeq RCLALM\n" + show({"alpha"}),
       {{"alpha", "A2"}}},
      {"CLRALMS clears them all",
       alarmat("A1", "8") + "xeq CLRALMS\n" + keynumber("1") + "xeq RCLALM\n" +
           show({"display"}),
       {{"display", "NO SUCH ALM"}}},
      {"ALMCAT with no alarms", "xeq ALMCAT\n" + show({"display"}), {{"display", "CAT EMPTY"}}},
      {"an alarm that comes due shows its message and is gone",
       alarmat("WAKE", "7.3") + "clock 2030-01-01 07:30:01\ntick alarm\nshow display\n" +
           keynumber("1") + "xeq RCLALM\n" + show({"display"}),
       {{"display", "NO SUCH ALM"}}},
      {"a repeating alarm moves on to its next time",
       alpha("HOURLY") + keynumber("1") + "key 41\n" + keynumber("0") + "key 41\n" + keynumber("7.3") +
           "xeq XYZALM\nclock 2030-01-01 09:45:00\ntick alarm\nkey 44\n" + keynumber("1") + "xeq RCLALM\n" +
           show({"x"}),
       {{"x", "10.3"}}},
  });
}

// What the alarm timer shows, and a control alarm's program run.
TEST(TimeModule, AlarmsComeDueWhileRunningAndAcrossARestart) {
  zelvan::testing::tempfolder f;
  std::filesystem::create_directories(f.p);
  const std::string listing = (f.p / "ring.txt").string();
  // The control alarm's program leaves 42 in X, which is how the test knows that it ran.
  std::ofstream(listing) << "LBL \"RING\"\n42\nEND\n";
  // Moving the clock is followed by "tick alarm", which lets the timer look at it. Key 44 clears
  // WAKE's message before the next alarm is keyed. The message ^RING names a program to run. LATE
  // gets no tick after the clock passes it, so the restart is what finds it due.
  auto r = runlines(f.str(), "clock 2030-01-01 07:00:00\nimport " + listing + "\n" + alarmat("WAKE", "7.3") +
                                 "clock 2030-01-01 07:30:01\ntick alarm\nshow display\nkey 44\n" +
                                 alarmat("^RING", "7.45") + "clock 2030-01-01 07:46:00\ntick alarm\nshow x\n" +
                                 alarmat("LATE", "8") + "clock 2030-01-02 09:00:00\nrestart\nshow display\n" +
                                 keynumber("1") + "xeq RCLALM\nshow alpha\n");
  ASSERT_EQ(r.status, 0) << r.err;
  // Index 0 is the first "show display", taken just after WAKE came due; the later one belongs to
  // the restart.
  EXPECT_EQ(shownat(r.out, "display", 0), "WAKE");
  EXPECT_VALUE(shownat(r.out, "x", -1), "42");
  // Missed while not running: shown at the start, kept past due.
  EXPECT_EQ(shownat(r.out, "display", -1), "LATE");
  // LATE is alarm 1 because WAKE and ^RING are gone once they have come due.
  EXPECT_EQ(shownat(r.out, "alpha", -1), "LATE");
}

// Every function of this file in one listing: it imports, goes out to a
// .raw file and comes back step for step, and runs.
TEST(ModuleFunctions, AListingUsingEveryOneRoundTripsThroughRawAndRuns) {
  const std::vector<std::string> names = {
      "RCLFLAG", "STOFLAG", "EMDIR",  "EMDIRX", "EMROOM", "ASROOM",  "FLSIZE", "SAVEAS",  "GETAS",  "PCLPS",
      "GETKEYX", "ED",      "SETDATE", "SETIME", "T+X",   "CORRECT", "SETAF",  "RCLAF",   "SETSW",  "RCLSW",
      "RUNSW",   "STOPSW",  "XYZALM", "ALMCAT", "ALMNOW", "RCLALM",  "CLALMA", "CLALMX", "CLRALMS"};
  // The label and the END are part of the steps, since the decoded list is compared as a whole.
  std::vector<std::string> steps = {"LBL \"ALL\""};
  for (const std::string& n : names) {
    // An EXPECT, so that one run reports each name missing from the table.
    EXPECT_NE(find_xeq_name(n), nullptr) << n;
    steps.push_back(n);
  }
  steps.push_back("END");
  std::string bytes, err;
  // The modules' own numbers: EMDIR is XROM 25,14 (A6 4E), T+X 26,27
  // (A6 9B), CLRALMS 26,33 (A6 A1).
  for (const auto& [name, code] : {std::pair{"EMDIR", "\xA6\x4E"}, {"T+X", "\xA6\x9B"}, {"CLRALMS", "\xA6\xA1"}}) {
    ASSERT_TRUE(encoderaw({name}, bytes, err)) << err;
    // An XROM function is A000 hex plus 64 times the module number plus the function number: 25 *
    // 64 + 14 is 64E, giving A6 4E. Only the first two bytes are compared, as those are the
    // function itself.
    EXPECT_EQ(bytes.substr(0, 2), code) << name;
  }
  ASSERT_TRUE(encoderaw(steps, bytes, err)) << err;
  std::vector<std::string> back;
  ASSERT_TRUE(decoderaw(bytes, back, err)) << err;
  // Compares number, order and spelling of the steps at once.
  EXPECT_EQ(back, steps);

  // Through the files as a user moves them, then run: a program of the
  // functions that need no key and leave the stack as they found it.
  zelvan::testing::tempfolder f;
  std::filesystem::create_directories(f.p);
  const std::string listing = (f.p / "all.txt").string(), raw = (f.p / "all.raw").string();
  {
    // The block around this stream closes it before the import below reads the file.
    std::ofstream o(listing);
    for (const std::string& s : steps) o << s << "\n";
  }
  auto r = runlines(f.str(), "import " + listing + "\nexport " + raw + "\nimport " + raw + "\nshow prog\n");
  ASSERT_EQ(r.status, 0) << r.err;
  // The blank before and the newline after make the match a whole step: EMDIRX cannot stand in for
  // EMDIR.
  for (const std::string& n : names) EXPECT_NE(r.out.find(" " + n + "\n"), std::string::npos) << n;

  const std::string runnable = (f.p / "run.txt").string();
  // STOFLAG comes right after RCLFLAG because it needs that word in X. CLRALMS precedes ALMCAT, so
  // the catalog is empty, and the 1 is the file number for EMDIRX.
  std::ofstream(runnable) << "LBL \"RUN\"\nRCLFLAG\nSTOFLAG\nEMROOM\nRCLAF\nRCLSW\nRUNSW\nSTOPSW\nCLRALMS\n"
                             "ALMCAT\nALMNOW\nEMDIR\n1\nEMDIRX\nEND\n";
  r = runlines(f.str(), "clock 2030-01-01 07:00:00\nimport " + runnable + "\nxeq RUN\nshow display\nshow x\n");
  ASSERT_EQ(r.status, 0) << r.err;
  // No file was ever created in this folder's extended memory, so EMDIRX of 1 is past the last
  // file and puts 0 in X.
  EXPECT_VALUE(shownat(r.out, "x", -1), "0");
  EXPECT_EQ(shownat(r.out, "display", -1).find("ERR"), std::string::npos) << r.out;
}
