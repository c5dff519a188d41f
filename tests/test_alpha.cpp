// Alpha entry: typing with the scroll, back-arrow, the append mode, the
// limits of run and program mode, the keyed blank, storing and CLA.
#include <gtest/gtest.h>

#include <string>

#include "state/calcstate.h"
#include "state/commands.h"
#include "app/headless.h"
#include "session/startup.h"
#include "store/stores.h"
#include "base/textutil.h"
#include "input/alphaentry.h"
#include "tests/support.h"

using namespace zelvan;
using zelvan::testing::runlines;
using zelvan::testing::shown;
using folder = zelvan::testing::tempfolder;

namespace {

// CLA by its routine name, as XEQ runs it.
void cla() { callroutine(rid::clear_alpha); }

class Alpha : public ::testing::Test {
 protected:
  void SetUp() override {
    before_ = &plat();
    setplatform(&h_);
    std::string err;
    ASSERT_TRUE(startup(f_.str(), err)) << err;
    db::beginop();
    cs.displaywide = 13;
    cs.anchomaxalfa = 24;
  }
  void TearDown() override {
    db::commitop();
    shutdown();
    setplatform(before_);
  }
  void type(const std::string& s) {
    for (char c : s) entraalfa(std::string(1, c));
  }
  std::string alpha() { return rtrim(db::stack.rawat(1, db::stack.fieldindex("alpha"))); }
  void setalpha(const std::string& a) { db::stack.setat(1, db::stack.fieldindex("alpha"), a); }
  // The whole typed text, which the scroll must never lose.
  std::string whole() {
    std::string d = cs.displayx;
    if (!d.empty() && d.back() == '_') d.pop_back();
    return cs.leftalpha + d;
  }
  folder f_;
  headless h_;
  platform* before_ = nullptr;
};

}  // namespace

TEST_F(Alpha, TypingScrollsAndKeepsTheWholeText) {
  const std::string text = "ABCDEFGHIJKLMNOPQRSTUVWX";
  for (size_t i = 0; i < text.size(); ++i) {
    entraalfa(std::string(1, text[i]));
    EXPECT_EQ(whole(), text.substr(0, i + 1));
    EXPECT_EQ(cs.anchoalfa, int(i + 1));
    if (i + 1 > 13) EXPECT_EQ(cs.displayx, text.substr(i + 1 - 13, 13) + "_");
  }
  EXPECT_EQ(cs.entrandoalfa, "SI");
  entraalfa("Y");  // the 25th is ignored
  EXPECT_EQ(whole(), text);
  disptoalpha();
  EXPECT_EQ(alpha(), text);
  EXPECT_EQ(cs.entrandoalfa, "NO");
}

TEST_F(Alpha, BackArrowBringsTheScrolledTextBack) {
  type("ABCDEFGHIJKLMN");
  EXPECT_EQ(cs.displayx, "BCDEFGHIJKLMN_");
  entraalfa("BACK");
  EXPECT_EQ(cs.displayx, "ABCDEFGHIJKLM_");
  EXPECT_EQ(cs.leftalpha, "");
  EXPECT_EQ(cs.anchoalfa, 13);
  for (int i = 0; i < 13; ++i) entraalfa("BACK");
  EXPECT_EQ(cs.displayx, "_");
  EXPECT_EQ(cs.anchoalfa, 0);
  entraalfa("BACK");  // nothing typed: nothing happens here
  EXPECT_EQ(cs.displayx, "_");
  EXPECT_EQ(cs.anchoalfa, 0);
}

TEST_F(Alpha, ProgramModeTakesFifteenBehindTheStepNumber) {
  cs.prgmmode = true;
  cs.anchomaxalfa = 15;
  type("ABCDEFGHIJKLMNOP");
  EXPECT_EQ(cs.anchoalfa, 15);
  EXPECT_EQ(whole(), "01 ABCDEFGHIJKLMNO");
  cs.prgmmode = false;
}

TEST_F(Alpha, AppendModeContinuesTheRegister) {
  setalpha("ABCDEFGHIJKLMNOPQRST");
  alphaappend();
  EXPECT_EQ(cs.displayx, "HIJKLMNOPQRST_");
  EXPECT_EQ(cs.leftalpha, "ABCDEFG");
  EXPECT_EQ(cs.anchoalfa, 20);
  type("UVWXYZ");
  disptoalpha();
  EXPECT_EQ(alpha(), "ABCDEFGHIJKLMNOPQRSTUVWX");
  setalpha("AB");
  alphaappend();
  EXPECT_EQ(cs.displayx, "AB_");
  EXPECT_EQ(cs.leftalpha, "");
}

TEST_F(Alpha, TypedBlankIsTheNoBreakSpace) {
  type("AB");
  entraalfa("\xA0");
  entraalfa(" ");
  type("C");
  disptoalpha();
  EXPECT_EQ(alpha(), "AB\xA0\xA0" "C");
}

TEST_F(Alpha, ClaClearsTheScratchRegistersToo) {
  setalpha("HELLO");
  for (const char* f : {"m", "n", "o", "p"}) db::stack.setat(1, db::stack.fieldindex(f), "5");
  cla();
  EXPECT_EQ(alpha(), "");
  for (const char* f : {"m", "n", "o", "p"}) EXPECT_EQ(trim(db::stack.rawat(1, db::stack.fieldindex(f))), "0");
  EXPECT_EQ(cs.displayx, "");
}

TEST_F(Alpha, EnteringShowsALongRegisterScrolling) {
  setalpha("ABCDEFGHIJKLMNOPQRST");
  cs.scrollalpha = 14;
  cs.delaycommand = 4000000;
  h_.pausedns = 0;
  alfa();
  // Seven windows of 14, each with the pause, then one more pause.
  EXPECT_EQ(h_.pausedns, 8 * 40000000LL);
  EXPECT_EQ(cs.displayx, "ABCDEFGHIJKLMNOPQRST");
  EXPECT_EQ(cs.entrandoalfa, "NO");
  setalpha("SHORT");
  h_.pausedns = 0;
  alfa();
  EXPECT_EQ(h_.pausedns, 0);
}

// --- by keystrokes -------------------------------------------------------------

TEST(AlphaKeys, SpaceKeyAndStoring) {
  folder f;
  auto r = runlines(f.str(), "key 04\ntype AB C\nkey 04\nshow alpha\nshow state alphamode\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(shown(r.out, "alpha"), "AB\xC2\xA0" "C");
  EXPECT_EQ(shown(r.out, "state alphamode"), "false");
}

TEST(AlphaKeys, ShiftedBackArrowStoresThenClears) {
  folder f;
  auto r = runlines(f.str(), "key 04\ntype XYZ\nkey 31 44\nshow alpha\nshow m\nkey 04\nshow alpha\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("alpha: \nm: 0\nalpha: \n"), std::string::npos) << r.out;
}

TEST(AlphaKeys, TwentyFiveCharactersInRunModeFifteenInProgramMode) {
  folder f;
  auto r = runlines(f.str(),
                    "key 04\ntype ABCDEFGHIJKLMNOPQRSTUVWXY\nkey 04\nshow alpha\n"
                    "key 03\nkey 04\ntype ABCDEFGHIJKLMNOP\nkey 04\nshow step\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(shown(r.out, "alpha"), "ABCDEFGHIJKLMNOPQRSTUVWX");
  EXPECT_EQ(shown(r.out, "step"), "01 \"ABCDEFGHIJKLMNO\"");
}

TEST(AlphaKeys, AppendKeyInRunMode) {
  folder f;
  auto r = runlines(f.str(), "key 04\ntype ABC\nkey 04\nkey 04\nkey 31 32\ntype DE\nkey 04\nshow alpha\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(shown(r.out, "alpha"), "ABCDE");
}
