// Alpha entry: typing with the scroll, back-arrow, the append mode, the
// limits of run and program mode, the keyed blank, storing and CLA.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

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

// The HP-41's display has twelve cells: once the text is longer, it shows
// the last eleven characters typed and the cursor.
TEST(Alpha, TypingScrollsAndKeepsTheWholeText) {
  calcfolder f;
  const std::string text = "ABCDEFGHIJKLMNOPQRSTUVWX";
  for (size_t i = 0; i < text.size(); ++i) {
    SCOPED_TRACE(i + 1);
    // Typed so far, on show; then ALPHA ends the entry with all of it.
    auto r = f.run("key 04\ntype " + text.substr(0, i + 1) + "\nshow display\nkey 04\nshow alpha\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const size_t n = i + 1;
    const std::string d = shown(r.out, "display");
    EXPECT_EQ(d, (n > 11 ? text.substr(n - 11, 11) : text.substr(0, n)) + "_");
    EXPECT_LE(d.size(), 12u);
    EXPECT_EQ(shown(r.out, "alpha"), text.substr(0, n));
  }
  // The 25th pushes the first one out: the register keeps the last 24.
  auto r = f.run("key 04\ntype " + text + "Y\nshow display\nkey 04\nshow alpha\n");
  EXPECT_EQ(shown(r.out, "display"), "OPQRSTUVWXY_");
  EXPECT_EQ(shown(r.out, "alpha"), (text + "Y").substr(1));
}

// Back-arrow after 14 and after 24 characters: each one removes the last
// character and brings back the one that had left the display at the left,
// until the whole text fits again.
TEST(Alpha, BackArrowBringsTheScrolledTextBack) {
  calcfolder f;
  struct backcase {
    const char* typed;
    const char* shown;       // after typing
    const char* afterback;   // after one back-arrow
    const char* afterthree;  // after two more
    const char* stored;      // ALPHA after the three
  };
  for (const backcase& c :
       {backcase{"ABCDEFGHIJKLMN", "DEFGHIJKLMN_", "CDEFGHIJKLM_", "ABCDEFGHIJK_", "ABCDEFGHIJK"},
        backcase{"ABCDEFGHIJKLMNOPQRSTUVWX", "NOPQRSTUVWX_", "MNOPQRSTUVW_", "KLMNOPQRSTU_", "ABCDEFGHIJKLMNOPQRSTU"}}) {
    SCOPED_TRACE(c.typed);
    auto r = f.run(std::string("key 04\ntype ") + c.typed +
                   "\nshow display\nkey 44\nshow display\nkey 44\nkey 44\nshow display\nkey 04\nshow alpha\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(shownat(r.out, "display", 0), c.shown);
    EXPECT_EQ(shownat(r.out, "display", 1), c.afterback);
    EXPECT_EQ(shownat(r.out, "display", 2), c.afterthree);
    EXPECT_EQ(shown(r.out, "alpha"), c.stored);
  }
  std::string script = "key 04\ntype ABCDEFGHIJKLMN\n";
  for (int i = 0; i < 13; ++i) script += "key 44\n";
  script += "show display\nkey 44\nshow display\n";
  // Nothing typed any more: back-arrow leaves the register empty and alpha
  // mode on.
  script += "key 44\nshow display\nshow annunciators\nkey 04\nshow alpha\n";
  auto r = f.run(script);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(shownat(r.out, "display", 0), "A_");
  EXPECT_EQ(shownat(r.out, "display", 1), "_");
  EXPECT_EQ(shownat(r.out, "display", 2), "");
  EXPECT_EQ(shown(r.out, "annunciators"), "ALPHA");
  EXPECT_EQ(shown(r.out, "alpha"), "");
  // Thirteen kept after one back-arrow: ALPHA then stores them all.
  r = f.run("key 04\ntype ABCDEFGHIJKLMN\nkey 44\nkey 04\nshow alpha\n");
  EXPECT_EQ(shown(r.out, "alpha"), "ABCDEFGHIJKLM");
}

// A text step of 15 characters: the step number leaves the display first,
// then the first characters; back-arrow brings them back in turn.
TEST(Alpha, ProgramModeTakesFifteenBehindTheStepNumber) {
  calcfolder f;
  auto r = f.run("key 03\nkey 04\ntype ABCDEFGH\nshow display\ntype IJKLMNOP\nshow display\n"
                 "key 44\nshow display\nkey 44 44 44 44\nshow display\nkey 04\nshow step\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(shownat(r.out, "display", 0), "01 ABCDEFGH_");
  // "01 ABCDEFGHIJKLMNO": the 16th character is ignored; its right end and
  // the cursor are on show.
  EXPECT_EQ(shownat(r.out, "display", 1), "EFGHIJKLMNO_");
  EXPECT_EQ(shownat(r.out, "display", 2), "DEFGHIJKLMN_");
  // Ten left: the step number's blank is back at the left edge.
  EXPECT_EQ(shownat(r.out, "display", 3), " ABCDEFGHIJ_");
  EXPECT_EQ(shown(r.out, "step"), "01 \"ABCDEFGHIJ\"");
  r = f.run("key 03\nkey 04\ntype ABCDEFGHIJKLMNO\nkey 04\nshow step\n");
  EXPECT_EQ(shown(r.out, "step"), "02 \"ABCDEFGHIJKLMNO\"");
}

// Append mode on a 20-character register: its last eleven and the cursor,
// as if they had just been typed; four more fill it to 24.
TEST(Alpha, AppendModeContinuesTheRegister) {
  calcfolder f;
  f.setstack("alpha", "ABCDEFGHIJKLMNOPQRST");
  auto r = f.run("key 04\nkey 31 32\nshow display\ntype UVWX\nshow display\nkey 44\nshow display\n"
                 "type XYZ\nkey 04\nshow alpha\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(shownat(r.out, "display", 0), "JKLMNOPQRST_");
  EXPECT_EQ(shownat(r.out, "display", 1), "NOPQRSTUVWX_");
  EXPECT_EQ(shownat(r.out, "display", 2), "MNOPQRSTUVW_");
  // Past 24 the first characters leave the register.
  EXPECT_EQ(shown(r.out, "alpha"), "CDEFGHIJKLMNOPQRSTUVWXYZ");
  f.setstack("alpha", "AB");
  r = f.run("key 04\nkey 31 32\nshow display\ntype C\nkey 04\nshow alpha\n");
  EXPECT_EQ(shown(r.out, "display"), "AB_");
  EXPECT_EQ(shown(r.out, "alpha"), "ABC");
}

// A name typed into the XEQ, LBL, GTO and ASN prompts: the prompt's text
// leaves the display first, the display shows the right end of the name
// and the cursor, back-arrow brings the left character back, and the whole
// name is used.
TEST(Alpha, NamePromptsShowTheRightEndOfTheName) {
  calcfolder f;
  auto r = f.run(
      // LBL "ABCDEFGHI" in program mode (the tenth letter taken back), then 1.
      "key 03\nkey 31 33\nkey 04\ntype ABCDEFGHIJ\nshow display\nkey 44\nshow display\nkey 04\nshow step\n"
      "key 72\nkey 03\n"
      // GTO and XEQ of it from run mode.
      "key 31 34\nkey 04\ntype ABCDEFGHIJ\nshow display\nkey 44\nshow display\nkey 04\nshow step\n"
      "key 32\nkey 04\ntype ABCDEFGHIJ\nshow display\nkey 44\nshow display\nkey 04\nshow x\n"
      // ASN: the name waits for its key by its right end.
      "key 31 32\nkey 04\ntype ABCDEFGHIJK\nshow display\nkey 44\nshow display\nkey 04\nshow display\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const char* const want[] = {" ABCDEFGHIJ_", "L ABCDEFGHI_",   // 01 LBL ABCDEFGHIJ_
                              " ABCDEFGHIJ_", "O ABCDEFGHI_",   // GTO ABCDEFGHIJ_
                              " ABCDEFGHIJ_", "Q ABCDEFGHI_",   // XEQ ABCDEFGHIJ_
                              "ABCDEFGHIJK_", " ABCDEFGHIJ_",   // ASN ABCDEFGHIJK_
                              "N ABCDEFGHIJ"};
  for (size_t i = 0; i < std::size(want); ++i) EXPECT_EQ(shownat(r.out, "display", int(i)), want[i]) << i;
  EXPECT_EQ(shownat(r.out, "step", 0), "01 LBL \"ABCDEFGHI\"");
  EXPECT_EQ(shownat(r.out, "step", 1), "01 LBL \"ABCDEFGHI\"") << "GTO found the label";
  EXPECT_VALUE(shown(r.out, "x"), "1") << "XEQ ran it";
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

namespace {

// The headless platform that keeps each display line a scroll painted.
class paintinghost : public headless {
 public:
  void run_progress() override {
    std::string d;
    calcstate_get("displayx", d);
    painted.push_back(d);
  }
  std::vector<std::string> painted;
};

}  // namespace

TEST(Alpha, EnteringShowsALongRegisterScrolling) {
  calcfolder f;
  f.setstack("alpha", "ABCDEFGHIJKLMNOPQRST");
  paintinghost h;
  {
    livecalc c(f.str(), h);
    h.paused_ns = 0;
    c.keys("4");
    // Nine windows of twelve, one character further left each time, each
    // held for the command pause of 40 ms; the last twelve stay.
    const std::string a = "ABCDEFGHIJKLMNOPQRST";
    ASSERT_EQ(h.painted.size(), 9u);
    for (size_t i = 0; i < 9; ++i) EXPECT_EQ(h.painted[i], a.substr(i, 12)) << i;
    EXPECT_EQ(h.paused_ns, 9 * 40000000LL);
    EXPECT_EQ(livecalc::display(), "IJKLMNOPQRST");
    // No entry is open: a letter starts a new text.
    c.keys("11 4");
  }
  EXPECT_VALUE(f.stack("alpha"), "A");
  // Twelve fit: shown at once.
  f.setstack("alpha", "ABCDEFGHIJKL");
  {
    livecalc c(f.str(), h);
    h.paused_ns = 0;
    h.painted.clear();
    c.keys("4");
    EXPECT_EQ(h.paused_ns, 0);
    EXPECT_TRUE(h.painted.empty());
    EXPECT_EQ(livecalc::display(), "ABCDEFGHIJKL");
  }
}

// VIEW of a register holding a long text scrolls through it as AVIEW does
// and holds its right end; a number is shown at once.
TEST(Alpha, ViewOfALongTextScrolls) {
  calcfolder f;
  f.setreg(1, "ABCDEFGHIJKLMNOPQRSTU");
  f.setreg(2, "12.5");
  paintinghost h;
  livecalc c(f.str(), h);
  // The number first: shown at once, with no more than the completed
  // prompt's own pause.
  h.paused_ns = 0;
  c.keys("31 84 82 73");  // VIEW 02
  EXPECT_TRUE(h.painted.empty());
  EXPECT_EQ(livecalc::display(), "12.5000");
  const long long promptpause = h.paused_ns;
  c.keys("44");
  h.paused_ns = 0;
  c.keys("31 84 82 72");  // VIEW 01
  std::vector<std::string> windows;
  for (size_t i = 0; i + 12 <= 21; ++i) windows.push_back(std::string("ABCDEFGHIJKLMNOPQRSTU").substr(i, 12));
  EXPECT_EQ(h.painted, windows);
  EXPECT_EQ(h.paused_ns - promptpause, 10 * 40000000LL);
  EXPECT_EQ(livecalc::display(), "JKLMNOPQRSTU");
}

// What the script prints after AVIEW of 21 characters: the display's
// last twelve, the register whole; the next key brings the register back
// by its right end.
TEST(Alpha, ScriptShowsAviewByItsRightEnd) {
  calcfolder f;
  auto r = f.run("key 04\ntype ABCDEFGHIJKLMNOPQRSTU\nkey 31 84\nshow display\nshow alpha\nkey 04\nkey 04\nshow display\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(shownat(r.out, "display", 0), "JKLMNOPQRSTU");
  EXPECT_EQ(shown(r.out, "alpha"), "ABCDEFGHIJKLMNOPQRSTU");
  EXPECT_EQ(shownat(r.out, "display", 1), "JKLMNOPQRSTU");
}

// The window width of the display settings: narrower windows scroll in
// steps of their own width's text; a width beyond the display's twelve
// cells scrolls in twelve, never wider than the display.
TEST(Alpha, ScrollWidthSettingIsHeldToTheDisplay) {
  calcfolder f;
  f.setstack("alpha", "ABCDEFGHIJKLMN");
  paintinghost h;
  livecalc c(f.str(), h);
  struct widthcase {
    const char* width;
    std::vector<std::string> windows;
  };
  for (const widthcase& w : {widthcase{"10", {"ABCDEFGHIJ", "BCDEFGHIJK", "CDEFGHIJKL", "DEFGHIJKLM", "EFGHIJKLMN"}},
                             widthcase{"14", {"ABCDEFGHIJKL", "BCDEFGHIJKLM", "CDEFGHIJKLMN"}},
                             widthcase{"0", {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N"}}}) {
    SCOPED_TRACE(w.width);
    ASSERT_TRUE(calcstate_set("scrollalpha", w.width));
    h.painted.clear();
    c.keys("4");
    EXPECT_EQ(h.painted, w.windows);
    // Whatever the windows, the display holds the last twelve.
    EXPECT_EQ(livecalc::display(), "CDEFGHIJKLMN");
    c.keys("4");
  }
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
