// The 39 key handlers. Each applies, in this order: power and the key gate
// allowedkeys, a waiting GETKEY, a waiting ASN, then the mode: alpha mode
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
#include "operations/stack.h"
#include "input/alphaentry.h"
#include "input/getkey.h"
#include "input/keys.h"
#include "input/numentry.h"
#include "input/prompts.h"
#include "input/userkeys.h"
#include "program/editing.h"
#include "program/runner.h"
#include "input/xeq.h"
#include "operations/tones.h"

namespace zelvan {

namespace {

constexpr int kgetkeyms = 10000;

bool poweron() { return cs.power == "ON"; }

bool allowed(int code) {
  const int p = keyposition(code);
  return p > 0 && size_t(p) <= cs.allowedkeys.size() && cs.allowedkeys[size_t(p) - 1] != '0';
}

// Power and the key gate.
bool gate(int code) { return poweron() && allowed(code); }

// The key's code text for the user assignments: "-12" when shifted.
std::string keytext(int code) { return (cs.shift ? "-" : "") + std::to_string(code); }

std::string chartext(int code) {
  const char c = alphachar(code, cs.shift);
  return c ? std::string(1, c) : std::string();
}

void typealpha(int code) {
  std::string c = chartext(code);
  if (!c.empty()) entraalfa(c);
}

// A waiting GETKEY takes the key: its code goes into X.
bool capturegetkey(int code) {
  if (!cs.ingetkey) return false;
  subestac();
  stackput("x", std::to_string(code));
  plat().timer_stop(timerid::getkey);
  cs.ingetkey = false;
  showdisplay();
  if (!cs.getkeynoprog) key84();
  cs.getkeynoprog = false;
  return true;
}

// A waiting ASN takes the key (outside alpha mode, where the key types a
// letter of the name). Until the name has been completed with ALPHA there
// is nothing to assign: the key is passed over and the prompt stays open.
bool captureasn(int code) {
  if (!cs.inasn || cs.alphamode) return false;
  if (cs.entrandopar != "SI") asnkey(code);
  return true;
}

// Keys that have no part in an open prompt do nothing while it is open: a
// register letter is awaited after "ST", and outside the typing of a name
// only the prompt's own keys work.
bool promptblocks() {
  if (cs.entrandopar != "SI") return false;
  if (cs.withstack == "YES") return true;
  if (cs.alphamode && !cs.inastoarcl) return false;
  return true;
}

void finish() {
  cs.shift = false;
  showdisplay();
}

// Program mode, user mode: the key's mapuser record, left current for
// insstepuser. True when it holds an assignment.
bool mappedkey(int code) {
  if (!cs.usermode) return false;
  const std::string k = keytext(code);
  store& m = db::mapuser;
  if (!m.locate([&] { return m.text("keycod") == k; })) return false;
  const std::string p = m.text("keyproc");
  return !p.empty() && p != "NULL";
}

// Program mode, user mode: an assigned key records its assignment.
bool insertassigned(int code) {
  if (!mappedkey(code)) return false;
  disptoprg();
  insstepuser();
  return true;
}

// Run mode, user mode: the key's assignment, else the local label of its
// letter. True when one of them ran.
bool runassigned(int code, const char* label) {
  if (!cs.usermode) return false;
  cs.assigned = false;
  usercommand(keytext(code));
  if (cs.assigned) return true;
  if (label && *label) {
    cs.existlabel = false;
    xeqalphalabel(label);
    if (cs.existlabel) return true;
  }
  return false;
}

// The same for keys that keep a number entry going: the entry is completed
// into X only tentatively, and restored when nothing ran.
bool runassignedkeeping(int code, const char* label) {
  if (!cs.usermode) return false;
  savebeforedisptox();
  disptox();
  if (runassigned(code, label)) return true;
  nulldisptox();
  return false;
}

// --- function keys ------------------------------------------------------------

struct fnkey {
  int code;
  rid fn;
  rid fnshift;
  const char* step;
  const char* stepshift;
  const char* label;
  const char* labelshift;
  char op;  // the store arithmetic of a STO prompt, or 0
};

const fnkey kfn[] = {
    {11, rid::sigma_plus, rid::sigma_minus, "S+", "S-", "A", "a", 0},
    {12, rid::reciprocal, rid::power, "1/X", "Y^X", "B", "b", 0},
    {13, rid::square_root, rid::square, "SQRT", "X^2", "C", "c", 0},
    {14, rid::common_log, rid::ten_to_the_x, "LOG", "10^X", "D", "d", 0},
    {15, rid::natural_log, rid::e_to_the_x, "LN", "E^X", "E", "e", 0},
    {21, rid::swap_xy, rid::clear_sigma, "X<>Y", "CLS", "F", "f", 0},
    {22, rid::roll_down, rid::percent, "RDN", "%", "G", "g", 0},
    {23, rid::sine, rid::arcsine, "SIN", "ASIN", "H", "h", 0},
    {24, rid::cosine, rid::arccosine, "COS", "ACOS", "I", "i", 0},
    {25, rid::tangent, rid::arctangent, "TAN", "ATAN", "J", "j", 0},
    {51, rid::subtract, rid::show_x_eq_y, "-", "X=Y?", "Q", "q", '-'},
    {61, rid::add, rid::show_x_le_y, "+", "X<=Y?", "U", "u", '+'},
    {71, rid::multiply, rid::show_x_gt_y, "*", "X>Y?", "Y", "y", '*'},
    {81, rid::divide, rid::show_x_eq_0, "/", "X=0?", ":", "/", '/'},
};

void functionkey(const fnkey& k) {
  if (!gate(k.code)) return;
  if (capturegetkey(k.code)) return;
  if (captureasn(k.code)) return;
  if (k.code == 71 && promptletter('Y')) return;
  if (k.op && cs.entrandopar == "SI" && cs.insto && !(cs.alphamode && !cs.inastoarcl)) {
    // In a STO prompt the arithmetic keys choose the store arithmetic; once
    // a digit is typed they have no part in it.
    promptarith(k.op);
    finish();
    return;
  }
  if (promptblocks()) return;
  cs.msgstatus = false;
  if (cs.alphamode) {
    typealpha(k.code);
  } else if (cs.prgmmode) {
    if (!insertassigned(k.code)) {
      disptoprg();
      insertapaso(cs.shift ? k.stepshift : k.step);
    }
  } else {
    disptox();
    if (!runassigned(k.code, cs.shift ? k.labelshift : k.label)) callroutine(cs.shift ? k.fnshift : k.fn);
  }
  finish();
}

// --- digit keys -----------------------------------------------------------------

struct digitkey {
  int code;
  char digit;
  const char* prompt;  // the shifted key's prompt, or null
  int width;
  rid fnshift;  // the shifted key's function, or none
  const char* stepshift;
  const char* label;  // local labels; null: none
  const char* labelshift;
  char letter;  // the stack register it names after "ST", or 0
};

const digitkey kdigits[] = {
    {52, '7', "SF", 2, rid::none, nullptr, "R", "R", 0},
    {53, '8', "CF", 2, rid::none, nullptr, "S", "S", 0},
    {54, '9', "FS?", 2, rid::none, nullptr, "T", "T", 'T'},
    {62, '4', nullptr, 0, rid::sound_beep, "BEEP", "V", "V", 0},
    {63, '5', nullptr, 0, rid::polar_to_rectangular, "P-R", "W", "W", 0},
    {64, '6', nullptr, 0, rid::rectangular_to_polar, "R-P", "X", "X", 'X'},
    {72, '1', "FIX", 1, rid::none, nullptr, "Z", "Z", 'Z'},
    {73, '2', "SCI", 1, rid::none, nullptr, "=", "=", 0},
    {74, '3', "ENG", 1, rid::none, nullptr, "?", "?", 0},
    {82, '0', nullptr, 0, rid::recall_pi, "PI", nullptr, nullptr, 0},
};

void shiftedfunction(const char* prompt, int width, rid fn) {
  if (prompt)
    begincommand(prompt, width);
  else
    callroutine(fn);
}

// A digit that fills a prompt completes it, after the full prompt has been
// on show for a moment.
void completeifdone() {
  if (cs.endcommand != "SI") return;
  del_underscore();
  plat().redraw();
  delaypause(cs.delaycommand);
  endnumber();
  cs.endcommand = "NO";
}

void digitkeyhandler(const digitkey& k) {
  if (!poweron()) return;
  if (capturegetkey(k.code)) return;
  if (captureasn(k.code)) return;
  if (k.letter && promptletter(k.letter)) return;
  if (cs.entrandopar == "SI") {
    if (cs.withstack == "YES") return;
    if (cs.alphamode && !cs.inastoarcl) {
      typealpha(k.code);
    } else {
      entranum(std::string(1, k.digit));
      completeifdone();
    }
    finish();
    return;
  }
  cs.msgstatus = false;
  const std::string digit(1, k.digit);
  if (cs.alphamode) {
    typealpha(k.code);
  } else if (cs.prgmmode) {
    if (!insertassigned(k.code)) {
      if (cs.shift) {
        disptoprg();
        if (k.prompt)
          begincommand(k.prompt, k.width);
        else
          insertapaso(k.stepshift);
      } else {
        entranum(digit);
      }
    }
  } else if (cs.shift) {
    disptox();
    if (!runassigned(k.code, k.labelshift)) shiftedfunction(k.prompt, k.width, k.fnshift);
  } else if (!runassignedkeeping(k.code, k.label)) {
    entranum(digit);
  }
  finish();
}

const digitkey& digit(int code) {
  for (auto& d : kdigits)
    if (d.code == code) return d;
  return kdigits[0];
}

// --- switching off and on ---------------------------------------------------------

void poweroff() {
  // Whatever is being keyed is finished first, so that nothing is left half
  // open behind the blank display.
  if (cs.entrandopar == "SI") cancelprompt();
  if (cs.entrandoalfa == "SI") {
    if (cs.prgmmode)
      disptoprg();
    else
      disptoalpha();
  }
  disptox();
  for (int n = 12; n <= 20; ++n) clearflag(n);
  clearflag(22);
  clearflag(23);
  // The mode flags follow the modes that end here.
  clearflag(48);
  clearflag(52);
  cs.displayx = "";
  cs.disp_expo = "";
  cs.expo_visible = false;
  cs.prgmmode = false;
  cs.alphamode = false;
  cs.rpnmode = true;
  cs.shift = false;
  cs.msgstatus = false;
  cs.runsw = false;
  plat().timer_stop(timerid::stopwatch);
  plat().timer_stop(timerid::clock);
  cs.power = "OFF";
}

void poweronagain() {
  cs.power = "ON";
  if (flagset(11)) {
    callroutine(rid::sound_beep);
    runprog();
  }
  clearflag(11);
  showdisplay();
}

// The display after a key whose work may have switched the calculator off.
void blankifoff() {
  if (!poweron()) cs.displayx = "";
}

}  // namespace

// --- GETKEY -----------------------------------------------------------------------

void getkey() {
  cs.ingetkey = true;
  plat().timer_start(timerid::getkey, kgetkeyms);
}

void getkeytimeout() {
  plat().timer_stop(timerid::getkey);
  if (!cs.ingetkey) return;
  cs.ingetkey = false;
  subestac();
  stackput("x", "0");
  showdisplay();
  plat().redraw();
  if (!cs.getkeynoprog) key84();
  cs.getkeynoprog = false;
}

// --- the top row --------------------------------------------------------------------

void key01() {
  if (cs.shift && poweron()) {
    callroutine(rid::start_clock_display);
    cs.shift = false;
    return;
  }
  cs.allowedkeys = ZELVAN_ALLKEYS;
  if (poweron() && capturegetkey(1)) return;
  if (poweron())
    poweroff();
  else
    poweronagain();
}

void key02() {
  if (!gate(2)) return;
  if (capturegetkey(2)) return;
  if (!cs.usermode) {
    cs.usermode = true;
    setflag(27);
  } else {
    cs.usermode = false;
    clearflag(27);
  }
  showdisplay();
}

void key03() {
  if (!gate(3)) return;
  if (capturegetkey(3)) return;
  if (promptblocks()) return;
  cs.msgstatus = false;
  cs.shift = false;
  if (cs.prgmmode) {
    disptoprg();
    cs.prgmmode = false;
    clearflag(52);
    cs.alphamode = false;
    clearflag(48);
    cs.rpnmode = true;
  } else {
    if (cs.alphamode) disptoalpha();
    disptox();
    cs.prgmmode = true;
    setflag(52);
    cs.alphamode = false;
    clearflag(48);
    cs.rpnmode = true;
  }
  showdisplay();
}

void key04() {
  cs.displaywide = 13;
  if (cs.entrandoalfa != "SI") cs.leftalpha = "";
  if (!gate(4)) return;
  cs.allowedkeys = ZELVAN_ALLKEYS;
  if (capturegetkey(4)) return;
  cs.msgstatus = false;
  const bool prompt = cs.entrandopar == "SI";
  const bool named = cs.inxeq || cs.inlbl || cs.ingto || cs.inasn;
  if (!cs.alphamode && !prompt) {
    if (!cs.prgmmode)
      disptox();
    else if (!named)
      disptoprg();
  }
  cs.entrandonumero = "NO";
  if (!cs.alphamode) {
    del_underscore();
    if (cs.inxeq) cs.displayx += "_";
    cs.rpnmode = false;
    cs.alphamode = true;
    setflag(48);
    cs.anchomaxalfa = cs.prgmmode ? 15 : 24;
    alfa();
    cs.shift = false;
    if (!named && !prompt) showdisplay();
    return;
  }
  // Whether what the name runs switches alpha mode (AON, AOFF, SF 48, CF 48).
  const unsigned switches = alphaswitches();
  if (cs.nuevoalfapaso) {
    if (cs.entrandoalfa == "SI") {
      del_underscore();
      size_t b = cs.displayx.find(' ');
      std::string text = b == std::string::npos ? cs.displayx : cs.displayx.substr(b + 1);
      insertapaso("\"" + text + "\"");
      cs.entrandoalfa = "NO";
      cs.anchoalfa = 0;
    }
    cs.nuevoalfapaso = false;
  }
  if (cs.prgmmode && cs.entrandoalfa == "SI") disptoprg();
  if (!cs.prgmmode && !named && cs.entrandoalfa == "SI") {
    del_underscore();
    stackput("alpha", cs.leftalpha + cs.displayx);
  }
  if (named) {
    endxeq();
    // AON by name, or a program run by the name whose last switch of alpha
    // mode (AON, SF 48) put it on: the mode stays on, with its flag.
    if (cs.xeq_aon || (alphaswitches() != switches && cs.alphamode)) {
      plat().redraw();
      cs.xeq_aon = false;
      cs.alphamode = true;
      cs.rpnmode = false;
      setflag(48);
      return;
    }
  }
  if (!cs.promptstatus) {
    cs.entrandoalfa = "NO";
    cs.anchoalfa = 0;
    cs.alphamode = false;
    clearflag(48);
    cs.rpnmode = true;
  }
  cs.promptstatus = false;
  cs.shift = false;
  if (poweron()) showdisplay();
  // A prompt the name opened (XEQ SIZE) keeps its display.
  if (cs.runsw && cs.entrandopar != "SI") {
    cs.disp_expo = "R00";
    cs.displayx = "00:00:00.00";
  }
}

// --- the function rows --------------------------------------------------------------

void key11() { functionkey(kfn[0]); }
void key12() { functionkey(kfn[1]); }
void key13() { functionkey(kfn[2]); }
void key14() { functionkey(kfn[3]); }
void key15() { functionkey(kfn[4]); }
void key21() { functionkey(kfn[5]); }
void key22() { functionkey(kfn[6]); }
void key23() { functionkey(kfn[7]); }
void key24() { functionkey(kfn[8]); }
void key25() { functionkey(kfn[9]); }
void key51() { functionkey(kfn[10]); }
void key61() { functionkey(kfn[11]); }
void key71() { functionkey(kfn[12]); }
void key81() { functionkey(kfn[13]); }

// Shift.
void key31() {
  if (!gate(31)) return;
  if (capturegetkey(31)) return;
  if (cs.withstack == "YES") return;
  if (promptshift()) return;
  cs.shift = !cs.shift;
}

// XEQ; shifted ASN.
void key32() {
  if (!gate(32)) return;
  if (capturegetkey(32)) return;
  if (captureasn(32)) return;
  if (promptblocks()) return;
  cs.msgstatus = false;
  if (cs.alphamode) {
    if (!cs.shift)
      entraalfa("K");
    else if (cs.prgmmode)
      entraalfa("|");
    else
      alphaappend();
  } else if (cs.prgmmode) {
    if (!insertassigned(32)) {
      disptoprg();
      if (cs.shift)
        asn();
      else
        begincommand("XEQ", 2);
    }
  } else {
    disptox();
    if (!runassigned(32, cs.shift ? "k" : "K")) {
      if (cs.shift)
        asn();
      else
        begincommand("XEQ", 2);
    }
  }
  finish();
}

// STO and RCL; shifted LBL and GTO; in alpha mode shifted ASTO and ARCL.
void storecall(int code, char letter, const char* plain, const char* shifted, const char* alphaprompt,
               const char* label, const char* labelshift) {
  if (!gate(code)) return;
  if (capturegetkey(code)) return;
  if (captureasn(code)) return;
  if (promptletter(letter)) return;
  if (promptblocks()) return;
  cs.msgstatus = false;
  if (cs.alphamode) {
    if (!cs.shift) {
      entraalfa(std::string(1, letter));
    } else {
      if (cs.prgmmode)
        disptoprg();
      else
        disptoalpha();
      if (code == 34) cs.inastoarcl = true;
      begincommand(alphaprompt, 2);
    }
  } else if (cs.prgmmode) {
    if (!insertassigned(code)) {
      disptoprg();
      begincommand(cs.shift ? shifted : plain, 2);
    }
  } else {
    disptox();
    if (!runassigned(code, cs.shift ? labelshift : label)) begincommand(cs.shift ? shifted : plain, 2);
  }
  finish();
}

void key33() { storecall(33, 'L', "STO", "LBL", "ASTO", "L", "l"); }
void key34() { storecall(34, 'M', "RCL", "GTO", "ARCL", "M", "m"); }

// SST; shifted BST.
void key35() {
  if (!gate(35)) return;
  if (capturegetkey(35)) return;
  if (captureasn(35)) return;
  if (promptblocks()) return;
  cs.msgstatus = false;
  const bool back = cs.shift;
  if (cs.alphamode) {
    if (cs.prgmmode) {
      disptoprg();
      back ? bst() : sst();
    } else {
      disptoalpha();
      back ? bst() : singlesst();
    }
  } else if (cs.prgmmode) {
    if (!insertassigned(35)) {
      disptoprg();
      back ? bst() : sst();
    }
  } else {
    disptox();
    if (!runassigned(35, nullptr)) back ? bst() : singlesst();
  }
  finish();
  blankifoff();
}

// ENTER; shifted CAT.
void key41() {
  if (!gate(41)) return;
  if (capturegetkey(41)) return;
  if (captureasn(41)) return;
  if (promptletter('N')) return;
  if (promptblocks()) return;
  cs.msgstatus = false;
  if (cs.runsw && !cs.shift && !cs.alphamode && !cs.prgmmode) {
    // A split time of the running stopwatch; the display keeps showing it.
    callroutine(rid::store_split_time);
    cs.shift = false;
    return;
  }
  if (cs.alphamode) {
    typealpha(41);
  } else if (cs.prgmmode) {
    if (!insertassigned(41)) {
      disptoprg();
      if (!cs.shift) insertapaso("ENTER^");
    }
  } else {
    disptox();
    if (!runassigned(41, cs.shift ? "n" : "N")) {
      if (cs.shift)
        begincommand("CAT", 1);
      else
        callroutine(rid::enter);
    }
  }
  finish();
}

// CHS; shifted ISG.
void key42() {
  if (!gate(42)) return;
  if (capturegetkey(42)) return;
  if (captureasn(42)) return;
  if (promptletter('O')) return;
  if (promptblocks()) return;
  cs.msgstatus = false;
  if (cs.alphamode) {
    typealpha(42);
  } else if (cs.prgmmode) {
    if (!insertassigned(42)) {
      if (cs.shift) {
        disptoprg();
        begincommand("ISG", 2);
      } else if (programentry()) {
        chs();
      } else {
        disptoprg();
        insertapaso("CHS");
      }
    }
  } else if (cs.shift) {
    disptox();
    if (!runassigned(42, "o")) begincommand("ISG", 2);
  } else if (!runassignedkeeping(42, "O")) {
    chs();
  }
  finish();
}

// EEX; shifted RTN.
void key43() {
  if (!gate(43)) return;
  if (capturegetkey(43)) return;
  if (captureasn(43)) return;
  if (promptletter('P')) return;
  if (promptblocks()) return;
  cs.msgstatus = false;
  if (cs.alphamode) {
    typealpha(43);
  } else if (cs.prgmmode) {
    if (!insertassigned(43)) {
      if (cs.shift) {
        disptoprg();
        insertapaso("RTN");
      } else {
        eexprogram();
      }
    }
  } else if (cs.shift) {
    disptox();
    if (!runassigned(43, "p")) rtn();
  } else if (!runassignedkeeping(43, "P")) {
    entranum("E");
  }
  finish();
}

// Back-arrow; shifted CLX.
void key44() {
  cs.allowedkeys = ZELVAN_ALLKEYS;
  if (!poweron()) return;
  if (capturegetkey(44)) return;
  plat().timer_stop(timerid::clock);
  plat().timer_stop(timerid::stopwatch);
  if (cs.runsw) {
    if (cs.shift) {
      cs.runsw = false;
    } else {
      stackput("x", "0");
      cs.displayx = "00:00:00.00";
      return;
    }
  }
  // Back-arrow cancels a waiting ASN (below) rather than taking an
  // assignment itself.
  cs.hayerror = false;

  // Cancel what is open with nothing typed, and a message on show.
  const bool prompt = cs.entrandopar == "SI";
  const bool emptyprompt = prompt && cs.ancho == 0;
  const bool emptynumber = !prompt && cs.entrandonumero == "SI" && cs.ancho == 0;
  const bool emptyalpha = cs.entrandoalfa == "SI" && cs.anchoalfa == 0;
  if (cs.msgstatus || emptyprompt || emptynumber || emptyalpha) {
    if (emptynumber) endentry();
    if (emptyalpha) {
      cs.entrandoalfa = "NO";
      stackput("alpha", "");
    }
    if (prompt) {
      cancelprompt();
    } else {
      cs.msgstatus = cs.viewstatus = false;
      cs.inxeq = cs.inlbl = cs.ingto = cs.inasn = cs.insto = cs.inastoarcl = false;
      cs.contxeq = false;
      cs.withindirect = cs.withstack = "NO";
    }
    finish();
    return;
  }
  if (trim(cs.displayx).size() == 3 && (cs.inxeq || cs.inasn || cs.inlbl || cs.ingto)) {
    cancelprompt();
    finish();
    return;
  }
  if (prompt && (!cs.alphamode || cs.inastoarcl) && cs.ancho > 0) {
    entranum("BACK");
    finish();
    return;
  }
  if (cs.prgmmode) {
    if (cs.alphamode) {
      if (cs.shift) {
        disptoprg();
        insertapaso("CLA");
      } else {
        entraalfa("BACK");
      }
    } else if (!insertassigned(44)) {
      if (cs.shift) {
        disptoprg();
        insertapaso("CLX");
      } else if (programentry()) {
        backprogram();
      } else {
        eliminapaso();
      }
    }
  } else if (cs.alphamode) {
    if (cs.shift) {
      disptoalpha();
      callroutine(rid::clear_alpha);
    } else {
      entraalfa("BACK");
    }
  } else {
    const bool typing = cs.entrandonumero == "SI";
    if (!runassignedkeeping(44, nullptr)) {
      if (cs.shift) {
        disptox();
        callroutine(rid::clear_x);
      } else if (typing) {
        entranum("BACK");
      } else {
        callroutine(rid::clear_x);
      }
    }
  }
  finish();
}

void key52() { digitkeyhandler(digit(52)); }
void key53() { digitkeyhandler(digit(53)); }
void key54() { digitkeyhandler(digit(54)); }
void key62() { digitkeyhandler(digit(62)); }
void key63() { digitkeyhandler(digit(63)); }
void key64() { digitkeyhandler(digit(64)); }
void key72() { digitkeyhandler(digit(72)); }
void key73() { digitkeyhandler(digit(73)); }
void key74() { digitkeyhandler(digit(74)); }
void key82() { digitkeyhandler(digit(82)); }

// The point; shifted LASTX.
void key83() {
  if (!gate(83)) return;
  cs.allowedkeys = ZELVAN_ALLKEYS;
  if (capturegetkey(83)) return;
  if (captureasn(83)) return;
  if (cs.entrandopar == "SI") {
    if (cs.ancho == 0 && promptpoint()) {
      finish();
      return;
    }
    // With a digit typed the point has no part in the prompt (columns of the
    // two-dimensional registers are reached through IND only).
    if (!(cs.alphamode && !cs.inastoarcl)) {
      finish();
      return;
    }
  }
  cs.msgstatus = false;
  if (cs.alphamode) {
    typealpha(83);
  } else if (cs.prgmmode) {
    if (!insertassigned(83)) {
      if (cs.shift) {
        disptoprg();
        insertapaso("LASTX");
      } else {
        entranum(".");
      }
    }
  } else if (cs.shift) {
    disptox();
    if (!runassigned(83, ",")) callroutine(rid::last_x);
  } else if (!runassignedkeeping(83, ",")) {
    entranum(".");
  }
  finish();
}

// R/S; shifted VIEW.
void key84() {
  if (!gate(84)) return;
  if (capturegetkey(84)) return;
  if (cs.runsw) {
    // The display keeps the stopwatch time, not X.
    callroutine(rid::start_or_stop_stopwatch);
    cs.shift = false;
    return;
  }
  {
    std::string a = stackget("alpha");
    if (!a.empty() && a.back() == '_') {
      a.pop_back();
      stackput("alpha", a);
    }
  }
  if (captureasn(84)) return;
  if (promptblocks()) return;
  cs.msgstatus = false;
  if (cs.prgmmode) {
    if (!insertassigned(84)) {
      disptoprg();
      if (cs.alphamode)
        insertapaso("AVIEW");
      else if (cs.shift)
        begincommand("VIEW", 2);
      else
        insertapaso("STOP");
    }
  } else if (cs.shift) {
    if (cs.alphamode) {
      // AVIEW: the alpha register as a message.
      disptoalpha();
      cs.disp_expo = "";
      cs.msgsent = rtrim(stackget("alpha"));
      cs.msgstatus = cs.viewstatus = true;
    } else {
      disptox();
      if (!runassigned(84, nullptr)) begincommand("VIEW", 2);
    }
  } else {
    if (cs.alphamode)
      disptoalpha();
    else
      disptox();
    if (!(!cs.alphamode && runassigned(84, nullptr))) {
      startrun();
      if (!(cs.promptstatus || (!cs.alphamode && cs.viewstatus))) {
        cs.run = "NO";
        cs.msgstatus = false;
      } else {
        cs.promptstatus = false;
      }
    }
  }
  finish();
  blankifoff();
}

}  // namespace zelvan
