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
#include "input/xeq.h"

namespace zelvan {

namespace {

std::string withoutcursor(std::string s) {
  while (!s.empty() && s.back() == '_') s.pop_back();
  return s;
}

// Length of the step-number prefix ("06 ") a program-mode prompt starts with.
size_t prefixlength() {
  if (!cs.prgmmode) return 0;
  size_t b = cs.displayx.find(' ');
  return b == std::string::npos ? 0 : b + 1;
}

bool promptopen() { return cs.entrandopar == "SI"; }

// Typing the name of an XEQ, GTO, LBL or ASN prompt in alpha mode: shift and
// point are alpha keys then.
bool alphanameentry() { return cs.alphamode && (cs.inxeq || cs.ingto || cs.inlbl || cs.inasn); }

void markpromptkind(const std::string& n) {
  if (begins(n, "STO")) cs.insto = true;
  if (begins(n, "ASTO")) cs.inastoarcl = true;
  if (begins(n, "GTO")) cs.ingto = true;
  if (begins(n, "XEQ")) cs.inxeq = true;
  if (begins(n, "LBL")) cs.inlbl = true;
}

void closeprompt() {
  cs.entrandopar = "NO";
  cs.entrandonumero = "NO";
  cs.entrandoalfa = "NO";
  cs.endcommand = "NO";
  cs.insto = cs.inastoarcl = false;
  cs.inxeq = cs.inlbl = cs.ingto = false;
  // A point or EEX typed among the digits must not block the next number.
  cs.dot = "NO";
  cs.exponent = "NO";
  if (cs.open[sidewindow::stack]) plat().window(sidewindow::stack, windowaction::refresh);
  if (!cs.prgmmode && !cs.alphamode) cs.expo_visible = true;
  defaultstatus();
  showdisplay();
}

void call(rid r) { callroutine(r); }

// The routines the prompts reach by their functions, with the parameter of
// the completed prompt (`preslinea`).
void runwithparameter(rid r, routinefn fn) { runroutine(r, fn, decodeargument(parameterof(cs.preslinea))); }

// XEQ nn from the keyboard: run from the label when it exists. The run
// leaves the pointer where it stopped, so R/S goes on from there.
void xeqfromkeyboard() {
  cs.entrandopar = "NO";
  cs.entrandonumero = "NO";
  showdisplay();
  if (runroutine(rid::go_to_label, go_to_label, decodeargument(parameterof(cs.preslinea))).failed()) return;
  runroutine(rid::run_from_label, run_from_label, argument{});
}

struct completion {
  const char* start;
  void (*run)();
  bool count;  // the parameter is a count, not an address: no stack form
};

// Tried in order; the first row whose text begins the completed command runs.
const completion kcompletions[] = {
    {"ARCL", [] { call(rid::append_register_to_alpha); }, false},
    {"ASTO", [] { call(rid::store_alpha); }, false},
    {"CAT", [] { call(rid::show_catalog); }, true},
    {"CF", [] { call(rid::clear_flag); }, false},
    {"DEL", [] { runwithparameter(rid::delete_steps, delete_steps); }, true},
    {"DSE", [] { call(rid::decrement_skip_if_less_or_equal); }, false},
    {"ENG", [] { call(rid::set_eng); }, false},
    {"FIX", [] { call(rid::set_fix); }, false},
    {"FC?C", [] { call(rid::show_flag_clear_then_clear); }, false},
    {"FC?", [] { call(rid::show_flag_clear); }, false},
    {"FS?C", [] { call(rid::show_flag_set_then_clear); }, false},
    {"FS?", [] { call(rid::show_flag_set); }, false},
    {"GTO.", [] { runwithparameter(rid::go_to_step, go_to_step); cs.ingto = false; }, true},
    {"GTO", [] { runwithparameter(rid::go_to_label, go_to_label); cs.ingto = false; }, false},
    {"ISG", [] { call(rid::increment_skip_if_greater); }, false},
    {"RCL", [] { call(rid::recall_register); }, false},
    {"SCI", [] { call(rid::set_sci); }, false},
    {"SF", [] { call(rid::set_flag); }, false},
    {"SIZE ", [] { call(rid::set_size); }, true},
    {"SREG", [] { call(rid::set_sigma_register); }, true},
    {"ST+", [] { call(rid::store_add); }, false},
    {"ST-", [] { call(rid::store_subtract); }, false},
    {"ST*", [] { call(rid::store_multiply); }, false},
    {"ST/", [] { call(rid::store_divide); }, false},
    {"ST^", [] { call(rid::store_power); }, false},
    {"STO", [] { call(rid::store_register); }, false},
    {"TONE", [] { call(rid::sound_tone); }, false},
    {"VIEW", [] { call(rid::view_register); }, false},
    {"X<>", [] { call(rid::swap_x_register); }, false},
    {"XEQ", xeqfromkeyboard, false},
};

void runcompletion(const std::string& text, bool stackform) {
  for (const completion& c : kcompletions)
    if (begins(text, c.start)) {
      if (!(stackform && c.count)) c.run();
      return;
    }
}

// The completed prompt: recorded as a step in program mode, run at once in
// run mode; the entry state goes back to rest either way.
void finishprompt(bool stackform) {
  std::string text = withoutcursor(cs.displayx).substr(prefixlength());
  if (stackform) {
    // A stack register is recorded and run as its bare letter: «RCL ST X»
    // becomes «RCL X».
    size_t p = text.find("ST ");
    if (p != std::string::npos) text.erase(p, 3);
  }
  text = trim(text);
  if (cs.prgmmode) {
    if (begins(text, "GTO.")) {
      // GTO. moves the program pointer, in program mode as well: as a step it
      // would be a jump to a label that cannot exist.
      cs.preslinea = text;
      runwithparameter(rid::go_to_step, go_to_step);
    } else if (cs.contxeq) {
      db::templ.set("line", text);
      progchanged();
      cs.contxeq = false;
    } else {
      insertstep(text);
    }
  } else {
    cs.preslinea = text;
    runcompletion(text, stackform);
  }
  closeprompt();
}

}  // namespace

void start_parameter_digits(int width) {
  cs.anchomax = std::clamp(width, 1, 3);
  cs.entrandopar = "SI";
  cs.entrandonumero = "SI";
  cs.endcommand = "NO";
  cs.ancho = 0;
  cs.mantisa = 0;
  cs.exp_entra = 0;
  cs.dot = "NO";
  cs.exponent = "NO";
}

void open_prompt(const std::string& name, int width) {
  std::string n = upper(name);
  markpromptkind(n);
  if (begins(n, "STO"))
    cs.allowedkeys = kmasksto;
  else if (begins(n, "GTO") || begins(n, "XEQ") || begins(n, "LBL"))
    cs.allowedkeys = kmasklabel;
  else
    cs.allowedkeys = kmaskother;
  cs.disp_expo = "";
  width = std::clamp(width, 1, 3);
  cs.displayx = (cs.prgmmode ? nextstepprefix() : std::string()) + n + " " + std::string(width, '_');
  start_parameter_digits(width);
}

void continue_prompt(const std::string& name, int width) {
  markpromptkind(upper(name));
  start_parameter_digits(width);
}

void complete_prompt() { finishprompt(false); }

void complete_stack_prompt() { finishprompt(true); }

bool promptshift() {
  if (!promptopen()) return false;
  if (cs.withstack == "YES") return true;
  if (cs.ancho != 0 || alphanameentry() || cs.inasn) return false;
  // Indirect addresses always have two digits: «FIX IND 05».
  if (cs.anchomax == 1) cs.anchomax = 2;
  if (cs.inlbl || cs.withindirect == "YES") return false;
  cs.displayx = withoutcursor(cs.displayx) + "IND __";
  cs.withindirect = "YES";
  return true;
}

bool promptpoint() {
  if (!promptopen() || cs.ancho != 0) return false;
  if (cs.alphamode && !cs.inastoarcl) return false;
  if (cs.withstack == "YES") return true;
  bool ind = cs.withindirect == "YES";
  if ((cs.inxeq || cs.ingto) && !ind) {
    if (cs.ingto && !cs.inxeq) open_prompt("gto.", 3);
    return true;
  }
  cs.displayx = withoutcursor(cs.displayx) + "ST _";
  cs.withstack = "YES";
  if (cs.inxeq || cs.ingto) cs.withindirect = "NO";
  return true;
}

bool promptarith(char op) {
  if (!promptopen() || !cs.insto || cs.ancho != 0 || cs.withstack == "YES") return false;
  if (!std::strchr("-+*/", op) || op == '\0') return false;
  size_t pre = prefixlength();
  if (cs.displayx.size() < pre + 3) return false;
  std::string head = cs.displayx.substr(0, pre) + "ST" + op;
  if (cs.withindirect == "YES")
    cs.displayx = head + cs.displayx.substr(pre + 3);
  else
    cs.displayx = head + (cs.prgmmode ? " __" : " _");
  return true;
}

bool promptletter(char letter) {
  if (!promptopen() || cs.withstack != "YES") return false;
  if (letter == '\0' || !std::strchr(kstackletters, letter)) return false;
  cs.displayx = withoutcursor(cs.displayx) + letter;
  if (std::strchr("LXYZ", letter)) {
    plat().redraw();
    plat().pause_ns(cs.delaycommand * 10);
  }
  complete_stack_prompt();
  cs.shift = false;
  return true;
}

void cancelprompt() {
  cs.insto = cs.inastoarcl = cs.inxeq = cs.inlbl = cs.ingto = cs.inasn = false;
  cs.withindirect = cs.withstack = "NO";
  cs.contxeq = false;
  cs.msgstatus = cs.viewstatus = false;
  cs.shift = false;
  cs.endcommand = "NO";
  cs.dot = "NO";
  cs.exponent = "NO";
  cs.entrandopar = "NO";
  cs.entrandonumero = "NO";
  cs.allowedkeys = ZELVAN_ALLKEYS;
  defaultstatus();
  showdisplay();
}

}  // namespace zelvan
