// The X-Functions that work on the flags and on program memory: RCLFLAG and
// STOFLAG save and restore flags 00 to 43 as one alpha-data value, PCLPS
// clears programs from the bottom of memory.
#include <string>

#include "base/digits.h"
#include "base/textutil.h"
#include "operations/alphafns.h"
#include "operations/flags.h"
#include "operations/stack.h"
#include "operations/xmem.h"
#include "state/calcstate.h"
#include "state/modes.h"
#include "state/programmemory.h"
#include "store/stores.h"

namespace zelvan {

namespace {

constexpr int klast_saved_flag = 43;
// The HP-41 marks the word with the nibbles 1FF, which no number has; the
// eleven hexadecimal digits after them are flags 00 to 43, four a digit,
// flag 00 the highest bit of the first.
constexpr const char* kflag_word_mark = "1FF";
constexpr size_t kflag_word_length = 14;

const char* const khex = "0123456789ABCDEF";

bool is_flag_word(const value& v, std::string& digits) {
  if (!v.is_alpha()) return false;
  const std::string t = trim(v.text());
  if (t.size() != kflag_word_length || !t.starts_with(kflag_word_mark)) return false;
  digits = t.substr(3);
  for (char c : digits)
    if (std::string_view(khex).find(c) == std::string_view::npos) return false;
  return true;
}

bool saved_flag(const std::string& digits, int n) {
  const int nibble = int(std::string_view(khex).find(digits[size_t(n / 4)]));
  return (nibble >> (3 - n % 4)) & 1;
}

// Flags first..last from the word; the flags of the display format and the
// angle go through their modes, so the copies the stores keep follow.
void restore_flags(const std::string& digits, int first, int last) {
  bool digits_changed = false;
  for (int n = first; n <= last; ++n) {
    if (saved_flag(digits, n))
      setflag(n);
    else
      clearflag(n);
    if (n >= kflagdigits && n < kflagdigits + 4) digits_changed = true;
  }
  if (digits_changed) set_display_digits(display_digits());
}

// A flag number of STOFLAG's range: two digits of a whole part or of the
// first two decimals.
long range_flag(const std::string& digits) { return digits_as_long(digits); }

// Steps that end a program.
bool is_end_step(const std::string& text) { return trim(text) == "END"; }

}  // namespace

outcome recall_flags(const argument&) {
  std::string word = kflag_word_mark;
  for (int d = 0; d < 11; ++d) {
    int nibble = 0;
    for (int b = 0; b < 4; ++b) nibble = nibble * 2 + (flagset(d * 4 + b) ? 1 : 0);
    word += khex[nibble];
  }
  if (cs.lift_enabled) lift_stack();
  set_stack_value(stack_register::x, value::alpha(word));
  return outcome::ok();
}

// X holds the word: every flag 00 to 43. Y holds it and X is bb.ee: flags
// bb to ee (bb alone when ee is below bb).
outcome store_flags(const argument&) {
  std::string digits;
  if (is_flag_word(stack_value(stack_register::x), digits)) {
    restore_flags(digits, 0, klast_saved_flag);
    return outcome::ok();
  }
  const value& x = stack_value(stack_register::x);
  if (!is_flag_word(stack_value(stack_register::y), digits) || x.is_alpha()) return outcome::fail(kdataerror);
  const split_number range = split_at_point(x.text(), 2);
  const long first = range_flag(range.whole), last = range_flag(range.frac);
  if (first > klast_saved_flag || last > klast_saved_flag) return outcome::fail("NONEXISTENT");
  restore_flags(digits, int(first), int(last < first ? first : last));
  return outcome::ok();
}

// The program whose global label alpha names (the lowest one of that name,
// as XEQ finds it), or the one the pointer is in, goes with every program
// below it. A run inside what was cleared ends.
outcome clear_programs_below(const argument&) {
  const int n = stepcount();
  const std::string name = alpha_trimmed();
  int at = 0;
  if (name.empty()) {
    at = pointerstep() > 0 ? pointerstep() : (n > 0 ? 1 : 0);
  } else {
    const std::string label = "LBL \"" + name + "\"";
    for (int k = n; k >= 1 && !at; --k)
      if (trim(steplinetext(k)) == label) at = k;
  }
  if (at == 0) return outcome::fail("NAME ERR");
  int first = at;
  while (first > 1 && !is_end_step(steplinetext(first - 1))) --first;
  const bool ran_inside = cs.runner_active && pointerstep() >= first;
  db::program.go(first);
  deletesteps(n - first + 1);
  const int left = stepcount();
  if (left > 0) db::program.go(left);
  progchanged();
  if (ran_inside) {
    clear_return_stack();
    return outcome::stoprun();
  }
  return outcome::ok();
}

}  // namespace zelvan
