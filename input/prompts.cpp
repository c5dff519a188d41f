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

bool open() { return cs.entrandopar == "SI"; }

// Typing the name of an XEQ, GTO, LBL or ASN prompt in alpha mode: shift and
// point are alpha keys then.
bool alphanameentry() { return cs.alphamode && (cs.inxeq || cs.ingto || cs.inlbl || cs.inasn); }

void setkind(const std::string& n) {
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

// XEQ nn from the keyboard: run from the label when it exists. The run
// leaves the pointer where it stopped, so R/S goes on from there.
void xeqlabel() {
  cs.entrandopar = "NO";
  cs.entrandonumero = "NO";
  showdisplay();
  cs.hayerror = false;
  prgto();
  if (cs.hayerror) return;
  xeqnumlabel();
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
    {"CAT", [] { call(rid::prcatalog); }, true},
    {"CF", [] { call(rid::clear_flag); }, false},
    {"DEL", [] { delsteps(); }, true},
    {"DSE", [] { call(rid::prdse); }, false},
    {"ENG", [] { call(rid::set_eng); }, false},
    {"FIX", [] { call(rid::set_fix); }, false},
    {"FC?C", [] { call(rid::show_flag_clear_then_clear); }, false},
    {"FC?", [] { call(rid::show_flag_clear); }, false},
    {"FS?C", [] { call(rid::show_flag_set_then_clear); }, false},
    {"FS?", [] { call(rid::show_flag_set); }, false},
    {"GTO.", [] { prgtodot(); cs.ingto = false; }, true},
    {"GTO", [] { prgto(); cs.ingto = false; }, false},
    {"ISG", [] { call(rid::prisg); }, false},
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
    {"VIEW", [] { call(rid::prview); }, false},
    {"X<>", [] { call(rid::swap_x_register); }, false},
    {"XEQ", xeqlabel, false},
};

void runcompleted(const std::string& text, bool stackform) {
  for (const completion& c : kcompletions)
    if (begins(text, c.start)) {
      if (!(stackform && c.count)) c.run();
      return;
    }
}

// The completed prompt: recorded as a step in program mode, run at once in
// run mode; the entry state goes back to rest either way.
void complete(bool stackform) {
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
      prgtodot();
    } else if (cs.contxeq) {
      db::templ.set("line", text);
      progchanged();
      cs.contxeq = false;
    } else {
      insertapaso(text);
    }
  } else {
    cs.preslinea = text;
    runcompleted(text, stackform);
  }
  closeprompt();
}

}  // namespace

void entrapar(int width) {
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

void begincommand(const std::string& name, int width) {
  std::string n = upper(name);
  setkind(n);
  if (begins(n, "STO"))
    cs.allowedkeys = kmasksto;
  else if (begins(n, "GTO") || begins(n, "XEQ") || begins(n, "LBL"))
    cs.allowedkeys = kmasklabel;
  else
    cs.allowedkeys = kmaskother;
  cs.disp_expo = "";
  width = std::clamp(width, 1, 3);
  cs.displayx = (cs.prgmmode ? sigpaso() : std::string()) + n + " " + std::string(width, '_');
  entrapar(width);
}

void contcommand(const std::string& name, int width) {
  setkind(upper(name));
  entrapar(width);
}

void endparameter() { complete(false); }

void endwithstack() { complete(true); }

bool promptshift() {
  if (!open()) return false;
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
  if (!open() || cs.ancho != 0) return false;
  if (cs.alphamode && !cs.inastoarcl) return false;
  if (cs.withstack == "YES") return true;
  bool ind = cs.withindirect == "YES";
  if ((cs.inxeq || cs.ingto) && !ind) {
    if (cs.ingto && !cs.inxeq) begincommand("gto.", 3);
    return true;
  }
  cs.displayx = withoutcursor(cs.displayx) + "ST _";
  cs.withstack = "YES";
  if (cs.inxeq || cs.ingto) cs.withindirect = "NO";
  return true;
}

bool promptarith(char op) {
  if (!open() || !cs.insto || cs.ancho != 0 || cs.withstack == "YES") return false;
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
  if (!open() || cs.withstack != "YES") return false;
  if (letter == '\0' || !std::strchr(kstackletters, letter)) return false;
  cs.displayx = withoutcursor(cs.displayx) + letter;
  if (std::strchr("LXYZ", letter)) {
    plat().redraw();
    plat().pause_ns(cs.delaycommand * 10);
  }
  endwithstack();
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
