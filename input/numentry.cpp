// Number entry. The typed text lives in displayx (with the cursor "_" at its
// end) and, after EEX in run mode, in the exponent field disp_expo; it is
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
#include "operations/stack.h"
#include "input/prompts.h"

#include "state/programmemory.h"

namespace zelvan {

namespace {

// Where the number being typed goes when it ends: a step (program mode) or
// X. Decided when it starts, because PRGM switches the mode before it ends
// the entry.
bool g_progentry = false;
// The part of the entry state the tentative completion keeps besides the
// old... variables of the calculator state.
int g_savedmantissa = 0;
bool g_savedprogentry = false;

bool isdigitkey(const std::string& k) { return k.size() == 1 && k[0] >= '0' && k[0] <= '9'; }

std::string zerofield() { return cs.max_e == 4 ? "000" : "00"; }

void togglesign(std::string& s) {
  if (!s.empty() && s[0] == '-')
    s.erase(0, 1);
  else
    s.insert(0, "-");
}

// The step-number prefix of a program-mode entry ("06 ") and what follows.
size_t prefixend(const std::string& d) {
  size_t b = d.find(' ');
  return b == std::string::npos ? 0 : b + 1;
}

// The mantissa digits of a run-mode entry as its start counts them: the
// digits typed, and the point of a number begun with it ("0." counts two).
// Taking back a point must not give back a digit.
int mantissadigits(const std::string& d) {
  std::string_view t = d;
  if (!t.empty() && t[0] == '-') t.remove_prefix(1);
  int n = 0;
  for (char c : t)
    if (c >= '0' && c <= '9') ++n;
  return n + (t.starts_with("0.") ? 1 : 0);
}

void startentry(const std::string& key) {
  if (!(isdigitkey(key) || key == "." || key == "E")) return;
  const bool prog = cs.prgmmode;
  cs.displayx = prog ? nextstepprefix() : "";
  cs.dot = "NO";
  cs.exponent = "NO";
  g_progentry = prog;
  if (key == "E" && prog) {
    exponent_in_program_entry();
    return;
  }
  // A number keyed in program mode becomes a step and leaves the stack alone.
  if (!prog && cs.disablestack == "NO") subestac();
  cs.entrandonumero = "SI";
  setflag(22);
  if (key == "E") {
    cs.displayx += "1";
    cs.exponent = "YES";
    cs.ancho = 1;
    cs.mantisa = 1;
    cs.exp_entra = 0;
    cs.disp_expo = zerofield();
    cs.expo_visible = true;
    return;
  }
  cs.expo_visible = false;
  if (key == ".") {
    cs.displayx += "0._";
    cs.ancho = 2;
    cs.mantisa = 2;
    cs.dot = "YES";
  } else {
    cs.displayx += key + "_";
    cs.ancho = 1;
    cs.mantisa = 1;
  }
  cs.disp_expo = "";
}

// A new exponent digit enters at the right; the leftmost falls out.
void rollexponent(char d) {
  std::string& e = cs.disp_expo;
  const bool neg = !e.empty() && e[0] == '-';
  std::string digs = neg ? e.substr(1) : e;
  if (digs.empty()) digs = zerofield();
  digs = digs.substr(1) + d;
  e = (neg ? "-" : "") + digs;
}

// Back-arrow on the exponent field: the last digit typed falls out (a 0
// enters at the left), then the sign goes, then the field itself, leaving
// the mantissa as it was typed.
void backexponent() {
  std::string& e = cs.disp_expo;
  const bool neg = !e.empty() && e[0] == '-';
  std::string digs = neg ? e.substr(1) : e;
  cs.exp_entra -= 1;
  if (digs.find_first_not_of('0') != std::string::npos) {
    digs = "0" + digs.substr(0, digs.size() - 1);
    e = (neg ? "-" : "") + digs;
  } else if (neg) {
    e = digs;
  } else {
    cs.exponent = "NO";
    cs.disp_expo = "";
    cs.displayx += "_";
  }
}

void backentry() {
  if (g_progentry && cs.entrandopar != "SI") {
    back_arrow_in_program_entry();
    return;
  }
  const bool prompt = cs.entrandopar == "SI";
  if (!prompt && cs.exponent == "YES") {
    backexponent();
    return;
  }
  if (!cs.displayx.empty() && cs.displayx.back() == '.') cs.dot = "NO";
  if (cs.ancho == 1 && !prompt) {
    end_number_entry();
    // Taking back the only digit clears X, as CLX does.
    runroutine(rid::clear_x, &clear_x, argument{});
    showdisplay();
    return;
  }
  if (cs.ancho > 1 || (cs.ancho == 1 && prompt)) {
    const char removed = cs.displayx.empty() ? '\0' : cs.displayx.back();
    if (!cs.displayx.empty()) cs.displayx.pop_back();
    cs.displayx += "_";
    cs.ancho -= 1;
    if (cs.exponent == "YES")
      cs.exp_entra -= 1;
    else if (prompt)
      cs.mantisa = std::max(0, cs.mantisa - (removed >= '0' && removed <= '9' ? 1 : 0));
    else
      cs.mantisa = mantissadigits(cs.displayx);
  }
}

void continueentry(const std::string& key) {
  if (key == "BACK") {
    backentry();
    return;
  }
  if (key == "E") {
    if (g_progentry && cs.entrandopar != "SI") {
      exponent_in_program_entry();
      return;
    }
    if (cs.exponent == "YES") return;
    cs.exponent = "YES";
    cs.exp_entra = 0;
    cs.disp_expo = zerofield();
    cs.expo_visible = true;
    return;
  }
  const bool point = key == ".";
  if (!point && !isdigitkey(key)) return;
  if (point) {
    if (cs.dot == "YES" || cs.exponent == "YES") return;
    // No point in the exponent of a step typed inline.
    if (g_progentry && cs.entrandopar != "SI" && cs.displayx.find('E', prefixend(cs.displayx)) != std::string::npos) return;
  }
  if (cs.ancho >= cs.anchomax) return;
  if (cs.exponent == "NO") {
    if (cs.mantisa < cs.maxmantisa) {
      cs.displayx += key + "_";
      cs.ancho += 1;
      if (point)
        cs.dot = "YES";
      else
        cs.mantisa += 1;
    }
  } else {
    if (point) return;
    rollexponent(key[0]);
  }
  if (cs.entrandopar == "SI" && cs.ancho >= cs.anchomax) {
    cs.preslinea = cs.displayx;
    cs.endcommand = "SI";
  }
}

}  // namespace

void remove_cursor() {
  std::string& d = cs.displayx;
  if (d.ends_with("___"))
    d.resize(d.size() - 3);
  else if (d.ends_with("__"))
    d.resize(d.size() - 2);
  else if (d.ends_with("_"))
    d.resize(d.size() - 1);
}

void type_number_key(const std::string& key) {
  remove_cursor();
  if (cs.entrandopar != "SI") cs.anchomax = cs.widthmax;
  if (cs.entrandonumero != "SI")
    startentry(key);
  else
    continueentry(key);
}

bool entering_program_number() { return cs.entrandonumero == "SI" && cs.entrandopar != "SI" && g_progentry; }

void reset_number_entry() {
  cs.dot = "NO";
  cs.exponent = "NO";
  cs.entrandonumero = "NO";
  cs.ancho = 0;
  cs.mantisa = 0;
  cs.exp_entra = 0;
  cs.anchomax = cs.widthmax;
  g_progentry = false;
}

void end_number_entry() {
  if (cs.entrandonumero != "SI") return;
  // The digits of a parameter prompt are the prompt's, never a number.
  if (cs.entrandopar == "SI") return;
  if (g_progentry) {
    record_entry_as_step();
    return;
  }
  remove_cursor();
  std::string e = trim(cs.disp_expo);
  if (cs.max_e == 4 && !e.empty()) {
    if (e.size() == 4 && begins(e, "-0"))
      e.erase(1, 1);
    else if (e.size() == 3 && e[0] == '0')
      e.erase(0, 1);
  }
  std::string x = e.empty() ? cs.displayx : trim(cs.displayx) + "E" + e;
  // The typed text is kept as typed unless it lies outside the calculator's
  // range, where it would read back as another number.
  stackput("x", fitrange(x));
  // A completed number is a value like any other: the next one lifts it.
  cs.disablestack = "NO";
  reset_number_entry();
}

outcome change_sign(const argument&) {
  if (cs.entrandopar == "SI") return outcome::ok();
  if (cs.entrandonumero == "SI") {
    if (g_progentry) {
      const size_t p0 = prefixend(cs.displayx);
      std::string rest = cs.displayx.substr(p0);
      size_t p = rest.find("E-");
      if (p != std::string::npos) {
        rest.erase(p + 1, 1);
      } else if ((p = rest.find('E')) != std::string::npos) {
        rest.insert(p + 1, "-");
      } else {
        togglesign(rest);
      }
      cs.displayx = cs.displayx.substr(0, p0) + rest;
    } else if (cs.exponent == "NO") {
      togglesign(cs.displayx);
    } else {
      togglesign(cs.disp_expo);
    }
    return outcome::ok();
  }
  std::string x = trim(stackget("x"));
  togglesign(x);
  stackput("x", x);
  return outcome::ok();
}

void save_entry_state() {
  cs.olddisplayx = cs.displayx;
  cs.oldx = stackget("x");
  cs.olddot = cs.dot;
  cs.oldexponent = cs.exponent;
  cs.oldentrandonumero = cs.entrandonumero;
  cs.oldancho = cs.ancho;
  cs.olddisp_expo = cs.disp_expo;
  g_savedmantissa = cs.mantisa;
  g_savedprogentry = g_progentry;
}

void restore_entry_state() {
  cs.displayx = cs.olddisplayx;
  stackput("x", cs.oldx);
  cs.dot = cs.olddot;
  cs.exponent = cs.oldexponent;
  cs.entrandonumero = cs.oldentrandonumero;
  cs.ancho = cs.oldancho;
  cs.disp_expo = cs.olddisp_expo;
  cs.mantisa = g_savedmantissa;
  g_progentry = g_savedprogentry;
}

void exponent_in_program_entry() {
  if (cs.entrandopar == "SI") return;
  if (cs.entrandonumero == "SI" && g_progentry) {
    remove_cursor();
    // One exponent per number.
    if (cs.displayx.find('E', prefixend(cs.displayx)) == std::string::npos) cs.displayx += "E";
    cs.displayx += "_";
    return;
  }
  if (cs.entrandonumero == "SI") return;
  // EEX first: the mantissa is 1, as in run mode.
  cs.displayx = nextstepprefix() + "1E_";
  cs.entrandonumero = "SI";
  cs.dot = "NO";
  cs.exponent = "NO";
  cs.ancho = 1;
  cs.mantisa = 1;
  cs.exp_entra = 0;
  cs.anchomax = cs.widthmax;
  cs.disp_expo = "";
  g_progentry = true;
  setflag(22);
}

void back_arrow_in_program_entry() {
  remove_cursor();
  const size_t p0 = prefixend(cs.displayx);
  std::string body = cs.displayx.substr(p0);
  if (!body.empty()) {
    if (body.back() == '.') cs.dot = "NO";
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
  cs.ancho = digits + points;
  cs.mantisa = digits + ((begins(body, "0.") || begins(body, "-0.")) ? 1 : 0);
  cs.displayx = cs.displayx.substr(0, p0) + body + "_";
}

// The number (or text) being keyed in program mode becomes a step after the
// current one.
void record_entry_as_step() {
  if (cs.entrandoalfa == "SI" && cs.prgmmode) {
    remove_cursor();
    // The whole text as keyed: once it is wider than the display, its
    // beginning (the step number first) has scrolled into `leftalpha`.
    std::string d = cs.leftalpha + cs.displayx;
    cs.leftalpha = "";
    size_t b = d.find(' ');
    std::string body = b == std::string::npos ? d : d.substr(b + 1);
    if (!body.empty() && body.back() == '_') body.pop_back();
    if (!body.empty() && body.back() == '|') body.pop_back();
    cs.entrandoalfa = "NO";
    cs.anchoalfa = 0;
    if (!(cs.ingto || cs.inxeq || cs.inlbl))
      insertstep("\"" + body + "\"");
    else
      cs.displayx = d;  // the name, whole, for the end of name entry
    return;
  }
  if (!entering_program_number()) return;
  remove_cursor();
  const std::string& d = cs.displayx;
  size_t b = d.find(' ');
  std::string body = trim(b == std::string::npos ? d : d.substr(b + 1));
  // An exponent mark with no digits after it adds nothing to the number.
  if (body.ends_with("E-")) body.resize(body.size() - 2);
  else if (body.ends_with("E")) body.resize(body.size() - 1);
  reset_number_entry();
  if (!body.empty() && body != "-") insertstep(body);
}

}  // namespace zelvan
