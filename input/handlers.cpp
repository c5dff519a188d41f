// The 39 key handlers. Each applies, in this order: power and the key gate
// allowed_keys, a waiting GETKEY, a waiting ASN, then the mode: alpha mode
// types the key's character, program mode records the pending entry and
// inserts the key's step, run mode ends the typed number and runs the key's
// user assignment, local label or own function. Functions that belong to
// other subsystems are called by their routine names.
#include <string>

#include "state/calcstate.h"
#include "state/operation.h"
#include "base/host.h"
#include "state/commands.h"
#include "state/instance.h"
#include "store/stores.h"
#include "base/textutil.h"
#include "view/display.h"
#include "operations/flags.h"
#include "operations/alphafns.h"
#include "operations/stack.h"
#include "operations/printer.h"
#include "operations/printplot.h"
#include "input/alphaentry.h"
#include "input/getkey.h"
#include "input/keys.h"
#include "input/numentry.h"
#include "input/prompts.h"
#include "input/userkeys.h"
#include "program/editing.h"
#include "state/programmemory.h"
#include "program/runner.h"
#include "program/catalog.h"
#include "input/xeq.h"
#include "operations/tones.h"

namespace zelvan {

namespace {

constexpr int kgetkeyms = 10000;

bool poweredon() { return cs.powered_on; }

bool keyallowed(int code) {
  const int p = keyposition(code);
  return p > 0 && size_t(p) <= cs.allowed_keys.size() && cs.allowed_keys[size_t(p) - 1] != '0';
}

// Power and the key gate.
bool passesgate(int code) { return poweredon() && keyallowed(code); }

// The key's code text for the user assignments: "-12" when shifted.
std::string assignmentcode(int code) { return (cs.shift_pending ? "-" : "") + std::to_string(code); }

std::string alphacharacter(int code) {
  const char c = alphachar(code, cs.shift_pending);
  return c ? std::string(1, c) : std::string();
}

void typealphakey(int code) {
  std::string c = alphacharacter(code);
  if (!c.empty()) type_alpha_key(c);
}

// A waiting GETKEY takes the key: its code goes into X.
bool capturedbygetkey(int code) {
  if (!cs.getkey_waiting) return false;
  if (cs.getkeyx_waiting) return captured_by_getkeyx(code);
  lift_for_recall();
  set_stack_text(stack_register::x, std::to_string(code));
  current_host().timer_stop(timerid::getkey);
  cs.getkey_waiting = false;
  showdisplay();
  if (!cs.getkey_from_keyboard) runroutine(routine_id::key_run_stop, key_run_stop, argument{});
  cs.getkey_from_keyboard = false;
  return true;
}

// A waiting ASN takes the key (outside alpha mode, where the key types a
// letter of the name). Until the name has been completed with ALPHA there
// is nothing to assign: the key is passed over and the prompt stays open.
bool capturedbyassign(int code) {
  if (!cs.in_asn_prompt || alpha_mode()) return false;
  if (!cs.entering_parameter) assign_to_pressed_key(code);
  return true;
}

// Keys that have no part in an open prompt do nothing while it is open: a
// register letter is awaited after "ST", and outside the typing of a name
// only the prompt's own keys work.
bool promptignoreskey() {
  if (!cs.entering_parameter) return false;
  if (cs.parameter_on_stack) return true;
  if (alpha_mode() && !cs.in_asto_arcl_prompt) return false;
  return true;
}

void endkey() {
  cs.shift_pending = false;
  showdisplay();
}

// Program mode, user mode: the key's mapuser record, left current for
// insert_assigned_step. True when it holds an assignment.
bool keyhasassignment(int code) {
  if (!user_mode()) return false;
  const std::string k = assignmentcode(code);
  store& m = db::user_keys;
  if (!m.locate([&] { return m.text("keycod") == k; })) return false;
  const std::string p = m.text("keyproc");
  return !p.empty() && p != "NULL";
}

// Program mode, user mode: an assigned key records its assignment.
bool insertedassignment(int code) {
  if (!keyhasassignment(code)) return false;
  record_entry_as_step();
  insert_assigned_step();
  return true;
}

// Run mode, user mode: the key's assignment, else the local label of its
// letter. True when one of them ran.
bool ranassignmentorlabel(int code, const char* label) {
  if (!user_mode()) return false;
  cs.key_was_assigned = false;
  run_key_assignment(assignmentcode(code));
  if (cs.key_was_assigned) return true;
  if (label && *label) {
    cs.local_label_found = false;
    run_label_of_key(label);
    if (cs.local_label_found) return true;
  }
  return false;
}

// The same for keys that keep a number entry going: the entry is completed
// into X only tentatively, and restored when nothing ran.
bool ranassignmentkeepingentry(int code, const char* label) {
  if (!user_mode()) return false;
  save_entry_state();
  end_number_entry();
  if (ranassignmentorlabel(code, label)) return true;
  restore_entry_state();
  return false;
}

// --- function keys ------------------------------------------------------------

struct functionkey {
  int code;
  routine_id fn;
  routine_id fnshift;
  const char* step;
  const char* stepshift;
  const char* label;
  const char* labelshift;
  char op;  // the store arithmetic of a STO prompt, or 0
};

// In user mode only the top two rows look for local labels: A to J, and a
// to e on the shifted top row; every other key does its own job.
const functionkey kfunctionkeys[] = {
    {11, routine_id::sigma_plus, routine_id::sigma_minus, "S+", "S-", "A", "a", 0},
    {12, routine_id::reciprocal, routine_id::power, "1/X", "Y^X", "B", "b", 0},
    {13, routine_id::square_root, routine_id::square, "SQRT", "X^2", "C", "c", 0},
    {14, routine_id::common_log, routine_id::ten_to_the_x, "LOG", "10^X", "D", "d", 0},
    {15, routine_id::natural_log, routine_id::e_to_the_x, "LN", "E^X", "E", "e", 0},
    {21, routine_id::swap_xy, routine_id::clear_sigma, "X<>Y", "CLS", "F", nullptr, 0},
    {22, routine_id::roll_down, routine_id::percent, "RDN", "%", "G", nullptr, 0},
    {23, routine_id::sine, routine_id::arcsine, "SIN", "ASIN", "H", nullptr, 0},
    {24, routine_id::cosine, routine_id::arccosine, "COS", "ACOS", "I", nullptr, 0},
    {25, routine_id::tangent, routine_id::arctangent, "TAN", "ATAN", "J", nullptr, 0},
    {51, routine_id::subtract, routine_id::show_x_eq_y, "-", "X=Y?", nullptr, nullptr, '-'},
    {61, routine_id::add, routine_id::show_x_le_y, "+", "X<=Y?", nullptr, nullptr, '+'},
    {71, routine_id::multiply, routine_id::show_x_gt_y, "*", "X>Y?", nullptr, nullptr, '*'},
    {81, routine_id::divide, routine_id::show_x_eq_0, "/", "X=0?", nullptr, nullptr, '/'},
};

outcome pressfunctionkey(const functionkey& k) {
  if (!passesgate(k.code)) return outcome::ok();
  if (capturedbygetkey(k.code)) return outcome::ok();
  if (capturedbyassign(k.code)) return outcome::ok();
  if (k.code == 71 && prompt_takes_stack_letter('Y')) return outcome::ok();
  if (prompt_takes_label_key(k.code)) {
    endkey();
    return outcome::ok();
  }
  if (k.op && cs.entering_parameter && cs.in_sto_prompt && !(alpha_mode() && !cs.in_asto_arcl_prompt)) {
    // In a STO prompt the arithmetic keys choose the store arithmetic; once
    // a digit is typed they have no part in it.
    prompt_takes_arithmetic(k.op);
    endkey();
    return outcome::ok();
  }
  if (promptignoreskey()) return outcome::ok();
  cs.message_shown = false;
  if (alpha_mode()) {
    typealphakey(k.code);
  } else if (program_mode()) {
    if (!insertedassignment(k.code)) {
      record_entry_as_step();
      insertstep(cs.shift_pending ? k.stepshift : k.step);
    }
  } else {
    end_number_entry();
    if (!ranassignmentorlabel(k.code, cs.shift_pending ? k.labelshift : k.label)) callroutine(cs.shift_pending ? k.fnshift : k.fn);
  }
  endkey();
  return outcome::ok();
}

// --- digit keys -----------------------------------------------------------------

struct digitkey {
  int code;
  char digit;
  const char* prompt;  // the shifted key's prompt, or null
  int width;
  routine_id fnshift;  // the shifted key's function, or none
  const char* stepshift;
  char letter;  // the stack register it names after "ST", or 0
};

const digitkey kdigits[] = {
    {52, '7', "SF", 2, routine_id::none, nullptr, 0},
    {53, '8', "CF", 2, routine_id::none, nullptr, 0},
    {54, '9', "FS?", 2, routine_id::none, nullptr, 'T'},
    {62, '4', nullptr, 0, routine_id::sound_beep, "BEEP", 0},
    {63, '5', nullptr, 0, routine_id::polar_to_rectangular, "P-R", 0},
    {64, '6', nullptr, 0, routine_id::rectangular_to_polar, "R-P", 'X'},
    {72, '1', "FIX", 1, routine_id::none, nullptr, 'Z'},
    {73, '2', "SCI", 1, routine_id::none, nullptr, 0},
    {74, '3', "ENG", 1, routine_id::none, nullptr, 0},
    {82, '0', nullptr, 0, routine_id::recall_pi, "PI", 0},
};

void runshiftedfunction(const char* prompt, int width, routine_id fn) {
  if (prompt)
    open_prompt(prompt, width);
  else
    callroutine(fn);
}

// A digit that fills a prompt completes it, after the full prompt has been
// on show for a moment.
void completepromptiffull() {
  if (!cs.parameter_complete) return;
  remove_cursor();
  current_host().redraw();
  pause_for_count(cs.command_pause);
  complete_prompt();
  cs.parameter_complete = false;
}

outcome pressdigitkey(const digitkey& k) {
  if (!poweredon()) return outcome::ok();
  if (capturedbygetkey(k.code)) return outcome::ok();
  if (capturedbyassign(k.code)) return outcome::ok();
  if (k.letter && prompt_takes_stack_letter(k.letter)) return outcome::ok();
  if (cs.entering_parameter) {
    if (cs.parameter_on_stack) return outcome::ok();
    if (name_only_prompt() && !alpha_mode()) return outcome::ok();
    if (alpha_mode() && !cs.in_asto_arcl_prompt) {
      typealphakey(k.code);
    } else {
      type_number_key(std::string(1, k.digit));
      completepromptiffull();
    }
    endkey();
    return outcome::ok();
  }
  cs.message_shown = false;
  const std::string digit(1, k.digit);
  if (alpha_mode()) {
    typealphakey(k.code);
  } else if (program_mode()) {
    if (!insertedassignment(k.code)) {
      if (cs.shift_pending) {
        record_entry_as_step();
        if (k.prompt)
          open_prompt(k.prompt, k.width);
        else
          insertstep(k.stepshift);
      } else {
        type_number_key(digit);
      }
    }
  } else if (cs.shift_pending) {
    end_number_entry();
    if (!ranassignmentorlabel(k.code, nullptr)) runshiftedfunction(k.prompt, k.width, k.fnshift);
  } else if (!ranassignmentkeepingentry(k.code, nullptr)) {
    type_number_key(digit);
  }
  endkey();
  return outcome::ok();
}

const digitkey& digitkeyof(int code) {
  for (auto& d : kdigits)
    if (d.code == code) return d;
  return kdigits[0];
}

// --- switching off and on ---------------------------------------------------------

void switchoff() {
  // Whatever is being keyed is finished first, so that nothing is left half
  // open behind the blank display.
  if (cs.entering_parameter) cancel_prompt();
  if (cs.entering_alpha) {
    if (program_mode())
      record_entry_as_step();
    else
      end_alpha_entry();
  }
  end_number_entry();
  for (int n = 12; n <= 20; ++n) clearflag(n);
  clearflag(22);
  clearflag(23);
  cs.display_text = "";
  cs.exponent_text = "";
  cs.exponent_box_visible = false;
  set_program_mode(false);
  set_alpha_mode(false);
  cs.shift_pending = false;
  cs.message_shown = false;
  cs.stopwatch_running = false;
  cs.stopwatch_counting = false;
  current_host().timer_stop(timerid::stopwatch);
  current_host().timer_stop(timerid::clock);
  cs.powered_on = false;
}

void switchon() {
  cs.powered_on = true;
  if (flagset(11)) {
    callroutine(routine_id::sound_beep);
    runprog();
  }
  clearflag(11);
  showdisplay();
}

// The display after a key whose work may have switched the calculator off.
void blankdisplayifoff() {
  if (!poweredon()) cs.display_text = "";
}

}  // namespace

// --- GETKEY -----------------------------------------------------------------------

outcome wait_for_key(const argument&) {
  cs.getkey_waiting = true;
  current_host().timer_start(timerid::getkey, kgetkeyms);
  return outcome::ok();
}

outcome end_key_wait(const argument&) {
  // The keyboard's timer also paces a catalogue.
  if (catalogue_on_show()) {
    catalogue_tick();
    return outcome::ok();
  }
  current_host().timer_stop(timerid::getkey);
  if (!cs.getkey_waiting) return outcome::ok();
  if (cs.getkeyx_waiting) {
    end_getkeyx_wait();
    return outcome::ok();
  }
  cs.getkey_waiting = false;
  lift_for_recall();
  set_stack_text(stack_register::x, "0");
  showdisplay();
  current_host().redraw();
  if (!cs.getkey_from_keyboard) runroutine(routine_id::key_run_stop, key_run_stop, argument{});
  cs.getkey_from_keyboard = false;
  return outcome::ok();
}

// --- the top row --------------------------------------------------------------------

outcome key_on(const argument&) {
  if (cs.shift_pending && poweredon()) {
    callroutine(routine_id::start_clock_display);
    cs.shift_pending = false;
    return outcome::ok();
  }
  cs.allowed_keys = ZELVAN_ALLKEYS;
  if (poweredon() && capturedbygetkey(1)) return outcome::ok();
  if (poweredon())
    switchoff();
  else
    switchon();
  return outcome::ok();
}

outcome key_user(const argument&) {
  if (!passesgate(2)) return outcome::ok();
  if (capturedbygetkey(2)) return outcome::ok();
  set_user_mode(!user_mode());
  showdisplay();
  return outcome::ok();
}

outcome key_program_mode(const argument&) {
  if (!passesgate(3)) return outcome::ok();
  if (capturedbygetkey(3)) return outcome::ok();
  if (promptignoreskey()) return outcome::ok();
  cs.message_shown = false;
  cs.shift_pending = false;
  if (program_mode()) {
    record_entry_as_step();
    set_program_mode(false);
    set_alpha_mode(false);
  } else {
    if (alpha_mode()) end_alpha_entry();
    end_number_entry();
    set_program_mode(true);
    set_alpha_mode(false);
  }
  showdisplay();
  return outcome::ok();
}

outcome key_alpha_mode(const argument&) {
  // Eleven typed characters and the cursor: the display's twelve cells.
  cs.alpha_display_width = kdisplaycells - 1;
  if (!cs.entering_alpha) cs.alpha_scrolled_out = "";
  if (!passesgate(4)) return outcome::ok();
  cs.allowed_keys = ZELVAN_ALLKEYS;
  if (capturedbygetkey(4)) return outcome::ok();
  cs.message_shown = false;
  const bool prompt = cs.entering_parameter;
  const bool named = cs.in_xeq_prompt || cs.in_lbl_prompt || cs.in_gto_prompt || cs.in_asn_prompt;
  if (!alpha_mode() && !prompt) {
    if (!program_mode())
      end_number_entry();
    else if (!named)
      record_entry_as_step();
  }
  cs.entering_number = false;
  if (!alpha_mode()) {
    remove_cursor();
    if (cs.in_xeq_prompt) cs.display_text += "_";
    set_alpha_mode(true);
    cs.alpha_keyed_chars_max = program_mode() ? 15 : 24;
    show_alpha_register();
    cs.shift_pending = false;
    if (!named && !prompt) showdisplay();
    return outcome::ok();
  }
  // Whether what the name runs switches alpha mode (AON, AOFF, SF 48, CF 48).
  const unsigned switches = alphaswitches();
  if (cs.alpha_becomes_step) {
    if (cs.entering_alpha) {
      remove_cursor();
      // The whole text: its beginning may have scrolled off the display.
      const std::string d = cs.alpha_scrolled_out + cs.display_text;
      cs.alpha_scrolled_out = "";
      size_t b = d.find(' ');
      std::string text = b == std::string::npos ? d : d.substr(b + 1);
      insertstep("\"" + text + "\"");
      cs.entering_alpha = false;
      cs.alpha_keyed_chars = 0;
    }
    cs.alpha_becomes_step = false;
  }
  if (program_mode() && cs.entering_alpha) record_entry_as_step();
  if (!program_mode() && !named && cs.entering_alpha) {
    remove_cursor();
    set_alpha_stored(cs.alpha_scrolled_out + cs.display_text);
  }
  if (named) {
    finish_name_entry();
    // AON by name, or a program run by the name whose last switch of alpha
    // mode (AON, SF 48) put it on: the mode stays on, with its flag.
    if (cs.alpha_switched_on || (alphaswitches() != switches && alpha_mode())) {
      current_host().redraw();
      cs.alpha_switched_on = false;
      set_alpha_mode(true);
      return outcome::ok();
    }
  }
  // A PROMPT keeps alpha mode on.
  if (!cs.prompt_shown) {
    cs.entering_alpha = false;
    cs.alpha_keyed_chars = 0;
    set_alpha_mode(false);
  }
  cs.prompt_shown = false;
  cs.shift_pending = false;
  if (poweredon()) showdisplay();
  // A prompt the name opened (XEQ SIZE) keeps its display.
  if (cs.stopwatch_running && !cs.entering_parameter) {
    cs.exponent_text = "R00";
    cs.display_text = "00:00:00.00";
  }
  return outcome::ok();
}

// --- the function rows --------------------------------------------------------------

outcome key_sigma_plus(const argument&) { return pressfunctionkey(kfunctionkeys[0]); }
outcome key_reciprocal(const argument&) { return pressfunctionkey(kfunctionkeys[1]); }
outcome key_square_root(const argument&) { return pressfunctionkey(kfunctionkeys[2]); }
outcome key_log(const argument&) { return pressfunctionkey(kfunctionkeys[3]); }
outcome key_ln(const argument&) { return pressfunctionkey(kfunctionkeys[4]); }
outcome key_swap_xy(const argument&) { return pressfunctionkey(kfunctionkeys[5]); }
outcome key_roll_down(const argument&) { return pressfunctionkey(kfunctionkeys[6]); }
outcome key_sin(const argument&) { return pressfunctionkey(kfunctionkeys[7]); }
outcome key_cos(const argument&) { return pressfunctionkey(kfunctionkeys[8]); }
outcome key_tan(const argument&) { return pressfunctionkey(kfunctionkeys[9]); }
outcome key_minus(const argument&) { return pressfunctionkey(kfunctionkeys[10]); }
outcome key_plus(const argument&) { return pressfunctionkey(kfunctionkeys[11]); }
outcome key_times(const argument&) { return pressfunctionkey(kfunctionkeys[12]); }
outcome key_divide(const argument&) { return pressfunctionkey(kfunctionkeys[13]); }

// Shift.
outcome key_shift(const argument&) {
  if (!passesgate(31)) return outcome::ok();
  if (capturedbygetkey(31)) return outcome::ok();
  if (cs.parameter_on_stack) return outcome::ok();
  if (prompt_takes_shift()) return outcome::ok();
  cs.shift_pending = !cs.shift_pending;
  return outcome::ok();
}

// XEQ; shifted ASN.
outcome key_xeq(const argument&) {
  if (!passesgate(32)) return outcome::ok();
  if (capturedbygetkey(32)) return outcome::ok();
  if (capturedbyassign(32)) return outcome::ok();
  if (promptignoreskey()) return outcome::ok();
  cs.message_shown = false;
  if (alpha_mode()) {
    if (!cs.shift_pending)
      type_alpha_key("K");
    else if (program_mode())
      type_alpha_key("|");
    else
      start_alpha_append();
  } else if (program_mode()) {
    if (!insertedassignment(32)) {
      record_entry_as_step();
      if (cs.shift_pending)
        open_assign_prompt();
      else
        open_prompt("XEQ", 2);
    }
  } else {
    end_number_entry();
    if (!ranassignmentorlabel(32, nullptr)) {
      if (cs.shift_pending)
        open_assign_prompt();
      else
        open_prompt("XEQ", 2);
    }
  }
  endkey();
  return outcome::ok();
}

// STO and RCL; shifted LBL and GTO; in alpha mode shifted ASTO and ARCL.
outcome pressstorerecallkey(int code, char letter, const char* plain, const char* shifted, const char* alphaprompt) {
  if (!passesgate(code)) return outcome::ok();
  if (capturedbygetkey(code)) return outcome::ok();
  if (capturedbyassign(code)) return outcome::ok();
  if (prompt_takes_stack_letter(letter)) return outcome::ok();
  if (promptignoreskey()) return outcome::ok();
  cs.message_shown = false;
  if (alpha_mode()) {
    if (!cs.shift_pending) {
      type_alpha_key(std::string(1, letter));
    } else {
      if (program_mode())
        record_entry_as_step();
      else
        end_alpha_entry();
      if (code == 34) cs.in_asto_arcl_prompt = true;
      open_prompt(alphaprompt, 2);
    }
  } else if (program_mode()) {
    if (!insertedassignment(code)) {
      record_entry_as_step();
      open_prompt(cs.shift_pending ? shifted : plain, 2);
    }
  } else {
    end_number_entry();
    if (!ranassignmentorlabel(code, nullptr)) open_prompt(cs.shift_pending ? shifted : plain, 2);
  }
  endkey();
  return outcome::ok();
}

outcome key_sto(const argument&) { return pressstorerecallkey(33, 'L', "STO", "LBL", "ASTO"); }
outcome key_rcl(const argument&) { return pressstorerecallkey(34, 'M', "RCL", "GTO", "ARCL"); }

// SST; shifted BST.
outcome key_sst(const argument&) {
  if (!passesgate(35)) return outcome::ok();
  if (capturedbygetkey(35)) return outcome::ok();
  if (capturedbyassign(35)) return outcome::ok();
  if (promptignoreskey()) return outcome::ok();
  cs.message_shown = false;
  const bool back = cs.shift_pending;
  if (alpha_mode()) {
    if (program_mode()) {
      record_entry_as_step();
      back ? runroutine(routine_id::step_back, step_back, argument{}) : runroutine(routine_id::step_forward, step_forward, argument{});
    } else {
      end_alpha_entry();
      back ? runroutine(routine_id::step_back, step_back, argument{}) : runroutine(routine_id::run_one_step, run_one_step, argument{});
    }
  } else if (program_mode()) {
    if (!insertedassignment(35)) {
      record_entry_as_step();
      back ? runroutine(routine_id::step_back, step_back, argument{}) : runroutine(routine_id::step_forward, step_forward, argument{});
    }
  } else {
    end_number_entry();
    if (!ranassignmentorlabel(35, nullptr)) back ? runroutine(routine_id::step_back, step_back, argument{}) : runroutine(routine_id::run_one_step, run_one_step, argument{});
  }
  endkey();
  blankdisplayifoff();
  return outcome::ok();
}

// ENTER; shifted CAT.
outcome key_enter(const argument&) {
  if (!passesgate(41)) return outcome::ok();
  if (capturedbygetkey(41)) return outcome::ok();
  if (capturedbyassign(41)) return outcome::ok();
  if (prompt_takes_stack_letter('N')) return outcome::ok();
  if (promptignoreskey()) return outcome::ok();
  cs.message_shown = false;
  if (cs.stopwatch_running && !cs.shift_pending && !alpha_mode() && !program_mode()) {
    // A split time of the running stopwatch; the display keeps showing it.
    callroutine(routine_id::store_split_time);
    cs.shift_pending = false;
    return outcome::ok();
  }
  if (alpha_mode()) {
    typealphakey(41);
  } else if (program_mode()) {
    if (!insertedassignment(41)) {
      record_entry_as_step();
      // The CATALOG key acts in program mode too (its prompt records nothing).
      if (cs.shift_pending)
        open_prompt("CAT", 1);
      else
        insertstep("ENTER^");
    }
  } else {
    end_number_entry();
    if (!ranassignmentorlabel(41, nullptr)) {
      if (cs.shift_pending)
        open_prompt("CAT", 1);
      else
        callroutine(routine_id::enter);
    }
  }
  endkey();
  return outcome::ok();
}

// CHS; shifted ISG.
outcome key_chs(const argument&) {
  if (!passesgate(42)) return outcome::ok();
  if (capturedbygetkey(42)) return outcome::ok();
  if (capturedbyassign(42)) return outcome::ok();
  if (prompt_takes_stack_letter('O')) return outcome::ok();
  if (promptignoreskey()) return outcome::ok();
  cs.message_shown = false;
  if (alpha_mode()) {
    typealphakey(42);
  } else if (program_mode()) {
    if (!insertedassignment(42)) {
      if (cs.shift_pending) {
        record_entry_as_step();
        open_prompt("ISG", 2);
      } else if (entering_program_number()) {
        runroutine(routine_id::change_sign, change_sign, argument{});
      } else {
        record_entry_as_step();
        insertstep("CHS");
      }
    }
  } else if (cs.shift_pending) {
    end_number_entry();
    if (!ranassignmentorlabel(42, nullptr)) open_prompt("ISG", 2);
  } else if (!ranassignmentkeepingentry(42, nullptr)) {
    runroutine(routine_id::change_sign, change_sign, argument{});
  }
  endkey();
  return outcome::ok();
}

// EEX; shifted RTN.
outcome key_eex(const argument&) {
  if (!passesgate(43)) return outcome::ok();
  if (capturedbygetkey(43)) return outcome::ok();
  if (capturedbyassign(43)) return outcome::ok();
  if (prompt_takes_stack_letter('P')) return outcome::ok();
  if (promptignoreskey()) return outcome::ok();
  cs.message_shown = false;
  if (alpha_mode()) {
    typealphakey(43);
  } else if (program_mode()) {
    if (!insertedassignment(43)) {
      if (cs.shift_pending) {
        record_entry_as_step();
        insertstep("RTN");
      } else {
        exponent_in_program_entry();
      }
    }
  } else if (cs.shift_pending) {
    end_number_entry();
    if (!ranassignmentorlabel(43, nullptr)) runroutine(routine_id::go_to_top, go_to_top, argument{});
  } else if (!ranassignmentkeepingentry(43, nullptr)) {
    type_number_key("E");
  }
  endkey();
  return outcome::ok();
}

// Back-arrow; shifted CLX.
outcome key_back_arrow(const argument&) {
  cs.allowed_keys = ZELVAN_ALLKEYS;
  if (!poweredon()) return outcome::ok();
  if (capturedbygetkey(44)) return outcome::ok();
  current_host().timer_stop(timerid::clock);
  current_host().timer_stop(timerid::stopwatch);
  if (cs.stopwatch_running) {
    cs.stopwatch_counting = false;
    if (cs.shift_pending) {
      cs.stopwatch_running = false;
    } else {
      cs.stopwatch_offset_seconds = 0;
      set_stack_text(stack_register::x, "0");
      cs.display_text = "00:00:00.00";
      return outcome::ok();
    }
  }
  // Back-arrow cancels a waiting ASN (below) rather than taking an
  // assignment itself.
  cs.operation_failed = false;
  if (prompt_takes_back_arrow()) {
    endkey();
    return outcome::ok();
  }

  // Cancel what is open with nothing typed, and a message on show.
  const bool prompt = cs.entering_parameter;
  const bool emptyprompt = prompt && cs.keyed_chars == 0;
  const bool emptynumber = !prompt && cs.entering_number && cs.keyed_chars == 0;
  const bool emptyalpha = cs.entering_alpha && cs.alpha_keyed_chars == 0;
  if (cs.message_shown || emptyprompt || emptynumber || emptyalpha) {
    if (emptynumber) reset_number_entry();
    if (emptyalpha) {
      cs.entering_alpha = false;
      set_alpha_stored("");
    }
    if (prompt) {
      cancel_prompt();
    } else {
      cs.message_shown = cs.view_shown = false;
      cs.in_xeq_prompt = cs.in_lbl_prompt = cs.in_gto_prompt = cs.in_asn_prompt = cs.in_sto_prompt = cs.in_asto_arcl_prompt = false;
      cs.xeq_awaits_parameter = false;
      cs.parameter_indirect = false;
      cs.parameter_on_stack = false;
    }
    endkey();
    return outcome::ok();
  }
  if (trim(cs.display_text).size() == 3 && (cs.in_xeq_prompt || cs.in_asn_prompt || cs.in_lbl_prompt || cs.in_gto_prompt)) {
    cancel_prompt();
    endkey();
    return outcome::ok();
  }
  if (prompt && (!alpha_mode() || cs.in_asto_arcl_prompt) && cs.keyed_chars > 0) {
    type_number_key("BACK");
    endkey();
    return outcome::ok();
  }
  if (program_mode()) {
    if (alpha_mode()) {
      if (cs.shift_pending) {
        record_entry_as_step();
        insertstep("CLA");
      } else {
        type_alpha_key("BACK");
      }
    } else if (!insertedassignment(44)) {
      if (cs.shift_pending) {
        record_entry_as_step();
        insertstep("CLX");
      } else if (entering_program_number()) {
        back_arrow_in_program_entry();
      } else {
        delete_current_step();
      }
    }
  } else if (alpha_mode()) {
    if (cs.shift_pending) {
      end_alpha_entry();
      callroutine(routine_id::clear_alpha);
    } else {
      type_alpha_key("BACK");
    }
  } else {
    const bool typing = cs.entering_number;
    if (!ranassignmentkeepingentry(44, nullptr)) {
      if (cs.shift_pending) {
        end_number_entry();
        callroutine(routine_id::clear_x);
      } else if (typing) {
        type_number_key("BACK");
      } else {
        callroutine(routine_id::clear_x);
      }
    }
  }
  endkey();
  return outcome::ok();
}

outcome key_7(const argument&) { return pressdigitkey(digitkeyof(52)); }
outcome key_8(const argument&) { return pressdigitkey(digitkeyof(53)); }
outcome key_9(const argument&) { return pressdigitkey(digitkeyof(54)); }
outcome key_4(const argument&) { return pressdigitkey(digitkeyof(62)); }
outcome key_5(const argument&) { return pressdigitkey(digitkeyof(63)); }
outcome key_6(const argument&) { return pressdigitkey(digitkeyof(64)); }
outcome key_1(const argument&) { return pressdigitkey(digitkeyof(72)); }
outcome key_2(const argument&) { return pressdigitkey(digitkeyof(73)); }
outcome key_3(const argument&) { return pressdigitkey(digitkeyof(74)); }
outcome key_0(const argument&) { return pressdigitkey(digitkeyof(82)); }

// The point; shifted LASTX.
outcome key_point(const argument&) {
  if (!passesgate(83)) return outcome::ok();
  cs.allowed_keys = ZELVAN_ALLKEYS;
  if (capturedbygetkey(83)) return outcome::ok();
  if (capturedbyassign(83)) return outcome::ok();
  if (cs.entering_parameter) {
    if (cs.keyed_chars == 0 && prompt_takes_point()) {
      endkey();
      return outcome::ok();
    }
    // With a digit typed the point has no part in the prompt (columns of the
    // two-dimensional registers are reached through IND only).
    if (!(alpha_mode() && !cs.in_asto_arcl_prompt)) {
      endkey();
      return outcome::ok();
    }
  }
  cs.message_shown = false;
  if (alpha_mode()) {
    typealphakey(83);
  } else if (program_mode()) {
    if (!insertedassignment(83)) {
      if (cs.shift_pending) {
        record_entry_as_step();
        insertstep("LASTX");
      } else {
        type_number_key(".");
      }
    }
  } else if (cs.shift_pending) {
    end_number_entry();
    if (!ranassignmentorlabel(83, nullptr)) callroutine(routine_id::last_x);
  } else if (!ranassignmentkeepingentry(83, nullptr)) {
    type_number_key(".");
  }
  endkey();
  return outcome::ok();
}

// R/S; shifted VIEW.
outcome key_run_stop(const argument&) {
  if (!passesgate(84)) return outcome::ok();
  if (capturedbygetkey(84)) return outcome::ok();
  if (cs.stopwatch_running) {
    // The display keeps the stopwatch time, not X.
    callroutine(routine_id::start_or_stop_stopwatch);
    cs.shift_pending = false;
    return outcome::ok();
  }
  {
    std::string a = alpha_stored();
    if (!a.empty() && a.back() == '_') {
      a.pop_back();
      set_alpha_stored(a);
    }
  }
  if (capturedbyassign(84)) return outcome::ok();
  if (promptignoreskey()) return outcome::ok();
  // R/S answers a question of PRPLOT's while it is on show.
  const bool plotanswer = !program_mode() && !cs.shift_pending && plot_prompt_waiting();
  cs.message_shown = false;
  if (plotanswer) {
    if (alpha_mode())
      end_alpha_entry();
    else
      end_number_entry();
    actonoutcome(routine_id::print_plot_interactive, answer_plot_prompt());
  } else if (program_mode()) {
    if (!insertedassignment(84)) {
      record_entry_as_step();
      if (alpha_mode())
        insertstep("AVIEW");
      else if (cs.shift_pending)
        open_prompt("VIEW", 2);
      else
        insertstep("STOP");
    }
  } else if (cs.shift_pending) {
    if (alpha_mode()) {
      // AVIEW: the alpha register as a message.
      end_alpha_entry();
      cs.exponent_text = "";
      cs.message_text = rtrim(alpha_stored());
      cs.message_shown = cs.view_shown = true;
      print_viewed(cs.message_text, false);
      // The shift is used up: its annunciator goes before the scroll.
      cs.shift_pending = false;
      scrollmessage();
    } else {
      end_number_entry();
      if (!ranassignmentorlabel(84, nullptr)) open_prompt("VIEW", 2);
    }
  } else {
    if (alpha_mode())
      end_alpha_entry();
    else
      end_number_entry();
    if (!(!alpha_mode() && ranassignmentorlabel(84, nullptr))) {
      // R/S that starts a program is a function: the lift is enabled.
      cs.lift_enabled = true;
      start_run();
      if (!(cs.prompt_shown || (!alpha_mode() && cs.view_shown))) {
        cs.program_running = false;
        cs.message_shown = false;
      } else {
        cs.prompt_shown = false;
      }
    }
  }
  endkey();
  blankdisplayifoff();
  return outcome::ok();
}

// --- the key table ---------------------------------------------------------------

// The handlers input/keys.cpp holds by key code: each runs its key's command.
void key01() { runroutine(routine_id::key_on, key_on, argument{}); }
void key02() { runroutine(routine_id::key_user, key_user, argument{}); }
void key03() { runroutine(routine_id::key_program_mode, key_program_mode, argument{}); }
void key04() { runroutine(routine_id::key_alpha_mode, key_alpha_mode, argument{}); }
void key11() { runroutine(routine_id::key_sigma_plus, key_sigma_plus, argument{}); }
void key12() { runroutine(routine_id::key_reciprocal, key_reciprocal, argument{}); }
void key13() { runroutine(routine_id::key_square_root, key_square_root, argument{}); }
void key14() { runroutine(routine_id::key_log, key_log, argument{}); }
void key15() { runroutine(routine_id::key_ln, key_ln, argument{}); }
void key21() { runroutine(routine_id::key_swap_xy, key_swap_xy, argument{}); }
void key22() { runroutine(routine_id::key_roll_down, key_roll_down, argument{}); }
void key23() { runroutine(routine_id::key_sin, key_sin, argument{}); }
void key24() { runroutine(routine_id::key_cos, key_cos, argument{}); }
void key25() { runroutine(routine_id::key_tan, key_tan, argument{}); }
void key31() { runroutine(routine_id::key_shift, key_shift, argument{}); }
void key32() { runroutine(routine_id::key_xeq, key_xeq, argument{}); }
void key33() { runroutine(routine_id::key_sto, key_sto, argument{}); }
void key34() { runroutine(routine_id::key_rcl, key_rcl, argument{}); }
void key35() { runroutine(routine_id::key_sst, key_sst, argument{}); }
void key41() { runroutine(routine_id::key_enter, key_enter, argument{}); }
void key42() { runroutine(routine_id::key_chs, key_chs, argument{}); }
void key43() { runroutine(routine_id::key_eex, key_eex, argument{}); }
void key44() { runroutine(routine_id::key_back_arrow, key_back_arrow, argument{}); }
void key51() { runroutine(routine_id::key_minus, key_minus, argument{}); }
void key52() { runroutine(routine_id::key_7, key_7, argument{}); }
void key53() { runroutine(routine_id::key_8, key_8, argument{}); }
void key54() { runroutine(routine_id::key_9, key_9, argument{}); }
void key61() { runroutine(routine_id::key_plus, key_plus, argument{}); }
void key62() { runroutine(routine_id::key_4, key_4, argument{}); }
void key63() { runroutine(routine_id::key_5, key_5, argument{}); }
void key64() { runroutine(routine_id::key_6, key_6, argument{}); }
void key71() { runroutine(routine_id::key_times, key_times, argument{}); }
void key72() { runroutine(routine_id::key_1, key_1, argument{}); }
void key73() { runroutine(routine_id::key_2, key_2, argument{}); }
void key74() { runroutine(routine_id::key_3, key_3, argument{}); }
void key81() { runroutine(routine_id::key_divide, key_divide, argument{}); }
void key82() { runroutine(routine_id::key_0, key_0, argument{}); }
void key83() { runroutine(routine_id::key_point, key_point, argument{}); }
void key84() { runroutine(routine_id::key_run_stop, key_run_stop, argument{}); }

}  // namespace zelvan
