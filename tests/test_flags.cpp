// The flags: SF, CF, the four tests in their keyboard and program forms,
// CLFLAGS, X<>F, the flags that switch modes, and the writers the other
// subsystems use.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/headless.h"
#include "operations/flags.h"
#include "session/startup.h"
#include "state/commands.h"
#include "state/programmemory.h"
#include "store/stores.h"
#include "tests/support.h"
#include "view/display.h"

using namespace zelvan;
using zelvan::testing::formatkeys;
using zelvan::testing::numberkeys;
using zelvan::testing::runlines;
using zelvan::testing::shown;
using zelvan::testing::valueof;
using folder = zelvan::testing::tempfolder;

namespace {

// The keys of a flag parameter: "05", "IND 10", "IND X", "X" (a bare stack
// register, keyed ST X).
std::string paramkeys(const std::string& p) {
  std::string keys;
  std::string rest = p;
  if (rest.rfind("IND ", 0) == 0) {
    keys = "31 ";
    rest = rest.substr(4);
  }
  static const std::pair<char, const char*> letters[] = {{'X', "64"}, {'Y', "71"}, {'Z', "72"}, {'T', "54"},
                                                         {'L', "33"}, {'M', "34"}};
  for (auto [c, code] : letters)
    if (rest == std::string(1, c)) return keys + "83 " + code;
  return keys + numberkeys(rest);
}

class Flags : public zelvan::testing::keyedcalc {
 protected:
  // The keys that open each flag function's prompt.
  void open(const std::string& word) {
    if (word == "SF") press("31 52");
    else if (word == "CF") press("31 53");
    else if (word == "FS?") press("31 54");
    else xeq(word);
  }
  // The function from the keyboard: its prompt completed with `param`.
  void keyed(const std::string& word, const std::string& param) {
    open(word);
    press(paramkeys(param));
  }
  void setflagkeyed(int n, bool on) {
    char d[3];
    std::snprintf(d, sizeof d, "%02d", n);
    keyed(on ? "SF" : "CF", d);
  }
  // X stored into a register or a stack register from the keyboard.
  void storex(const std::string& address) { press("33 " + paramkeys(address)); }
  void storealpha(const std::string& text, int reg) {
    press("04");
    type(text);
    char d[3];
    std::snprintf(d, sizeof d, "%02d", reg);
    press("31 33 " + numberkeys(d) + " 04");  // ASTO nn
  }
  std::vector<int> allflags() {
    std::vector<int> v;
    inop([&] {
      const int fi = db::flags.fieldindex("status");
      for (int n = 1; n <= db::flags.record_count(); ++n) v.push_back(db::flags.number_in(n, fi) != 0);
    });
    return v;
  }
  // The step texts of the trace, in order.
  std::vector<std::string> traced() {
    std::vector<std::string> v;
    inop([&] {
      store& tr = db::trace;
      const int fi = tr.fieldindex("line");
      for (int n = 1; n <= tr.record_count(); ++n) v.push_back(trim(tr.raw_in(n, fi)));
    });
    return v;
  }
};

TEST_F(Flags, SetAndClearByEveryForm) {
  press(formatkeys('S', 4));
  ASSERT_TRUE(paste("3"));
  storex("10");
  ASSERT_TRUE(paste("29.0000000000000"));
  storex("11");
  ASSERT_TRUE(paste("7"));
  storex("M");
  press(formatkeys('F', 4));
  struct row {
    const char* word;
    const char* param;
    int flag;
    bool program;  // a form only a program step has
  } rows[] = {{"SF", "05", 5, false},     {"SF", "5", 5, true},      {"SF", "IND 10", 3, false},
              {"SF", "IND 11", 29, false}, {"SF", "IND X", 4, false}, {"SF", "IND M", 7, false},
              {"SF", "12", 12, false},     {"SF", "00", 0, false}};
  for (const row& r : rows) {
    SCOPED_TRACE(std::string(r.word) + " " + r.param);
    setflagkeyed(r.flag, false);
    ASSERT_TRUE(paste("2"));
    ASSERT_TRUE(paste("4"));
    press("41");  // the lift disabled
    if (r.program) {
      load({std::string("SF ") + r.param});
      press("84");
    } else {
      keyed("SF", r.param);
    }
    EXPECT_NE(display(), "NONEXISTENT");
    EXPECT_TRUE(flag(r.flag));
    EXPECT_TRUE(liftsnext());
    ASSERT_TRUE(paste("4"));
    if (r.program) {
      load({std::string("CF ") + r.param});
      press("84");
    } else {
      keyed("CF", r.param);
    }
    EXPECT_NE(display(), "NONEXISTENT");
    EXPECT_FALSE(flag(r.flag));
  }
}

// A flag number that names no flag record, alpha data through IND and a
// bare stack letter: "NONEXISTENT" and no flag changes.
TEST_F(Flags, NumbersThatNameNoFlagChangeNothing) {
  ASSERT_TRUE(paste("56"));  // one past the last flag
  storex("10");
  ASSERT_TRUE(paste("-1"));
  storex("11");
  ASSERT_TRUE(paste("3.5"));
  storex("12");
  storealpha("ABC", 13);
  storealpha("12", 14);  // stored as "12    " in quotes
  ASSERT_TRUE(paste("4"));
  storex("M");
  ASSERT_TRUE(paste("1E99"));
  // Every third flag SF may set: the user's flags, not those that switch
  // modes (the system flags 30 to 55 are refused).
  std::vector<std::string> setting;
  for (int n = 0; n < 30; n += 3)
    if (n != 27) setting.push_back((n < 10 ? "SF 0" : "SF ") + std::to_string(n));
  load(setting);
  press("84");
  const auto before = allflags();
  ASSERT_TRUE(flag(3) && flag(24) && !flag(1));

  // From the keyboard, with every parameter the keys can give.
  for (const char* word : {"SF", "CF", "FS?", "FC?", "FS?C", "FC?C"})
    for (const char* p : {"IND 10", "IND 11", "IND 12", "IND 13", "IND 14", "IND X", "X"}) {
      SCOPED_TRACE(std::string(word) + " " + p + " from the keys");
      keyed(word, p);
      EXPECT_EQ(display(), "NONEXISTENT");
      EXPECT_EQ(allflags(), before);
      press("44");
    }
  // As program steps, with those only a step can hold as well.
  const char* params[] = {"IND 10", "IND 11", "IND 12", "IND 13", "IND 14", "IND X", "X", "",
                          "IND Q", "-1"};
  std::vector<std::string> steps;
  for (const char* word : {"SF", "CF", "FS?", "FC?", "FS?C", "FC?C"})
    for (const char* p : params) steps.push_back(std::string(word) + " " + p);
  load(steps);
  for (size_t k = 0; k < steps.size(); ++k) {
    SCOPED_TRACE(steps[k] + " in a program");
    runfrom(int(k) + 1);
    EXPECT_EQ(display(), "NONEXISTENT");
    EXPECT_EQ(pointer(), int(k) + 1) << "the run stops on the step";
    EXPECT_EQ(allflags(), before);
    press("44");
  }
  // The tests take IND with X, Y, Z, T and L only; SF and CF with all nine.
  keyed("FS?", "IND M");
  EXPECT_EQ(display(), "NONEXISTENT");
  press("44");
  keyed("SF", "IND M");
  EXPECT_NE(display(), "NONEXISTENT");
  EXPECT_TRUE(flag(4));
}

TEST_F(Flags, UserAndAlphaFlagsSwitchTheirModes) {
  keyin("5");
  setflagkeyed(27, true);
  EXPECT_EQ(annunciators(), "USER");
  EXPECT_TRUE(flag(27));
  setflagkeyed(27, false);
  EXPECT_EQ(annunciators(), "");
  EXPECT_FALSE(flag(27));
  // Alpha mode is a system flag: SF 48 and CF 48 are refused, from the
  // keys and in a program, and the mode stays as it was.
  setflagkeyed(48, true);
  EXPECT_EQ(display(), "NONEXISTENT");
  EXPECT_EQ(annunciators(), "");
  EXPECT_FALSE(flag(48));
  press("44");
  press("04");
  load({"CF 48"});
  press("84");
  EXPECT_TRUE(flag(48));
  EXPECT_EQ(annunciators(), "ALPHA");
  press("44 04");
  EXPECT_EQ(display(), "5.0000");
  press("72");
  EXPECT_EQ(display(), "1_") << "the keys are digits again";
  // Program mode and the display format are not SF's and CF's to change:
  // their flags stay as they are.
  press("41");
  setflagkeyed(52, true);
  EXPECT_FALSE(flag(52));
  EXPECT_EQ(annunciators(), "");
  EXPECT_EQ(display(), "NONEXISTENT");
  press("44");
  setflagkeyed(40, false);
  EXPECT_TRUE(flag(40));
  EXPECT_EQ(display(), "NONEXISTENT");
  press("44");
  EXPECT_EQ(display(), "1.0000");
}

TEST_F(Flags, KeyboardTestsAnswerAndClear) {
  struct row {
    const char* word;
    bool set;
    const char* answer;
    bool after;
  } rows[] = {
      {"FS?", true, "YES", true},   {"FS?", false, "NO", false},  {"FC?", true, "NO", true},
      {"FC?", false, "YES", false}, {"FS?C", true, "YES", false}, {"FS?C", false, "NO", false},
      {"FC?C", true, "NO", false},  {"FC?C", false, "YES", false},
  };
  ASSERT_TRUE(paste("2"));
  ASSERT_TRUE(paste("3"));
  for (const row& r : rows) {
    SCOPED_TRACE(std::string(r.word) + (r.set ? " set" : " clear"));
    setflagkeyed(5, r.set);
    ASSERT_TRUE(paste("4"));
    press("41");  // the lift disabled
    keyed(r.word, "05");
    EXPECT_EQ(display(), r.answer);
    EXPECT_EQ(flag(5), r.after);
    EXPECT_TRUE(liftsnext());
  }
  // IND resolves as in the program forms.
  ASSERT_TRUE(paste("5"));
  storex("10");
  setflagkeyed(5, true);
  keyed("FS?C", "IND 10");
  EXPECT_EQ(display(), "YES");
  keyed("FS?C", "IND 10");
  EXPECT_EQ(display(), "NO");
}

TEST_F(Flags, ProgramTestsSkipTheNextStepWhenFalse) {
  load({"FS? 01", "7", "STOP", "FC? 01", "7", "STOP", "FS?C 01", "7", "STOP", "FC?C 01", "7", "STOP",
        "FS? 01"});
  ASSERT_TRUE(calcstate_set("archtrace", "true"));  // the trace window's "Active" box
  struct row {
    const char* word;
    int from;
    bool set;
    bool skips;
    bool after;
  } rows[] = {
      {"FS?", 1, false, true, false},  {"FS?", 1, true, false, true},   {"FC?", 4, true, true, true},
      {"FC?", 4, false, false, false}, {"FS?C", 7, true, false, false}, {"FS?C", 7, false, true, false},
      {"FC?C", 10, true, true, false}, {"FC?C", 10, false, false, false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(std::string(r.word) + (r.set ? " set" : " clear"));
    setflagkeyed(1, r.set);
    ASSERT_TRUE(paste("3"));
    const size_t before = traced().size();
    runfrom(r.from);
    // No YES or NO from a program: X on show.
    EXPECT_EQ(value("x"), valueof(r.skips ? "3" : "7"));
    EXPECT_EQ(display(), r.skips ? "3.0000" : "7.0000");
    EXPECT_EQ(flag(1), r.after);
    // The trace has the test once and never the step passed over.
    auto lines = traced();
    lines.erase(lines.begin(), lines.begin() + long(before));
    const std::string test = std::string(r.word) + " 01";
    const std::vector<std::string> want =
        r.skips ? std::vector<std::string>{test, "STOP"} : std::vector<std::string>{test, "7", "STOP"};
    EXPECT_EQ(lines, want);
  }
  // A skip on the last step ends the run; the pointer stays on the last step.
  setflagkeyed(1, false);
  ASSERT_TRUE(paste("3"));
  runfrom(13);
  EXPECT_EQ(value("x"), valueof("3"));
  EXPECT_EQ(pointer(), 13);
}

TEST_F(Flags, ClflagsClearsEveryFlagButNoMode) {
  // SF sets the user's flags (25, error ignore, would take the refusal of
  // the next one), AON the alpha mode; the system flags 30 to 55 take no SF.
  auto setbysf = [](int n) { return n < 30 && n != 25; };
  std::vector<std::string> steps;
  for (int n = 0; n < 56; ++n)
    if (setbysf(n)) steps.push_back((n < 10 ? "SF 0" : "SF ") + std::to_string(n));
  steps.push_back("AON");
  steps.push_back("STOP");
  steps.push_back("CLFLAGS");
  load(steps);
  press("84");
  std::vector<bool> before;
  for (int n = 0; n < 56; ++n) {
    before.push_back(flag(n));
    if (setbysf(n) || n == kflagalpha) ASSERT_TRUE(flag(n)) << n;
  }
  ASSERT_EQ(annunciators(), "USER ALPHA 0 1 2 3 4");
  inop([] { db::flags.go(30); });
  press("84");  // R/S in alpha mode goes on with CLFLAGS
  // The flags that are modes stay as they were, and with them the modes.
  for (int n = 0; n < 56; ++n) EXPECT_EQ(flag(n), ismodeflag(n) && before[n]) << n;
  EXPECT_TRUE(flag(37) && flag(40)) << "FIX 4 stays";
  EXPECT_EQ(annunciators(), "USER ALPHA");
  type("Q");
  EXPECT_EQ(display(), "Q_") << "alpha mode stays";
  int recno = 0;
  inop([&] { recno = db::flags.record_number(); });
  EXPECT_EQ(recno, 1);
}

TEST_F(Flags, XSwapFExchangesTheLowByte) {
  struct row {
    const char* x;
    int flagsbefore;  // bits of flags 0..7
    const char* xafter;
    int flagsafter;
  } rows[] = {
      {"5", 0, "0", 5},     {"5", 0xA0, "160", 5}, {"255", 3, "3", 255},
      {"-6.9", 0, "0", 6},  {"0", 0xFF, "255", 0}, {"ABC", 1, "1", 0},
  };
  auto bits = [&] {
    int b = 0;
    for (int i = 0; i < 8; ++i) b |= int(flag(i)) << i;
    return b;
  };
  setflagkeyed(8, true);
  for (const row& r : rows) {
    SCOPED_TRACE(r.x);
    // The flags from X<>F itself, then Y 7, X, LAST X 42.
    lastxthenclear("42");
    ASSERT_TRUE(paste(std::to_string(r.flagsbefore)));
    xeq("X<>F");
    ASSERT_EQ(bits(), r.flagsbefore);
    press("31 44");
    ASSERT_TRUE(paste("7"));
    if (std::string(r.x) == "ABC") {
      ASSERT_TRUE(paste("0"));
      press("04");
      type("ABC");
      press("31 33 83 64 04");  // ASTO ST X, ALPHA off
    } else {
      ASSERT_TRUE(paste(r.x));
    }
    xeq("X<>F");
    EXPECT_EQ(value("x"), valueof(r.xafter)) << stacktext("x");
    EXPECT_EQ(value("y"), valueof("7"));
    EXPECT_EQ(value("l"), valueof("42"));
    EXPECT_EQ(bits(), r.flagsafter);
    EXPECT_TRUE(flag(8));
  }
  for (const char* x : {"256", "-256", "1E99"}) {
    SCOPED_TRACE(x);
    setflagkeyed(2, true);
    const auto before = allflags();
    ASSERT_TRUE(paste(x));
    xeq("X<>F");
    EXPECT_EQ(display(), "DATA ERROR");
    press("31");
    EXPECT_EQ(display(), "DATA ERROR") << "on show until a key takes it away";
    press("31 44");
    EXPECT_EQ(value("x"), valueof(x));
    EXPECT_EQ(allflags(), before);
  }
}

// setflag and clearflag, as the other subsystems call them.
class FlagWriters : public zelvan::testing::calctest {
 protected:
  void steps(const std::vector<std::string>& lines) {
    store& t = db::program;
    for (size_t i = 0; i < lines.size(); ++i) {
      t.appendblank();
      t.set_number("step", double(i + 1));
      t.set("line", lines[i]);
    }
    progchanged();
  }
};

TEST_F(FlagWriters, KeepTheCallersStoreAndRecord) {
  db::select(db::program);
  steps({"A", "B", "C"});
  db::program.go(2);
  db::flags.go(20);
  setflag(3);
  clearflag(4);
  setflag(200);  // no such flag: nothing
  EXPECT_EQ(db::current(), &db::program);
  EXPECT_EQ(db::program.record_number(), 2);
  EXPECT_EQ(db::flags.record_number(), 20);
  EXPECT_TRUE(flagset(3));
  EXPECT_FALSE(flagset(200));
}

TEST_F(Flags, RefreshShowsFlagsZeroToFour) {
  for (int n : {1, 3, 5}) setflagkeyed(n, true);
  EXPECT_EQ(annunciators(), "1 3");
  setflagkeyed(3, false);
  EXPECT_EQ(annunciators(), "1");
}

TEST_F(FlagWriters, RefreshBringsAnEndCursorBack) {
  db::select(db::program);
  steps({"A", "B", "C"});
  db::program.go(3);
  db::program.skip(1);
  ASSERT_TRUE(db::program.at_end());
  calcrefresh();
  EXPECT_EQ(db::program.record_number(), 3);
  EXPECT_EQ(db::current(), &db::program);
  // A cursor on a record stays there.
  db::program.go(2);
  calcrefresh();
  EXPECT_EQ(db::program.record_number(), 2);
}

TEST_F(Flags, RowColoursOfTheFlagsWindow) {
  const int white = 0xFFFFFF;
  config(24, "255,255,160");
  restart();
  setflagkeyed(9, true);
  setflagkeyed(10, false);
  auto colour = [&](int n) {
    int c = 0;
    inop([&] { c = flag_row_colour(n); });
    return c;
  };
  // The window's "colour" box.
  ASSERT_TRUE(calcstate_set("flgactivecolor", "false"));
  EXPECT_EQ(colour(9), white);
  ASSERT_TRUE(calcstate_set("flgactivecolor", "true"));
  EXPECT_EQ(colour(9), 255 + 256 * 255 + 65536 * 160);
  EXPECT_EQ(colour(10), white);
  config(24, "red");
  restart();
  ASSERT_TRUE(calcstate_set("flgactivecolor", "true"));
  EXPECT_EQ(colour(9), white);
}

TEST(FlagRoutines, AreReachableByName) {
  for (const char* n : {"prsf", "prcf", "keyisfs", "keyisfc", "keyisfsc", "keyisfcc", "prisfs",
                        "prisfc", "prisfsc", "prisfcc", "clflags", "xswapf"})
    EXPECT_NE(findroutine(n), nullptr) << n;
}

// --- from the keys and by name ------------------------------------------------------

TEST(FlagKeys, SfTwentySevenShowsUser) {
  folder f;
  // shift 7 opens SF; 2, 7 complete it. Then CF 27 (shift 8).
  auto r = runlines(f.str(),
                    "key 31 52 73 52\nshow annunciators\nshow flag 27\nshow state usermode\n"
                    "key 31 53 73 52\nshow annunciators\nshow flag 27\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "annunciators: USER\nflag 27: 1\nstate usermode: true\n"
            "annunciators: \nflag 27: 0\n");
}

TEST(FlagKeys, SfIndirectLightsItsAnnunciator) {
  folder f;
  // 3 STO 10, then SF IND 10 sets flag 3: annunciator 3 from this refresh on.
  auto r = runlines(f.str(), "key 74 33 72 82\nkey 31 52 31 72 82\nshow flag 3\nshow annunciators\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "flag 3: 1\nannunciators: 3\n");
}

TEST(FlagKeys, FsQuestionFromTheKeys) {
  folder f;
  // SF 05, then FS? 05 (shift 9) shows YES; CF 05 then FS? 05 shows NO.
  auto r = runlines(f.str(),
                    "key 31 52 82 63\nkey 31 54 82 63\nshow display\n"
                    "key 31 53 82 63\nkey 31 54 82 63\nshow display\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "display: YES\ndisplay: NO\n");
}

TEST(FlagKeys, FsClearTwiceByName) {
  folder f;
  auto r = runlines(f.str(),
                    "key 31 52 82 63\nxeq FS?C\nkey 82 63\nshow display\nshow flag 5\n"
                    "xeq FS?C\nkey 82 63\nshow display\nshow flag 5\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "display: YES\nflag 5: 0\ndisplay: NO\nflag 5: 0\n");
}

TEST(FlagKeys, XSwapFByName) {
  folder f;
  auto r = runlines(f.str(),
                    "key 63\nxeq X<>F\nshow x\nshow flag 0\nshow flag 1\nshow flag 2\n"
                    "key 73 63 64\nxeq X<>F\nshow display\nshow x\nshow flag 0\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "x: 0\nflag 0: 1\nflag 1: 0\nflag 2: 1\n"
            "display: DATA ERROR\nx: 256\nflag 0: 1\n");
}

TEST(FlagKeys, AProgramTestSkipsTheNextStep) {
  folder f;
  // Program: FS? 01, 7, STO 05. With flag 1 clear the 7 is passed over and
  // STO 05 stores the 3 keyed before the run; with flag 1 set it stores 7.
  auto r = runlines(f.str(),
                    "key 03 31 54 82 72 52 33 82 63 03\nshow prog\n"
                    "key 74 31 43 84\nshow reg 05\n"
                    "key 31 52 82 72 31 43 84\nshow reg 05\nshow flag 1\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "prog:\n01 FS? 01\n02 7\n03 STO 05\nreg 05: 3\nreg 05: 7\nflag 1: 1\n");
}

TEST(FlagKeys, FlagsWithAFixedMeaning) {
  folder f;
  // SF 12, SF 22, SF 05, CF 26; a restart clears 12 and 22, keeps 05 and
  // sets 26 again. SF 15 does not survive switching off and on. USER and
  // SF/CF 27 move flag 27 with the mode.
  auto r = runlines(f.str(),
                    "key 31 52 72 73\nkey 31 52 73 73\nkey 31 52 82 63\nkey 31 53 73 64\n"
                    "show flag 26\nrestart\nshow flag 12\nshow flag 22\nshow flag 5\nshow flag 26\n"
                    "key 31 52 72 63\nkey 01 01\nshow flag 15\n"
                    "key 02\nshow flag 27\nkey 31 53 73 52\nshow flag 27\nshow state usermode\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "flag 26: 0\nflag 12: 0\nflag 22: 0\nflag 5: 1\nflag 26: 1\nflag 15: 0\n"
            "flag 27: 1\nflag 27: 0\nstate usermode: false\n");
}

}  // namespace
