// Number entry. The typed text lives in display_text (with the cursor "_" at its
// end) and, after EEX in run mode, in the exponent field exponent_text; it is
// written out as typed when the entry ends: into X in run mode, as a step in
// program mode.
#include "input/numentry.h"

#include "state/commands.h"

#include <algorithm>
#include <limits>
#include <string_view>

#include "state/calcstate.h"
#include "base/host.h"
#include "store/stores.h"
#include "base/textutil.h"
#include "view/display.h"
#include "operations/flags.h"
#include "operations/numtext.h"
#include "operations/stack.h"
#include "input/prompts.h"

#include "state/programmemory.h"

namespace zelvan {

namespace {

// Where the number being typed goes when it ends: a step (program mode) or
// X. Decided when it starts, because PRGM switches the mode before it ends
// the entry.
bool g_program_step_entry = false;
// The part of the entry state the tentative completion keeps besides the
// old... variables of the calculator state.
int g_saved_mantissa_digits = 0;
bool g_saved_program_step_entry = false;

bool isdigitkey(const std::string& k) { return k.size() == 1 && k[0] >= '0' && k[0] <= '9'; }

std::string empty_exponent() { return cs.exponent_width_max == 4 ? "000" : "00"; }

void toggle_sign(std::string& s) {
  if (!s.empty() && s[0] == '-')
    s.erase(0, 1);
  else
    s.insert(0, "-");
}

// The step-number prefix of a program-mode entry ("06 ") and what follows.
size_t step_prefix_end(const std::string& d) {
  size_t b = d.find(' ');
  return b == std::string::npos ? 0 : b + 1;
}

// The mantissa digits of a run-mode entry as its start counts them: the
// digits typed, and the point of a number begun with it ("0." counts two).
// Taking back a point must not give back a digit.
int mantissa_digit_count(const std::string& d) {
  std::string_view t = d;
  if (!t.empty() && t[0] == '-') t.remove_prefix(1);
  int n = 0;
  for (char c : t)
    if (c >= '0' && c <= '9') ++n;
  return n + (t.starts_with("0.") ? 1 : 0);
}

void start_entry(const std::string& key) {
  if (!(isdigitkey(key) || key == "." || key == "E")) return;
  const bool prog = program_mode();
  cs.display_text = prog ? nextstepprefix() : "";
  cs.number_has_point = false;
  cs.number_has_exponent = false;
  g_program_step_entry = prog;
  if (key == "E" && prog) {
    exponent_in_program_entry();
    return;
  }
  // A number keyed in program mode becomes a step and leaves the stack alone.
  if (!prog && cs.lift_enabled) lift_stack();
  cs.entering_number = true;
  setflag(22);
  if (key == "E") {
    cs.display_text += "1";
    cs.number_has_exponent = true;
    cs.keyed_chars = 1;
    cs.mantissa_digits = 1;
    cs.exponent_text = empty_exponent();
    cs.exponent_box_visible = true;
    return;
  }
  cs.exponent_box_visible = false;
  if (key == ".") {
    cs.display_text += "0._";
    cs.keyed_chars = 2;
    cs.mantissa_digits = 2;
    cs.number_has_point = true;
  } else {
    cs.display_text += key + "_";
    cs.keyed_chars = 1;
    cs.mantissa_digits = 1;
  }
  cs.exponent_text = "";
}

// A new exponent digit enters at the right; the leftmost falls out.
void shift_into_exponent(char d) {
  std::string& e = cs.exponent_text;
  const bool neg = !e.empty() && e[0] == '-';
  std::string digs = neg ? e.substr(1) : e;
  if (digs.empty()) digs = empty_exponent();
  digs = digs.substr(1) + d;
  e = (neg ? "-" : "") + digs;
}

// Back-arrow on the exponent field: the last digit typed falls out (a 0
// enters at the left), then the sign goes, then the field itself, leaving
// the mantissa as it was typed.
void back_arrow_in_exponent() {
  std::string& e = cs.exponent_text;
  const bool neg = !e.empty() && e[0] == '-';
  std::string digs = neg ? e.substr(1) : e;
  if (digs.find_first_not_of('0') != std::string::npos) {
    digs = "0" + digs.substr(0, digs.size() - 1);
    e = (neg ? "-" : "") + digs;
  } else if (neg) {
    e = digs;
  } else {
    cs.number_has_exponent = false;
    cs.exponent_text = "";
    cs.display_text += "_";
  }
}

void back_arrow_in_entry() {
  if (g_program_step_entry && !cs.entering_parameter) {
    back_arrow_in_program_entry();
    return;
  }
  const bool prompt = cs.entering_parameter;
  if (!prompt && cs.number_has_exponent) {
    back_arrow_in_exponent();
    return;
  }
  if (!cs.display_text.empty() && cs.display_text.back() == '.') cs.number_has_point = false;
  if (cs.keyed_chars == 1 && !prompt) {
    end_number_entry();
    // Taking back the only digit clears X, as CLX does.
    runroutine(routine_id::clear_x, &clear_x, argument{});
    showdisplay();
    return;
  }
  if (cs.keyed_chars > 1 || (cs.keyed_chars == 1 && prompt)) {
    const char removed = cs.display_text.empty() ? '\0' : cs.display_text.back();
    if (!cs.display_text.empty()) cs.display_text.pop_back();
    cs.display_text += "_";
    cs.keyed_chars -= 1;
    if (cs.number_has_exponent)
      ;  // the mantissa is as it was
    else if (prompt)
      cs.mantissa_digits = std::max(0, cs.mantissa_digits - (removed >= '0' && removed <= '9' ? 1 : 0));
    else
      cs.mantissa_digits = mantissa_digit_count(cs.display_text);
  }
}

void continue_entry(const std::string& key) {
  if (key == "BACK") {
    back_arrow_in_entry();
    return;
  }
  if (key == "E") {
    if (g_program_step_entry && !cs.entering_parameter) {
      exponent_in_program_entry();
      return;
    }
    if (cs.number_has_exponent) return;
    cs.number_has_exponent = true;
    cs.exponent_text = empty_exponent();
    cs.exponent_box_visible = true;
    return;
  }
  const bool point = key == ".";
  if (!point && !isdigitkey(key)) return;
  if (point) {
    if (cs.number_has_point || cs.number_has_exponent) return;
    // No point in the exponent of a step typed inline.
    if (g_program_step_entry && !cs.entering_parameter && cs.display_text.find('E', step_prefix_end(cs.display_text)) != std::string::npos) return;
  }
  if (!point && g_program_step_entry && !cs.entering_parameter) {
    const size_t e = cs.display_text.find('E', step_prefix_end(cs.display_text));
    if (e != std::string::npos) {
      // The exponent of a step takes its digits whatever the mantissa used,
      // as run mode's exponent box does: as many as the box has, a new digit
      // entering at the right once they are all typed.
      const size_t from = e + 1 + (e + 1 < cs.display_text.size() && cs.display_text[e + 1] == '-' ? 1 : 0);
      if (cs.display_text.size() - from >= empty_exponent().size()) cs.display_text.erase(from, 1);
      cs.display_text += key + "_";
      return;
    }
  }
  if (cs.keyed_chars >= cs.keyed_chars_max) return;
  if (!cs.number_has_exponent) {
    if (cs.mantissa_digits < cs.mantissa_digits_max) {
      cs.display_text += key + "_";
      cs.keyed_chars += 1;
      if (point)
        cs.number_has_point = true;
      else
        cs.mantissa_digits += 1;
    }
  } else {
    if (point) return;
    shift_into_exponent(key[0]);
  }
  if (cs.entering_parameter && cs.keyed_chars >= cs.keyed_chars_max) {
    cs.command_text = cs.display_text;
    cs.parameter_complete = true;
  }
}

}  // namespace

void remove_cursor() {
  std::string& d = cs.display_text;
  if (d.ends_with("___"))
    d.resize(d.size() - 3);
  else if (d.ends_with("__"))
    d.resize(d.size() - 2);
  else if (d.ends_with("_"))
    d.resize(d.size() - 1);
}

void type_number_key(const std::string& key) {
  remove_cursor();
  if (!cs.entering_parameter) cs.keyed_chars_max = cs.display_chars;
  if (!cs.entering_number)
    start_entry(key);
  else
    continue_entry(key);
}

bool entering_program_number() { return cs.entering_number && !cs.entering_parameter && g_program_step_entry; }

void reset_number_entry() {
  cs.number_has_point = false;
  cs.number_has_exponent = false;
  cs.entering_number = false;
  cs.keyed_chars = 0;
  cs.mantissa_digits = 0;
  cs.keyed_chars_max = cs.display_chars;
  g_program_step_entry = false;
}

void end_number_entry() {
  if (!cs.entering_number) return;
  // The digits of a parameter prompt are the prompt's, never a number.
  if (cs.entering_parameter) return;
  if (g_program_step_entry) {
    record_entry_as_step();
    return;
  }
  remove_cursor();
  std::string e = trim(cs.exponent_text);
  if (cs.exponent_width_max == 4 && !e.empty()) {
    if (e.size() == 4 && begins_with(e, "-0"))
      e.erase(1, 1);
    else if (e.size() == 3 && e[0] == '0')
      e.erase(0, 1);
  }
  std::string x = e.empty() ? cs.display_text : trim(cs.display_text) + "E" + e;
  // The typed text is kept as typed unless it lies outside the calculator's
  // range, where it would read back as another number.
  set_stack_text(stack_register::x, fitrange(x));
  // A completed number is a value like any other: the next one lifts it.
  cs.lift_enabled = true;
  reset_number_entry();
}

outcome change_sign(const argument&) {
  if (cs.entering_parameter) return outcome::ok();
  if (cs.entering_number) {
    if (g_program_step_entry) {
      const size_t p0 = step_prefix_end(cs.display_text);
      std::string rest = cs.display_text.substr(p0);
      size_t p = rest.find("E-");
      if (p != std::string::npos) {
        rest.erase(p + 1, 1);
      } else if ((p = rest.find('E')) != std::string::npos) {
        rest.insert(p + 1, "-");
      } else {
        toggle_sign(rest);
      }
      cs.display_text = cs.display_text.substr(0, p0) + rest;
    } else if (!cs.number_has_exponent) {
      toggle_sign(cs.display_text);
    } else {
      toggle_sign(cs.exponent_text);
    }
    return outcome::ok();
  }
  // A completed number: CHS is a function, which needs a number and
  // enables the lift.
  if (stack_value(stack_register::x).is_alpha()) return outcome::fail(kalphadata);
  std::string x = trim(stack_value(stack_register::x).text());
  toggle_sign(x);
  set_stack_text(stack_register::x, x);
  cs.lift_enabled = true;
  return outcome::ok();
}

void save_entry_state() {
  cs.saved_display_text = cs.display_text;
  cs.saved_x = stack_value(stack_register::x).text();
  cs.saved_number_has_point = cs.number_has_point;
  cs.saved_number_has_exponent = cs.number_has_exponent;
  cs.saved_entering_number = cs.entering_number;
  cs.saved_keyed_chars = cs.keyed_chars;
  cs.saved_exponent_text = cs.exponent_text;
  g_saved_mantissa_digits = cs.mantissa_digits;
  g_saved_program_step_entry = g_program_step_entry;
}

void restore_entry_state() {
  cs.display_text = cs.saved_display_text;
  set_stack_text(stack_register::x, cs.saved_x);
  cs.number_has_point = cs.saved_number_has_point;
  cs.number_has_exponent = cs.saved_number_has_exponent;
  cs.entering_number = cs.saved_entering_number;
  cs.keyed_chars = cs.saved_keyed_chars;
  cs.exponent_text = cs.saved_exponent_text;
  cs.mantissa_digits = g_saved_mantissa_digits;
  g_program_step_entry = g_saved_program_step_entry;
}

void exponent_in_program_entry() {
  if (cs.entering_parameter) return;
  if (cs.entering_number && g_program_step_entry) {
    remove_cursor();
    // One exponent per number.
    if (cs.display_text.find('E', step_prefix_end(cs.display_text)) == std::string::npos) cs.display_text += "E";
    cs.display_text += "_";
    return;
  }
  if (cs.entering_number) return;
  // EEX first: the mantissa is 1, as in run mode.
  cs.display_text = nextstepprefix() + "1E_";
  cs.entering_number = true;
  cs.number_has_point = false;
  cs.number_has_exponent = false;
  cs.keyed_chars = 1;
  cs.mantissa_digits = 1;
  cs.keyed_chars_max = cs.display_chars;
  cs.exponent_text = "";
  g_program_step_entry = true;
  setflag(22);
}

void back_arrow_in_program_entry() {
  remove_cursor();
  const size_t p0 = step_prefix_end(cs.display_text);
  std::string body = cs.display_text.substr(p0);
  if (!body.empty()) {
    if (body.back() == '.') cs.number_has_point = false;
    body.pop_back();
  }
  if (body.empty() || body == "-") {
    // Nothing of the number is left: no step is recorded.
    reset_number_entry();
    return;
  }
  int digits = 0, points = 0;
  for (char c : body) {
    if (c >= '0' && c <= '9') ++digits;
    if (c == '.') ++points;
  }
  cs.keyed_chars = digits + points;
  cs.mantissa_digits = digits + ((begins_with(body, "0.") || begins_with(body, "-0.")) ? 1 : 0);
  cs.display_text = cs.display_text.substr(0, p0) + body + "_";
}

// The number (or text) being keyed in program mode becomes a step after the
// current one.
void record_entry_as_step() {
  if (cs.entering_alpha && program_mode()) {
    remove_cursor();
    // The whole text as keyed: once it is wider than the display, its
    // beginning (the step number first) has scrolled into `alpha_scrolled_out`.
    std::string d = cs.alpha_scrolled_out + cs.display_text;
    cs.alpha_scrolled_out = "";
    size_t b = d.find(' ');
    std::string body = b == std::string::npos ? d : d.substr(b + 1);
    if (!body.empty() && body.back() == '_') body.pop_back();
    if (!body.empty() && body.back() == '|') body.pop_back();
    cs.entering_alpha = false;
    cs.alpha_keyed_chars = 0;
    if (!(cs.in_gto_prompt || cs.in_xeq_prompt || cs.in_lbl_prompt))
      insertstep("\"" + body + "\"");
    else
      cs.display_text = d;  // the name, whole, for the end of name entry
    return;
  }
  if (!entering_program_number()) return;
  remove_cursor();
  const std::string& d = cs.display_text;
  size_t b = d.find(' ');
  std::string body = trim(b == std::string::npos ? d : d.substr(b + 1));
  // An exponent mark with no digits after it adds nothing to the number.
  if (body.ends_with("E-")) body.resize(body.size() - 2);
  else if (body.ends_with("E")) body.resize(body.size() - 1);
  reset_number_entry();
  if (!body.empty() && body != "-") insertstep(body);
}

}  // namespace zelvan
