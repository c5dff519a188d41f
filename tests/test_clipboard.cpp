// The clipboard routines of the keyboard layer: which texts read as a
// number, what a pasted number does to the stack, pasting into alpha, and X
// copied as the display shows it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "input/clipboard.h"
#include "app/headless.h"
#include "tests/observe.h"

using namespace zelvan;
using zelvan::testing::livecalc;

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

// A calculator running on a folder; Ctrl+V and Ctrl+C are the window's,
// each one operation as the window runs it, and the stack is read from its
// store.
class ClipboardTest : public ::testing::Test {
 protected:
  void SetUp() override { c_ = std::make_unique<livecalc>(f_.str(), h_); }
  void TearDown() override { c_.reset(); }
  std::string get(const char* f) { return zelvan::testing::value(c_->stack(f)); }
  std::string alpha() {
    std::string a = c_->stack("alpha");
    return a.substr(0, a.find_last_not_of(' ') + 1);
  }
  void keys(std::initializer_list<int> codes) {
    for (int k : codes) c_->keys(std::to_string(k));
  }
  bool paste(const std::string& text) {
    bool ok = false;
    c_->menu([&] { ok = pastetext(text); });
    return ok;
  }
  std::string copy() {
    std::string t;
    c_->menu([&] { t = copyx(); });
    return t;
  }
  void setx(const std::string& v) { zelvan::testing::storefile(f_.file("dat/stack.41c")).set(1, "x", v); }
  static bool entering(const std::string& display) { return !display.empty() && display.back() == '_'; }
  zelvan::testing::calcfolder f_;
  headless h_;
  std::unique_ptr<livecalc> c_;
};

TEST_F(ClipboardTest, APastedNumberLiftsAsATypedNumberDoes) {
  // 5 ENTER: lift disabled, so the paste replaces X.
  keys({63, 41});
  ASSERT_TRUE(paste("2"));
  EXPECT_EQ(get("x"), "2");
  EXPECT_EQ(get("y"), "5");
  EXPECT_EQ(get("z"), "0");
  // A completed number leaves lift enabled: the next paste lifts it.
  ASSERT_TRUE(paste("+1,000"));
  EXPECT_EQ(get("x"), "1000");
  EXPECT_EQ(get("y"), "2");
  EXPECT_EQ(get("z"), "5");
  EXPECT_FALSE(entering(livecalc::display())) << livecalc::display();
  // ... and so does the next typed digit: 7 goes above the pasted number.
  keys({52});
  keys({61});  // + adds 1000 and the typed 7
  EXPECT_EQ(zelvan::testing::plainvalue(get("x")), "1007");
}

TEST_F(ClipboardTest, APasteEndsANumberBeingTyped) {
  keys({72, 73});  // 12 being typed
  ASSERT_EQ(livecalc::display(), "12_");
  ASSERT_TRUE(paste("3"));
  EXPECT_EQ(get("x"), "3");
  EXPECT_EQ(get("y"), "12");
  EXPECT_FALSE(entering(livecalc::display())) << livecalc::display();
}

TEST_F(ClipboardTest, TextThatIsNotANumberShowsDataErrorAndChangesNothing) {
  keys({63, 41, 72});  // Y 5, X 1 being typed... completed by ENTER below
  keys({41});
  const std::string x = get("x"), y = get("y"), z = get("z");
  EXPECT_FALSE(paste("twelve"));
  EXPECT_EQ(livecalc::display(), "DATA ERROR");
  EXPECT_EQ(get("x"), x);
  EXPECT_EQ(get("y"), y);
  EXPECT_EQ(get("z"), z);
}

TEST_F(ClipboardTest, InAlphaModeTheTextIsAppendedWithTheCharactersAKeyTypes) {
  keys({4, 11, 12});  // ALPHA, A, B
  ASSERT_TRUE(paste("cd EF!xy\t=?"));
  // c and d are shifted keys; the blank is the keyed blank; x and y have
  // no lower-case form and go in as capitals; "!" and the tab have no key.
  EXPECT_EQ(alpha(), "ABcd\xA0" "EFXY=?");
  EXPECT_EQ(livecalc::annunciators(), "ALPHA");
  EXPECT_EQ(livecalc::display(), "ABcd\xA0" "EFXY=?");
  // 24 characters at most.
  ASSERT_TRUE(paste(std::string(40, 'Q')));
  EXPECT_EQ(alpha().size(), 24u);
  EXPECT_EQ(alpha().substr(0, 12), "ABcd\xA0" "EFXY=?Q");
  // X is not touched by a paste into alpha, not even by a number.
  const std::string x = get("x");
  ASSERT_TRUE(paste("123"));
  EXPECT_EQ(get("x"), x);
}

TEST_F(ClipboardTest, NothingIsPastedInProgramModeOrWithThePowerOff) {
  keys({3});  // PRGM
  EXPECT_FALSE(paste("5"));
  EXPECT_EQ(get("x"), "0");
  keys({3, 1});  // PRGM off, power off
  EXPECT_FALSE(paste("5"));
  EXPECT_EQ(get("x"), "0");
}

TEST_F(ClipboardTest, CopyGivesXAsTheDisplayShowsItWhateverIsOnShow) {
  // FIX 4 at start.
  keys({72, 83, 63});  // 1.5 typed: the number as typed
  EXPECT_EQ(copy(), "1.5");
  keys({41});
  EXPECT_EQ(copy(), "1.5000");
  setx("0.00001234");
  EXPECT_EQ(copy(), "1.2340E-05");
  setx("-2E10");
  EXPECT_EQ(copy(), "-2.0000E10");
  // With the alpha register on show, X all the same; the display is left
  // as it was, the text still being typed.
  keys({4, 11});
  const std::string before = livecalc::display();
  EXPECT_EQ(copy(), "-2.0000E10");
  EXPECT_EQ(livecalc::display(), before);
  EXPECT_EQ(livecalc::annunciators(), "ALPHA");
  EXPECT_TRUE(entering(livecalc::display())) << livecalc::display();
  // Alpha data in X as stored.
  setx("\"AB\"");
  EXPECT_EQ(copy(), "\"AB\"");
}

TEST_F(ClipboardTest, NumbersPastTheRangeAreHeldAtItsEdgeAndShownUnrounded) {
  keys({31, 73, 62});  // SCI 4
  struct row {
    const char* text;
    const char* x;
    const char* display;
    const char* expo;
  } rows[] = {
      {"1e500", "9.999999999E99", "9.9999", "99"},
      {"-1e500", "-9.999999999E99", "-9.9999", "99"},
      {"9.99999999999e99", "9.999999999E99", "9.9999", "99"},
      {"1e-500", "0", "0.0000", "00"},
  };
  for (const row& r : rows) {
    ASSERT_TRUE(paste(r.text)) << r.text;
    EXPECT_EQ(get("x"), r.x) << r.text;
    std::string line, expo;
    c_->menu([&] {
      const displayoutput d = currentdisplay();
      line = trim(d.line);
      expo = trim(d.exponent);
    });
    EXPECT_EQ(line, r.display) << r.text;
    EXPECT_EQ(expo, r.expo) << r.text;
  }
}
