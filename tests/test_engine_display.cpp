// The composition of the display: GETKEY, messages, program mode, alpha
// mode, X in FIX (both passes), SCI and ENG; the redraw handler's
// annunciators and side windows; the rest state of entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "state/calcstate.h"
#include "app/headless.h"
#include "session/startup.h"
#include "store/stores.h"
#include "view/display.h"
#include "operations/flags.h"
#include "operations/stack.h"
#include "tests/support.h"

using namespace zelvan;
using folder = zelvan::testing::tempfolder;

namespace {

class EngineDisplay : public zelvan::testing::calctest {
 protected:
  void format(char kind, int digits) {
    cs.fix = kind == 'F';
    cs.sci = kind == 'S';
    cs.eng = kind == 'E';
    cs.numdec = digits;
    db::stack.gofirst();
    db::stack.setnum("decimals", digits);
  }

};

struct shown {
  char kind;
  int digits;
  const char* x;
  const char* display;
  const char* expo;
};

TEST_F(EngineDisplay, XInEachFormat) {
  const shown rows[] = {
      // FIX: more than 12 digits are rounded to the digits of the format.
      {'F', 4, "3.14159265358979", "3.1416", ""},
      // Too small to show a digit: the SCI form with its exponent.
      {'F', 4, "0.00001234", "1.2340", "-05"},
      {'F', 0, "0.5", "5.", "-01"},
      {'F', 2, "1E-3", "1.00", "-03"},
      // Beyond ten digits before the point: SCI.
      {'F', 2, "2E10", "2.00", "10"},
      {'F', 4, "12345678901", "1.2346", "10"},
      // Zero in any spelling.
      {'F', 4, "0", "0.0000", ""},
      {'F', 4, "-0", "0.0000", ""},
      {'F', 4, "0.000", "0.0000", ""},
      // Trailing fraction zeros do not count (X keeps them, below).
      {'F', 4, "2.50000000000", "2.5000", ""},
      {'F', 4, "    5.0000000000000", "5.0000", ""},
      {'F', 2, "1.5E-3", "1.50", "-03"},
      {'F', 4, "1.5E-3", "0.0015", ""},
      {'F', 4, "1.5E3", "1500.0000", ""},
      // Wider than the display: cut to its width.
      {'F', 4, "123456789.5", "123456789.5", ""},
      {'F', 4, "-123456789.5", "-123456789.5", ""},
      {'F', 9, "1234.5", "1234.500000", ""},
      // At most ten digits in FIX, as on the HP-41.
      {'F', 4, "1234567890", "1234567890.", ""},
      {'F', 4, "123456789.46", "123456789.5", ""},
      {'F', 4, "1E100", "1.0000", "100"},
      // A small value written with a leading point keeps its SCI form.
      {'F', 4, ".00001234", "1.2340", "-05"},
      // SCI.
      {'S', 4, "12345.678", "1.2346", "04"},
      {'S', 2, "-9.9999", "-10.00", "00"},
      {'S', 0, "1", "1.", "00"},
      {'S', 4, "3.0000000000000", "3.0000", "00"},
      // ENG, with the shift of exponents below -21 done here.
      {'E', 3, "12345", "12.35", "03"},
      {'E', 2, "-0.5", "-500.", "-03"},
      {'E', 0, "1E-22", "100.", "-24"},
      {'E', 4, "1.2345E-23", "12.345", "-24"},
      {'E', 2, "-1.5E-25", "-150.", "-27"},
      {'E', 2, "1E-21", "1.00", "-21"},
  };
  for (const shown& r : rows) {
    SCOPED_TRACE(std::string(1, r.kind) + std::to_string(r.digits) + " " + r.x);
    format(r.kind, r.digits);
    stackput("x", r.x);
    cs.disp_expo = "stale";
    showdisplay();
    EXPECT_EQ(cs.displayx, r.display);
    EXPECT_EQ(cs.disp_expo, r.expo);
    EXPECT_TRUE(cs.expo_visible);
    // The display is made from X; X keeps the text its function wrote.
    EXPECT_EQ(stackget("x"), r.x);
  }
}

TEST_F(EngineDisplay, AlphaDataInXIsShownAsStored) {
  format('F', 4);
  for (const char* x : {"HELLO", "\"123   \"", "1.5 junk"}) {
    stackput("x", x);
    showdisplay();
    EXPECT_EQ(cs.displayx, x);
    EXPECT_EQ(stackget("x"), x);
  }
}

TEST_F(EngineDisplay, MessagesThatReadAsNumbersAreFormatted) {
  struct row {
    char kind;
    int digits;
    const char* msg;
    const char* display;
    const char* expo;
  } rows[] = {
      {'S', 2, "12", "1.20", "01"},
      {'E', 2, "12345", "12.3", "03"},
      {'F', 4, "3.14159", "3.1416", ""},
      {'F', 2, "1E30", "1.00", "30"},
      {'F', 4, "DATA ERROR", "DATA ERROR", ""},
      {'S', 4, "YES", "YES", ""},
  };
  stackput("x", "7");
  for (const auto& r : rows) {
    SCOPED_TRACE(r.msg);
    format(r.kind, r.digits);
    cs.msgstatus = true;
    cs.msgsent = r.msg;
    showdisplay();
    EXPECT_EQ(cs.displayx, r.display);
    EXPECT_EQ(cs.disp_expo, r.expo);
  }
}

TEST_F(EngineDisplay, TheFirstCaseThatAppliesDecides) {
  format('F', 4);
  stackput("x", "5");
  stackput("alpha", "ABC");

  // GETKEY beats everything.
  cs.msgstatus = true;
  cs.msgsent = "MSG";
  cs.prgmmode = true;
  cs.ingetkey = true;
  cs.getkeynoprog = true;
  showdisplay();
  EXPECT_EQ(cs.displayx, "");
  cs.getkeynoprog = false;
  showdisplay();
  EXPECT_EQ(cs.displayx, ">-");
  EXPECT_EQ(cs.disp_expo, "");
  cs.ingetkey = false;

  // An entry owns the display.
  for (std::string* entry : {&cs.entrandopar, &cs.entrandoalfa, &cs.entrandonumero}) {
    cs.displayx = "typed_";
    cs.disp_expo = "05";
    *entry = "SI";
    showdisplay();
    EXPECT_EQ(cs.displayx, "typed_");
    EXPECT_EQ(cs.disp_expo, "05");
    *entry = "NO";
  }

  // A message, then program mode, then alpha mode.
  showdisplay();
  EXPECT_EQ(cs.displayx, "MSG");
  cs.msgstatus = false;
  cs.disp_expo = "05";
  showdisplay();
  EXPECT_EQ(cs.displayx, "00 REG 999");
  EXPECT_EQ(cs.disp_expo, "");
  cs.prgmmode = false;
  cs.alphamode = true;
  showdisplay();
  EXPECT_EQ(cs.displayx, "ABC");
  EXPECT_FALSE(cs.expo_visible);
  cs.alphamode = false;
  showdisplay();
  EXPECT_EQ(cs.displayx, "5.0000");
  EXPECT_TRUE(cs.expo_visible);

  // The first composition at start leaves the exponent box alone.
  cs.expo_visible = false;
  cs.init_calc = true;
  showdisplay();
  EXPECT_FALSE(cs.expo_visible);
  cs.init_calc = false;
}

TEST_F(EngineDisplay, AnnunciatorsFollowTheModesAndFlagsAsTheyAreNow) {
  for (int n = 0; n < 5; ++n) clearflag(n);
  EXPECT_EQ(currentdisplay().ann, annunciators{});
  setflag(0);
  setflag(3);
  cs.deg = false;
  cs.rad = true;
  // No redraw is needed: the record is made from the state when it is read.
  annunciators a = currentdisplay().ann;
  EXPECT_TRUE(a.flag[0]);
  EXPECT_FALSE(a.flag[1]);
  EXPECT_TRUE(a.flag[3]);
  EXPECT_EQ(a.angle, "RAD");
  EXPECT_EQ(a.describe(), "RAD 0 3");
  cs.rad = false;
  cs.grad = true;
  EXPECT_EQ(currentdisplay().ann.angle, "GRAD");
  cs.grad = false;
  cs.deg = true;
  clearflag(0);
  EXPECT_EQ(currentdisplay().ann.angle, "");
  EXPECT_FALSE(currentdisplay().ann.flag[0]);

  // The mode annunciators are the modes.
  cs.shift = cs.usermode = cs.prgmmode = cs.alphamode = true;
  a = currentdisplay().ann;
  EXPECT_TRUE(a.shift && a.user && a.prgm && a.alpha);
  EXPECT_EQ(a.describe(), "SHIFT USER PRGM ALPHA 3");

  // Switched off, the calculator shows none of them.
  setflag(1);
  cs.rad = true;
  cs.power = "OFF";
  EXPECT_EQ(currentdisplay().ann, annunciators{});
  cs.power = "ON";
  EXPECT_TRUE(currentdisplay().ann.flag[1]);
  cs.shift = cs.usermode = cs.prgmmode = cs.alphamode = cs.rad = false;
  cs.deg = true;
}

TEST_F(EngineDisplay, RefreshRedrawsTheOpenSideWindowsInOrder) {
  using call = headless::windowcall;
  h.windowcalls.clear();
  calcrefresh();
  EXPECT_TRUE(h.windowcalls.empty());
  for (sidewindow w : {sidewindow::flags, sidewindow::stack, sidewindow::trace, sidewindow::program,
                       sidewindow::extmem, sidewindow::tones})
    cs.open[w] = true;
  calcrefresh();
  // The tones window does not follow the calculator; the listing takes the
  // focus after the others are redrawn.
  EXPECT_EQ(h.windowcalls, (std::vector<call>{{sidewindow::trace, windowaction::refresh},
                                              {sidewindow::program, windowaction::refresh},
                                              {sidewindow::stack, windowaction::refresh},
                                              {sidewindow::flags, windowaction::refresh},
                                              {sidewindow::extmem, windowaction::refresh},
                                              {sidewindow::program, windowaction::focus}}));
  // No focus for the listing while a number is being keyed.
  h.windowcalls.clear();
  cs.entrandonumero = "SI";
  calcrefresh();
  EXPECT_EQ(std::count(h.windowcalls.begin(), h.windowcalls.end(), call{sidewindow::program, windowaction::focus}), 0);
  EXPECT_EQ(h.windowcalls.size(), 5u);
}

TEST_F(EngineDisplay, RestStateAndHintLabels) {
  cs.entrandopar = cs.entrandonumero = "SI";
  cs.widthmax = 12;
  cs.anchomax = 2;
  cs.ancho = 2;
  cs.mantisa = 3;
  cs.exp_entra = -1;
  cs.withindirect = cs.withstack = "YES";
  cs.contxeq = true;
  cs.allowedkeys = std::string(39, '0');
  defaultstatus();
  EXPECT_EQ(cs.entrandopar, "NO");
  EXPECT_EQ(cs.entrandonumero, "NO");
  EXPECT_EQ(cs.anchomax, 12);
  EXPECT_EQ(cs.ancho, 0);
  EXPECT_EQ(cs.mantisa, 0);
  EXPECT_EQ(cs.exp_entra, 0);
  EXPECT_EQ(cs.withindirect, "NO");
  EXPECT_EQ(cs.withstack, "NO");
  EXPECT_FALSE(cs.contxeq);
  EXPECT_EQ(cs.allowedkeys, std::string(39, '1'));

  EXPECT_FALSE(cs.help_lower);
  view_lower();
  EXPECT_TRUE(cs.help_lower);
  view_lower();
  EXPECT_FALSE(cs.help_lower);
}

}  // namespace
