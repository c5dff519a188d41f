// The view only reads: composing the display, the run-mode display of X, the
// SCI and ENG forms and the trace's form of a value change no store and no
// part of the calculator state beyond the display's own output; X keeps the
// text its function wrote whatever the format.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "input/clipboard.h"
#include "operations/printer.h"
#include "operations/alphafns.h"
#include "operations/stack.h"
#include "state/calcstate.h"
#include "state/programmemory.h"
#include "store/stores.h"
#include "tests/support.h"
#include "view/display.h"

namespace zelvan {
// gtest prints these as their texts.
inline void PrintTo(const displaytext& d, std::ostream* os) { *os << "{\"" << d.line << "\", \"" << d.exponent << "\"}"; }
inline void PrintTo(const displayoutput& d, std::ostream* os) {
  *os << "{\"" << d.line << "\", \"" << d.exponent << "\", " << d.exponent_shown << ", \"" << d.ann.describe() << "\"}";
}
}  // namespace zelvan

using namespace zelvan;
using zelvan::testing::runlines;
using zelvan::testing::shown;
using folder = zelvan::testing::tempfolder;

namespace {

// Every open store: its cursor, its records and every field of each.
std::string stores() {
  std::string s;
  for (store* st : db::all()) {
    if (!st->isopen()) continue;
    s += "[" + std::to_string(st->record_number()) + "/" + std::to_string(st->record_count()) + "]";
    const auto& fields = st->fields();
    for (int n = 1; n <= st->record_count(); ++n)
      for (int f = 0; f < int(fields.size()); ++f)
        s += (fields[f].kind == fieldkind::text ? st->raw_in(n, f) : std::to_string(st->number_in(n, f))) + "|";
  }
  for (store* st : db::all())
    if (st == db::current()) s += "current " + std::to_string(st->record_number());
  return s;
}

// The calculator state by name, without the display's own output when
// `withdisplay` is false.
std::map<std::string, std::string> state(bool withdisplay) {
  std::map<std::string, std::string> m;
  for (const std::string& n : calcstate_names()) {
    if (!withdisplay && (n == "display_text" || n == "exponent_text" || n == "exponent_box_visible"))
      continue;
    calcstate_get(n, m[n]);
  }
  return m;
}

class View : public zelvan::testing::calctest {
 protected:
  void format(char kind, int digits) {
    if (kind == 'F') set_display_format(number_format::fix);
    if (kind == 'S') set_display_format(number_format::sci);
    if (kind == 'E') set_display_format(number_format::eng);
    set_display_digits(digits);
    db::stack.go_first();
    db::stack.set_number("decimals", digits);
  }
};

struct situation {
  const char* what;
  std::function<void()> make;
};

TEST_F(View, ComposingTwiceGivesTheSameDisplayAndWritesOnlyTheDisplay) {
  const situation rows[] = {
      {"FIX, a fixed text with trailing zeros", [this] { format('F', 4); set_stack_text(stack_register::x, "     0.0666666666700"); }},
      {"FIX, a text that is tidied for the display", [this] { format('F', 4); set_stack_text(stack_register::x, "2.50000000000"); }},
      {"FIX, too small to show a digit", [this] { format('F', 2); set_stack_text(stack_register::x, "0.00001234"); }},
      {"SCI", [this] { format('S', 3); set_stack_text(stack_register::x, "     0.0666666666700"); }},
      {"ENG below 1E-21", [this] { format('E', 2); set_stack_text(stack_register::x, "1.2345E-23"); }},
      {"alpha data in X", [this] { format('F', 4); set_stack_text(stack_register::x, "\"AB\""); }},
      {"a message that reads as a number", [this] {
         format('S', 2);
         cs.message_shown = true;
         cs.message_text = "12.5";
       }},
      {"alpha mode", [] {
         set_alpha_stored("HELLO");
         set_alpha_mode(true);
       }},
      {"program mode", [] {
         replaceprogram({"LBL \"A\"", "1.50", "RTN"});
         db::program.go(2);
         set_program_mode(true);
       }},
      {"a GETKEY waiting", [] { cs.getkey_waiting = true; }},
      {"a number being keyed", [] {
         cs.entering_number = true;
         cs.display_text = "1.5_";
       }},
  };
  for (const situation& r : rows) {
    SCOPED_TRACE(r.what);
    cs.message_shown = cs.getkey_waiting = false;
    set_alpha_mode(false);
    set_program_mode(false);
    cs.entering_number = false;
    r.make();
    const std::string before = stores();
    const auto rest = state(false);
    showdisplay();
    const displayoutput first = currentdisplay();
    EXPECT_EQ(stores(), before);
    EXPECT_EQ(state(false), rest);
    const auto all = state(true);
    showdisplay();
    EXPECT_EQ(currentdisplay(), first);
    EXPECT_EQ(state(true), all);
    EXPECT_EQ(stores(), before);
    // Reading the display, the run-mode X, the clipboard's copy and the SCI,
    // ENG and trace forms of a value changes nothing at all.
    currentdisplay();
    const displaytext x = composex();
    EXPECT_EQ(composex(), x);
    copyx();
    format_sci("12345.678");
    format_eng("0.000123");
    convert("1.5E-12");
    EXPECT_EQ(state(true), all);
    EXPECT_EQ(stores(), before);
  }
}

TEST_F(View, TheRunModeDisplayOfXIsWhatRunModeShows) {
  struct row {
    char kind;
    int digits;
    const char* x;
  } rows[] = {{'F', 4, "     0.0666666666700"}, {'F', 0, "0.5"},  {'S', 3, "12345.678"},
              {'E', 2, "-1.5E-25"},             {'E', 3, "12345"}, {'F', 4, "HELLO"}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.x);
    format(r.kind, r.digits);
    set_stack_text(stack_register::x, r.x);
    // On show: the alpha register; composex still gives X.
    set_alpha_mode(true);
    showdisplay();
    const displaytext x = composex();
    set_alpha_mode(false);
    showdisplay();
    EXPECT_EQ(x, (displaytext{cs.display_text, cs.exponent_text}));
    EXPECT_EQ(composex(r.x), x);
  }
}

TEST_F(View, SciAndEngFormsTakeTheFormatsDigitsAndTouchNothing) {
  format('F', 3);
  cs.exponent_text = "";
  EXPECT_EQ(format_sci("12345.678"), (displaytext{"1.235", "04"}));
  EXPECT_EQ(format_eng("0.000123"), (displaytext{"123.0", "-06"}));
  EXPECT_EQ(cs.exponent_text, "");
  // The digits are the format's, flags 36 to 39; the stack record's copy is
  // not what the display reads.
  set_display_digits(1);
  EXPECT_EQ(displaydigits(), 1);
  EXPECT_EQ(format_sci("12345.678"), (displaytext{"1.2", "04"}));
  db::stack.set_number("decimals", 5);
  EXPECT_EQ(displaydigits(), 1);
  EXPECT_EQ(format_sci("12345.678"), (displaytext{"1.2", "04"}));
}

TEST_F(View, PrintingInSciLeavesTheExponentBox) {
  format('S', 2);
  set_stack_text(stack_register::x, "12345");
  showdisplay();
  ASSERT_EQ(cs.exponent_text, "04");
  open_printer();
  set_stack_text(stack_register::x, "0.000123");
  callroutine(routine_id::print_x);
  ASSERT_FALSE(h.printed.empty());
  EXPECT_NE(h.printed.back().find("1.23E-04"), std::string::npos) << h.printed.back();
  EXPECT_EQ(cs.exponent_text, "04");
  close_printer();
}

TEST(ViewScripts, TheFormatChangesTheDisplayAndNeverX) {
  // 1/X of 15, then SCI 3, FIX 3, ENG 2 and FIX 0: X keeps the text 1/X
  // wrote; the display and the exponent box follow the format.
  folder f;
  auto r = runlines(f.str(),
                    "key 72 63 12\nshow x\n"
                    "key 31 73 74\nshow display\nshow expo\nshow x\n"
                    "key 31 72 74\nshow display\nshow expo\nshow x\n"
                    "key 31 74 73\nshow display\nshow expo\nshow x\n"
                    "key 31 72 82\nshow display\nshow x\n"
                    "key 41\nshow y\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "x:      0.0666666666700\n"
            "display: 6.667\nexpo: -02\nx:      0.0666666666700\n"
            "display: 0.067\nexpo: \nx:      0.0666666666700\n"
            "display: 66.7\nexpo: -03\nx:      0.0666666666700\n"
            "display: 7.\nx:      0.0666666666700\n"
            "y:      0.0666666666700\n");
}

}  // namespace
