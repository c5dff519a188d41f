#include "input/prompts.h"

#include <algorithm>
#include <cstring>

#include "state/calcstate.h"
#include "base/host.h"
#include "state/commands.h"
#include "store/stores.h"
#include "base/textutil.h"
#include "view/display.h"
#include "operations/registers.h"
#include "state/programmemory.h"
#include "program/editing.h"
#include "program/labels.h"
#include "input/xeq.h"
#include "input/alphaentry.h"

namespace zelvan {

namespace {

std::string without_cursor(std::string s) {
  while (!s.empty() && s.back() == '_') s.pop_back();
  return s;
}

// Length of the step-number prefix ("06 ") a program-mode prompt starts with;
// the prompts that record nothing have none.
size_t step_prefix_length() {
  if (!program_mode()) return 0;
  const std::string& d = cs.display_text;
  size_t k = 0;
  while (k < d.size() && d[k] >= '0' && d[k] <= '9') ++k;
  return k > 0 && k < d.size() && d[k] == ' ' ? k + 1 : 0;
}

// The prompts that act at once in program mode as well, recording nothing.
bool acts_at_once(const std::string& text) {
  return begins_with(text, "DEL ") || begins_with(text, "SIZE ") || begins_with(text, "CAT ") ||
         begins_with(text, "GTO.");
}

bool prompt_open() { return cs.entering_parameter; }

// Typing the name of an XEQ, GTO, LBL or ASN prompt in alpha mode: shift and
// point are alpha keys then.
bool alpha_name_entry() { return alpha_mode() && (cs.in_xeq_prompt || cs.in_gto_prompt || cs.in_lbl_prompt || cs.in_asn_prompt); }

void mark_prompt_kind(const std::string& n) {
  if (begins_with(n, "STO")) cs.in_sto_prompt = true;
  if (begins_with(n, "ASTO")) cs.in_asto_arcl_prompt = true;
  if (begins_with(n, "GTO")) cs.in_gto_prompt = true;
  if (begins_with(n, "XEQ")) cs.in_xeq_prompt = true;
  if (begins_with(n, "LBL")) cs.in_lbl_prompt = true;
}

void close_prompt() {
  cs.entering_parameter = false;
  cs.entering_number = false;
  cs.entering_alpha = false;
  cs.parameter_complete = false;
  cs.in_sto_prompt = cs.in_asto_arcl_prompt = false;
  cs.in_xeq_prompt = cs.in_lbl_prompt = cs.in_gto_prompt = false;
  // A point or EEX typed among the digits must not block the next number.
  cs.number_has_point = false;
  cs.number_has_exponent = false;
  if (cs.open[sidewindow::stack]) current_host().window(sidewindow::stack, windowaction::refresh);
  if (!program_mode() && !alpha_mode()) cs.exponent_box_visible = true;
  defaultstatus();
  showdisplay();
}

void call(routine_id r) { callroutine(r); }

// The routines the prompts reach by their functions, with the parameter of
// the completed prompt (`command_text`).
void run_with_parameter(routine_id r, routinefn fn) { runroutine(r, fn, decodeargument(parameterof(cs.command_text))); }

// XEQ nn from the keyboard: run from the label when it exists. The run
// leaves the pointer where it stopped, so R/S goes on from there.
void run_xeq_from_keyboard() {
  cs.entering_parameter = false;
  cs.entering_number = false;
  showdisplay();
  if (runroutine(routine_id::go_to_label, go_to_label, decodeargument(parameterof(cs.command_text))).failed()) return;
  runroutine(routine_id::run_from_label, run_from_label, argument{});
}

struct completion {
  const char* start;
  void (*run)();
  bool count;  // the parameter is a count, not an address: no stack form
};

// Tried in order; the first row whose text begins the completed command runs.
const completion kcompletions[] = {
    {"ARCL", [] { call(routine_id::append_register_to_alpha); }, false},
    {"ASTO", [] { call(routine_id::store_alpha); }, false},
    {"CAT", [] { call(routine_id::show_catalog); }, true},
    {"CF", [] { call(routine_id::clear_flag); }, false},
    {"DEL", [] { run_with_parameter(routine_id::delete_steps, delete_steps); }, true},
    {"DSE", [] { call(routine_id::decrement_skip_if_less_or_equal); }, false},
    {"ENG", [] { call(routine_id::set_eng); }, false},
    {"FIX", [] { call(routine_id::set_fix); }, false},
    {"FC?C", [] { call(routine_id::show_flag_clear_then_clear); }, false},
    {"FC?", [] { call(routine_id::show_flag_clear); }, false},
    {"FS?C", [] { call(routine_id::show_flag_set_then_clear); }, false},
    {"FS?", [] { call(routine_id::show_flag_set); }, false},
    {"GTO.", [] { run_with_parameter(routine_id::go_to_step, go_to_step); cs.in_gto_prompt = false; }, true},
    {"GTO", [] { run_with_parameter(routine_id::go_to_label, go_to_label); cs.in_gto_prompt = false; }, false},
    {"ISG", [] { call(routine_id::increment_skip_if_greater); }, false},
    {"LIST", [] { call(routine_id::list_program_steps); }, true},
    {"RCL", [] { call(routine_id::recall_register); }, false},
    {"SCI", [] { call(routine_id::set_sci); }, false},
    {"SF", [] { call(routine_id::set_flag); }, false},
    {"SIZE ", [] { call(routine_id::set_size); }, true},
    {"SREG", [] { call(routine_id::set_sigma_register); }, true},
    {"ST+", [] { call(routine_id::store_add); }, false},
    {"ST-", [] { call(routine_id::store_subtract); }, false},
    {"ST*", [] { call(routine_id::store_multiply); }, false},
    {"ST/", [] { call(routine_id::store_divide); }, false},
    {"ST^", [] { call(routine_id::store_power); }, false},
    {"STO", [] { call(routine_id::store_register); }, false},
    {"TONE", [] { call(routine_id::sound_tone); }, false},
    {"VIEW", [] { call(routine_id::view_register); }, false},
    {"X<>", [] { call(routine_id::swap_x_register); }, false},
    {"XEQ", run_xeq_from_keyboard, false},
};

void run_completed_prompt(const std::string& text, bool stackform) {
  for (const completion& c : kcompletions)
    if (begins_with(text, c.start)) {
      if (!(stackform && c.count)) c.run();
      return;
    }
}

// The completed prompt: recorded as a step in program mode, run at once in
// run mode; the entry state goes back to rest either way.
void finish_prompt(bool stackform) {
  std::string text = without_cursor(cs.display_text).substr(step_prefix_length());
  if (stackform) {
    // A stack register is recorded and run as its bare letter: «RCL ST X»
    // becomes «RCL X».
    size_t p = text.find("ST ");
    if (p != std::string::npos) text.erase(p, 3);
  }
  text = trim(text);
  if (program_mode()) {
    if (acts_at_once(text)) {
      // GTO., DEL, SIZE and CAT work on program memory or the calculator
      // itself: in program mode too they act at once.
      cs.command_text = text;
      run_completed_prompt(text, stackform);
    } else if (cs.xeq_awaits_parameter) {
      db::program.set("line", text);
      progchanged();
      cs.xeq_awaits_parameter = false;
    } else {
      insertstep(text);
    }
  } else {
    cs.command_text = text;
    run_completed_prompt(text, stackform);
  }
  close_prompt();
}

}  // namespace

void start_parameter_digits(int width) {
  cs.keyed_chars_max = std::clamp(width, 1, 3);
  cs.entering_parameter = true;
  cs.entering_number = true;
  cs.parameter_complete = false;
  cs.keyed_chars = 0;
  cs.mantissa_digits = 0;
  cs.number_has_point = false;
  cs.number_has_exponent = false;
}

void open_prompt(const std::string& name, int width) {
  std::string n = to_upper(name);
  mark_prompt_kind(n);
  if (begins_with(n, "STO"))
    cs.allowed_keys = key_mask_sto;
  else if (begins_with(n, "GTO") || begins_with(n, "XEQ") || begins_with(n, "LBL"))
    cs.allowed_keys = key_mask_label;
  else
    cs.allowed_keys = key_mask_other;
  cs.exponent_text = "";
  width = std::clamp(width, 1, 3);
  const bool step = program_mode() && !acts_at_once(n + " ");
  cs.display_text = (step ? nextstepprefix() : std::string()) + n + " " + std::string(width, '_');
  start_parameter_digits(width);
}

void continue_prompt(const std::string& name, int width) {
  mark_prompt_kind(to_upper(name));
  start_parameter_digits(width);
}

void complete_prompt() { finish_prompt(false); }

void complete_stack_prompt() { finish_prompt(true); }

bool name_only_prompt() { return cs.entering_parameter && (cs.in_asn_prompt || begins_with(cs.display_text, "CLP ")); }

bool prompt_takes_shift() {
  if (!prompt_open()) return false;
  if (cs.parameter_on_stack) return true;
  if (cs.keyed_chars != 0 || alpha_name_entry() || cs.in_asn_prompt) return false;
  // GTO . takes a step number or a global name, never IND; CLP only a name.
  if (name_only_prompt() || (cs.in_gto_prompt && cs.display_text.find("GTO.") != std::string::npos)) return true;
  // Indirect addresses always have two digits: «FIX IND 05».
  if (cs.keyed_chars_max == 1) cs.keyed_chars_max = 2;
  if (cs.in_lbl_prompt || cs.parameter_indirect) return false;
  cs.display_text = without_cursor(cs.display_text) + "IND __";
  cs.parameter_indirect = true;
  return true;
}

bool prompt_takes_point() {
  if (!prompt_open() || cs.keyed_chars != 0) return false;
  if (alpha_mode() && !cs.in_asto_arcl_prompt) return false;
  if (cs.parameter_on_stack) return true;
  bool ind = cs.parameter_indirect;
  if (cs.in_gto_prompt && !cs.in_xeq_prompt && !ind &&
      begins_with(cs.display_text.substr(step_prefix_length()), "GTO.")) {
    // GTO ..: a new program at the bottom of memory.
    cancel_prompt();
    go_to_new_program();
    cs.lift_enabled = true;
    showdisplay();
    return true;
  }
  if ((cs.in_xeq_prompt || cs.in_gto_prompt) && !ind) {
    if (cs.in_gto_prompt && !cs.in_xeq_prompt) open_prompt("gto.", 3);
    return true;
  }
  cs.display_text = without_cursor(cs.display_text) + "ST _";
  cs.parameter_on_stack = true;
  if (cs.in_xeq_prompt || cs.in_gto_prompt) cs.parameter_indirect = false;
  return true;
}

bool prompt_takes_label_key(int code) {
  if (!prompt_open() || !(cs.in_lbl_prompt || cs.in_gto_prompt || cs.in_xeq_prompt)) return false;
  if (alpha_mode() || cs.in_asn_prompt || cs.keyed_chars != 0 || cs.parameter_on_stack) return false;
  const size_t pre = step_prefix_length();
  const std::string head = cs.display_text.substr(std::min(pre, cs.display_text.size()));
  if (begins_with(head, "GTO.") || head.size() < 3) return false;
  int index;
  if (code >= 11 && code <= 15) index = code - 11;
  else if (code >= 21 && code <= 25) index = code - 21 + 5;
  else return false;
  const bool shifted = cs.shift_pending || cs.parameter_indirect;
  cs.shift_pending = false;
  if (shifted && index >= 5) return true;
  const char letter = shifted ? "abcde"[index] : "ABCDEFGHIJ"[index];
  cs.parameter_indirect = false;
  cs.display_text = cs.display_text.substr(0, pre) + head.substr(0, 3) + " " + letter;
  complete_prompt();
  return true;
}

bool prompt_takes_arithmetic(char op) {
  if (!prompt_open() || !cs.in_sto_prompt || cs.keyed_chars != 0 || cs.parameter_on_stack) return false;
  if (!std::strchr("-+*/", op) || op == '\0') return false;
  size_t pre = step_prefix_length();
  if (cs.display_text.size() < pre + 3) return false;
  std::string head = cs.display_text.substr(0, pre) + "ST" + op;
  if (cs.parameter_indirect)
    cs.display_text = head + cs.display_text.substr(pre + 3);
  else
    cs.display_text = head + (program_mode() ? " __" : " _");
  return true;
}

bool prompt_takes_stack_letter(char letter) {
  if (!prompt_open() || !cs.parameter_on_stack) return false;
  if (letter == '\0' || !std::strchr(kstackletters, letter)) return false;
  cs.display_text = without_cursor(cs.display_text) + letter;
  if (std::strchr("LXYZ", letter)) {
    current_host().redraw();
    current_host().pause_ns(cs.command_pause * 10);
  }
  complete_stack_prompt();
  cs.shift_pending = false;
  return true;
}

void cancel_prompt() {
  cs.in_sto_prompt = cs.in_asto_arcl_prompt = cs.in_xeq_prompt = cs.in_lbl_prompt = cs.in_gto_prompt = cs.in_asn_prompt = false;
  cs.parameter_indirect = false;
  cs.parameter_on_stack = false;
  cs.xeq_awaits_parameter = false;
  cs.message_shown = cs.view_shown = false;
  cs.shift_pending = false;
  cs.parameter_complete = false;
  cs.number_has_point = false;
  cs.number_has_exponent = false;
  cs.entering_parameter = false;
  cs.entering_number = false;
  cs.allowed_keys = ZELVAN_ALLKEYS;
  defaultstatus();
  showdisplay();
}

bool prompt_takes_back_arrow() {
  if (!alpha_name_entry() || cs.in_asto_arcl_prompt) return false;
  if (cs.entering_alpha && cs.alpha_keyed_chars > 0) {
    type_alpha_key("BACK");
    return true;
  }
  // Nothing of the name typed yet: the prompt goes, and with it the entry
  // that would otherwise turn the prompt's own text into alpha text.
  cs.entering_alpha = false;
  cs.alpha_keyed_chars = 0;
  cs.alpha_scrolled_out = "";
  cs.alpha_becomes_step = false;
  cancel_prompt();
  return true;
}

}  // namespace zelvan
