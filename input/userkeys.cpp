// User key assignments. An assignment is a name in the key's `mapuser`
// record; a user-mode key runs it as a function, a prompt or a special
// action when the name is one of those below, and otherwise as a global
// label.
#include "input/userkeys.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unordered_set>

#include "state/calcstate.h"
#include "base/host.h"
#include "state/commands.h"
#include "state/instance.h"
#include "store/storefill.h"
#include "store/stores.h"
#include "base/textutil.h"
#include "base/textfiles.h"
#include "view/display.h"
#include "operations/alphafns.h"
#include "operations/stack.h"
#include "input/keys.h"
#include "input/numentry.h"
#include "input/prompts.h"
#include "state/programmemory.h"
#include "input/xeq.h"

namespace zelvan {

namespace fs = std::filesystem;

namespace {

// Compared exactly as written.
const std::vector<std::string> kexact = {"ALLON", "ALLOFF", "ENTER>", "SWAP>", "NULL", "+", "-", "*", "/"};

// Compared without regard to case: the prompts, the special actions, the
// functions and the plotter. Prompts and functions run as XEQ runs them
// (a prompt opens with the digits of its XEQ row).
const std::vector<std::string> kprompts = {
    "CAT", "CF",  "DSE", "ENG", "FC?C", "FC?",  "FIX",  "FS?C", "FS?", "ISG", "LBL", "RCL", "SCI",
    "SF",  "SIZE", "SREG", "ST+", "ST-", "ST*", "ST/", "ST^", "STO", "TONE", "VIEW", "X<>"};
const std::vector<std::string> kspecial = {"CL*", "CLD",  "PSE", "CLK12",   "CLK24", "CLKTD",
                                           "CLKT", "OFF", "RTN", "SECONDS", "RAND",  "SEED"};
const std::vector<std::string> kfunctions = {
    "1/X",    "10^X",   "ABS",     "ACOS",   "ADATE",  "ADV",    "ALENG",  "ANUM",   "APPCHR",
    "APPREC", "ARCLREC", "ARCL",   "AROT",   "ASHF",   "ASIN",   "ASTO",   "ATAN",   "ATIME24",
    "ATIME",  "ATOX",   "AVIEW",   "BEEP",   "BST",    "CHS",    "CLA",    "CLFLAGS", "CLFL",
    "CLKEYS", "CLLAST", "CLP",     "CLRGX",  "CLRG",   "CLST",   "CLS",    "CLX",    "COS",
    "CRFLAS", "CRFLD",  "D-R",     "DATE",   "DEC",    "DEG",    "DELCHR", "DELREC", "DMY",
    "ENTER^", "ENTER",  "E^X-1",   "E^X",    "FACT",   "FRC",    "GETP",   "GETREC", "GETRX",
    "GETR",   "GETSUB", "GETX",    "GRAD",   "HMS+",   "HMS-",   "HMS",    "HR",     "INT",
    "INSCHR", "INSREC", "LASTX",   "LN1+X",  "LN",     "LOG",    "MDY",    "MEAN",   "MOD",
    "OCT",    "PASN",   "P-R",     "%CH",    "%",      "PI",     "POSA",   "POSFL",  "PROMPT",
    "PRA",    "PRX",    "PRREGX",  "PRREG",  "PRSTK",  "PRS",    "PSIZE",  "PURFL",  "R^",
    "RUP",    "R-D",    "R-P",     "RAD",    "RCLPTA", "RCLPT",  "RDN",    "RESZFL", "RND",
    "SAVEP",  "SAVERX", "SAVER",   "SAVEX",  "SEEKPTA", "SEEKPT", "SDEV",  "S+",     "S-",
    "SIGN",   "SIN",    "SIZE?",   "SQRT",   "SREG?",  "TAN",    "TIME",   "XTOA",   "X=0?",
    "X#NN?",  "X#0?",   "X<=0?",   "X<0?",   "X<=NN?", "X<NN?",  "X>0?",   "X=Y?",   "X=NN?",
    "X#Y?",   "X<=Y?",  "X<Y?",    "X>Y?",   "X>=NN?", "X>NN?",  "X^2",    "X<>Y",   "X<>F",
    "Y^X"};
const std::vector<std::string> kplotter = {"DOT",      "PENCOLOR", "BACKCOLOR", "RGBBACK", "TEXT",
                                           "RGBPEN",   "FONTNAME", "FONTSIZE",  "LINE",    "BOX",
                                           "CIRCLE",   "ELLIPSE",  "WIDTH",     "CLEAR"};

bool among(const std::vector<std::string>& v, const std::string& s) {
  for (const std::string& n : v)
    if (n == s) return true;
  return false;
}

// What XEQ of the name does: the names that run a routine or open a prompt.
bool runsbyxeq(const std::string& u) {
  static const std::unordered_set<std::string> names = [] {
    std::unordered_set<std::string> r;
    for (auto* v : {&kprompts, &kfunctions, &kplotter}) r.insert(v->begin(), v->end());
    return r;
  }();
  return names.count(u) > 0;
}

store& keymap() { return db::user_keys; }

// The keys an assignment can go to: rows 1 to 8 without the shift key (the
// top row is the mode keys'). A code that names no such key is
// "KEYCODE ERR", whatever the store holds.
bool assignablecode(int code) { return code >= 11 && code != 31 && validkeycode(code); }

bool findkeyrecord(const std::string& code) {
  store& m = keymap();
  return m.locate([&] { return m.text("keycod") == code; });
}

// The parameter digits of a dictionary name, compared exactly; -1 when the
// dictionary does not hold it.
int dictionarywidth(const std::string& name) {
  store& d = db::function_dictionary;
  int kf = d.fieldindex("keycommand"), nf = d.fieldindex("nparameter");
  if (kf < 0) return -1;
  for (int r = 1, n = d.record_count(); r <= n; ++r)
    if (rtrim_view(d.raw_in(r, kf)) == name) return int(d.number_in(r, nf));
  return -1;
}

const fielddef* fieldof(store& s, const char* name) {
  int f = s.fieldindex(name);
  return f < 0 ? nullptr : &s.fields()[size_t(f)];
}

}  // namespace

const std::vector<std::string>& usernames() {
  static const std::vector<std::string> all = [] {
    std::vector<std::string> r;
    for (auto* v : {&kexact, &kprompts, &kspecial, &kfunctions, &kplotter}) r.insert(r.end(), v->begin(), v->end());
    return r;
  }();
  return all;
}

void open_assign_prompt() {
  cs.display_text = "ASN _";
  cs.exponent_text = "";
  cs.in_xeq_prompt = true;
  cs.in_asn_prompt = true;
  cs.entering_parameter = true;
}

void assign_to_pressed_key(int code) {
  char two[8];
  std::snprintf(two, sizeof two, "%02d", code);
  const std::string c = (cs.shift_pending ? "-" : "") + std::string(two);
  const std::string base = rtrim(cs.message_text);
  const std::string msg = base.size() < 5 ? base + " NULL " + c : base + " " + c;
  cs.message_text = msg;
  cs.message_shown = true;
  holdrightend(msg);
  showdisplay();
  current_host().redraw();
  pause_for_count(cs.command_pause);
  std::string name = msg.size() > 4 + c.size() ? trim(msg.substr(4, msg.size() - 4 - c.size())) : "";
  if (name.empty()) name = "NULL";
  cs.in_asn_prompt = false;
  cs.message_shown = false;
  cs.shift_pending = false;
  if (assignablecode(code) && findkeyrecord(c))
    keymap().set("keyproc", name);
  else
    actonoutcome(routine_id::none, outcome::fail("KEYCODE ERR"));
  showdisplay();
}

outcome assign_key_from_alpha(const argument&) {
  const decimal v = stack_value(stack_register::x).number();
  if (!(v.abs() < decimal(100))) return outcome::fail("KEYCODE ERR");
  const long long k = v.toint();
  const std::string code = std::to_string(k);
  if (!assignablecode(int(k < 0 ? -k : k)) || !findkeyrecord(code)) return outcome::fail("KEYCODE ERR");
  const std::string name = trim(alpha_stored());
  keymap().set("keyproc", name.empty() ? "NULL" : name);
  return outcome::ok();
}

void run_key_assignment(const std::string& code) {
  cs.key_was_assigned = false;
  if (!findkeyrecord(code)) return;
  const std::string name = rtrim(keymap().raw("keyproc"));
  if (name.empty() || name == "NULL") return;
  cs.key_was_assigned = true;
  const std::string u = to_upper(name);
  if (among(kexact, name)) {
    run_xeq_name(name);
  } else if (u == "OFF") {
    cs.in_xeq_prompt = false;
    if (keyhandler h = getkeyhandler(1)) h();
    return;
  } else if (among(kspecial, u) || runsbyxeq(u)) {
    // The special actions are XEQ's too (CLD and PSE do nothing from a key).
    run_xeq_name(u);
  } else {
    // A global label; when there is none nothing happens, and the key's own
    // function does not run either.
    run_label_of_key("\"" + name + "\"");
  }
  showdisplay();
  current_host().redraw();
}

void insert_assigned_step() {
  const std::string name = rtrim(keymap().raw("keyproc"));
  if (name.empty() || name == "NULL") return;
  const int width = dictionarywidth(name);
  if (width < 0)
    insertstep("XEQ \"" + name + "\"");
  else if (width == 0)
    insertstep(name);
  else
    open_prompt(name, width);
}

outcome clear_key_assignments(const argument&) {
  store& m = keymap();
  const int f = m.fieldindex("keyproc");
  for (int r = 1, n = m.record_count(); r <= n; ++r) m.set_in(r, f, "NULL");
  m.go_first();
  return outcome::ok();
}

bool save_key_assignments(const std::string& path, std::string& err) {
  return keymap().copyto(path, fileform::fixed, err, {"keycod", "keyproc"});
}

bool load_key_assignments(const std::string& path, std::string& err) {
  if (refusedwithinstances()) {
    err.clear();
    return false;
  }
  store& m = keymap();
  const fielddef* kc = fieldof(m, "keycod");
  const fielddef* kp = fieldof(m, "keyproc");
  if (!kc || !kp) {
    err = "the key map has no keycod or keyproc field";
    return false;
  }
  std::string data;
  if (!readwholefile(path, data, err)) return false;
  const size_t w1 = size_t(kc->width), w2 = size_t(kp->width);
  std::vector<std::pair<std::string, std::string>> rows;
  int n = 0;
  for (std::string l : filelines(data)) {
    ++n;
    if (l.empty()) continue;
    const std::string where = path + ": line " + std::to_string(n);
    bool bad = rtrim_view(l).size() > w1 + w2;
    for (char ch : l) bad = bad || static_cast<unsigned char>(ch) < 32;
    std::string code = trim(l.substr(0, w1));
    std::string routine_name = l.size() > w1 ? trim(l.substr(w1)) : "";
    if (bad || code.empty()) {
      err = where + " is not a key code and a name";
      return false;
    }
    rows.emplace_back(code, routine_name.empty() ? "NULL" : routine_name);
  }
  const int ci = m.fieldindex("keycod"), pi = m.fieldindex("keyproc");
  std::vector<std::vector<std::string>> byfield;
  for (auto& [code, routine_name] : rows) {
    std::vector<std::string> v(size_t(m.fieldcount()));
    v[size_t(ci)] = code;
    v[size_t(pi)] = routine_name;
    byfield.push_back(std::move(v));
  }
  return refill(m, byfield, err);
}

}  // namespace zelvan
