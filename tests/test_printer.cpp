// The virtual printer: the printed-value rules in FIX, SCI and ENG, the
// print functions' lines, the print file from the window's opening to its
// closing, silence while it is closed, and the three-column preview copy.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/headless.h"
#include "operations/printer.h"
#include "tests/observe.h"

using namespace zelvan;
using zelvan::testing::runlines;
using zelvan::testing::shown;
using zelvan::testing::calcfolder;
using zelvan::testing::errorshown;
using zelvan::testing::livecalc;
using zelvan::testing::storefile;
using folder = zelvan::testing::tempfolder;

namespace {

std::string right24(const std::string& s) { return std::string(24 - s.size(), ' ') + s; }

// A calculator running on a folder with its printer window open; the stack
// and registers are set as the side windows set them, the print functions
// run by XEQ, and the lines come to the host as the printer window gets them.
class Printer : public ::testing::Test {
 protected:
  void SetUp() override {
    c_ = std::make_unique<livecalc>(f_.str(), h);
    c_->menu(open_printer);
    h.printed.clear();
  }
  void TearDown() override { c_.reset(); }
  void format(const char* mode, int d) {
    c_->xeq(mode);
    c_->keys(zelvan::testing::numberkeys(std::to_string(d)));
  }
  void setstack(const std::string& f, const std::string& v) { storefile(f_.file("dat/stack.41c")).set(1, f, v); }
  void setreg(int n, const std::string& v) { f_.setreg(n, v); }
  // The lines a function printed; X is set just before it runs, so that it
  // reaches the function as stored.
  std::vector<std::string> run(const std::string& name, const char* x = nullptr) {
    h.printed.clear();
    c_->keys("32 4");
    c_->type(name);
    if (x) setstack("x", x);
    c_->keys("4");
    return h.printed;
  }
  std::string shownerror() { return errorshown(livecalc::display()); }
  static std::string readfile(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  std::string print_file_path() { return f_.file("print41.txt"); }

  calcfolder f_;
  headless h;
  std::unique_ptr<livecalc> c_;
};

TEST_F(Printer, PrintedValueRules) {
  struct {
    const char* mode;
    int d;
    const char* v;
    const char* want;
  } cases[] = {
      {"FIX", 4, "2", "2.0000"},
      {"FIX", 4, "1E-12", "1E-12"},          // exponents -30 to -10 print as stored
      {"FIX", 4, "  1.5E-30 ", "1.5E-30"},   // blanks at both ends go
      {"FIX", 4, "1E-10", "1E-10"},
      {"FIX", 4, "1E-9", "0.0000"},          // outside the exception: fixed
      {"FIX", 4, "1E-31", "0.0000"},
      {"FIX", 2, "-3.14159", "-3.14"},
      {"FIX", 0, "2.5", "3"},
      {"FIX", 4, "ABC", "ABC"},              // alpha data as stored
      {"FIX", 4, "\"123\"", "\"123\""},
      {"SCI", 3, "1234", "1.234E03"},
      {"SCI", 3, "0.00005", "5.000E-05"},
      {"SCI", 2, "-1E-12", "-1.00E-12"},
      {"SCI", 3, "ABC", "ABC"},
      {"ENG", 2, "12345", "12.3E03"},
      {"ENG", 3, "0.00005", "50.00E-06"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.d) + " of " + c.v);
    format(c.mode, c.d);
    // PRX puts a number against the right margin of the 24 columns.
    const bool alpha = std::string(c.want).find_first_of("AB\"") != std::string::npos;
    EXPECT_EQ(run("PRX", c.v), std::vector<std::string>{alpha ? c.want : right24(c.want)});
  }
  format("FIX", 4);
  setreg(5, "3.14159265");
  EXPECT_EQ(run("PRREGX", "5.005"), std::vector<std::string>{"R05= 3.1416"});
  c_->xeq("SIZE");
  c_->keys("72 74 62");
  setreg(123, "0");
  EXPECT_EQ(run("PRREGX", "123.123"), std::vector<std::string>{"R123= 0.0000"});
}

TEST_F(Printer, StackAlphaAdvance) {
  format("FIX", 4);
  setstack("t", "0");
  setstack("z", "0");
  setstack("y", "1E-12");
  EXPECT_EQ(run("PRSTK", "2"), (std::vector<std::string>{"T= 0.0000", "Z= 0.0000", "Y= 1E-12", "X= 2.0000"}));
  format("SCI", 3);
  EXPECT_EQ(run("PRX", "1234"), std::vector<std::string>{right24("1.234E03")});
  EXPECT_EQ(run("PRX", "0.00005"), std::vector<std::string>{right24("5.000E-05")});
  setstack("alpha", "HELLO\xA0WORLD   ");
  EXPECT_EQ(run("PRA"), std::vector<std::string>{"HELLO WORLD"});
  EXPECT_EQ(run("ADV"), std::vector<std::string>{""});
  // Printing moves nothing.
  EXPECT_VALUE(c_->stack("x"), "0.00005");
  format("FIX", 4);
}

TEST_F(Printer, Registers) {
  format("SCI", 2);
  setreg(0, "100");
  setreg(1, "HELLO");
  auto lines = run("PRREG");
  ASSERT_EQ(lines.size(), 100u);
  EXPECT_EQ(lines[0], "R00= 1.00E02");
  EXPECT_EQ(lines[1], "R01= HELLO");  // alpha data without an exponent
  EXPECT_EQ(lines[2], "R02= 0.00E00");
  EXPECT_EQ(lines.back(), "R99= 0.00E00");

  format("FIX", 4);
  struct {
    const char* x;
    int first, last;
  } ranges[] = {
      {"3.005", 3, 5}, {"3", 3, 99}, {"5.003", 5, 99}, {"5.005", 5, 5}, {"97.250", 97, 99},
      {"3.0049999999999", 3, 4},  // read exactly: the last register is 004
  };
  for (auto& r : ranges) {
    SCOPED_TRACE(r.x);
    lines = run("PRREGX", r.x);
    ASSERT_EQ(int(lines.size()), r.last - r.first + 1);
    EXPECT_EQ(lines.front().substr(0, 4), "R" + std::string(r.first < 10 ? "0" : "") + std::to_string(r.first) + "=");
    EXPECT_EQ(shownerror(), "");
  }
  EXPECT_TRUE(run("PRREGX", "150").empty());
  EXPECT_EQ(livecalc::display(), "NONEXISTENT");
}

TEST_F(Printer, Statistics) {
  format("FIX", 2);
  c_->xeq("SREG");
  c_->keys("72 63");
  for (int i = 0; i < 6; ++i) setreg(15 + i, std::to_string(i + 1));
  setreg(16, "1E-12");  // PRS has no exponent exception in FIX
  EXPECT_EQ(run("PRS"), (std::vector<std::string>{"SIGMA_X  = 1.00", "SIGMA_X^2= 0.00", "SIGMA_Y  = 3.00",
                                                  "SIGMA_Y^2= 4.00", "SIGMA_XY = 5.00", "N= 6.00"}));
  format("SCI", 1);
  EXPECT_EQ(run("PRS").at(1), "SIGMA_X^2= 1.0E-12");
  // A block that runs past the last register stops there.
  c_->xeq("SREG");
  c_->keys("54 52");
  EXPECT_EQ(run("PRS").size(), 3u);
  // SREG 99, then SIZE 099: the origin is past the last register.
  c_->xeq("SREG");
  c_->keys("54 54");
  c_->xeq("SIZE");
  c_->keys("82 54 54");
  EXPECT_TRUE(run("PRS").empty());
  EXPECT_EQ(livecalc::display(), "NONEXISTENT");
  format("FIX", 4);
}

TEST_F(Printer, ProgramListingKeepsThePointer) {
  std::vector<std::string> prog = {"LBL \"A\"", "RCL 05", "+", "RTN"};
  for (int i = 4; i < 12; ++i) prog.push_back("ENTER^");
  prog.push_back("RCL 05");
  f_.setprogram(prog);
  c_->keys("31 34 83 82 82 74");  // GTO .003
  ASSERT_EQ(c_->stepnumber(), 3);
  auto lines = run("PRP");
  ASSERT_EQ(lines.size(), 13u);
  EXPECT_EQ(lines[0], "   1 LBL \"A\"");
  EXPECT_EQ(lines[12], "  13 RCL 05");
  EXPECT_EQ(c_->stepnumber(), 3);
}

TEST_F(Printer, ClosedPrinterPrintsNothing) {
  c_->menu(close_printer);
  h.windowcalls.clear();
  for (const char* fn : {"ADV", "PRA", "PRX", "PRSTK", "PRREG", "PRREGX", "PRS", "PRP"}) {
    SCOPED_TRACE(fn);
    EXPECT_TRUE(run(fn, "2").empty());
    EXPECT_TRUE(zelvan::testing::numbershown(livecalc::display())) << "no message: " << livecalc::display();
  }
  EXPECT_TRUE(h.windowcalls.empty() || !(h.windowcalls.back() == headless::windowcall{sidewindow::printer, windowaction::front}));
}

TEST_F(Printer, PrintFileFromOpeningToClosing) {
  run("PRX", "7");
  run("ADV");
  // Each line is preceded by CR LF, so the file begins with an empty line.
  EXPECT_EQ(readfile(print_file_path()), "\r\n" + right24("7.0000") + "\r\n");
  c_->menu(close_printer);
  run("PRX");
  EXPECT_EQ(readfile(print_file_path()), "\r\n" + right24("7.0000") + "\r\n") << "nothing after closing";
  // Reopening starts an empty file.
  c_->menu(open_printer);
  EXPECT_EQ(readfile(print_file_path()), "");
  run("PRX", "5");
  EXPECT_EQ(readfile(print_file_path()), "\r\n" + right24("5.0000"));
}

TEST_F(Printer, LastPrintSessionOnlyWhileClosed) {
  c_->menu(show_last_print_session);
  EXPECT_TRUE(h.documents.empty());
  c_->menu(close_printer);
  c_->menu(show_last_print_session);
  ASSERT_EQ(h.documents.size(), 1u);
  EXPECT_EQ(std::filesystem::path(h.documents[0]), std::filesystem::path(print_file_path()));
}

TEST_F(Printer, PreviewCopiesProgramMemory) {
  f_.setprogram({"LBL \"P\"", "1", "BEEP", "RTN"});
  c_->menu(preview_three_columns);
  const std::string copy = f_.file("report3.41c");
  ASSERT_EQ(h.started.size(), 1u);
  EXPECT_EQ(h.started[0].substr(0, 8), "report3 ");
  EXPECT_EQ(std::filesystem::path(h.started[0].substr(8)), std::filesystem::path(copy));
  {
    storefile s(copy);
    EXPECT_EQ(s.visible("line"), (std::vector<std::string>{"LBL \"P\"", "1", "BEEP", "RTN"}));
  }
  // A second preview replaces the copy instead of adding to it.
  f_.setprogram({"LBL \"Q\""});
  c_->menu(preview_three_columns);
  EXPECT_EQ(storefile(copy).visible("line"), (std::vector<std::string>{"LBL \"Q\""}));
}

// End to end through the script runner: the menu's opening and closing,
// printing from a program while the printer is closed and open.
TEST(PrinterScript, ProgramPrintsOnlyWhileOpen) {
  folder f;
  const std::string prog =
      "key 03\nkey 31 33 04\ntype PP\nkey 04\nxeq PRX\nxeq ADV\nkey 73\nxeq PRX\nkey 03\n";
  auto r = runlines(f.str(), prog +
                                 "key 72 43 72 73 42 41 73\n"  // Y = 1E-12, X = 2
                                 "xeq PRSTK\n"
                                 "xeq PP\nshow x\n"            // closed: the program goes on
                                 "window printer open\n"
                                 "xeq CLST\nkey 72 43 72 73 42 41 73\nxeq PRSTK\n"
                                 "xeq PP\n"
                                 "show printed\n"
                                 "window printer close\n"
                                 "window printer open\n"
                                 "show printed\n"
                                 "key 74\nxeq PRX\nshow printed\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_VALUE(shown(r.out, "x"), "2");
  size_t a = r.out.find("printed:\n");
  ASSERT_NE(a, std::string::npos) << r.out;
  std::string first = r.out.substr(a, r.out.find("printed:\n", a + 1) - a);
  EXPECT_EQ(first,
            "printed:\nT= 0.0000\nZ= 0.0000\nY= 1E-12\nX= 2.0000\n" + right24("2.0000") + "\n\n" +
                right24("2.0000") + "\n");
  size_t b = r.out.find("printed:\n", a + 1);
  ASSERT_NE(b, std::string::npos);
  EXPECT_EQ(r.out.substr(b, r.out.find("printed:\n", b + 1) - b), "printed:\n") << "reopening starts empty";
  EXPECT_EQ(zelvan::testing::shownblock(r.out, "printed"), std::vector<std::string>{right24("3.0000")})
      << "and the printer prints again";
}

TEST(PrinterScript, BadWindowLines) {
  folder f;
  for (const char* l : {"window printer\n", "window printer shut\n", "window fax open\n"}) {
    auto r = runlines(f.str(), l);
    EXPECT_EQ(r.status, 2) << l;
    EXPECT_NE(r.err.find("error: line 1"), std::string::npos) << r.err;
  }
}

}  // namespace
