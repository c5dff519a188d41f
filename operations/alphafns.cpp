// ASTO, ARCL, ASHF, AROT, ALENG, AVIEW, ATOX, XTOA, POSA, ANUM and CLA:
// text between the alpha register, the stack and the data registers. Values
// move as text; the only number work is ARCL's fixed form and ALENG's count,
// both written by the decimal formatter.
#include "operations/alphafns.h"

#include <cmath>
#include <string_view>

#include "state/calcstate.h"
#include "store/stores.h"
#include "base/textutil.h"
#include "base/numformat.h"
#include "base/digits.h"
#include "operations/displayformat.h"
#include "operations/printer.h"
#include "operations/registers.h"
#include "operations/stack.h"
#include "state/operation.h"

namespace zelvan {

namespace {

constexpr size_t kalpha_register_size = 24;
constexpr char kno_break_space = '\xA0';
const char* const knonexistent = "NONEXISTENT";

int alpha_field_index() { return db::stack.fieldindex("alpha"); }

// Alpha data of a register as ARCL appends it: the six characters inside the
// quotes of the quoted form, otherwise the text itself.
std::string alpha_data_of(const std::string& v) {
  if (!v.empty() && v[0] == '"') return v.substr(1, 6);
  return v;
}

std::string quoted_form(const std::string& six) { return "\"" + six + "\""; }

// The register an ASTO or ARCL parameter names («05», «IND 12», «Z»,
// «IND T»).
bool register_named_by(const argument& a, regref& r) { return resolveaddress(a.text, 0, r); }

}  // namespace

const std::string& alpha_stored() { return db::stack.raw_in(1, alpha_field_index()); }
void set_alpha_stored(std::string_view s) { db::stack.set_in(1, alpha_field_index(), s); }

std::string alpha_text() { return rtrim(db::stack.raw_in(1, alpha_field_index())); }

std::string alpha_trimmed() { return trim(db::stack.raw_in(1, alpha_field_index())); }

std::string alpha_field() {
  std::string a = db::stack.raw_in(1, alpha_field_index()).substr(0, kalpha_register_size);
  a.resize(kalpha_register_size, ' ');
  return a;
}

void set_alpha_text(const std::string& s) { db::stack.set_in(1, alpha_field_index(), s.substr(0, kalpha_register_size)); }

std::string rightmost_of_alpha(const std::string& s) {
  return s.size() > kalpha_register_size ? s.substr(s.size() - kalpha_register_size) : s;
}

// The HP-41's alpha register is a shift register: what is appended past its
// 24 characters pushes the oldest ones out on the left.
void append_to_alpha(const std::string& s) { set_alpha_text(rightmost_of_alpha(alpha_trimmed() + s)); }

void drop_alpha_cursor() {
  std::string a = alpha_trimmed();
  if (!a.empty() && a.back() == '_') {
    a.pop_back();
    set_alpha_text(a);
  }
}

bool code_of_char(char c, int& code) {
  if (c == kno_break_space) {
    code = 32;
    return true;
  }
  store& table = db::character_table;
  int char_field = table.fieldindex("ascii"), code_field = table.fieldindex("code");
  if (char_field < 0 || code_field < 0) return false;
  for (int r = 1, n = table.record_count(); r <= n; ++r) {
    const std::string& a = table.raw_in(r, char_field);
    // A one-character field: the blank of code 32 may come back trimmed.
    char have = a.empty() ? ' ' : a[0];
    if (have == c) {
      code = int(table.number_in(r, code_field));
      return true;
    }
  }
  return false;
}

bool char_of_code(int code, char& c) {
  if (code == 32) {
    c = kno_break_space;
    return true;
  }
  store& table = db::character_table;
  int char_field = table.fieldindex("ascii"), code_field = table.fieldindex("code");
  if (char_field < 0 || code_field < 0) return false;
  for (int r = 1, n = table.record_count(); r <= n; ++r)
    if (table.number_in(r, code_field) == code) {
      const std::string& a = table.raw_in(r, char_field);
      c = a.empty() ? ' ' : a[0];
      return true;
    }
  return false;
}

// The prompt underscore goes before the address is looked at, so a bad
// address still leaves the register without it.
outcome store_alpha(const argument& a) {
  drop_alpha_cursor();
  regref r;
  if (!register_named_by(a, r)) return outcome::fail(knonexistent);
  const std::string six = alpha_field().substr(0, 6);
  bool quote = r.stack ? is_number_text(trim(six)) : looks_like_number(six);
  set_operand_value(r, value::decode(quote ? quoted_form(six) : six));
  return outcome::ok();
}

outcome append_register_to_alpha(const argument& a) {
  drop_alpha_cursor();
  regref r;
  if (!register_named_by(a, r)) return outcome::fail(knonexistent);
  const value& v = operand_value(r);
  // A number is appended as the display shows it in the current mode, so
  // its value is never lost (1.23E-5 in FIX 4 is "1.2300E-5").
  std::string piece = v.is_number() && is_number_text(v.text()) ? number_for_alpha(v.number())
                                                                : alpha_data_of(v.text());
  set_alpha_text(rightmost_of_alpha(alpha_text() + piece));
  return outcome::ok();
}

outcome shift_alpha(const argument&) {
  set_alpha_text(alpha_field().substr(6));
  return outcome::ok();
}

outcome rotate_alpha(const argument&) {
  std::string a = alpha_trimmed();
  if (a.empty()) return outcome::ok();
  // The count's digits taken modulo the length: turning by the length is no
  // turn at all, so a huge count costs nothing and stays exact.
  split_number n = split_at_point(stack_value(stack_register::x).text(), 6);
  const long length = long(a.size());
  long turn = 0;
  for (char c : n.whole) turn = (turn * 10 + (c - '0')) % length;
  if (n.negative) turn = (length - turn) % length;
  if (turn == 0) return outcome::ok();
  set_alpha_text(a.substr(size_t(turn)) + a.substr(0, size_t(turn)));
  return outcome::ok();
}

outcome alpha_length(const argument&) {
  const std::string count = format_fixed(std::to_string(alpha_trimmed().size()), 20, 13);
  set_stack_value(stack_register::l, stack_value(stack_register::x));
  lift_for_recall();
  set_stack_text(stack_register::x, count);
  return outcome::ok();
}

outcome view_alpha(const argument&) {
  cs.exponent_text = "";
  cs.message_text = alpha_text();
  cs.message_shown = true;
  cs.view_shown = true;
  print_viewed(cs.message_text, false);
  scrollshownmessage();
  return outcome::ok();
}

outcome alpha_char_to_x(const argument&) {
  set_stack_value(stack_register::l, stack_value(stack_register::x));
  const std::string a = alpha_text();
  int code = 0;
  // An empty register has no first character: its code is 0, as on the
  // HP-41, not the code of the blank the stored field is filled with.
  if (!a.empty() && !code_of_char(a[0], code)) code = 0;
  set_alpha_text(a.empty() ? "" : a.substr(1));
  lift_for_recall();
  set_stack_text(stack_register::x, std::to_string(code));
  return outcome::ok();
}

outcome x_char_to_alpha(const argument&) {
  const decimal n = stack_value(stack_register::x).number().trunc();
  char c = 0;
  if (n.negative() || n > decimal(255) || !char_of_code(int(n.toint()), c)) return outcome::ok();
  append_to_alpha(std::string(1, c));
  return outcome::ok();
}

outcome position_in_alpha(const argument&) {
  const value& xv = stack_value(stack_register::x);
  const std::string x = trim(xv.text());
  const std::string a = alpha_trimmed();
  if (xv.is_number()) {
    const decimal& n = xv.number();
    if (n.negative() || n > decimal(255)) return outcome::ok();
    long at = -1;
    for (size_t i = 0; i < a.size() && at < 0; ++i) {
      int code;
      if (code_of_char(a[i], code) && decimal(code) == n) at = long(i);
    }
    set_stack_text(stack_register::x, std::to_string(at));
    return outcome::ok();
  }
  const std::string wanted = trim(alpha_data_of(x));
  size_t p = wanted.empty() ? std::string::npos : a.find(wanted);
  set_stack_text(stack_register::x, p == std::string::npos ? "-1" : std::to_string(p));
  return outcome::ok();
}

outcome alpha_number_to_x(const argument&) {
  const std::string a = alpha_trimmed();
  static constexpr std::string_view knumber_chars = "-.0123456789E";
  std::string found;
  bool seen_exponent = false, seen_point = false, seen_minus = false;
  for (size_t i = 0; i < a.size(); ++i) {
    const char c = a[i];
    if (knumber_chars.find(c) == std::string_view::npos) {
      if (found == "." || found == "-") {
        found.clear();
        seen_point = seen_minus = false;
      }
      if (!found.empty()) break;
      continue;
    }
    if (c == 'E' && found.empty()) continue;
    if (c == '.' && !seen_exponent && seen_point) break;
    if (c == '-' && !seen_exponent && (seen_minus || i != 0)) break;
    if ((c == 'E' && seen_exponent) || (c == '.' && seen_exponent)) {
      found.pop_back();
      break;
    }
    found += c;
    if (c == 'E') seen_exponent = true;
    if (c == '.') seen_point = true;
    if (c == '-' && !seen_exponent) seen_minus = true;
  }
  // What the scan leaves may end in an exponent mark or a sign ("1.5E" from
  // "1.5E3E"); only a text that reads as a number may stand in X.
  while (!found.empty() && !is_number_text(found)) found.pop_back();
  // The number found is recalled, as the HP-41's ANUM does.
  if (!found.empty()) {
    lift_for_recall();
    set_stack_text(stack_register::x, found);
  }
  return outcome::ok();
}

void clear_alpha_register() {
  store& s = db::stack;
  s.go_first();
  for (const char* f : {"m", "n", "o", "p"}) s.set(f, "0");
  s.set("alpha", "");
  cs.display_text = "";
}

outcome clear_alpha(const argument&) {
  clear_alpha_register();
  return outcome::ok();
}

}  // namespace zelvan
