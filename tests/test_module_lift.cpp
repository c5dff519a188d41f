// How each module function leaves the stack lift, watched from the keys:
// the stack is keyed with the lift enabled (4 ENTER 3 ENTER y ENTER x) or
// disabled (the same and ENTER), the function runs by XEQ, and the digit
// keyed next either lifts the stack or writes over X. A function that
// enables the lift lifts on the next digit both times; one that leaves the
// lift alone lifts only after the enabled start; one that disables it lifts
// neither time. Errors are rows of their own: every one leaves the lift as
// it was, as on the HP-41.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support.h"

namespace {

namespace fs = std::filesystem;

// The keys that type a number, each after a blank.
std::string keys(const std::string& n) { return " " + zelvan::testing::numberkeys(n); }
using zelvan::testing::runlines;
using zelvan::testing::tempfolder;

// What the digit after the function does, after an enabled and after a
// disabled start.
struct lift {
  bool after_enabled;
  bool after_disabled;
};
constexpr lift kenables{true, true};
constexpr lift kneutral{true, false};
constexpr lift kdisables{false, false};

struct liftcase {
  const char* what;
  const char* setup;    // script lines that leave files, alpha, registers or flags behind
  const char* y;        // the numbers keyed into Y and X before the function
  const char* x;
  const char* run;      // the script lines that run the function
  lift expected;
  const char* error = "";  // the message the function shows, "" for none
  const char* first = "";  // lines run before the stack is keyed, in the same script
};

// A working folder started and set up once for each setup, then copied for
// every trial, so that each trial starts from the same calculator without
// paying for the start and the setup each time.
const fs::path& setupfolder(const std::string& setup) {
  static std::map<std::string, tempfolder> folders;
  auto found = folders.find(setup);
  if (found != folders.end()) return found->second.p;
  tempfolder& f = folders[setup];
  if (setup.empty()) {
    auto r = runlines(f.str(), "");
    EXPECT_EQ(r.status, 0) << r.err;
  } else {
    fs::copy(setupfolder(""), f.p, fs::copy_options::recursive);
    auto r = runlines(f.str(), setup);
    EXPECT_EQ(r.status, 0) << setup << r.err;
  }
  return f.p;
}

struct trial {
  std::string before[4];  // x, y, z, t after the function
  std::string after[3];   // y, z, t after the digit
  std::string display;    // the display after the function
  std::string problem;    // why the trial could not be read
};

std::string value(const std::string& out, size_t& at, const std::string& name) {
  const std::string prefix = name + ": ";
  size_t p = out.find(prefix, at);
  if (p == std::string::npos) return "<none>";
  size_t e = out.find('\n', p);
  at = e;
  return out.substr(p + prefix.size(), e - p - prefix.size());
}

trial runtrial(const liftcase& c, bool enabled) {
  tempfolder f;
  fs::copy(setupfolder(c.setup), f.p, fs::copy_options::recursive);
  std::string s = std::string(c.first) + "key 62 41 74 41" + keys(c.y) + " 41" + keys(c.x) + (enabled ? "" : " 41") + "\n";
  s += c.run;
  s += "show display\nshow x\nshow y\nshow z\nshow t\nkey 74\nshow y\nshow z\nshow t\n";
  auto r = runlines(f.str(), s);
  trial t;
  if (r.status != 0) {
    t.problem = "script failed: " + r.err;
    return t;
  }
  size_t at = 0;
  t.display = value(r.out, at, "display");
  const char* names[] = {"x", "y", "z", "t"};
  for (int i = 0; i < 4; ++i) t.before[i] = value(r.out, at, names[i]);
  for (int i = 0; i < 3; ++i) t.after[i] = value(r.out, at, names[i + 1]);
  return t;
}

// Whether the digit lifted the stack; "" or the reason it cannot be told.
std::string lifted(const trial& t, bool& up) {
  if (!t.problem.empty()) return t.problem;
  const bool lifts = t.after[0] == t.before[0] && t.after[1] == t.before[1] && t.after[2] == t.before[2];
  const bool stays = t.after[0] == t.before[1] && t.after[1] == t.before[2] && t.after[2] == t.before[3];
  if (lifts == stays)
    return lifts ? "the stack holds one value throughout: choose other operands"
                 : "the digit neither lifted the stack nor left it: Y " + t.after[0] + ", Z " + t.after[1] +
                       ", T " + t.after[2];
  up = lifts;
  return "";
}

void check(const std::vector<liftcase>& cases) {
  static const char* const kerrors[] = {"NONEXISTENT", "DATA ERROR",   "FL TYPE ERR", "END OF FL",
                                        "END OF REC",  "FL NOT FOUND", "DUP FL",      "NO ROOM"};
  for (const liftcase& c : cases) {
    for (bool enabled : {true, false}) {
      const char* start = enabled ? "after an enabled start" : "after a disabled start";
      trial t = runtrial(c, enabled);
      bool up = false;
      std::string why = lifted(t, up);
      if (!why.empty()) {
        ADD_FAILURE() << c.what << ", " << start << ": " << why;
        continue;
      }
      EXPECT_EQ(up, enabled ? c.expected.after_enabled : c.expected.after_disabled)
          << c.what << ": the next digit " << (up ? "lifted" : "did not lift") << " the stack " << start;
      if (*c.error) {
        EXPECT_EQ(t.display, c.error) << c.what << ", " << start;
      } else {
        for (const char* e : kerrors) EXPECT_NE(t.display, e) << c.what << " failed " << start;
      }
    }
  }
}

// Lines that put a text into the alpha register and leave alpha mode.
#define ALPHA(text) "key 4\ntype " text "\nkey 4\n"
// Two extended-memory files, D.dat of 3 registers and A.asc of 3 records
// holding HELLO, and the one named in `current` made current at pointer 0.
#define FILES(current)                                                                \
  ALPHA("D") "key 74\nxeq CRFLD\n" ALPHA("A") "key 74\nxeq CRFLAS\n" ALPHA("HELLO")  \
      "xeq INSREC\nxeq INSREC\n" ALPHA(current) "key 82\nxeq SEEKPTA\n"

// A fixed clock and the open windows last for one script: they are part of
// the lines that run the function.
#define CLOCK "clock 2013-01-05 10:30:00\n"
#define PRINTER "window printer open\n"
#define PLOTTER "window plotter open\n"
#define DRAWGRID "window draw open\n"

TEST(ModuleLift, KeysAndXeqThemselves) {
  // The yardsticks the other rows rely on: the ALPHA key and XEQ of a
  // function that leaves the lift alone change nothing, ENTER disables it.
  check({
      {"ALPHA twice", "", "2", "1", "key 4\nkey 4\n", kneutral},
      {"XEQ ASHF", ALPHA("ABCDEFGH"), "2", "1", "xeq ASHF\n", kenables},
      {"ENTER", "", "2", "1", "key 41\n", kdisables},
  });
}

TEST(ModuleLift, AlphaFunctions) {
  check({
      {"ASTO 05", ALPHA("ABC"), "2", "1", "xeq ASTO\nkey 82 63\n", kenables},
      {"ARCL 05", ALPHA("ABC"), "2", "1", "xeq ARCL\nkey 82 63\n", kenables},
      {"ASTO IND 05 naming no register", "key 63 82 82 33 82 63\n" ALPHA("ABC"), "2", "1",
       "xeq ASTO\nkey 31 82 63\n", kneutral, "NONEXISTENT"},
      {"ASHF", ALPHA("ABCDEFGH"), "2", "1", "xeq ASHF\n", kenables},
      {"AROT", ALPHA("ABC"), "2", "1", "xeq AROT\n", kenables},
      {"ALENG", ALPHA("ABC"), "2", "1", "xeq ALENG\n", kenables},
      {"AVIEW", ALPHA("ABC"), "2", "1", "xeq AVIEW\n", kenables},
      {"ATOX", ALPHA("ABC"), "2", "1", "xeq ATOX\n", kenables},
      {"XTOA", ALPHA("ABC"), "2", "65", "xeq XTOA\n", kenables},
      {"POSA", ALPHA("ABC"), "2", "66", "xeq POSA\n", kenables},
      {"ANUM", ALPHA("A12"), "2", "1", "xeq ANUM\n", kenables},
      {"CLA", ALPHA("ABC"), "2", "1", "xeq CLA\n", kenables},
  });
}

TEST(ModuleLift, ExtendedMemoryFiles) {
  check({
      {"CRFLAS", ALPHA("NEW"), "2", "1", "xeq CRFLAS\n", kenables},
      {"CRFLD", ALPHA("NEW"), "2", "1", "xeq CRFLD\n", kenables},
      {"CRFLAS of a name in use", FILES("A"), "2", "1", "xeq CRFLAS\n", kneutral, "DUP FL"},
      {"CRFLD of a name in use", FILES("A"), "2", "1", "xeq CRFLD\n", kneutral, "DUP FL"},
      {"PURFL", FILES("D"), "2", "1", "xeq PURFL\n", kenables},
      {"PURFL of no file", ALPHA("NONE"), "2", "1", "xeq PURFL\n", kneutral, "FL NOT FOUND"},
      {"RESZFL", FILES("D"), "2", "1", "xeq RESZFL\n", kenables},
      {"CLFL", FILES("D"), "2", "1", "xeq CLFL\n", kenables},
      {"SEEKPT", FILES("D"), "2", "1", "xeq SEEKPT\n", kenables},
      {"SEEKPT past the end", FILES("D"), "2", "7", "xeq SEEKPT\n", kneutral, "END OF FL"},
      {"SEEKPTA", FILES("D"), "2", "1", "xeq SEEKPTA\n", kenables},
      {"RCLPT", FILES("D"), "2", "1", "xeq RCLPT\n", kenables},
      {"RCLPTA", FILES("D"), "2", "1", "xeq RCLPTA\n", kenables},
      {"GETX", FILES("D"), "2", "1", "xeq GETX\n", kenables},
      {"SAVEX", FILES("D"), "2", "1", "xeq SAVEX\n", kenables},
      {"GETR", FILES("D"), "2", "1", "xeq GETR\n", kenables},
      {"GETR of an ASCII file named in alpha", FILES("A"), "2", "1", "xeq GETR\n", kneutral, "FL TYPE ERR"},
      {"GETR of the current ASCII file", FILES("A") "xeq CLA\n", "2", "1", "xeq GETR\n", kneutral,
       "FL TYPE ERR"},
      {"SAVER", ALPHA("BIG") "key 72 82 82\nxeq CRFLD\n", "2", "1", "xeq SAVER\n", kenables},
      {"GETRX", FILES("D"), "2", "1", "xeq GETRX\n", kenables},
      {"SAVERX", FILES("D"), "2", "1", "xeq SAVERX\n", kenables},
      {"GETRX of an ASCII file", FILES("A"), "2", "1", "xeq GETRX\n", kneutral, "FL TYPE ERR"},
      {"APPREC", FILES("A") ALPHA("REC"), "2", "1", "xeq APPREC\n", kenables},
      {"INSREC", FILES("A") ALPHA("REC"), "2", "1", "xeq INSREC\n", kenables},
      {"DELREC", FILES("A"), "2", "1", "xeq DELREC\n", kenables},
      {"APPCHR", FILES("A") ALPHA("XY"), "2", "1", "xeq APPCHR\n", kenables},
      {"INSCHR", FILES("A") ALPHA("XY"), "2", "1", "xeq INSCHR\n", kenables},
      {"DELCHR", FILES("A"), "2", "1", "xeq DELCHR\n", kenables},
      {"DELCHR of a data file", FILES("D"), "2", "1", "xeq DELCHR\n", kneutral, "FL TYPE ERR"},
      {"ARCLREC", FILES("A"), "2", "1", "xeq ARCLREC\n", kenables},
      {"GETREC", FILES("A"), "2", "1", "xeq GETREC\n", kenables},
      {"POSFL", FILES("A") ALPHA("ELL"), "2", "1", "xeq POSFL\n", kenables},
      {"GETSUB", FILES("A"), "2", "1", "xeq GETSUB\n", kenables},
      {"PACK", "", "2", "1", "xeq PACK\n", kenables},
  });
}

TEST(ModuleLift, DateAndTime) {
  check({
      {"DATE", "", "2", "1", CLOCK "xeq DATE\n", kenables},
      {"TIME", "", "2", "1", CLOCK "xeq TIME\n", kenables},
      {"DOW", "", "2", "12.252012", CLOCK "xeq DOW\n", kenables},
      {"DOW of no date", "", "2", "13.402012", CLOCK "xeq DOW\n", kneutral, "DATA ERROR"},
      // The date is the day count too after a disabled start (X in Y).
      {"DATE+", "", "12.252012", "12.252012", CLOCK "xeq DATE+\n", kenables},
      {"DDAYS", "", "12.252012", "12.252012", CLOCK "xeq DDAYS\n", kenables},
      {"ADATE", "", "2", "1.052013", CLOCK "xeq ADATE\n", kenables},
      {"ATIME", "", "2", "13.4559", CLOCK "xeq ATIME\n", kenables},
      {"ATIME24", "", "2", "13.4559", CLOCK "xeq ATIME24\n", kenables},
      {"ATIME24 of no time", "", "2", "100", CLOCK "xeq ATIME24\n", kneutral, "DATA ERROR"},
      {"MDY", "", "2", "1", CLOCK "xeq MDY\n", kenables},
      {"DMY", "", "2", "1", CLOCK "xeq DMY\n", kenables},
      {"CLK12", "", "2", "1", CLOCK "xeq CLK12\n", kenables},
      {"CLK24", "", "2", "1", CLOCK "xeq CLK24\n", kenables},
      {"CLKTD", "", "2", "1", CLOCK "xeq CLKTD\n", kenables},
      {"CLKT", "", "2", "1", CLOCK "xeq CLKT\n", kenables},
      {"SECONDS", "", "2", "1", CLOCK "xeq SECONDS\n", kneutral},
      {"CLOCK and a tick", "", "2", "1", CLOCK "xeq CLOCK\ntick clock\n", kenables},
      {"SW", "", "2", "1", CLOCK "xeq SW\n", kenables},
      {"SW, R/S and a tick", "", "2", "1", CLOCK "xeq SW\nkey 84\ntick stopwatch\n", kenables},
      {"SW, R/S twice", "", "2", "1", CLOCK "xeq SW\nkey 84\nkey 84\n", kenables},
      {"SW and a split", "", "2", "1", CLOCK "xeq SW\nkey 41\n", kenables},
  });
}

TEST(ModuleLift, PrinterPlotterAndDrawGrid) {
  check({
      {"ADV", "", "2", "1", PRINTER "xeq ADV\n", kenables},
      {"PRA", "", "2", "1", PRINTER "xeq PRA\n", kenables},
      {"PRX", "", "2", "1", PRINTER "xeq PRX\n", kenables},
      {"PRX with the printer closed", "", "2", "1", "xeq PRX\n", kenables},
      {"PRSTK", "", "2", "1", PRINTER "xeq PRSTK\n", kenables},
      {"PRREG", "", "2", "1", PRINTER "xeq PRREG\n", kenables},
      {"PRREGX", "", "2", "1.002", PRINTER "xeq PRREGX\n", kenables},
      {"PRREGX past the last register", "", "2", "500", PRINTER "xeq PRREGX\n", kneutral, "NONEXISTENT"},
      {"PRS", "", "2", "1", PRINTER "xeq PRS\n", kenables},
      {"PRP", "", "2", "1", PRINTER "xeq PRP\n", kenables},
      // The printer module's own functions enable the lift, as on the HP-41.
      {"ACA", "", "2", "1", PRINTER "xeq ACA\n", kenables},
      {"ACX", "", "2", "1", PRINTER "xeq ACX\n", kenables},
      {"ACCHR", "", "2", "65", PRINTER "xeq ACCHR\n", kenables},
      {"ACCHR 128", "", "2", "128", PRINTER "xeq ACCHR\n", kneutral, "DATA ERROR"},
      {"BLDSPEC", "", "2", "1", PRINTER "xeq BLDSPEC\n", kenables},
      {"PRBUF", "", "2", "1", PRINTER "xeq PRBUF\n", kenables},
      {"FMT", "", "2", "1", PRINTER "xeq FMT\n", kenables},
      {"PRFLAGS", "", "2", "1", PRINTER "xeq PRFLAGS\n", kenables},
      {"PRKEYS", "", "2", "1", PRINTER "xeq PRKEYS\n", kenables},
      {"DOT", "", "2", "1", PLOTTER "xeq DOT\n", kneutral},
      {"LINE", "", "2", "1", PLOTTER "xeq LINE\n", kneutral},
      {"BOX", "", "2", "1", PLOTTER "xeq BOX\n", kneutral},
      {"CIRCLE", "", "2", "1", PLOTTER "xeq CIRCLE\n", kneutral},
      {"ELLIPSE", "", "2", "1", PLOTTER "xeq ELLIPSE\n", kneutral},
      {"TEXT", "", "2", "1", PLOTTER "xeq TEXT\n", kneutral},
      {"PENCOLOR", "", "2", "1", PLOTTER "xeq PENCOLOR\n", kneutral},
      {"BACKCOLOR", "", "2", "1", PLOTTER "xeq BACKCOLOR\n", kneutral},
      {"RGBPEN", "", "2", "1", PLOTTER "xeq RGBPEN\n", kneutral},
      {"RGBBACK", "", "2", "1", PLOTTER "xeq RGBBACK\n", kneutral},
      {"WIDTH", "", "2", "1", PLOTTER "xeq WIDTH\n", kneutral},
      {"FONTSIZE", "", "2", "1", PLOTTER "xeq FONTSIZE\n", kneutral},
      {"FONTNAME", "", "2", "1", PLOTTER "xeq FONTNAME\n", kneutral},
      {"CLEAR", "", "2", "1", PLOTTER "xeq CLEAR\n", kneutral},
      {"DRAW", "", "2", "1", DRAWGRID "xeq DRAW\n", kneutral},
      {"DRAW of no cell", "", "0", "0", DRAWGRID "xeq DRAW\n", kneutral, "DATA ERROR"},
      {"DRAW?", "", "2", "1", DRAWGRID "xeq DRAW?\n", kenables},
  });
}

TEST(ModuleLift, TonesAndExtendedStack) {
  // With flag 26 clear BEEP and TONE make no sound and leave the lift
  // alone; a sound enables it. Every start sets flag 26 again.
  const char* quiet = "xeq CF\nkey 73 64\n";
  check({
      {"BEEP", "", "2", "1", "xeq BEEP\n", kenables},
      {"BEEP with flag 26 clear", "", "2", "1", "xeq BEEP\n", kneutral, "", quiet},
      {"TONE 5", "", "2", "1", "xeq TONE\nkey 63\n", kenables},
      {"TONE 5 with flag 26 clear", "", "2", "1", "xeq TONE\nkey 63\n", kneutral, "", quiet},
      {"STACK", "", "2", "6", "xeq STACK\n", kneutral},
      {"ENTER>", "", "2", "1", "xeq ENTER>\n", kneutral},
      // Column 1 filled with 5, 9, 8 and 7 first, so that SWAP> brings
      // four different values into X to T.
      {"SWAP>", "key 52 41 53 41 54 41 63\nxeq ENTER>\n", "2", "1", "xeq SWAP>\n", kneutral},
      {"ALLON", "", "2", "1", "xeq ALLON\n", kneutral},
      {"ALLOFF", "", "2", "1", "xeq ALLOFF\n", kneutral},
      {"AON, then the ALPHA key", "", "2", "1", "xeq AON\nkey 4\n", kenables},
      {"AOFF", "", "2", "1", "xeq AOFF\n", kenables},
  });
}

}  // namespace
