// Number entry through the keys, as `zelvan --script` runs it: run mode, the
// exponent field, CHS, back-arrow, program mode, the lift flag, the range of
// a typed number; and the scenarios the RPN engine must show.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/support.h"

using zelvan::testing::runlines;
using zelvan::testing::shown;
using folder = zelvan::testing::tempfolder;

namespace {

// Runs scripts of keys and show commands through runlines and compares the text they print with
// the text expected. A scenario is one row of the table: a label for failures, the script, and the
// expected output lines in the order they must appear. check runs a row in a folder of its own and
// walks the output once with a forward offset, so lines a row does not list are passed over, while
// the listed ones cannot change places. The last test searches its output directly and matches
// neighbouring lines as one text.
struct scenario {
  const char* what;
  // One command on each line. A show prints "name: value", and that name, together with its
  // argument as in "state rad" or "config 1", is what the expectations look for.
  const char* script;
  // show NAME -> value; a null value: a whole line of a listing
  std::vector<std::pair<const char*, const char*>> want;
};

// An ASSERT in here ends this function and not the test that calls it, so it must return void, and
// a row that fails does not keep the rows after it from running.
void check(const scenario& s) {
  SCOPED_TRACE(s.what);
  // A folder for each row keeps what one script changes, such as config 31 3, away from the next
  // one. A restart within a script stays on the same folder, which is how the restart row can
  // check what survives.
  folder f;
  auto r = runlines(f.str(), s.script);
  ASSERT_EQ(r.status, 0) << r.err;
  // Each expectation is the next line of output of its name, in order.
  size_t from = 0;
  // A name may be listed more than once: {"expo", "03"}, {"expo", "-03"} takes the first expo line
  // and then the next one after it.
  for (auto& [name, value] : s.want) {
    if (!value) {
      // A whole line of a listing.
      size_t p = r.out.find("\n" + std::string(name) + "\n", from == 0 ? 0 : from - 1);
      // The search above needs a newline before the line, which the very first line of the output
      // lacks, so that line is compared on its own at offset 0.
      if (from == 0 && r.out.compare(0, std::string(name).size() + 1, std::string(name) + "\n") == 0) p = 0;
      ASSERT_NE(p, std::string::npos) << "no line " << name << " in\n" << r.out;
      // The offset moves to the start of the next line, and the next whole-line search steps one
      // back to include the newline before it. With "prog:\n01 1.5\n02 ENTER^\n", finding "01 1.5"
      // gives p = 5 and from = 13; the next search starts at 12, on the newline that "\n02
      // ENTER^\n" begins with.
      from = r.out.find('\n', p + 1) + 1;
      continue;
    }
    std::string prefix = std::string(name) + ": ";
    // A hit counts when it starts a line; the loop below skips the others. Without it "y: " would
    // be found at the end of "display: " and the value of the display would be compared as Y.
    size_t p = r.out.find(prefix, from);
    while (p != std::string::npos && p != 0 && r.out[p - 1] != '\n') p = r.out.find(prefix, p + 1);
    ASSERT_NE(p, std::string::npos) << "no line " << name << " after offset " << from << " in\n" << r.out;
    size_t e = r.out.find('\n', p);
    // A wrong value is reported and the walk goes on, since the line was found and the offset is
    // still good; a missing line stops the row.
    EXPECT_EQ(r.out.substr(p + prefix.size(), e - p - prefix.size()), value) << name << " in\n" << r.out;
    // The offset rests on the newline itself, so a whole-line search that follows, as with "prog:"
    // after a display, still finds the newline it needs.
    from = e;
  }
}

// Keys: 72 73 74 / 62 63 64 / 52 53 54 are 1 2 3 / 4 5 6 / 7 8 9, 82 is 0,
// 83 the point, 41 ENTER, 42 CHS, 43 EEX, 44 back-arrow, 31 shift, 03 PRGM,
// 61 +, 51 -, 71 *, 81 /.
TEST(EngineScripts, TheScenariosOfTheEngine) {
  // Some rows in numbers. Ten nines EEX 99 would be 9.999999999E108 and is held at 9.999999999E99;
  // .000001 EEX -99 would be 1E-105 and becomes 0. Exponent digits 1 2 3 leave 23, then CHS and 4
  // leave -34. disablestack SI means the next number replaces X, as after CLX; NO means it lifts
  // the stack: 1 ENTER CHS 2 ENTER ends with 2 in Y and -1 in Z.
  const scenario rows[] = {
      {"1 ENTER 2 + in FIX", "key 72 41 73 61\nshow display\nshow x\nshow y\nshow l\n",
       {{"display", "3.0000"}, {"x", "3.0000000000000"}, {"y", "0"}, {"l", "2"}}},
      {"the same in SCI keeps the fixed text", "key 31 73 62\nkey 72 41 73 61\nshow display\nshow expo\nshow x\n",
       {{"display", "3.0000"}, {"expo", "00"}, {"x", "3.0000000000000"}}},
      {"1 / 3", "key 72 41 74 81\nshow x\nshow display\n",
       {{"x", "3.333333333E-1"}, {"display", "0.3333"}}},
      {"1 / 0", "key 72 41 82 81\nshow\n",
       {{"display", "DATA ERROR"}, {"x", "0"}, {"y", "1"}, {"l", "0"}}},
      {"a key drops the message", "key 72 41 82 81 41\nshow display\nshow y\n",
       {{"display", "0.0000"}, {"y", "0"}}},
      {"the display mode, the angle mode and USER survive a restart",
       "key 72 73 74 62\nxeq ENG\nkey 63\nxeq RAD\nkey 02\nrestart\nshow display\nshow expo\n"
       "show state rad\nshow state usermode\nshow config 1\nshow config 3\n",
       {{"display", "1.23400"}, {"expo", "03"}, {"state rad", "true"}, {"state usermode", "true"},
        {"config 1", "ENG"}, {"config 3", "RAD"}}},
      // A completed number enables the lift, as on every HP RPN calculator.
      {"ENTER 5 PRGM PRGM 7 lifts the 5", "key 74 41 63 03 03 52 03 03\nshow x\nshow y\nshow z\n",
       {{"x", "7"}, {"y", "5"}, {"z", "3"}}},
      {"5 ENTER 7 LASTX keeps the 7", "key 63 41 52\nxeq LASTX\nshow x\nshow y\nshow z\n",
       {{"x", "0"}, {"y", "7"}, {"z", "5"}}},
      {"5 ENTER 7 XEQ 01 of LBL 01 2 * RTN", "key 03 31 33 82 72 73 71 31 43 03\nkey 63 41 52 32 82 72\nshow x\nshow y\n",
       {{"x", "14.0000000000000"}, {"y", "5"}}},
      {"1.5 EEX 3 CHS ENTER", "key 72 83 63 43 74\nshow display\nshow expo\nkey 42\nshow expo\nkey 41\nshow x\nshow y\n",
       {{"display", "1.5"}, {"expo", "03"}, {"expo", "-03"}, {"x", "1.5E-03"}, {"y", "1.5E-03"}}},
      {"the same with three exponent digits",
       "config 31 3\nrestart\nkey 72 83 63 43 74\nshow expo\nkey 42 41\nshow x\nshow y\n",
       {{"expo", "003"}, {"x", "1.5E-03"}, {"y", "1.5E-03"}}},
      {"EEX first: mantissa 1, the stack lifts", "key 52 41 53 61 43\nshow display\nshow expo\nkey 41\nshow x\nshow y\n",
       {{"display", "1"}, {"expo", "00"}, {"x", "1E00"}, {"y", "1E00"}}},
      {"EEX first after ENTER does not lift", "key 52 41 43 41\nshow x\nshow y\nshow z\n",
       {{"x", "1E00"}, {"y", "1E00"}, {"z", "7"}}},
      {"exponent digits roll", "key 43 72 73 74\nshow expo\nkey 42 62\nshow expo\n",
       {{"expo", "23"}, {"expo", "-34"}}},
      {"point first, a second point ignored", "key 83\nshow display\nkey 83\nshow display\nkey 63\nshow display\n",
       {{"display", "0._"}, {"display", "0."}, {"display", "0.5_"}}},
      {"no point after EEX, no second EEX", "key 72 43 83 43 73\nshow expo\nkey 41\nshow x\n",
       {{"expo", "02"}, {"x", "1E02"}}},
      {"the eleventh mantissa digit is ignored",
       "key 72 73 74 62 63 64 52 53 54 82\nshow display\nkey 72\nshow display\nkey 83\nshow display\nkey 41\nshow x\n",
       {{"display", "1234567890_"}, {"display", "1234567890"}, {"display", "1234567890"}, {"x", "1234567890"}}},
      {"the point counts in the width", "key 72 83 73 74 62 63 64 52 53 54 82 72\nshow display\n",
       {{"display", "1.234567890"}}},
      {"back-arrow on one digit acts as CLX",
       "key 52 41 53\nkey 44\nshow display\nshow x\nshow state disablestack\nkey 54\nkey 41\nshow x\nshow y\n",
       {{"display", "0.0000"}, {"x", "0"}, {"state disablestack", "SI"}, {"x", "9"}, {"y", "9"}}},
      {"back-arrow takes back the last digit", "key 72 73 74\nkey 44\nshow display\nkey 44\nshow display\nkey 41\nshow x\n",
       {{"display", "12_"}, {"display", "1_"}, {"x", "1"}}},
      {"back-arrow takes back the point", "key 72 83\nkey 44\nshow display\nkey 83 63 41\nshow x\n",
       {{"display", "1_"}, {"x", "1.5"}}},
      {"taking back points gives back no digits",
       "key 83 44 83 44 83 44 83 44 83 44\nshow display\nkey 72 73 74 62 63 64 52 53 54 82 72 73\nshow display\n",
       {{"display", "0_"}, {"display", "0123456789"}}},
      {"back-arrow on the exponent field",
       "key 72 43 73 74\nkey 44\nshow expo\nkey 44\nshow expo\nkey 44\nshow display\nshow expo\nkey 41\nshow x\n",
       {{"expo", "02"}, {"expo", "00"}, {"display", "1_"}, {"expo", ""}, {"x", "1"}}},
      {"back-arrow on a negative exponent", "key 72 43 73 42\nkey 44 44\nshow expo\nkey 41\nshow x\n",
       {{"expo", "00"}, {"x", "1E00"}}},
      {"CHS with no entry", "key 42\nshow x\nkey 73 83 63 42 41\nshow x\nkey 42\nshow x\nshow l\n",
       {{"x", "-0"}, {"x", "-2.5"}, {"x", "2.5"}, {"l", "0"}}},
      // CHS of a completed number is a function: it enables the lift.
      {"CHS enables the lift", "key 72 41 42\nshow state disablestack\nkey 73\nkey 41\nshow y\nshow z\n",
       {{"state disablestack", "NO"}, {"y", "2"}, {"z", "-1"}}},
      {"shifted back-arrow is CLX", "key 72 73 31 44\nshow x\nshow state disablestack\n",
       {{"x", "0"}, {"state disablestack", "SI"}}},
      {"a typed number beyond the range", "key 54 54 54 54 54 54 54 54 54 54 43 54 54 41\nshow x\n",
       {{"x", "9.999999999E99"}}},
      {"a typed number below the range", "key 83 82 82 82 82 82 72 43 54 54 42 41\nshow x\n",
       {{"x", "0"}}},
      {"three exponent digits keep what lies within E999", "config 31 3\nrestart\nkey 72 43 63 82 82 41\nshow x\nkey 72 43 63 82 82 42 41\nshow x\n",
       {{"x", "1E500"}, {"x", "1E-500"}}},
      {"the typed text is kept as typed", "key 72 83 63 82 41\nshow y\nshow x\nkey 63 83 41\nshow y\n",
       {{"y", "1.50"}, {"x", "1.50"}, {"y", "5."}}},
      {"program mode: 1 EEX 5 CHS becomes 1E-5", "key 03 72 43 63\nshow display\nkey 42\nshow display\nkey 03\nshow prog\n",
       {{"display", "01 1E5_"}, {"display", "01 1E-5_"}, {"prog:", nullptr}, {"01 1E-5", nullptr}}},
      {"program mode: a point again in the next number", "key 03 72 83 63 41 73 83 63 03\nshow prog\n",
       {{"01 1.5", nullptr}, {"02 ENTER^", nullptr}, {"03 2.5", nullptr}}},
      {"program mode: typing leaves the stack alone", "key 52 41 03 72 73 03\nshow x\nshow y\nshow prog\n",
       {{"x", "7"}, {"y", "7"}, {"01 12", nullptr}}},
      {"program mode: EEX first, a point refused after E", "key 03 43 74 83\nshow display\nkey 03\nshow prog\n",
       {{"display", "01 1E3"}, {"01 1E3", nullptr}}},
      {"program mode: back-arrow corrects the number", "key 03 72 73 44\nshow display\nkey 44\nshow display\nkey 03\nshow prog\n",
       {{"display", "01 1_"}, {"display", "00 REG 999"}, {"prog:", nullptr}}},
      {"program mode: CHS during a number", "key 03 72 42\nshow display\nkey 42 42 03\nshow prog\n",
       {{"display", "01 -1_"}, {"01 -1", nullptr}}},
  };
  for (const scenario& s : rows) check(s);
}

TEST(EngineScripts, ProgramLinesOfThePrgmKey) {
  folder f;
  // The 1 is still being keyed when the second PRGM comes; leaving program mode has to record it
  // as a step without an ENTER.
  auto r = runlines(f.str(), "key 03\nshow display\nshow annunciators\nshow flag 52\nkey 72\nkey 03\n"
                             "show annunciators\nshow flag 52\nshow prog\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("display: 00 REG 999\n"), std::string::npos) << r.out;
  // Both lines are in one search text, so they must stand next to each other: the annunciator and
  // flag 52 have to agree at the same moment, first on and then, below, off.
  EXPECT_NE(r.out.find("annunciators: PRGM\nflag 52: 1\n"), std::string::npos) << r.out;
  // With nothing lit the line still carries the blank after the colon.
  EXPECT_NE(r.out.find("annunciators: \nflag 52: 0\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("prog:\n01 1\n"), std::string::npos) << r.out;
}

}  // namespace
