// The modes are flags: what sets a mode sets its flags, what writes the flags
// (the flags window, another instance) changes the mode, and what clears or
// reloads flags wholesale ends no mode. "show state" still answers to the
// old names with the old words.
#include <gtest/gtest.h>

#include "interchange/statefiles.h"
#include "operations/flags.h"
#include "state/calcstate.h"
#include "store/stores.h"
#include "tests/support.h"
#include "view/display.h"

using namespace zelvan;
using zelvan::testing::calctest;
using zelvan::testing::runlines;
using zelvan::testing::shown;
using zelvan::testing::tempfolder;

namespace {

std::string flagbits(int from, int to) {
  std::string s;
  for (int n = from; n <= to; ++n) s += flagset(n) ? '1' : '0';
  return s;
}

}  // namespace

class Modes : public calctest {};

TEST_F(Modes, TheSettersWriteTheHp41Flags) {
  struct row {
    number_format format;
    int digits;
    angle_unit angle;
    const char* flags36to43;
  } rows[] = {
      {number_format::fix, 4, angle_unit::deg, "01001000"},
      {number_format::sci, 9, angle_unit::rad, "10010001"},
      {number_format::eng, 6, angle_unit::grad, "01100110"},
      {number_format::fix, 0, angle_unit::deg, "00001000"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.flags36to43);
    set_display_format(r.format);
    set_display_digits(r.digits);
    set_angle_mode(r.angle);
    EXPECT_EQ(flagbits(36, 43), r.flags36to43);
    EXPECT_EQ(display_format(), r.format);
    EXPECT_EQ(display_digits(), r.digits);
    EXPECT_EQ(angle_mode(), r.angle);
    db::stack.go_first();
    EXPECT_EQ(db::stack.number("decimals"), r.digits) << "the stack record keeps its copy";
  }
  // Digits the four flags make above 9 count as 9.
  for (int n = 36; n <= 39; ++n) setflag(n);
  EXPECT_EQ(display_digits(), 9);
}

TEST_F(Modes, AFlagWrittenDirectlyIsTheMode) {
  // What the flags window (or another instance) does: the store, nothing else.
  setflag(kflagprgm);
  EXPECT_TRUE(program_mode());
  showdisplay();
  EXPECT_EQ(cs.display_text.substr(0, 3), "00 ") << "the display shows the program line";
  clearflag(kflagprgm);
  setflag(kflaguser);
  setflag(kflagrad);
  EXPECT_TRUE(user_mode());
  EXPECT_EQ(currentdisplay().ann.describe(), "USER RAD") << "the annunciators follow the flags";
  clearflag(kflagfix);
  setflag(kflageng);
  db::stack.go_first();
  db::stack.set("x", "12345");
  showdisplay();
  EXPECT_EQ(cs.display_text, "12.345");
  EXPECT_EQ(cs.exponent_text, "03");
}

TEST_F(Modes, AFlagFileLoadedEndsNoMode) {
  set_user_mode(true);
  // A flag set saved in one mode and loaded in another: the flags load, the
  // modes stay as they are.
  set_display_format(number_format::fix);
  set_display_digits(2);
  setflag(7);
  std::string err, file = f.file("set.flg");
  ASSERT_TRUE(saveflagfile(file, err)) << err;
  set_user_mode(false);
  set_display_format(number_format::sci);
  set_display_digits(5);
  set_alpha_mode(true);
  clearflag(7);
  ASSERT_TRUE(loadflagfile(file, err)) << err;
  EXPECT_TRUE(flagset(7));
  EXPECT_FALSE(user_mode());
  EXPECT_TRUE(alpha_mode());
  EXPECT_EQ(display_format(), number_format::sci);
  EXPECT_EQ(display_digits(), 5);
}

class KeyedModes : public zelvan::testing::keyedcalc {};

TEST_F(KeyedModes, ClearingTestsEndNoMode) {
  press("02");  // USER
  inop([] { setflag(5); });
  xeq("FS?C");
  press(zelvan::testing::numberkeys("27"));
  EXPECT_EQ(display(), "YES");
  EXPECT_TRUE(flag(kflaguser)) << "FS?C 27 answers, the mode stays";
  EXPECT_EQ(annunciators(), "USER");
  xeq("FS?C");
  press(zelvan::testing::numberkeys("05"));
  EXPECT_EQ(display(), "YES");
  EXPECT_FALSE(flag(5)) << "other flags are cleared as before";
}

TEST(ModeScripts, TheOldNamesAnswerWithTheOldWords) {
  tempfolder f;
  auto r = runlines(f.str(),
                    "key 72 83\nshow state entrandonumero\nshow state dot\nshow state exponent\n"
                    "key 41\nshow state disablestack\nshow state lift_enabled\nshow state power\n"
                    "show state run\nshow state endprog\n"
                    "key 31 73 73\nxeq RAD\nshow state sci\nshow state numdec\nshow state rad\n"
                    "show state display_format\nshow state display_digits\nshow state angle_mode\n"
                    "show state mierrmsg\nshow flag 41\nshow flag 43\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "state entrandonumero: SI\nstate dot: YES\nstate exponent: NO\n"
            "state disablestack: SI\nstate lift_enabled: false\nstate power: ON\nstate run: NO\nstate endprog: 0\n"
            "state sci: true\nstate numdec: 2\nstate rad: true\n"
            "state display_format: SCI\nstate display_digits: 2\nstate angle_mode: RAD\n"
            "state mierrmsg: DATA ERROR\nflag 41: 0\nflag 43: 1\n");
}

TEST(ModeScripts, OnlyTheOnlyInstanceStartsTheModesAfresh) {
  tempfolder f;
  // Left in program mode and ENG: a start alone is in run mode, in the
  // format the configuration holds.
  auto r = runlines(f.str(), "key 31 74 73\nkey 03\nconfig 1 SCI\nrestart\nshow state prgmmode\nshow flag 52\n"
                             "show state display_format\nshow state numdec\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "state prgmmode: false\nflag 52: 0\nstate display_format: SCI\nstate numdec: 2\n");

  // A second instance joins the modes as the first has them.
  zelvan::testing::driven first(ZELVAN_BINARY, f.str());
  first.send("key 31 72 74\nkey 03\nconfig 1 ENG\n");
  ASSERT_EQ(first.ask("state prgmmode"), "state prgmmode: true");
  auto second = runlines(f.str(), "show state prgmmode\nshow state display_format\nshow annunciators\n");
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(second.out, "state prgmmode: true\nstate display_format: FIX\nannunciators: PRGM\n");
  EXPECT_EQ(first.ask("state prgmmode"), "state prgmmode: true") << "the second start left the first's mode";
  EXPECT_EQ(first.finish(), 0);
}

TEST(ModeScripts, AlphaAfterANameStaysOnOnlyWhenTheNameSwitchedItOn) {
  tempfolder f;
  auto r = runlines(f.str(),
                    // AA: AON; BB: AON, AOFF; CC: SF 00, AON; each ends with RTN
                    "key 3\nkey 31 33 4\ntype AA\nkey 4\nxeq AON\nkey 31 43\nkey 3\n"
                    "key 3\nkey 31 33 4\ntype BB\nkey 4\nxeq AON\nxeq AOFF\nkey 31 43\nkey 3\n"
                    "key 3\nkey 31 33 4\ntype CC\nkey 4\nkey 31 52 82 82\nxeq AON\nkey 31 43\nkey 3\n"
                    "xeq AA\nshow state alphamode\nkey 4\n"
                    "xeq BB\nshow state alphamode\n"
                    "xeq CC\nshow state alphamode\nshow flag 0\nshow annunciators\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "state alphamode: true\nstate alphamode: false\n"
            "state alphamode: true\nflag 0: 1\nannunciators: ALPHA 0\n");
}
