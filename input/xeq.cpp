// XEQ by name: the run-mode table, program files and labels by name, the
// steps recorded in program mode, and the runs started from labels.
#include "input/xeq.h"

#include "program/stepcmds.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <random>

#include "state/calcstate.h"
#include "base/host.h"
#include "state/commands.h"
#include "state/instance.h"
#include "store/stores.h"
#include "program/folderlist.h"
#include "base/textutil.h"
#include "view/display.h"
#include "operations/flags.h"
#include "operations/numtext.h"
#include "operations/stack.h"
#include "operations/tones.h"
#include "input/keys.h"
#include "input/numentry.h"
#include "input/prompts.h"
#include "state/programmemory.h"
#include "program/progfiles.h"
#include "program/editing.h"
#include "program/runner.h"
#include "program/xeqtable.h"

namespace zelvan {

namespace fs = std::filesystem;

namespace {

void closeprompt() {
  cs.entrandopar = "NO";
  cs.inxeq = cs.inlbl = cs.ingto = false;
}

void leavealpha() {
  cs.entrandonumero = "NO";
  cs.entrandoalfa = "NO";
  cs.anchoalfa = 0;
  cs.alphamode = false;
  cs.rpnmode = true;
  clearflag(48);
}

// The parameter width the dictionary gives a name recorded as a bare step;
// -1 when the dictionary does not hold it.
int dictionarywidth(const std::string& name) {
  store& d = db::prgdictionary;
  int kf = d.fieldindex("keycommand"), nf = d.fieldindex("nparameter");
  if (kf < 0) return -1;
  int n = d.reccount();
  std::string_view want = rtrimv(name);
  for (int r = 1; r <= n; ++r)
    if (rtrimv(d.rawat(r, kf)) == want) return int(d.numat(r, nf));
  return -1;
}

bool islocalletter(const std::string& name) {
  return name.size() == 1 && std::string_view("ABCDEFGHIJabcde").find(name[0]) != std::string_view::npos;
}

// Program mode: the name becomes a step after the current one.
void recordname(const std::string& name, bool xeq, bool lbl) {
  const char* word = xeq ? "XEQ" : lbl ? "LBL" : "GTO";
  bool prompt = false;
  int width = 0;
  std::string step;
  if (islocalletter(name)) {
    step = std::string(word) + " " + name;
  } else if (xeq && (width = dictionarywidth(name)) >= 0) {
    step = name;
    prompt = width > 0;
  } else {
    step = std::string(word) + " \"" + name + "\"";
  }
  insertstep(step);
  if (prompt) {
    cs.contxeq = true;
    contcommand(name + " ", width);
  }
}

void runprogramfile(const std::string& name, const std::string& path) {
  if (refusedwithinstances()) {
    leavealpha();
    closeprompt();
    return;
  }
  std::string err;
  if (!loadprogram(path, err)) {
    seterror("FILE ERROR");
    closeprompt();
    return;
  }
  if (cs.open[sidewindow::program]) plat().window(sidewindow::program, windowaction::close);
  // Return addresses into the program that was replaced mean nothing now.
  inisubs();
  leavealpha();
  closeprompt();
  cs.nameprog = cs.msaveas = name;
  startrun();
  afterrun(true);
}

// XEQ of a label by name from the keyboard. A one-character name is a
// global label first (LBL "W"), else the local label of that letter. The run
// starts with no pending returns and leaves the pointer where it stopped.
void runlabel(const std::string& name) {
  labelref l;
  l.ok = true;
  l.label = "\"" + name + "\"";
  closeprompt();
  if (name.size() == 1 && findlabel(l.label, false) == 0) l.label = name;
  if (!gotolabel(l)) return;
  inisubs();
  xeqnumlabel();
}

std::mt19937_64& generator() {
  static std::mt19937_64 g{std::random_device{}()};
  return g;
}

void putrandom() {
  // Ten random decimals, as the calculator's numbers have.
  std::uniform_int_distribution<std::uint64_t> u(0, 9999999999ULL);
  subestac();
  stackput("x", fixedtext(decimal::make(false, u(generator()), -10)));
  cs.disablestack = "NO";
}

}  // namespace

void seed() {
  // The seed is the value's own digits and exponent.
  const decimal::parts p = stackval("x").digits();
  const std::string key = (p.negative ? "-" : "") + p.digits + "E" + std::to_string(p.exponent10);
  generator().seed(std::hash<std::string>{}(key));
  putrandom();
}

void rand() { putrandom(); }

void eex() {
  cs.entrandopar = "NO";
  cs.entrandonumero = "NO";
  cs.ancho = 0;
  entranum("E");
}

bool xeqcommand(const std::string& name) {
  const cmdrow* row = findxeq(name);
  if (!row) return false;
  std::string n = row->name;
  cs.preslinea = n;
  if (n == "ARCL" || n == "ASTO") {
    cs.displayx = n + " ";
    cs.disp_expo = "";
    cs.inastoarcl = true;
    entrapar(2);
    return true;
  }
  if (row->width > 0) {
    begincommand(n, row->width);
    return true;
  }
  cs.entrandopar = "NO";
  if (n == "AON") {
    callroutine(rid::alpha_mode_on);
    cs.xeq_aon = true;
  } else if (n == "OFF") {
    closeprompt();
    if (keyhandler h = getkeyhandler(1)) h();
  } else if (n == "GETKEY") {
    cs.getkeynoprog = true;
    cs.ingetkey = true;
    plat().timer_start(timerid::getkey, 10000);
  } else if (row->proc != rid::none) {
    callroutine(row->proc);
  }
  return true;
}

std::string programfile(const std::string& name) {
  // Only a plain file name: nothing that could lead out of the two folders.
  if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\:") != std::string::npos)
    return "";
  for (char c : name)
    if (static_cast<unsigned char>(c) < 32) return "";
  std::string want = upper(latin1_to_utf8(name)) + ".PRG";
  for (const std::string& dir : {workfolder(), wpath("programs")}) {
    std::string found = findinfolder(dir, want);
    if (found.empty()) continue;
    // A link that leads out of the folder is no program of this folder.
    std::string file = fileinside(dir, fs::path(found).filename().string());
    if (!file.empty()) return file;
  }
  return "";
}

void endxeq() {
  std::string d = (cs.entrandoalfa == "SI" ? cs.leftalpha : std::string()) + cs.displayx;
  while (!d.empty() && d.back() == '_') d.pop_back();
  if (cs.prgmmode) {
    // The step number in front, when the alpha entry left it there.
    size_t k = 0;
    while (k < d.size() && d[k] >= '0' && d[k] <= '9') ++k;
    if (k > 0 && k < d.size() && d[k] == ' ') d.erase(0, k + 1);
  }
  if (d.size() < 5 && !cs.inasn) {
    closeprompt();
    showdisplay();
    return;
  }
  if (cs.inasn) {
    cs.msgsent = rtrim(d);
    cs.msgstatus = true;
    cs.entrandopar = "NO";
    cs.inxeq = false;
    return;
  }
  bool xeq = cs.inxeq, lbl = cs.inlbl, gto = cs.ingto;
  cs.inxeq = cs.inlbl = cs.ingto = false;
  cs.ancho = cs.mantisa = cs.exp_entra = 0;
  if (cs.prgmmode) {
    size_t b = d.find(' ');
    std::string name = rtrim(b == std::string::npos ? "" : d.substr(b + 1));
    cs.entrandopar = "NO";
    recordname(name, xeq, lbl);
    if (!cs.contxeq) showdisplay();
    else cs.displayx = steptext();
    return;
  }
  std::string name = rtrim(d.substr(4));
  if (lbl) {
    defaultstatus();
    showdisplay();
    return;
  }
  if (gto) {
    cs.entrandopar = "NO";
    labelref l;
    l.ok = true;
    l.label = "\"" + name + "\"";
    if (gotolabel(l, true)) inisubs();
    showdisplay();
    return;
  }
  if (const cmdrow* row = findxeq(name)) {
    bool off = std::string_view(row->name) == "OFF";
    xeqcommand(name);
    if (off) return;
    showdisplay();
    return;
  }
  std::string file = programfile(name);
  if (!file.empty()) {
    runprogramfile(name, file);
    return;
  }
  runlabel(name);
  showdisplay();
}

void xeqnumlabel() {
  startrun();
  afterrun(true);
}

void xeqalphalabel(const std::string& label) {
  store& t = db::templ;
  if (stepcount() == 0) {
    cs.existlabel = false;
    return;
  }
  int keep = pointerstep();
  if (keep == 0) keep = stepcount();
  int found = 0;
  for (int r : labelsteps()) {
    if (found) break;
    std::string s = steplinetext(r);
    if (begins(s, "LBL " + label) || begins(s, "lbl " + label) || s == "LBL \"" + label + "\"")
      found = r;
  }
  if (!found) {
    cs.existlabel = false;
    t.go(keep);
    return;
  }
  cs.existlabel = true;
  disptox();
  t.go(found);
  inisubs();
  startrun();
  // A run that failed keeps its message on show, or it would look like one
  // that succeeded.
  afterrun(cs.hayerror);
}

// EVAL: the alpha register run as XEQ of that name.
void eval41() {
  callerplace c;
  const std::uint64_t loads = programloads();
  // The name entry that XEQ ends, with nothing of a pending entry mixed in.
  const std::string alfa = cs.entrandoalfa;
  const bool asn = cs.inasn;
  cs.entrandoalfa = "NO";
  cs.inasn = false;
  cs.inlbl = cs.ingto = false;
  cs.inxeq = true;
  cs.displayx = "XEQ " + trim(stackget("alpha"));
  endxeq();
  cs.entrandoalfa = alfa;
  cs.inasn = asn;
  if (cs.prog && programloads() != loads) {
    // The program this step stood in is gone: the run ends once the loaded
    // one has run.
    cs.endprog = 1;
    db::select(db::templ);
    return;
  }
  c.back();
}

}  // namespace zelvan
