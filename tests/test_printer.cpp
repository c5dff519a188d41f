// The virtual printer: the printed-value rules in FIX, SCI and ENG, the
// print functions' lines, the print file from the window's opening to its
// closing, silence while it is closed, and the three-column preview copy.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "state/calcstate.h"
#include "app/headless.h"
#include "state/commands.h"
#include "session/startup.h"
#include "store/stores.h"
#include "base/textutil.h"
#include "operations/printer.h"
#include "operations/registers.h"
#include "state/programmemory.h"
#include "tests/support.h"

using namespace zelvan;
using zelvan::testing::runlines;
using zelvan::testing::shown;
using folder = zelvan::testing::tempfolder;

namespace {

// The print functions by their routine names, as XEQ runs them.
void adv() { callroutine(rid::advance_paper); }
void pra() { callroutine(rid::print_alpha); }
void prx() { callroutine(rid::print_x); }
void prstk() { callroutine(rid::print_stack); }
void prreg() { callroutine(rid::print_registers); }
void prregx() { callroutine(rid::print_register_block); }
void prs() { callroutine(rid::print_statistics); }
void prp() { callroutine(rid::print_program); }

class Printer : public zelvan::testing::calctest {
 protected:
  void SetUp() override {
    calctest::SetUp();
    open_printer();
    h.printed.clear();
  }
  void format(bool fix, bool sci, bool eng, int d) {
    cs.fix = fix;
    cs.sci = sci;
    cs.eng = eng;
    cs.numdec = d;
  }
  void setstack(const std::string& f, const std::string& v) { db::stack.setat(1, db::stack.fieldindex(f), v); }
  void setreg(int n, const std::string& v) { db::memoria.setat(n + 1, db::memoria.fieldindex("mem"), v); }
  std::vector<std::string> run(void (*fn)()) {
    h.printed.clear();
    cs.hayerror = false;
    fn();
    return h.printed;
  }
  static std::string readfile(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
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
    std::string m = c.mode;
    format(m == "FIX", m == "SCI", m == "ENG", c.d);
    EXPECT_EQ(printed_value(c.v), c.want) << c.mode << " " << c.d << " of " << c.v;
  }
  format(true, false, false, 4);
  EXPECT_EQ(register_line(5, "3.14159265"), "R05= 3.1416");
  EXPECT_EQ(register_line(123, "0"), "R123= 0.0000");
}

TEST_F(Printer, StackAlphaAdvance) {
  format(true, false, false, 4);
  setstack("t", "0");
  setstack("z", "0");
  setstack("y", "1E-12");
  setstack("x", "2");
  EXPECT_EQ(run(prstk), (std::vector<std::string>{"T= 0.0000", "Z= 0.0000", "Y= 1E-12", "X= 2.0000"}));
  format(false, true, false, 3);
  setstack("x", "1234");
  EXPECT_EQ(run(prx), std::vector<std::string>{"1.234E03"});
  setstack("x", "0.00005");
  EXPECT_EQ(run(prx), std::vector<std::string>{"5.000E-05"});
  setstack("alpha", "HELLO\xA0WORLD   ");
  EXPECT_EQ(run(pra), std::vector<std::string>{"HELLO WORLD"});
  EXPECT_EQ(run(adv), std::vector<std::string>{""});
  // Printing moves nothing.
  EXPECT_EQ(trim(db::stack.rawat(1, db::stack.fieldindex("x"))), "0.00005");
}

TEST_F(Printer, Registers) {
  format(false, true, false, 2);
  setreg(0, "100");
  setreg(1, "HELLO");
  auto lines = run(prreg);
  ASSERT_EQ(int(lines.size()), regcount());
  EXPECT_EQ(lines[0], "R00= 1.00E02");
  EXPECT_EQ(lines[1], "R01= HELLO");  // alpha data without an exponent
  EXPECT_EQ(lines[2], "R02= 0.00E00");
  EXPECT_EQ(lines.back(), "R99= 0.00E00");

  format(true, false, false, 4);
  struct {
    const char* x;
    int first, last;
  } ranges[] = {
      {"3.005", 3, 5}, {"3", 3, 99}, {"5.003", 5, 99}, {"5.005", 5, 5}, {"97.250", 97, 99},
      {"3.0049999999999", 3, 4},  // read exactly: the last register is 004
  };
  for (auto& r : ranges) {
    setstack("x", r.x);
    lines = run(prregx);
    ASSERT_EQ(int(lines.size()), r.last - r.first + 1) << r.x;
    EXPECT_EQ(lines.front().substr(0, 4), "R" + std::string(r.first < 10 ? "0" : "") + std::to_string(r.first) + "=")
        << r.x;
    EXPECT_FALSE(cs.hayerror);
  }
  setstack("x", "150");
  EXPECT_TRUE(run(prregx).empty());
  EXPECT_TRUE(cs.hayerror);
  EXPECT_EQ(cs.msgsent, "NONEXISTENT");
}

TEST_F(Printer, Statistics) {
  format(true, false, false, 2);
  cs.statorigen = 15;
  for (int i = 0; i < 6; ++i) setreg(15 + i, std::to_string(i + 1));
  setreg(16, "1E-12");  // PRS has no exponent exception in FIX
  EXPECT_EQ(run(prs), (std::vector<std::string>{"SIGMA_X  = 1.00", "SIGMA_X^2= 0.00", "SIGMA_Y  = 3.00",
                                                "SIGMA_Y^2= 4.00", "SIGMA_XY = 5.00", "N= 6.00"}));
  format(false, true, false, 1);
  EXPECT_EQ(run(prs)[1], "SIGMA_X^2= 1.0E-12");
  // A block that runs past the last register stops there.
  cs.statorigen = 97;
  EXPECT_EQ(run(prs).size(), 3u);
  cs.statorigen = 100;
  EXPECT_TRUE(run(prs).empty());
  EXPECT_EQ(cs.msgsent, "NONEXISTENT");
}

TEST_F(Printer, ProgramListingKeepsThePointer) {
  std::vector<std::string> prog = {"LBL \"A\"", "RCL 05", "+", "RTN"};
  for (int i = 4; i < 12; ++i) prog.push_back("ENTER^");
  prog.push_back("RCL 05");
  replaceprogram(prog);
  db::templ.go(3);
  auto lines = run(prp);
  ASSERT_EQ(lines.size(), 13u);
  EXPECT_EQ(lines[0], "   1 LBL \"A\"");
  EXPECT_EQ(lines[12], "  13 RCL 05");
  EXPECT_EQ(db::templ.recno(), 3);
}

TEST_F(Printer, ClosedPrinterPrintsNothing) {
  close_printer();
  setstack("x", "2");
  for (auto fn : {adv, pra, prx, prstk, prreg, prregx, prs, prp}) {
    cs.msgsent = "";
    EXPECT_TRUE(run(fn).empty());
    EXPECT_FALSE(cs.hayerror);
    EXPECT_EQ(cs.msgsent, "");
  }
  EXPECT_TRUE(h.windowcalls.empty() || !(h.windowcalls.back() == headless::windowcall{sidewindow::printer, windowaction::front}));
}

TEST_F(Printer, PrintFileFromOpeningToClosing) {
  setstack("x", "7");
  prx();
  adv();
  // Each line is preceded by CR LF, so the file begins with an empty line.
  EXPECT_EQ(readfile(print_file_path()), "\r\n7.0000\r\n");
  close_printer();
  prx();
  EXPECT_EQ(readfile(print_file_path()), "\r\n7.0000\r\n") << "nothing after closing";
  EXPECT_EQ(printed_lines(), (std::vector<std::string>{"7.0000", ""}));
  // Reopening starts an empty file.
  open_printer();
  EXPECT_EQ(readfile(print_file_path()), "");
  EXPECT_TRUE(printed_lines().empty());
}

TEST_F(Printer, LastPrintSessionOnlyWhileClosed) {
  show_last_print_session();
  EXPECT_TRUE(h.documents.empty());
  close_printer();
  show_last_print_session();
  ASSERT_EQ(h.documents.size(), 1u);
  EXPECT_EQ(h.documents[0], print_file_path());
}

TEST_F(Printer, PreviewCopiesProgramMemory) {
  replaceprogram({"LBL \"P\"", "1", "BEEP", "RTN"});
  preview_three_columns();
  std::string copy = wpath("report3.41c");
  ASSERT_EQ(h.started.size(), 1u);
  EXPECT_EQ(h.started[0], "report3 " + copy);
  store s("copy");
  std::string err;
  ASSERT_TRUE(s.open(copy, false, err)) << err;
  ASSERT_EQ(s.count(), 4);
  s.go(3);
  EXPECT_EQ(s.text("line"), "BEEP");
  EXPECT_EQ(s.num("step"), 3);
  s.close();
  // A second preview replaces the copy instead of adding to it.
  replaceprogram({"LBL \"Q\""});
  preview_three_columns();
  ASSERT_TRUE(s.open(copy, false, err)) << err;
  EXPECT_EQ(s.count(), 1);
  s.close();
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
                                 "show state openprint\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(shown(r.out, "x"), "2");
  size_t a = r.out.find("printed:\n");
  ASSERT_NE(a, std::string::npos) << r.out;
  std::string first = r.out.substr(a, r.out.find("printed:\n", a + 1) - a);
  EXPECT_EQ(first,
            "printed:\nT= 0.0000\nZ= 0.0000\nY= 1E-12\nX= 2.0000\n2.0000\n\n2.0000\n");
  size_t b = r.out.find("printed:\n", a + 1);
  ASSERT_NE(b, std::string::npos);
  EXPECT_EQ(r.out.substr(b, r.out.find("state") - b), "printed:\n") << "reopening starts empty";
  EXPECT_EQ(shown(r.out, "state openprint"), "true");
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
