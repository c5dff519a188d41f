// The composition of the display as the user sees it: GETKEY, messages,
// program mode, alpha mode, X in FIX (both passes), SCI and ENG; the
// annunciators and side windows the redraw sets; the rest state of entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "input/clipboard.h"
#include "input/prompts.h"
#include "store/stores.h"
#include "tests/support.h"
#include "view/display.h"

using namespace zelvan;
using zelvan::testing::formatkeys;
using zelvan::testing::valueof;

namespace {

class EngineDisplay : public zelvan::testing::keyedcalc {};

struct shown {
  char kind;
  int digits;
  const char* x;
  const char* display;
  const char* expo;
  // How X gets its text: pasted (Ctrl+V keeps the text as given), or only
  // from the stores as a file or another instance left them.
  bool stored = false;
};

TEST_F(EngineDisplay, XInEachFormat) {
  const shown rows[] = {
      // FIX: more than 12 digits are rounded to the digits of the format.
      {'F', 4, "3.14159265358979", "3.1416", ""},
      // Too small to show a digit: the SCI form with its exponent.
      {'F', 4, "0.00001234", "1.2340", "-05"},
      // A value that rounds to a shown digit stays in FIX.
      {'F', 0, "0.5", "1.", ""},
      {'F', 2, "1E-3", "1.00", "-03"},
      // Beyond ten digits before the point: SCI.
      {'F', 2, "2E10", "2.00", "10"},
      {'F', 4, "12345678901", "1.2346", "10"},
      // Zero in any spelling.
      {'F', 4, "0", "0.0000", ""},
      {'F', 4, "-0", "0.0000", ""},
      {'F', 4, "0.000", "0.0000", ""},
      // Trailing fraction zeros, and the leading blanks of a stored result.
      {'F', 4, "2.50000000000", "2.5000", ""},
      {'F', 4, "    5.0000000000000", "5.0000", "", true},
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
      // Beyond the range of two exponent digits (a paste would hold it at
      // the largest value).
      {'F', 4, "1E100", "1.0000", "100", true},
      // A small value written with a leading point keeps its SCI form.
      {'F', 4, ".00001234", "1.2340", "-05", true},
      // SCI.
      {'S', 4, "12345.678", "1.2346", "04"},
      // The carry of the rounding goes into the exponent.
      {'S', 2, "-9.9999", "-1.00", "01"},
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
    if (r.stored) {
      // The start composes the display in the format it was left in.
      press(formatkeys(r.kind, r.digits));
      storestack("x", r.x);
      restart();
    } else {
      // Pasted in SCI, which shows an exponent: the composition in the
      // row's format must not leave it.
      press(formatkeys('S', 1));
      ASSERT_TRUE(paste(r.x));
      ASSERT_EQ(stacktext("x"), r.x) << "the paste kept the text";
      ASSERT_FALSE(expo().empty());
      press(formatkeys(r.kind, r.digits));
    }
    EXPECT_EQ(display(), r.display);
    EXPECT_EQ(expo(), r.expo);
    // Showing X leaves its value alone.
    EXPECT_EQ(value("x"), valueof(r.x)) << stacktext("x");
    EXPECT_EQ(state("expo_visible"), "true");
  }
}

TEST_F(EngineDisplay, AlphaDataInXIsShownAsStored) {
  // ASTO ST X puts alpha data in X: the first six characters, quoted when
  // they would read as a number.
  const struct {
    const char* alpha;
    const char* x;
  } rows[] = {{"HELLO", "HELLO"}, {"123", "\"123   \""}, {"1.5JUNK", "1.5JUN"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.alpha);
    press("04");
    type(r.alpha);
    press("31 33 83 64 04");  // ASTO ST X, ALPHA off
    EXPECT_EQ(stacktext("x"), r.x);
    EXPECT_EQ(display(), r.x);
    press(formatkeys('F', 4));
    EXPECT_EQ(display(), r.x);
    EXPECT_EQ(stacktext("x"), r.x);
    press("04 31 44 04");  // CLA for the next row
  }
}

TEST_F(EngineDisplay, MessagesThatReadAsNumbersAreFormatted) {
  // AVIEW shows the alpha register as a message.
  struct row {
    char kind;
    int digits;
    const char* alpha;
    const char* display;
    const char* expo;
  } rows[] = {
      {'S', 2, "12", "1.20", "01"},
      {'E', 2, "12345", "12.3", "03"},
      {'F', 4, "3.14159", "3.1416", ""},
      {'F', 2, "1E30", "1.00", "30"},
  };
  keyin("7");
  for (const auto& r : rows) {
    SCOPED_TRACE(r.alpha);
    press(formatkeys(r.kind, r.digits));
    press("04 31 44");  // ALPHA, CLA
    type(r.alpha);
    press("31 84");  // AVIEW
    EXPECT_EQ(display(), r.display);
    EXPECT_EQ(expo(), r.expo);
    press("04");
  }
  // Messages that are words are shown as they are.
  press(formatkeys('F', 4));
  press("82 81");  // 7 / 0
  EXPECT_EQ(display(), "DATA ERROR");
  EXPECT_EQ(expo(), "");
  press("44");
  press(formatkeys('S', 4));
  press("31 52 82 63 31 54 82 63");  // SF 05, FS? 05
  EXPECT_EQ(display(), "YES");
  EXPECT_EQ(expo(), "");
}

TEST_F(EngineDisplay, TheFirstCaseThatAppliesDecides) {
  // GETKEY beats everything: from the keyboard the display is blank; in a
  // program it shows the running indicator, over a message on show.
  load({"\"MSG\"", "AVIEW", "GETKEY", "STOP"});
  press("84");
  EXPECT_EQ(display(), ">-");
  EXPECT_EQ(expo(), "");
  press("61");  // the key GETKEY waited for
  EXPECT_EQ(value("x"), valueof("61"));
  xeq("GETKEY");
  EXPECT_EQ(display(), "");
  press("72");
  EXPECT_EQ(value("x"), valueof("72"));

  // An entry owns the display: the typed number with its exponent, the
  // prompt, the alpha text, each with its cursor.
  press("72 83 63 43 63");  // 1.5 EEX 5
  EXPECT_EQ(display(), "1.5");
  EXPECT_EQ(expo(), "05");
  press("41 33 72");  // ENTER, STO 1
  EXPECT_EQ(display(), "STO 1_");
  press("44 44 04");
  type("AB");
  EXPECT_EQ(display(), "AB_");
  press("04");

  // A message beats alpha mode.
  press("63 82 82 82 33 82 63");  // 5000 STO 05
  press("04");
  type("ABC");
  press("31 33 31 82 63");  // ASTO IND 05: no register 5000
  EXPECT_EQ(display(), "NONEXISTENT");
  EXPECT_EQ(annunciators(), "ALPHA");
  press("44");
  press("04");

  // Program mode beats alpha mode and has no exponent box of its own.
  keyin("5");
  press(formatkeys('S', 4));
  ASSERT_EQ(expo(), "00");
  press(formatkeys('F', 4));
  press("03");
  EXPECT_EQ(display(), "04 STOP");  // where the GETKEY program stopped
  EXPECT_EQ(expo(), "");
  press("04");
  EXPECT_EQ(display(), "04 STOP");
  press("04 03");

  // Alpha mode shows the alpha register without the exponent box.
  press("04");
  EXPECT_EQ(display(), "ABC");
  EXPECT_EQ(state("expo_visible"), "false");
  // Composing X for Copy X leaves the exponent box as it is.
  std::string copied;
  inop([&] { copied = copyx(); });
  EXPECT_EQ(copied, "5.0000");
  EXPECT_EQ(display(), "ABC");
  EXPECT_EQ(state("expo_visible"), "false");
  press("04");
  EXPECT_EQ(display(), "5.0000");
  EXPECT_EQ(state("expo_visible"), "true");
}

TEST_F(EngineDisplay, RefreshSetsFlagAndAngleAnnunciators) {
  press("31 52 82 82 31 52 82 74");  // SF 00, SF 03
  xeq("RAD");
  EXPECT_EQ(annunciators(), "RAD 0 3");
  xeq("GRAD");
  EXPECT_EQ(annunciators(), "GRAD 0 3");
  xeq("DEG");
  press("31 53 82 82");  // CF 00
  EXPECT_EQ(annunciators(), "3");

  // Switched off, the refresh touches nothing.
  press("31 52 82 72");  // SF 01
  EXPECT_EQ(annunciators(), "1 3");
  press("01");
  EXPECT_EQ(annunciators(), "");
  press("61");
  inop([] { current_host().redraw(); });
  EXPECT_EQ(annunciators(), "");
  press("01");
  EXPECT_EQ(annunciators(), "1 3");
}

TEST_F(EngineDisplay, RefreshRedrawsTheOpenSideWindowsInOrder) {
  using call = headless::windowcall;
  inop([] { current_host().redraw(); });
  EXPECT_TRUE(h.windowcalls.empty());
  // The window layer keeps these open flags; set as it sets them.
  for (const char* open : {"openflags", "openstack", "opentrace", "openprogram", "openextmem", "opentones"})
    ASSERT_TRUE(calcstate_set(open, "true")) << open;
  inop([] { current_host().redraw(); });
  // The tones window does not follow the calculator; the listing takes the
  // focus after the others are redrawn.
  EXPECT_EQ(h.windowcalls, (std::vector<call>{{sidewindow::trace, windowaction::refresh},
                                              {sidewindow::program, windowaction::refresh},
                                              {sidewindow::stack, windowaction::refresh},
                                              {sidewindow::flags, windowaction::refresh},
                                              {sidewindow::xmem_file, windowaction::refresh},
                                              {sidewindow::program, windowaction::focus}}));
  // No focus for the listing while a number is being keyed.
  h.windowcalls.clear();
  press("72");
  EXPECT_EQ(std::count(h.windowcalls.begin(), h.windowcalls.end(), call{sidewindow::program, windowaction::focus}), 0);
  EXPECT_EQ(std::count(h.windowcalls.begin(), h.windowcalls.end(), call{sidewindow::program, windowaction::refresh}), 1);
}

TEST_F(EngineDisplay, AbandonedEntriesLeaveEverythingAtRest) {
  auto atrest = [&] {
    EXPECT_EQ(state("entrandopar"), "NO");
    EXPECT_EQ(state("entrandonumero"), "NO");
    EXPECT_EQ(state("anchomax"), state("widthmax"));
    EXPECT_EQ(state("ancho"), "0");
    EXPECT_EQ(state("mantisa"), "0");
    EXPECT_EQ(state("withindirect"), "NO");
    EXPECT_EQ(state("withstack"), "NO");
    EXPECT_EQ(state("contxeq"), "false");
    EXPECT_EQ(state("allowedkeys"), std::string(39, '1'));
  };
  // A number with its exponent typed, then RCL IND with its key mask,
  // abandoned.
  press("72 83 63 43 74");
  press("34 31");
  ASSERT_EQ(display(), "RCL IND __");
  ASSERT_EQ(state("allowedkeys"), std::string(key_mask_other));
  press("44");
  atrest();
  // RCL ST, abandoned.
  press("34 83");
  ASSERT_EQ(display(), "RCL ST _");
  press("44");
  atrest();
  // The whole width is there for the next number.
  press("72 73 74 62 63 64 52 53 54 82");
  EXPECT_EQ(display(), "1234567890_");
  press("41");

  // A step keyed by name waits for its parameter; abandoned, it no longer does.
  press("03");
  xeq("STO");
  EXPECT_EQ(step(), "01 STO _");
  EXPECT_EQ(state("contxeq"), "true");
  press("44");
  EXPECT_EQ(state("contxeq"), "false");
  EXPECT_EQ(step().find('_'), std::string::npos) << step();
  press("03");
}

TEST_F(EngineDisplay, HintLabelsOfTheShiftedAlphaCharactersToggle) {
  EXPECT_EQ(state("help_lower"), "false");
  inop([] { view_lower(); });
  EXPECT_EQ(state("help_lower"), "true");
  inop([] { view_lower(); });
  EXPECT_EQ(state("help_lower"), "false");
}

}  // namespace
