// The printer module's functions through the script runner, written as the
// handbook writes keystrokes: the line buffer (ACA ... FMT, PRBUF), the
// listings (LIST, PRFLAGS, PRKEYS), the plots, VIEW and AVIEW printing with
// flag 21, and a listing that uses every function going through .raw and
// back.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/headless.h"
#include "operations/printbuffer.h"
#include "tests/observe.h"
#include "tests/support.h"

using zelvan::testing::numberkeys;
using zelvan::testing::runlines;
using zelvan::testing::shown;
using zelvan::testing::shownblock;
using folder = zelvan::testing::tempfolder;

namespace {

// Runs printer functions as script text and compares the printed lines with expected ones.
// keystrokes() turns handbook words into script lines; check() runs each case in a fresh folder,
// opens the printer before the keys and then reads the printed block. Tests that need the printer
// closed, several readings of one value or a file round trip call runlines themselves. Expected
// lines are 24 characters wide, and right24 needs a text no longer than that, as 24 - s.size() is
// unsigned and would wrap.
std::string right24(const std::string& s) { return std::string(24 - s.size(), ' ') + s; }

// Keystrokes as a handbook writes them: a number is keyed, a text in double
// quotes typed in alpha mode, ENTER is the key, key codes in brackets are pressed,
// and any other word runs by XEQ.
std::string keystrokes(const std::string& program) {
  std::string out;
  std::istringstream in(program);
  std::string w;
  while (in >> w) {
    if (w.front() == '"') {
      std::string text = w.substr(1);
      // The stream has split the text at blanks, so words are joined again until one ends in a
      // quote. Several blanks in a row come back as one, and the closing quote is required because
      // pop_back takes the last character off.
      while (text.empty() || text.back() != '"') {
        std::string more;
        if (!(in >> more)) break;
        text += " " + more;
      }
      text.pop_back();
      out += "key 04\ntype " + text + "\nkey 04\n";
    } else if (w == "ENTER") {
      out += "key 41\n";
    } else if (w.front() == '[') {
      // Key codes as they are: [31 34 83 82 82 73].
      std::string codes = w.substr(1);
      while (codes.empty() || codes.back() != ']') {
        std::string more;
        if (!(in >> more)) break;
        codes += " " + more;
      }
      codes.pop_back();
      out += "key " + codes + "\n";
    } else if ((w[0] >= '0' && w[0] <= '9') || (w.size() > 1 && w[0] == '-') || w[0] == '.') {
      // A lone minus fails the size test and runs by XEQ as the function, while -1 is keyed.
      // Digits that answer a prompt come this way too: LIST 003 becomes xeq LIST, then the keys of
      // 003.
      out += "key " + numberkeys(w) + "\n";
    } else {
      out += "xeq " + w + "\n";
    }
  }
  return out;
}

// An empty printed list expects no line at all, while {""} expects one blank line. A null display
// leaves the display unchecked.
struct printcase {
  const char* what;
  const char* keys;                 // the keystrokes, the printer open
  std::vector<std::string> printed;  // what it printed
  const char* display = nullptr;     // the display afterwards, when it matters
};

// The setup text goes in front of the line that opens the printer, so it must end in a newline. A
// script that fails ends the whole call, because ASSERT_EQ returns from this function, and the
// cases after it are not run.
void check(const std::vector<printcase>& cases, const std::string& setup = "") {
  for (const printcase& c : cases) {
    SCOPED_TRACE(c.what);
    folder f;
    auto r = runlines(f.str(), setup + "window printer open\n" + keystrokes(c.keys) + "show display\nshow printed\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(shownblock(r.out, "printed"), c.printed) << c.keys << "\n" << r.out;
    if (c.display) EXPECT_EQ(shown(r.out, "display"), c.display);
  }
}

// Line widths can be checked by counting: AB, 20 blanks and CD fill 24 characters, and twice 13
// letters make 26, so 24 print and LM stays in the buffer for PRBUF. SKPCHR 24 and SKPCOL 168 are
// both a whole line, at seven columns a character, and are refused.
TEST(PrinterModule, BufferFunctions) {
  check({
      {"ACA, ACX, PRBUF", "FIX 4 \"X=\" ACA 3 ACX PRBUF", {"X=3.0000"}},
      {"ACX in SCI as the display shows it", "SCI 4 12345.678 ACX PRBUF", {"1.2346 04"}},
      {"ACX of alpha data", "\"ABC\" ASTO 01 RCL 01 ACX PRBUF", {"ABC"}},
      {"ACCHR and SKPCHR", "65 ACCHR 3 SKPCHR 66 ACCHR PRBUF", {"A   B"}},
      {"ACCOL and SKPCOL: two bars", "127 ACCOL 2 SKPCOL 127 ACCOL PRBUF", {"#"}},
      {"BLDSPEC and ACSPEC: a hollow box",
       "0 ENTER 127 BLDSPEC 65 BLDSPEC 65 BLDSPEC 65 BLDSPEC 65 BLDSPEC 65 BLDSPEC 127 BLDSPEC ACSPEC PRBUF",
       {"#"}},
      {"PRBUF of an empty buffer", "PRBUF", {""}},
      {"FMT pushes the rest to the right", "\"AB\" ACA FMT \"CD\" ACA PRBUF", {"AB" + std::string(20, ' ') + "CD"}},
      {"FMT first right-justifies the line", "FMT \"CD\" ACA PRBUF", {right24("CD")}},
      {"a full line prints and the rest goes on",
       "\"ABCDEFGHIJKLM\" ACA ACA PRBUF", {"ABCDEFGHIJKLMABCDEFGHIJK", "LM"}},
      {"ADV prints a pending line", "\"AB\" ACA ADV ADV", {"AB", ""}},
      {"PRA prints the pending line first", "\"AB\" ACA \"CD\" PRA", {"AB", "CD"}},
      {"PRX prints the pending line first", "FIX 2 \"AB\" ACA 5 PRX", {"AB", right24("5.00")}},
      {"flag 13: lower case", "SF 13 \"AB\" ACA PRBUF", {"ab"}},
      {"flag 12: double wide", "SF 12 \"AB\" ACA PRBUF", {"A B"}},
      {"ACCHR 128", "128 ACCHR", {}, "DATA ERROR"},
      {"SKPCHR 24", "24 SKPCHR", {}, "DATA ERROR"},
      {"SKPCOL 168", "168 SKPCOL", {}, "DATA ERROR"},
      {"ACCOL of alpha data", "\"A\" ASTO 01 RCL 01 ACCOL", {}, "ALPHA DATA"},
      {"ACSPEC of a fraction", "1.5 ACSPEC", {}, "DATA ERROR"},
      {"BLDSPEC of a column past 127", "0 ENTER 128 BLDSPEC", {}, "DATA ERROR"},
  });
}

// BLDSPEC computes Y x 128 + X and drops the stack: with 5, 127 and 65 keyed, 5 moves down to Y
// and 65 goes to LAST X. Only the new column in X is held to 127; Y is the number built so far and
// may be larger, as 128 is in the second run.
TEST(PrinterModule, BuildSpecDropsTheStack) {
  folder f;
  auto r = runlines(f.str(), keystrokes("5 ENTER 127 ENTER 65 BLDSPEC") + "show x\nshow y\nshow l\n" +
                                 keystrokes("128 ENTER 0 BLDSPEC") + "show x\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(shown(r.out, "x"), "16384");  // 128 x 128 + 0, the second run
  // X is shown twice and shown() gives the last value, so the first one is cut out of the output
  // by hand.
  size_t first = r.out.find("x: ");
  EXPECT_EQ(r.out.substr(first, r.out.find('\n', first) - first), "x: 16321");  // 127 x 128 + 65
  EXPECT_EQ(shown(r.out, "y"), "5");
  EXPECT_EQ(shown(r.out, "l"), "65");
}

TEST(PrinterModule, ClosedPrinterPrintsNothingButErrorsStillShow) {
  folder f;
  auto r = runlines(f.str(), keystrokes("\"AB\" ACA 65 ACCHR PRBUF LIST 001 PRFLAGS PRKEYS") +
                                 "window printer open\n" + keystrokes("PRBUF") + "show printed\n");
  ASSERT_EQ(r.status, 0) << r.err;
  // Had ACA and ACCHR filled the buffer while the printer was closed, this PRBUF would print ABA,
  // 65 being A, and not a blank line.
  EXPECT_EQ(shownblock(r.out, "printed"), std::vector<std::string>{""}) << "nothing was kept for later";
}

TEST(PrinterModule, ListingsAndStatus) {
  folder src;
  std::filesystem::create_directories(src.p);
  const std::string listing = src.str() + "/printlist.txt";
  // The stream is a temporary that closes at the end of this statement, so the listing is complete
  // on disk before a script imports it. In program B the 2 in X makes LIST print two lines,
  // starting with the LIST step itself.
  std::ofstream(listing) << "LBL \"A\"\nRCL 05\n+\nEND\nLBL \"B\"\n2\nLIST\nEND\n";
  check(
      {
          {"LIST 003 from the keyboard, from the pointer", "[31 34 83 82 82 73] LIST 003",
           {"02 RCL 05", "03 +", "04 END"}},
          {"LIST 009 ends with the END of its program", "[31 34 83 82 82 72] LIST 009",
           {"01*LBL \"A\"", "02 RCL 05", "03 +", "04 END"}},
          {"LIST in a program takes X", "B", {"07 LIST", "08 END"}},
          {"PRKEYS with nothing assigned", "PRKEYS", {"NONE"}},
      },
      "import " + listing + "\n");
  // Each row reads from its lowest flag: SF 05 is the sixth digit of 00-09, the 2 of SCI 2 is 0010
  // in flags 36-39 and so sets 38, and RAD sets 43.
  check({
      {"PRFLAGS",
       "SF 05 RAD SCI 2 PRFLAGS",
       {"STATUS:", "SIZE= 100", "SREG= 11", "RAD", "SCI 2", "FLAGS:", "00-09 0000010000", "10-19 0000000000",
        "20-29 0001001000", "30-39 0000000010", "40-49 0001000010", "50-55 000000"}},
  });
}

}  // namespace

namespace {

const std::string kaxis = "+----+-----+|----+-----+";
// On -1 to 1 the value 0.5 lies at 1.5 / 2 = 0.75 of the width, 0.75 x 24 = 18, so the mark
// straddles cells 17 and 18 counted from 0. The axis at 0 falls on cell 12, as in kaxis.
const std::string khalf = std::string(12, ' ') + "|    **";  // y = 0.5 on -1 ... 1, axis 0

// STKPLOT has its four values on the stack, Y min deepest; REGPLOT and PRAXIS read Y min, Y max
// and the axis from three registers in a row. A block at 98 would need register 100, one past the
// last at SIZE 100.
TEST(PrinterModule, PlotPointsAndAxis) {
  check({
      {"STKPLOT: y in X, axis, Y max, Y min", "-1 ENTER 1 ENTER 0 ENTER .5 STKPLOT", {khalf}},
      {"STKPLOT off the scale marks only the axis", "-1 ENTER 1 ENTER 0 ENTER 2 STKPLOT", {std::string(12, ' ') + "|"}},
      {"REGPLOT: y in X, the block in Y", "-1 STO 10 1 STO 11 0 STO 12 10 ENTER .5 REGPLOT", {khalf}},
      {"PRAXIS: the scale and the rule", "FIX 4 -1 STO 10 1 STO 11 0 STO 12 10 PRAXIS",
       {"-1.0000           1.0000", kaxis}},
      {"STKPLOT with Y MIN = Y MAX", "1 ENTER 1 ENTER 0 ENTER 1 STKPLOT", {}, "DATA ERROR"},
      {"REGPLOT past the last register", "98 ENTER 1 REGPLOT", {}, "NONEXISTENT"},
  });
}

TEST(PrinterModule, WholePlots) {
  folder src;
  std::filesystem::create_directories(src.p);
  const std::string listing = src.str() + "/sq.txt";
  std::ofstream(listing) << "LBL \"SQ\"\nX^2\nRTN\nLBL \"P\"\n\"SQ\"\n10\nPRPLOTP\n7\nEND\n";
  // Title, scale, rule, then one line each for X = 0, 1 and 2. Their squares 0, 1 and 4 on a scale
  // of 0 to 4 land on cell 0, where the mark covers the axis, around 0.25 x 24 = 6, and on the
  // last cell.
  const std::vector<std::string> plot = {"SQ", "0.0000            4.0000", "+----+-----+-----+-----+", "*",
                                         "|    **", "|                      *"};
  const std::string block = "0 STO 10 4 STO 11 0 STO 12 0 STO 13 2 STO 14 1 STO 15 ";
  // The c_str() pointers stay valid only because the temporary strings live until the whole check
  // call ends. Moved into a named vector, these cases would hold dangling pointers.
  check(
      {
          {"PRPLOTP from the keyboard", (block + "\"SQ\" 10 PRPLOTP").c_str(), plot, "4.0000"},
          {"PRPLOTP in a program, which goes on after it", (block + "P").c_str(), plot, "7.0000"},
          {"PRPLOTP of a missing label", (block + "\"NO\" 10 PRPLOTP").c_str(),
           {"NO", "0.0000            4.0000", "+----+-----+-----+-----+"}, "NONEXISTENT"},
          {"PRPLOTP with no step", "0 STO 10 4 STO 11 0 STO 15 \"SQ\" 10 PRPLOTP", {}, "DATA ERROR"},
      },
      "import " + listing + "\n");
  // PRPLOT asks for each parameter in turn; R/S answers.
  folder f;
  // The keys answer 0, 4, 0, 0, 2 and 1, the values that block puts in registers 10 to 15, so the
  // plot must be the same.
  auto r = runlines(f.str(), "import " + listing +
                                 "\nwindow printer open\nxeq PRPLOT\nshow display\ntype SQ\nkey 84\nshow display\n"
                                 "key 82 84\nkey 62 84\nkey 82 84\nkey 82 84\nkey 73 84\nkey 72 84\nshow printed\n");
  ASSERT_EQ(r.status, 0) << r.err;
  // The first display is checked by position because shown() would give a later one.
  size_t p = r.out.find("display: ");
  EXPECT_EQ(r.out.substr(p, 15), "display: NAME?\n");
  EXPECT_NE(r.out.find("display: Y MIN?\n"), std::string::npos);
  EXPECT_EQ(shownblock(r.out, "printed"), plot);
}

// Flag 21 set and the printer open: VIEW and AVIEW print what they show;
// PRX puts the number against the right margin.
TEST(PrinterModule, ViewAndAviewPrintWithFlag21) {
  // The VIEW and AVIEW cases set or clear flag 21 themselves, so they do not depend on its state
  // at the start; the PRX cases leave it alone.
  check({
      {"VIEW of a number", "FIX 4 SF 21 2.5 STO 01 VIEW 01", {right24("2.5000")}},
      {"AVIEW", "SF 21 \"HELLO\" AVIEW", {"HELLO"}},
      {"flag 21 clear: nothing", "CF 21 \"HELLO\" AVIEW 3 STO 01 VIEW 01", {}},
      {"AVIEW prints a pending line first", "SF 21 \"AB\" ACA \"CD\" AVIEW", {"AB", "CD"}},
      {"PRX right-aligned", "FIX 2 -3.14159 PRX", {right24("-3.14")}},
      {"PRX of alpha data from the left", "\"ABC\" ASTO 01 RCL 01 PRX", {"ABC"}},
  });
}

// Every printer module function in one listing: imported, written as .raw,
// read back step for step, and run.
TEST(PrinterModule, EveryFunctionGoesThroughRawAndRuns) {
  // The steps are compared as text after the round trip, so they must be spelled as a listing
  // shows them, such as ENTER^ and 0.5. GTO 01 jumps over PRPLOT, which would otherwise stop the
  // run to ask for a name.
  const std::vector<std::string> steps = {
      "LBL \"ALL\"", "\"X=\"",    "ACA",     "3",       "ACX",     "65",      "ACCHR",   "1",       "SKPCHR",
      "127",         "ACCOL",     "2",       "SKPCOL",  "0",       "ENTER^",  "127",     "BLDSPEC", "ACSPEC",
      "FMT",         "PRBUF",     "1",       "LIST",    "PRFLAGS", "PRKEYS",  "10",      "PRAXIS",  "10",
      "ENTER^",      "0.5",       "REGPLOT", "-1",      "ENTER^",  "1",       "ENTER^",  "0",       "ENTER^",
      "0.5",         "STKPLOT",   "\"SQ\"",  "10",      "PRPLOTP", "GTO 01",  "PRPLOT",  "LBL 01",  "RTN",
      "LBL \"SQ\"",  "X^2",       "END"};
  folder src;
  std::filesystem::create_directories(src.p);
  const std::string listing = src.str() + "/all.txt", raw = src.str() + "/all.raw", back = src.str() + "/back.txt";
  {
    // The inner block closes the stream, and so writes the file out, before the script imports it.
    std::ofstream out(listing);
    for (auto& s : steps) out << s << "\n";
  }
  folder f;
  auto r = runlines(f.str(), "import " + listing + "\nexport " + raw + "\nxeq CLP\nimport " + raw +
                                 "\nshow prog\n" + keystrokes("-1 STO 10 1 STO 11 0 STO 12 0 STO 13 1 STO 14 "
                                                                         ".5 STO 15") +
                                 "window printer open\nxeq ALL\nshow display\nshow printed\n");
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  std::vector<std::string> prog = shownblock(r.out, "prog");
  ASSERT_FALSE(prog.empty());
  std::vector<std::string> texts;
  // Cuts the step number off at the first blank; a line without a blank is kept whole, since npos
  // + 1 is 0.
  for (const std::string& line : prog) texts.push_back(line.substr(line.find(' ') + 1));
  EXPECT_EQ(texts, steps) << r.out;
  EXPECT_EQ(zelvan::testing::errorshown(shown(r.out, "display")), "") << r.out;
  // In the first line one ACCOL column, two skipped columns and a seven-column special character
  // make 10 columns, which show as two cells, ##.
  const std::vector<std::string> printed = shownblock(r.out, "printed");
  ASSERT_GE(printed.size(), 3u) << r.out;
  // FMT after the last item leaves nothing to push to the right.
  EXPECT_EQ(printed[0], "X=3.0000A ##") << "the line of ACA ... FMT, PRBUF";
  EXPECT_NE(std::find(printed.begin(), printed.end(), "STATUS:"), printed.end());
  EXPECT_NE(std::find(printed.begin(), printed.end(), "SQ"), printed.end()) << "PRPLOTP plotted SQ";
}

}  // namespace
