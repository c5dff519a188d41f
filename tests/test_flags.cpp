// The flags: SF, CF, the four tests in their keyboard and program forms,
// CLFLAGS, X<>F, the flags that switch modes, and the writers the other
// subsystems use.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "state/calcstate.h"
#include "app/headless.h"
#include "state/commands.h"
#include "session/startup.h"
#include "store/stores.h"
#include "operations/flags.h"
#include "state/programmemory.h"
#include "tests/support.h"

using namespace zelvan;
using zelvan::testing::runlines;
using zelvan::testing::shown;
using folder = zelvan::testing::tempfolder;

namespace {

// The flag functions by their routine names, as a completed prompt or a
// step runs them: the argument decoded from the command text.
void prsf() { callroutine(rid::set_flag); }
void prcf() { callroutine(rid::clear_flag); }
void keyisfs() { callroutine(rid::show_flag_set); }
void keyisfc() { callroutine(rid::show_flag_clear); }
void keyisfsc() { callroutine(rid::show_flag_set_then_clear); }
void keyisfcc() { callroutine(rid::show_flag_clear_then_clear); }
void prisfs() { callroutine(rid::skip_unless_flag_set); }
void prisfc() { callroutine(rid::skip_unless_flag_clear); }
void prisfsc() { callroutine(rid::skip_unless_flag_set_then_clear); }
void prisfcc() { callroutine(rid::skip_unless_flag_clear_then_clear); }
void clflags() { callroutine(rid::clear_all_flags); }
void xswapf() { callroutine(rid::swap_x_flags); }

class Flags : public zelvan::testing::calctest {
 protected:
  void run(void (*fn)(), const std::string& text) {
    cs.preslinea = text;
    cs.hayerror = false;
    cs.msgstatus = false;
    cs.msgsent = "";
    fn();
  }
  void setreg(int n, const std::string& v) {
    store& m = db::memoria;
    m.setat(n + 1, m.fieldindex("mem"), v);
  }
  void setstack(const std::string& f, const std::string& v) {
    store& s = db::stack;
    s.setat(1, s.fieldindex(f), v);
  }
  std::string stack(const std::string& f) {
    store& s = db::stack;
    return s.rawat(1, s.fieldindex(f));
  }
  std::vector<int> allflags() {
    std::vector<int> v;
    for (int n = 0; n < db::flags.reccount(); ++n) v.push_back(flagset(n));
    return v;
  }
  void steps(const std::vector<std::string>& lines) {
    store& t = db::templ;
    for (size_t i = 0; i < lines.size(); ++i) {
      t.appendblank();
      t.setnum("step", double(i + 1));
      t.set("line", lines[i]);
    }
    progchanged();
  }

};

TEST_F(Flags, SetAndClearByEveryForm) {
  setreg(10, "3");
  setreg(11, "45.0000000000000");
  setstack("x", "4");
  setstack("m", "7");
  struct row {
    const char* text;
    int flag;
  } rows[] = {{"SF 05", 5}, {"SF 5", 5}, {"SF IND 10", 3}, {"SF IND 11", 45}, {"SF IND X", 4},
              {"SF IND M", 7}, {"SF 55", 55}, {"SF 00", 0}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.text);
    clearflag(r.flag);
    cs.disablestack = "SI";
    run(prsf, r.text);
    EXPECT_FALSE(cs.hayerror);
    EXPECT_TRUE(flagset(r.flag));
    EXPECT_EQ(cs.disablestack, "NO");
    std::string cf = std::string("CF") + (r.text + 2);
    run(prcf, cf);
    EXPECT_FALSE(cs.hayerror);
    EXPECT_FALSE(flagset(r.flag));
  }
}

// A flag number that names no flag record, alpha data through IND and a
// bare stack letter: "NONEXISTENT" and no flag changes.
TEST_F(Flags, NumbersThatNameNoFlagChangeNothing) {
  setreg(10, "56");     // one past the last flag
  setreg(11, "-1");
  setreg(12, "3.5");
  setreg(13, "ABC");
  setreg(14, "\"12    \"");
  setstack("x", "1E99");
  setstack("m", "4");
  for (int n = 0; n < 56; n += 3) setflag(n);
  auto before = allflags();
  const char* params[] = {"IND 10", "IND 11", "IND 12", "IND 13", "IND 14", "IND X", "X", "",
                          "IND Q", "-1"};
  struct fn {
    const char* word;
    void (*run)();
  } fns[] = {{"SF ", prsf},        {"CF ", prcf},        {"FS? ", keyisfs},  {"FC? ", keyisfc},
             {"FS?C ", keyisfsc},  {"FC?C ", keyisfcc},  {"FS? ", prisfs},   {"FC? ", prisfc},
             {"FS?C ", prisfsc},   {"FC?C ", prisfcc}};
  for (const fn& f : fns)
    for (const char* p : params) {
      std::string text = std::string(f.word) + p;
      SCOPED_TRACE(text);
      run(f.run, text);
      EXPECT_TRUE(cs.hayerror);
      EXPECT_EQ(cs.msgsent, "NONEXISTENT");
      EXPECT_EQ(allflags(), before);
    }
  // The tests take IND with X, Y, Z, T and L only; SF and CF with all nine.
  run(keyisfs, "FS? IND M");
  EXPECT_EQ(cs.msgsent, "NONEXISTENT");
  run(prsf, "SF IND M");
  EXPECT_FALSE(cs.hayerror);
  EXPECT_TRUE(flagset(4));
}

TEST_F(Flags, UserAndAlphaFlagsSwitchTheirModes) {
  run(prsf, "SF 27");
  EXPECT_TRUE(cs.usermode);
  EXPECT_TRUE(cs.ann_user);
  run(prcf, "CF 27");
  EXPECT_FALSE(cs.usermode);
  EXPECT_FALSE(cs.ann_user);
  run(prsf, "SF 48");
  EXPECT_TRUE(cs.alphamode);
  EXPECT_FALSE(cs.rpnmode);
  EXPECT_TRUE(cs.ann_alpha);
  EXPECT_TRUE(flagset(48));
  run(prcf, "CF 48");
  EXPECT_FALSE(cs.alphamode);
  EXPECT_TRUE(cs.rpnmode);
  EXPECT_FALSE(cs.ann_alpha);
  // Flag 52 changes, program mode does not.
  run(prsf, "SF 52");
  EXPECT_TRUE(flagset(52));
  EXPECT_FALSE(cs.prgmmode);
}

TEST_F(Flags, KeyboardTestsAnswerAndClear) {
  struct row {
    void (*fn)();
    const char* text;
    bool set;
    const char* answer;
    bool after;
  } rows[] = {
      {keyisfs, "FS? 05", true, "YES", true},    {keyisfs, "FS? 05", false, "NO", false},
      {keyisfc, "FC? 05", true, "NO", true},     {keyisfc, "FC? 05", false, "YES", false},
      {keyisfsc, "FS?C 05", true, "YES", false}, {keyisfsc, "FS?C 05", false, "NO", false},
      {keyisfcc, "FC?C 05", true, "NO", false},  {keyisfcc, "FC?C 05", false, "YES", false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(std::string(r.text) + (r.set ? " set" : " clear"));
    if (r.set) setflag(5); else clearflag(5);
    cs.disablestack = "SI";
    run(r.fn, r.text);
    EXPECT_FALSE(cs.hayerror);
    EXPECT_TRUE(cs.msgstatus);
    EXPECT_EQ(cs.msgsent, r.answer);
    EXPECT_EQ(flagset(5), r.after);
    EXPECT_EQ(cs.disablestack, "NO");
  }
  // IND resolves as in the program forms.
  setreg(10, "5");
  setflag(5);
  run(keyisfsc, "FS?C IND 10");
  EXPECT_EQ(cs.msgsent, "YES");
  run(keyisfsc, "FS?C IND 10");
  EXPECT_EQ(cs.msgsent, "NO");
}

TEST_F(Flags, ProgramTestsSkipTheNextStepWhenFalse) {
  steps({"FS? 01", "SIN", "COS", "TAN"});
  struct row {
    void (*fn)();
    const char* text;
    bool set;
    bool skips;
    bool after;
  } rows[] = {
      {prisfs, "FS? 01", false, true, false},   {prisfs, "FS? 01", true, false, true},
      {prisfc, "FC? 01", true, true, true},     {prisfc, "FC? 01", false, false, false},
      {prisfsc, "FS?C 01", true, false, false}, {prisfsc, "FS?C 01", false, true, false},
      {prisfcc, "FC?C 01", true, true, false},  {prisfcc, "FC?C 01", false, false, false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(std::string(r.text) + (r.set ? " set" : " clear"));
    if (r.set) setflag(1); else clearflag(1);
    db::templ.go(1);
    cs.skiptrace = false;
    run(r.fn, r.text);
    EXPECT_FALSE(cs.hayerror);
    EXPECT_FALSE(cs.msgstatus);  // no YES/NO from a program
    EXPECT_EQ(db::templ.recno(), r.skips ? 2 : 1);
    EXPECT_EQ(cs.skiptrace, r.skips);
    EXPECT_EQ(flagset(1), r.after);
  }
  // A skip on the last step leaves the pointer after the end.
  clearflag(1);
  db::templ.go(4);
  run(prisfs, "FS? 01");
  EXPECT_TRUE(db::templ.eof());
}

TEST_F(Flags, ClflagsClearsEveryFlagButNoMode) {
  for (int n = 0; n < 56; ++n) setflag(n);
  cs.usermode = true;
  cs.alphamode = true;
  db::flags.go(30);
  run(clflags, "CLFLAGS");
  for (int n = 0; n < 56; ++n) EXPECT_FALSE(flagset(n)) << n;
  EXPECT_TRUE(cs.usermode);
  EXPECT_TRUE(cs.alphamode);
  EXPECT_EQ(db::flags.recno(), 1);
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
  for (const row& r : rows) {
    SCOPED_TRACE(r.x);
    for (int i = 0; i < 8; ++i) (r.flagsbefore >> i & 1) ? setflag(i) : clearflag(i);
    setflag(8);
    setstack("x", r.x);
    setstack("l", "42");
    setstack("y", "7");
    run(xswapf, "X<>F");
    EXPECT_FALSE(cs.hayerror);
    EXPECT_EQ(stack("x"), r.xafter);
    EXPECT_EQ(stack("y"), "7");
    EXPECT_EQ(stack("l"), "42");
    int bits = 0;
    for (int i = 0; i < 8; ++i) bits |= flagset(i) << i;
    EXPECT_EQ(bits, r.flagsafter);
    EXPECT_TRUE(flagset(8));
  }
  for (const char* x : {"256", "-256", "1E99"}) {
    SCOPED_TRACE(x);
    setflag(2);
    auto before = allflags();
    setstack("x", x);
    run(xswapf, "X<>F");
    EXPECT_TRUE(cs.hayerror);
    EXPECT_TRUE(cs.viewstatus);
    EXPECT_EQ(cs.msgsent, "DATA ERROR");
    EXPECT_EQ(stack("x"), x);
    EXPECT_EQ(allflags(), before);
  }
}

TEST_F(Flags, WritersKeepTheCallersStoreAndRecord) {
  db::select(db::templ);
  steps({"A", "B", "C"});
  db::templ.go(2);
  db::flags.go(20);
  setflag(3);
  clearflag(4);
  setflag(200);  // no such flag: nothing
  EXPECT_EQ(db::current(), &db::templ);
  EXPECT_EQ(db::templ.recno(), 2);
  EXPECT_EQ(db::flags.recno(), 20);
  EXPECT_TRUE(flagset(3));
  EXPECT_FALSE(flagset(200));
}

TEST_F(Flags, RefreshShowsFlagsZeroToFourAndBringsAnEndCursorBack) {
  for (int n = 0; n < 5; ++n) clearflag(n);
  setflag(1);
  setflag(3);
  setflag(5);
  db::select(db::templ);
  steps({"A", "B", "C"});
  db::templ.go(3);
  db::templ.skip(1);
  ASSERT_TRUE(db::templ.eof());
  refreshflags();
  EXPECT_FALSE(cs.ann_flag0);
  EXPECT_TRUE(cs.ann_flag1);
  EXPECT_FALSE(cs.ann_flag2);
  EXPECT_TRUE(cs.ann_flag3);
  EXPECT_FALSE(cs.ann_flag4);
  EXPECT_EQ(db::templ.recno(), 3);
  EXPECT_EQ(db::current(), &db::templ);
  // A cursor on a record stays there.
  db::templ.go(2);
  refreshflags();
  EXPECT_EQ(db::templ.recno(), 2);
}

TEST_F(Flags, RowColoursOfTheFlagsWindow) {
  const int white = 0xFFFFFF;
  setflag(9);
  clearflag(10);
  cs.bckflgcolor = "255,255,160";
  cs.flgactivecolor = false;
  EXPECT_EQ(backcolflags(9), white);
  cs.flgactivecolor = true;
  EXPECT_EQ(backcolflags(9), 255 + 256 * 255 + 65536 * 160);
  EXPECT_EQ(backcolflags(10), white);
  cs.bckflgcolor = "red";
  EXPECT_EQ(backcolflags(9), white);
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
  // SF 12, SF 22, SF 31, CF 26; a restart clears 12 and 22, keeps 31 and
  // sets 26 again. SF 15 does not survive switching off and on. USER and
  // SF/CF 27 move flag 27 with the mode.
  auto r = runlines(f.str(),
                    "key 31 52 72 73\nkey 31 52 73 73\nkey 31 52 74 72\nkey 31 53 73 64\n"
                    "show flag 26\nrestart\nshow flag 12\nshow flag 22\nshow flag 31\nshow flag 26\n"
                    "key 31 52 72 63\nkey 01 01\nshow flag 15\n"
                    "key 02\nshow flag 27\nkey 31 53 73 52\nshow flag 27\nshow state usermode\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "flag 26: 0\nflag 12: 0\nflag 22: 0\nflag 31: 1\nflag 26: 1\nflag 15: 0\n"
            "flag 27: 1\nflag 27: 0\nstate usermode: false\n");
}

}  // namespace
