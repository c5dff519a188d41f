// The script runner's contract: its commands, its output format, its errors.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/script.h"
#include "tests/support.h"

using namespace zelvan;
namespace fs = std::filesystem;

using zelvan::testing::runlines;
using folder = zelvan::testing::tempfolder;

namespace {
// Each call is a complete start and stop of the program. Calls with the same folder find what the
// earlier ones stored.
zelvan::testing::scriptresult run(const folder& f, const std::string& text) { return runlines(f.str(), text); }
}  // namespace

// Cutting each line at its colon leaves the labels, so the order is checked apart from the values.
TEST(Script, ShowPrintsTheBlockInItsOrder) {
  folder f;
  auto r = run(f, "show\n");
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream lines(r.out);
  std::vector<std::string> names;
  std::string l;
  while (std::getline(lines, l)) names.push_back(l.substr(0, l.find(':')));
  EXPECT_EQ(names, (std::vector<std::string>{"display", "expo", "x", "y", "z", "t", "l", "alpha",
                                             "annunciators"}));
  // The newline in front ties the match to a whole line; an empty value, as for alpha, still
  // prints its label, the colon and the blank.
  EXPECT_NE(r.out.find("\nx: 0\n"), std::string::npos);
  EXPECT_NE(r.out.find("\nalpha: \n"), std::string::npos);
}

// Labels repeat the request as it was typed, so "reg 05" is not shortened to "reg 5". Comments and
// blank lines print nothing, and blanks around a command are dropped.
TEST(Script, ShowNamesOneLineEach) {
  folder f;
  auto r = run(f,
               "# a comment\n"
               "\n"
               "show m\nshow p\nshow reg 5\nshow reg 05\nshow reg 5.03\nshow reg 99.25\n"
               "show flag 26\nshow flag 0\nshow config 3\nshow state disablestack\n"
               "show state prgmmode\nshow annunciators\nshow step\n   show x   \n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "m: 0\np: 0\nreg 5: 0\nreg 05: 0\nreg 5.03: 0\nreg 99.25: 0\n"
            "flag 26: 1\nflag 0: 0\nconfig 3: DEG\nstate disablestack: NO\n"
            "state prgmmode: false\nannunciators: \nstep: 00 REG 999\nx: 0\n");
}

// A new folder holds no program steps, so the heading stands alone.
TEST(Script, ShowProgListsEveryStep) {
  folder f;
  auto r = run(f, "show prog\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "prog:\n");
}

// The literals are split because a hex escape takes in every hex digit that follows, and the
// letter b is one.
TEST(Script, TextsLeaveAsUtf8) {
  folder f;
  // A no-break space and a Latin-1 letter go in as UTF-8 and come back so.
  auto r = run(f, "config 40 a\xC2\xA0" "b\xC3\xA9\nshow config 40\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "config 40: a\xC2\xA0" "b\xC3\xA9\n");
}

// Config 30 counts running instances. It stays at 1 after each restart, since the old instance is
// gone before the new one is counted.
TEST(Script, RestartKeepsTheStoresAndCountsOnce) {
  folder f;
  auto r = run(f, "config 41 kept\nrestart\nshow config 41\nshow config 30\nrestart\nshow config 30\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "config 41: kept\nconfig 30: 1\nconfig 30: 1\n");
}

TEST(Script, MalformedLinesStopTheRunWithStatusTwo) {
  // The reason is just a fragment, so the rest of the message can be reworded without breaking the
  // test.
  struct row {
    const char* line;
    const char* reason;  // a part of the message
  } rows[] = {
      {"key 99", "99"},
      {"key", "key code"},
      {"key 11 abc", "abc"},
      {"frobnicate", "unknown command"},
      {"show reg 1000", "1000"},
      {"show reg 5.3x", "5.3x"},
      {"show flag 200", "200"},
      {"show state nosuchvariable", "nosuchvariable"},
      {"show nothing at all", "cannot show"},
      {"clock 2026-13-01 10:00:00.00", "clock"},
      {"clock yesterday", "clock"},
      {"sleep -5", "sleep"},
      {"config x 5", "config"},
      {"type {", "{"},
      {"tick nosuchtimer", "nosuchtimer"},
      {"escape before 3", "escape"},
      {"restart now", "restart"},
  };
  for (auto& rw : rows) {
    folder f;
    auto r = run(f, std::string("show x\n\n") + rw.line + "\nshow y\n");
    EXPECT_EQ(r.status, 2) << rw.line;
    EXPECT_EQ(r.out, "x: 0\n") << "lines after the bad one do not run: " << rw.line;
    // Finding the prefix at position 0 means that the message starts with it.
    EXPECT_EQ(r.err.rfind("error: line 3: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(rw.reason), std::string::npos) << rw.line << " -> " << r.err;
    // The runner shut down cleanly: the next start finds no other instance.
    auto again = run(f, "show config 30\n");
    EXPECT_EQ(again.out, "config 30: 1\n") << rw.line;
  }
}

// Escaping goes byte by byte: the two bytes of the C1 character each get their own \x form, while
// the valid letter passes whole.
TEST(Script, ErrorLinesShowControlBytesEscaped) {
  struct row {
    const char* line;
    const char* shown;
  } rows[] = {
      {"fr\x1b[2Job", "fr\\x1b[2Job"},
      {"a\x07\x7f\x01", "a\\x07\\x7f\\x01"},
      {"caf\xc3\xa9", "caf\xc3\xa9"},           // UTF-8 passes
      {"x\xc2\x9b" "31m", "x\\xc2\\x9b31m"},   // the C1 control CSI does not
      {"bad\xff\xc3", "bad\\xff\\xc3"},        // nor bytes that are not UTF-8
  };
  folder f;
  for (auto& rw : rows) {
    auto r = run(f, std::string(rw.line) + "\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, std::string("error: line 1: unknown command ") + rw.shown + "\n") << rw.shown;
  }
  // A newline would end the script line and never reach the message, so this case calls the
  // function directly.
  EXPECT_EQ(printable("\t\n"), "\\x09\\x0a");
}

// Years run from 1900 to 9999, and a fraction has at most two digits, so ".100" is refused. 2100
// is no leap year, but 2000 is, being divisible by 400.
TEST(Script, ClockRefusesDaysThatAreNotInTheCalendar) {
  const char* bad[] = {"2023-02-29 10:00:00", "2100-02-29 10:00:00", "2024-04-31 10:00:00",
                       "2024-00-10 10:00:00", "2024-01-32 10:00:00", "-99999-01-01 10:00:00",
                       "1899-12-31 23:59:59", "10000-01-01 00:00:00", "2024-01-01 24:00:00",
                       "2024-01-01 10:60:00", "2024-01-01 10:00:60", "2024-01-01 10:00:00.100",
                       "2024-01-01 10:00", "2024-1-1 10:00:00x", "99999999999-01-01 10:00:00"};
  folder f;
  for (const char* b : bad) {
    auto r = run(f, std::string("clock ") + b + "\nshow x\n");
    EXPECT_EQ(r.status, 2) << b;
    EXPECT_EQ(r.out, "") << b;
    EXPECT_NE(r.err.find("clock needs"), std::string::npos) << r.err;
  }
  // These are the accepted edges: the leap day of 2000 and the first and last days of the range,
  // with one and two fraction digits.
  auto r = run(f, "clock 2000-02-29 00:00:00\nclock 1900-01-01 00:00:00.5\nclock 9999-12-31 23:59:59.99\n");
  EXPECT_EQ(r.status, 0) << r.err;
}

// The fraction may be left out, and "now" stands in place of a date.
TEST(Script, GoodClockLinesAreTaken) {
  folder f;
  auto r = run(f, "clock 2026-12-22 10:30:00.50\nclock 2024-02-29 23:59:59\nclock now\n");
  EXPECT_EQ(r.status, 0) << r.err;
}

// A folder is tried as well as a missing path, because some systems let a folder be opened like a
// file.
TEST(Script, AMissingScriptFileIsAnError) {
  EXPECT_EQ(runscriptfile("/nonexistent/script.txt", "/tmp/zelvan-never-created"), 2);
  EXPECT_EQ(runscriptfile(fs::temp_directory_path().string(), "/tmp/zelvan-never-created"), 2)
      << "a folder is no script";
  // The script is checked before the data folder is made, so a failed start leaves nothing behind.
  EXPECT_FALSE(fs::exists("/tmp/zelvan-never-created"));
}
