#include "operations/printbuffer.h"

#include <algorithm>
#include <cstring>

#include "base/textutil.h"
#include "operations/alphafns.h"
#include "operations/flags.h"
#include "operations/printer.h"
#include "operations/stack.h"
#include "state/calcstate.h"
#include "state/value.h"

namespace zelvan {

namespace {

constexpr int kcharcolumns = 7;  // 5 dots and 2 blank columns
// A special character is 7 columns of 7 dots: 49 bits, built one column at
// a time by BLDSPEC.
constexpr long long kspeclimit = 1LL << 49;

printedline g_buffer;
int g_used = 0;  // columns the buffer's items take
std::string (*g_compose)(const std::string&) = nullptr;

const char* const kalphadata = "ALPHA DATA";

// What the glyphs of dots give way to in the text form, strongest first.
int glyphrank(char g) {
  static const char order[] = "*+|#-.";
  const char* p = std::strchr(order, g);
  return p && g ? int(p - order) : int(sizeof order);
}

void add(printitem item) {
  const int w = item.width();
  if (g_used + w > kprintcolumns) {
    // The line is full: it prints as it stands, and the item begins the next.
    print_built_line(g_buffer);
    g_buffer = printedline{};
    g_used = 0;
  }
  g_used += w;
  g_buffer.items.push_back(std::move(item));
}

// The whole number in X for a buffer function: |x| truncated, at most
// `most`; false with the outcome to return otherwise.
bool small_integer_of_x(long long most, long long& n, outcome& fail) {
  const value& x = stack_value(stack_register::x);
  if (x.is_alpha()) {
    fail = outcome::fail(kalphadata);
    return false;
  }
  const decimal v = x.number().abs().trunc();
  if (!v.finite() || v > decimal(most)) {
    fail = outcome::fail(kdataerror);
    return false;
  }
  n = v.toint();
  return true;
}

// A BLDSPEC value: a whole number from 0 below 2^49.
bool special_of(const value& v, long long& spec) {
  if (v.is_alpha()) return false;
  const decimal d = v.number();
  if (!d.finite() || d.negative() || !d.isinteger() || d >= decimal(kspeclimit)) return false;
  spec = d.toint();
  return true;
}

}  // namespace

int printitem::width() const {
  if (character) return wide ? 2 * kcharcolumns : kcharcolumns;
  return int(dots.size());
}

std::string line_text(const printedline& line, std::vector<printpiece>* pieces) {
  // Where each item starts: from the left, the part after FMT's mark
  // against the right margin.
  std::vector<int> at(line.items.size());
  int left = 0;
  const size_t split = line.right_from < 0 ? line.items.size() : size_t(line.right_from);
  for (size_t i = 0; i < split && i < line.items.size(); ++i) {
    at[i] = left;
    left += line.items[i].width();
  }
  int rightwidth = 0;
  for (size_t i = split; i < line.items.size(); ++i) rightwidth += line.items[i].width();
  int right = std::max(left, kprintcolumns - rightwidth);
  for (size_t i = split; i < line.items.size(); ++i) {
    at[i] = right;
    right += line.items[i].width();
  }

  std::string cells(kprintcells, ' ');
  std::vector<bool> lettered(kprintcells, false);
  for (size_t i = 0; i < line.items.size(); ++i) {
    const printitem& it = line.items[i];
    if (it.character) {
      const int cell = std::min((at[i] + kcharcolumns / 2) / kcharcolumns, kprintcells - 1);
      cells[cell] = char(it.code);
      lettered[cell] = true;
      if (pieces) pieces->push_back({short(at[i]), true, it.wide, it.code});
      continue;
    }
    for (size_t k = 0; k < it.dots.size(); ++k) {
      const unsigned char d = it.dots[k] & 0x7F;
      if (!d) continue;
      const int col = at[i] + int(k);
      if (col >= kprintcolumns) break;
      if (pieces) pieces->push_back({short(col), false, false, d});
      const int cell = col / kcharcolumns;
      if (lettered[cell]) continue;
      if (glyphrank(it.glyph) < glyphrank(cells[cell])) cells[cell] = it.glyph;
    }
  }
  return rtrim(cells);
}

void print_built_line(const printedline& line) {
  std::vector<printpiece> pieces;
  const std::string text = line_text(line, &pieces);
  const bool dots = std::any_of(pieces.begin(), pieces.end(), [](const printpiece& p) { return !p.character; });
  if (dots)
    print_dot_line(text, pieces);
  else
    print_text_line(text);
}

bool print_pending_buffer() {
  if (g_buffer.items.empty()) return false;
  print_built_line(g_buffer);
  discard_print_buffer();
  return true;
}

void discard_print_buffer() {
  g_buffer = printedline{};
  g_used = 0;
}

const printedline& print_buffer() { return g_buffer; }

printitem character_item(unsigned char c) {
  printitem it;
  it.character = true;
  // The alpha register's keyed blank prints as a blank.
  if (c == 160) c = ' ';
  if (flag_is_set(13) && c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
  it.code = c;
  it.wide = flag_is_set(12);
  return it;
}

void set_display_composer(std::string (*compose)(const std::string&)) { g_compose = compose; }

std::string displayed_value(const std::string& v) { return g_compose ? g_compose(v) : printed_value(v); }

// --- the functions ------------------------------------------------------------------

outcome accumulate_alpha(const argument&) {
  if (!printer_open()) return outcome::ok();
  for (char c : alpha_text()) add(character_item(static_cast<unsigned char>(c)));
  return outcome::ok();
}

outcome accumulate_x(const argument&) {
  if (!printer_open()) return outcome::ok();
  const value& x = stack_value(stack_register::x);
  const std::string s = x.is_alpha() ? trim(x.text()) : trim(displayed_value(x.text()));
  for (char c : s) add(character_item(static_cast<unsigned char>(c)));
  return outcome::ok();
}

outcome accumulate_character(const argument&) {
  long long n = 0;
  outcome fail;
  if (!small_integer_of_x(127, n, fail)) return fail;
  if (!printer_open()) return outcome::ok();
  char c = 0;
  if (!char_of_code(int(n), c)) c = '?';
  add(character_item(static_cast<unsigned char>(c)));
  return outcome::ok();
}

outcome accumulate_column(const argument&) {
  long long n = 0;
  outcome fail;
  if (!small_integer_of_x(127, n, fail)) return fail;
  if (!printer_open()) return outcome::ok();
  printitem it;
  it.dots.push_back(static_cast<unsigned char>(n));
  add(std::move(it));
  return outcome::ok();
}

outcome accumulate_special(const argument&) {
  long long spec = 0;
  const value& x = stack_value(stack_register::x);
  if (x.is_alpha()) return outcome::fail(kalphadata);
  if (!special_of(x, spec)) return outcome::fail(kdataerror);
  if (!printer_open()) return outcome::ok();
  printitem it;
  it.dots.resize(kcharcolumns);
  // The first column built is the leftmost: it sits in the highest bits.
  for (int k = kcharcolumns - 1; k >= 0; --k) {
    it.dots[size_t(k)] = static_cast<unsigned char>(spec & 0x7F);
    spec >>= 7;
  }
  add(std::move(it));
  return outcome::ok();
}

outcome build_special_character(const argument&) {
  long long column = 0, spec = 0;
  outcome fail;
  if (!small_integer_of_x(127, column, fail)) return fail;
  const value& y = stack_value(stack_register::y);
  if (y.is_alpha()) return outcome::fail(kalphadata);
  if (!special_of(y, spec)) return outcome::fail(kdataerror);
  // An eighth column pushes the first one out on the left.
  const long long next = (spec * 128 + column) % kspeclimit;
  set_stack_value(stack_register::l, stack_value(stack_register::x));
  // The exact whole number, every digit kept: 49 bits are more than the
  // calculator's ten digits, and ACSPEC reads them all back.
  set_stack_value(stack_register::x, value::number(decimal(next), std::to_string(next)));
  drop_stack();
  return outcome::ok();
}

outcome print_buffer_line(const argument&) {
  if (!printer_open()) return outcome::ok();
  prepare_printing();
  // An empty buffer prints an empty line.
  if (!print_pending_buffer()) print_text_line("");
  return outcome::ok();
}

outcome skip_characters(const argument&) {
  long long n = 0;
  outcome fail;
  if (!small_integer_of_x(kprintcells - 1, n, fail)) return fail;
  if (!printer_open()) return outcome::ok();
  for (long long i = 0; i < n; ++i) add(character_item(' '));
  return outcome::ok();
}

outcome skip_columns(const argument&) {
  long long n = 0;
  outcome fail;
  if (!small_integer_of_x(kprintcolumns - 1, n, fail)) return fail;
  if (!printer_open()) return outcome::ok();
  for (long long i = 0; i < n; ++i) {
    printitem it;
    it.dots.push_back(0);
    add(std::move(it));
  }
  return outcome::ok();
}

outcome mark_right_justified(const argument&) {
  if (!printer_open()) return outcome::ok();
  g_buffer.right_from = int(g_buffer.items.size());
  return outcome::ok();
}

}  // namespace zelvan
