// Alpha entry: typing with the scroll, back-arrow, the append mode, the
// limits of run and program mode, the keyed blank, storing and CLA.
#include <gtest/gtest.h>

#include <string>

#include "app/headless.h"
#include "tests/observe.h"

using namespace zelvan;
using zelvan::testing::calcfolder;
using zelvan::testing::livecalc;
using zelvan::testing::runlines;
using zelvan::testing::shown;
using zelvan::testing::shownat;
using folder = zelvan::testing::tempfolder;

namespace {

// Alpha data from the alpha register as the script shows it (UTF-8): the
// keyed blank is U+00A0.
const char* const knbsp = "\xC2\xA0";

}  // namespace

TEST(Alpha, TypingScrollsAndKeepsTheWholeText) {
  calcfolder f;
  const std::string text = "ABCDEFGHIJKLMNOPQRSTUVWX";
  for (size_t i = 0; i < text.size(); ++i) {
    SCOPED_TRACE(i + 1);
    // Typed so far, on show; then ALPHA ends the entry with all of it.
    auto r = f.run("key 04\ntype " + text.substr(0, i + 1) + "\nshow display\nkey 04\nshow alpha\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const size_t n = i + 1;
    EXPECT_EQ(shown(r.out, "display"), (n > 13 ? text.substr(n - 13, 13) : text.substr(0, n)) + "_");
    EXPECT_EQ(shown(r.out, "alpha"), text.substr(0, n));
  }
  // The 25th pushes the first one out: the register keeps the last 24.
  auto r = f.run("key 04\ntype " + text + "Y\nshow display\nkey 04\nshow alpha\n");
  EXPECT_EQ(shown(r.out, "display"), (text + "Y").substr(25 - 13) + "_");
  EXPECT_EQ(shown(r.out, "alpha"), (text + "Y").substr(1));
}

TEST(Alpha, BackArrowBringsTheScrolledTextBack) {
  calcfolder f;
  std::string script = "key 04\ntype ABCDEFGHIJKLMN\nshow display\nkey 44\nshow display\n";
  for (int i = 0; i < 12; ++i) script += "key 44\n";
  script += "show display\nkey 44\nshow display\n";
  // Nothing typed any more: back-arrow leaves the register empty and alpha
  // mode on.
  script += "key 44\nshow display\nshow annunciators\nkey 04\nshow alpha\n";
  auto r = f.run(script);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(shownat(r.out, "display", 0), "BCDEFGHIJKLMN_");
  EXPECT_EQ(shownat(r.out, "display", 1), "ABCDEFGHIJKLM_");
  EXPECT_EQ(shownat(r.out, "display", 2), "A_");
  EXPECT_EQ(shownat(r.out, "display", 3), "_");
  EXPECT_EQ(shownat(r.out, "display", 4), "");
  EXPECT_EQ(shown(r.out, "annunciators"), "ALPHA");
  EXPECT_EQ(shown(r.out, "alpha"), "");
  // Thirteen kept after one back-arrow: ALPHA then stores them all.
  r = f.run("key 04\ntype ABCDEFGHIJKLMN\nkey 44\nkey 04\nshow alpha\n");
  EXPECT_EQ(shown(r.out, "alpha"), "ABCDEFGHIJKLM");
}

TEST(Alpha, ProgramModeTakesFifteenBehindTheStepNumber) {
  calcfolder f;
  auto r = f.run("key 03\nkey 04\ntype ABCDEFGHIJKLMNOP\nshow display\nkey 04\nshow step\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(shown(r.out, "step"), "01 \"ABCDEFGHIJKLMNO\"");
  // The end of "01 ABCDEFGHIJKLMNO" and the cursor: fifteen characters
  // behind the step number.
  EXPECT_EQ(shown(r.out, "display"), " ABCDEFGHIJKLMNO_");
}

TEST(Alpha, AppendModeContinuesTheRegister) {
  calcfolder f;
  f.setstack("alpha", "ABCDEFGHIJKLMNOPQRST");
  auto r = f.run("key 04\nkey 31 32\nshow display\ntype UVWXYZ\nkey 04\nshow alpha\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(shown(r.out, "display"), "HIJKLMNOPQRST_");
  EXPECT_EQ(shown(r.out, "alpha"), "CDEFGHIJKLMNOPQRSTUVWXYZ");
  f.setstack("alpha", "AB");
  r = f.run("key 04\nkey 31 32\nshow display\ntype C\nkey 04\nshow alpha\n");
  EXPECT_EQ(shown(r.out, "display"), "AB_");
  EXPECT_EQ(shown(r.out, "alpha"), "ABC");
}

TEST(Alpha, TypedBlankIsTheNoBreakSpace) {
  calcfolder f;
  // The blank key, then the PC keyboard's space bar.
  auto r = f.run("key 04\ntype AB\nkey 82\npc 32\ntype C\nkey 04\nshow alpha\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(shown(r.out, "alpha"), std::string("AB") + knbsp + knbsp + "C");
}

TEST(Alpha, ClaClearsTheScratchRegistersToo) {
  calcfolder f;
  f.setstack("alpha", "HELLO");
  for (const char* r : {"m", "n", "o", "p"}) f.setstack(r, "5");
  // Shifted back-arrow in alpha mode is CLA.
  auto r = f.run("key 04\nkey 31 44\nshow display\nshow alpha\nshow m\nshow n\nshow o\nshow p\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(shown(r.out, "alpha"), "");
  for (const char* n : {"m", "n", "o", "p"}) EXPECT_VALUE(shown(r.out, n), "0") << n;
  EXPECT_EQ(shown(r.out, "display"), "");
}

TEST(Alpha, EnteringShowsALongRegisterScrolling) {
  calcfolder f;
  f.setstack("alpha", "ABCDEFGHIJKLMNOPQRST");
  headless h;
  {
    livecalc c(f.str(), h);
    h.paused_ns = 0;
    c.keys("4");
    // Seven windows of 14, each with the command pause of 40 ms, then one more.
    EXPECT_EQ(h.paused_ns, 8 * 40000000LL);
    EXPECT_EQ(livecalc::display(), "ABCDEFGHIJKLMNOPQRST");
    // No entry is open: a letter starts a new text.
    c.keys("11 4");
  }
  EXPECT_VALUE(f.stack("alpha"), "A");
  f.setstack("alpha", "SHORT");
  livecalc c(f.str(), h);
  h.paused_ns = 0;
  c.keys("4");
  EXPECT_EQ(h.paused_ns, 0);
}

// --- by keystrokes -------------------------------------------------------------

TEST(AlphaKeys, SpaceKeyAndStoring) {
  folder f;
  auto r = runlines(f.str(), "key 04\ntype AB C\nkey 04\nshow alpha\nshow annunciators\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(shown(r.out, "alpha"), "AB\xC2\xA0" "C");
  EXPECT_EQ(shown(r.out, "annunciators"), "") << "alpha mode is off";
}

TEST(AlphaKeys, ShiftedBackArrowStoresThenClears) {
  folder f;
  auto r = runlines(f.str(), "key 04\ntype XYZ\nkey 31 44\nshow alpha\nshow m\nkey 04\nshow alpha\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(shownat(r.out, "alpha", 0), "");
  EXPECT_VALUE(shown(r.out, "m"), "0");
  EXPECT_EQ(shownat(r.out, "alpha", 1), "");
}

// The alpha register keeps the last 24 characters typed; a text step takes
// the first 15.
TEST(AlphaKeys, TwentyFourCharactersInRunModeFifteenInProgramMode) {
  folder f;
  auto r = runlines(f.str(),
                    "key 04\ntype ABCDEFGHIJKLMNOPQRSTUVWXY\nkey 04\nshow alpha\n"
                    "key 03\nkey 04\ntype ABCDEFGHIJKLMNOP\nkey 04\nshow step\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(shown(r.out, "alpha"), "BCDEFGHIJKLMNOPQRSTUVWXY");
  EXPECT_EQ(shown(r.out, "step"), "01 \"ABCDEFGHIJKLMNO\"");
}

TEST(AlphaKeys, AppendKeyInRunMode) {
  folder f;
  auto r = runlines(f.str(), "key 04\ntype ABC\nkey 04\nkey 04\nkey 31 32\ntype DE\nkey 04\nshow alpha\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(shown(r.out, "alpha"), "ABCDE");
}
