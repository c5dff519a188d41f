// The clipboard routines of the keyboard layer: which texts read as a
// number, what a pasted number does to the stack, pasting into alpha, and X
// copied as the display shows it.
#include <gtest/gtest.h>

#include "state/calcstate.h"
#include "store/stores.h"
#include "base/textutil.h"
#include "operations/stack.h"
#include "input/clipboard.h"
#include "session/keypress.h"
#include "tests/support.h"

using namespace zelvan;

TEST(PastedNumber, ReadsWhatPeopleCopyAndRefusesTheRest) {
  struct c {
    const char* text;
    const char* value;  // nullptr: not a number
  };
  const c cases[] = {
      {"42", "42"},
      {"  -3.25\n", "-3.25"},
      {"+7", "7"},
      {"1,234,567.5", "1234567.5"},
      {"-12,345", "-12345"},
      {"1 234 567", "1234567"},
      {"1\xA0" "234", "1234"},
      {"1'000'000", "1000000"},
      {".5", "0.5"},
      {"-.5", "-0.5"},
      {"1e5", "1E5"},
      {"6.02E+23", "6.02E23"},
      {"1.5E-07", "1.5E-07"},
      {"", nullptr},
      {"   ", nullptr},
      {"abc", nullptr},
      {"12abc", nullptr},
      {"++5", nullptr},
      {"+-5", nullptr},
      {"12,34", nullptr},       // not groups of three
      {"1234,567", nullptr},    // first group too long
      {"1,234 567", nullptr},   // two kinds of separator
      {"1,234,56", nullptr},
      {"1.5.2", nullptr},
      {"0x10", nullptr},
      {"1,5", nullptr},         // a decimal comma is not read as a point
      {"E5", nullptr},
      {"12345678901234567890123456789012345678901234567890123456789012345", nullptr},
  };
  for (const c& k : cases) {
    std::string v = "unchanged";
    bool ok = pastednumber(k.text, v);
    SCOPED_TRACE(k.text);
    if (k.value) {
      EXPECT_TRUE(ok);
      EXPECT_EQ(v, k.value);
    } else {
      EXPECT_FALSE(ok);
      EXPECT_EQ(v, "unchanged");
    }
  }
}

class ClipboardTest : public zelvan::testing::calctest {
 protected:
  std::string get(const char* f) { return trim(stackget(f)); }
  std::string alpha() {
    db::stack.gofirst();
    return rtrim(db::stack.raw("alpha"));
  }
  void keys(std::initializer_list<int> codes) {
    db::commitop();
    for (int k : codes) presskey(k);
    db::beginop();
  }
};

TEST_F(ClipboardTest, APastedNumberLiftsAsATypedNumberDoes) {
  // 5 ENTER: lift disabled, so the paste replaces X.
  keys({63, 41});
  ASSERT_TRUE(pastetext("2"));
  EXPECT_EQ(get("x"), "2");
  EXPECT_EQ(get("y"), "5");
  EXPECT_EQ(get("z"), "0");
  // A completed number leaves lift enabled: the next paste lifts it.
  ASSERT_TRUE(pastetext("+1,000"));
  EXPECT_EQ(get("x"), "1000");
  EXPECT_EQ(get("y"), "2");
  EXPECT_EQ(get("z"), "5");
  EXPECT_EQ(cs.entrandonumero, "NO");
  // ... and so does the next typed digit: 7 goes above the pasted number.
  keys({52});
  keys({61});  // + adds 1000 and the typed 7
  EXPECT_EQ(zelvan::testing::plainvalue(get("x")), "1007");
}

TEST_F(ClipboardTest, APasteEndsANumberBeingTyped) {
  keys({72, 73});  // 12 being typed
  ASSERT_EQ(cs.entrandonumero, "SI");
  ASSERT_TRUE(pastetext("3"));
  EXPECT_EQ(get("x"), "3");
  EXPECT_EQ(get("y"), "12");
  EXPECT_EQ(cs.entrandonumero, "NO");
}

TEST_F(ClipboardTest, TextThatIsNotANumberShowsDataErrorAndChangesNothing) {
  keys({63, 41, 72});  // Y 5, X 1 being typed... completed by ENTER below
  keys({41});
  const std::string x = get("x"), y = get("y"), z = get("z");
  EXPECT_FALSE(pastetext("twelve"));
  EXPECT_TRUE(cs.msgstatus);
  EXPECT_EQ(trim(cs.displayx), "DATA ERROR");
  EXPECT_EQ(get("x"), x);
  EXPECT_EQ(get("y"), y);
  EXPECT_EQ(get("z"), z);
}

TEST_F(ClipboardTest, InAlphaModeTheTextIsAppendedWithTheCharactersAKeyTypes) {
  keys({4, 11, 12});  // ALPHA, A, B
  ASSERT_TRUE(pastetext("cd EF!xyz\t=?"));
  // c and d are shifted keys; the blank is the keyed blank; "!", x, y, z
  // and the tab have no key.
  EXPECT_EQ(alpha(), "ABcd\xA0" "EF=?");
  EXPECT_TRUE(cs.alphamode);
  EXPECT_EQ(rtrim(cs.displayx), "ABcd\xA0" "EF=?");
  // 24 characters at most.
  ASSERT_TRUE(pastetext(std::string(40, 'Q')));
  EXPECT_EQ(alpha().size(), 24u);
  EXPECT_EQ(alpha().substr(0, 10), "ABcd\xA0" "EF=?Q");
  // X is not touched by a paste into alpha, not even by a number.
  const std::string x = get("x");
  ASSERT_TRUE(pastetext("123"));
  EXPECT_EQ(get("x"), x);
}

TEST_F(ClipboardTest, NothingIsPastedInProgramModeOrWithThePowerOff) {
  keys({3});  // PRGM
  EXPECT_FALSE(pastetext("5"));
  EXPECT_EQ(get("x"), "0");
  keys({3, 1});  // PRGM off, power off
  EXPECT_FALSE(pastetext("5"));
  EXPECT_EQ(get("x"), "0");
}

TEST_F(ClipboardTest, CopyGivesXAsTheDisplayShowsItWhateverIsOnShow) {
  // FIX 4 at start.
  keys({72, 83, 63});  // 1.5 typed: the number as typed
  EXPECT_EQ(copyx(), "1.5");
  keys({41});
  EXPECT_EQ(copyx(), "1.5000");
  stackput("x", "0.00001234");
  EXPECT_EQ(copyx(), "1.2340E-05");
  stackput("x", "-2E10");
  EXPECT_EQ(copyx(), "-2.0000E10");
  // With the alpha register on show, X all the same; the display is left
  // as it was.
  keys({4, 11});
  const std::string before = cs.displayx;
  EXPECT_EQ(copyx(), "-2.0000E10");
  EXPECT_EQ(cs.displayx, before);
  EXPECT_TRUE(cs.alphamode);
  EXPECT_EQ(cs.entrandoalfa, "SI");
  // Alpha data in X as stored.
  stackput("x", "\"AB\"");
  EXPECT_EQ(copyx(), "\"AB\"");
}
