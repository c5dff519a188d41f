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
#include "operations/alphafns.h"
#include "operations/stack.h"
#include "operations/tones.h"
#include "input/getkey.h"
#include "input/keys.h"
#include "input/numentry.h"
#include "input/prompts.h"
#include "state/programmemory.h"
#include "program/progfiles.h"
#include "program/runner.h"
#include "program/labels.h"
#include "program/editing.h"
#include "program/xeqtable.h"

namespace zelvan {

namespace fs = std::filesystem;

namespace {

void closenameprompt() {
  cs.entering_parameter = false;
  cs.in_xeq_prompt = cs.in_lbl_prompt = cs.in_gto_prompt = false;
}

void leavealphamode() {
  cs.entering_number = false;
  cs.entering_alpha = false;
  cs.alpha_keyed_chars = 0;
  set_alpha_mode(false);
}

// The parameter width the dictionary gives a name recorded as a bare step;
// -1 when the dictionary does not hold it.
int dictionarywidth(const std::string& name) {
  store& d = db::function_dictionary;
  int kf = d.fieldindex("keycommand"), nf = d.fieldindex("nparameter");
  if (kf < 0) return -1;
  int n = d.record_count();
  std::string_view want = rtrim_view(name);
  for (int r = 1; r <= n; ++r)
    if (rtrim_view(d.raw_in(r, kf)) == want) return int(d.number_in(r, nf));
  return -1;
}

// The names that work on program memory or the calculator itself rather
// than on data: keyed in program mode they act at once, as on the HP-41.
bool programmable(const std::string& name) {
  static const char* const kimmediate[] = {"CLP", "DEL", "SIZE", "PACK", "CAT"};
  for (const char* n : kimmediate)
    if (name == n) return false;
  return true;
}

bool islocalletter(const std::string& name) {
  return name.size() == 1 && std::string_view("ABCDEFGHIJabcde").find(name[0]) != std::string_view::npos;
}

// Program mode: the name becomes a step after the current one.
void recordnameasstep(const std::string& name, bool xeq, bool lbl) {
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
    cs.xeq_awaits_parameter = true;
    continue_prompt(name + " ", width);
  }
}

void runprogramfilebyname(const std::string& name, const std::string& path) {
  if (refusedwithinstances()) {
    leavealphamode();
    closenameprompt();
    return;
  }
  std::string err;
  if (!loadprogram(path, err)) {
    actonoutcome(routine_id::none, outcome::fail("FILE ERROR"));
    closenameprompt();
    return;
  }
  if (cs.open[sidewindow::program]) current_host().window(sidewindow::program, windowaction::close);
  // Return addresses into the program that was replaced mean nothing now.
  clear_return_stack();
  leavealphamode();
  closenameprompt();
  cs.program_file_name = name;
  start_run();
  finish_keyboard_run(true);
}

// XEQ of a label by name from the keyboard. A one-character name is a
// global label first (LBL "W"), else the local label of that letter. The run
// starts with no pending returns and leaves the pointer where it stopped.
void runglobalorlocallabel(const std::string& name) {
  labelref l;
  l.ok = true;
  l.label = "\"" + name + "\"";
  closenameprompt();
  if (name.size() == 1 && findlabel(l.label, false) == 0) l.label = name;
  if (!gotolabel(l)) return;
  clear_return_stack();
  runroutine(routine_id::run_from_label, run_from_label, argument{});
}

std::mt19937_64& generator() {
  static std::mt19937_64 g{std::random_device{}()};
  return g;
}

// The next number of the generator into X; the stack is lifted whatever the
// lift (the command table enables it afterwards).
void putrandomnumber() {
  // Ten random decimals, as the calculator's numbers have.
  std::uniform_int_distribution<std::uint64_t> u(0, 9999999999ULL);
  lift_stack();
  set_stack_text(stack_register::x, fixedtext(decimal::make(false, u(generator()), -10)));
}

}  // namespace

outcome seed_random(const argument&) {
  // The seed is the value's own digits and exponent.
  const decimal::parts p = stack_value(stack_register::x).number().digits();
  const std::string key = (p.negative ? "-" : "") + p.digits + "E" + std::to_string(p.exponent10);
  generator().seed(std::hash<std::string>{}(key));
  putrandomnumber();
  return outcome::ok();
}

outcome random_number(const argument&) {
  putrandomnumber();
  return outcome::ok();
}

outcome start_exponent(const argument&) {
  cs.entering_parameter = false;
  cs.entering_number = false;
  cs.keyed_chars = 0;
  type_number_key("E");
  return outcome::ok();
}

bool run_xeq_name(const std::string& name) {
  const command_row* row = find_xeq_name(name);
  if (!row) return false;
  std::string n = row->name;
  cs.command_text = n;
  if (n == "ARCL" || n == "ASTO") {
    cs.display_text = n + " ";
    cs.exponent_text = "";
    cs.in_asto_arcl_prompt = true;
    start_parameter_digits(2);
    return true;
  }
  if (row->parameter_digits > 0) {
    open_prompt(n, row->parameter_digits);
    return true;
  }
  if (n == "LIST") {
    // LIST _ _ _ asks for its count from the keyboard; as a program step it
    // takes X, so it stays a bare step in programs and .raw files.
    open_prompt(n, 3);
    return true;
  }
  cs.entering_parameter = false;
  if (n == "AON") {
    callroutine(routine_id::alpha_mode_on);
    cs.alpha_switched_on = true;
  } else if (n == "OFF") {
    closenameprompt();
    if (keyhandler h = getkeyhandler(1)) h();
  } else if (n == "GETKEY") {
    cs.getkey_from_keyboard = true;
    runroutine(routine_id::wait_for_key, wait_for_key, argument{});
  } else if (row->keyboard_routine != routine_id::none) {
    callroutine(row->keyboard_routine);
  }
  return true;
}

std::string programfile(const std::string& name) {
  // Only a plain file name: nothing that could lead out of the two folders.
  if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\:") != std::string::npos)
    return "";
  for (char c : name)
    if (static_cast<unsigned char>(c) < 32) return "";
  std::string want = to_upper(latin1_to_utf8(name)) + ".PRG";
  for (const std::string& dir : {workfolder(), working_path("programs")}) {
    std::string found = findinfolder(dir, want);
    if (found.empty()) continue;
    // A link that leads out of the folder is no program of this folder.
    std::string file = fileinside(dir, fs::path(found).filename().string());
    if (!file.empty()) return file;
  }
  return "";
}

void finish_name_entry() {
  std::string d = (cs.entering_alpha ? cs.alpha_scrolled_out : std::string()) + cs.display_text;
  while (!d.empty() && d.back() == '_') d.pop_back();
  if (program_mode()) {
    // The step number in front, when the alpha entry left it there.
    size_t k = 0;
    while (k < d.size() && d[k] >= '0' && d[k] <= '9') ++k;
    if (k > 0 && k < d.size() && d[k] == ' ') d.erase(0, k + 1);
  }
  if (cs.in_xeq_prompt && !cs.in_asn_prompt && begins_with(d, "CLP")) {
    // CLP acts at once in program mode too; no name clears the current
    // program.
    closenameprompt();
    cs.keyed_chars = cs.mantissa_digits = 0;
    const std::string name = d.size() > 4 ? rtrim(d.substr(4)) : "";
    actonoutcome(routine_id::clear_program, clear_named_program(name));
    defaultstatus();
    showdisplay();
    return;
  }
  if (d.size() < 5 && !cs.in_asn_prompt) {
    closenameprompt();
    showdisplay();
    return;
  }
  if (cs.in_asn_prompt) {
    cs.message_text = rtrim(d);
    cs.message_shown = true;
    holdrightend(cs.message_text);
    cs.entering_parameter = false;
    cs.in_xeq_prompt = false;
    return;
  }
  bool xeq = cs.in_xeq_prompt, lbl = cs.in_lbl_prompt, gto = cs.in_gto_prompt;
  cs.in_xeq_prompt = cs.in_lbl_prompt = cs.in_gto_prompt = false;
  cs.keyed_chars = cs.mantissa_digits = 0;
  // GTO . and a name moves the pointer to that global label, searched from
  // the top, in program mode as in run mode: it is never a step.
  const bool gtodot = gto && begins_with(d, "GTO.");
  if (program_mode() && !gtodot) {
    size_t b = d.find(' ');
    std::string name = rtrim(b == std::string::npos ? "" : d.substr(b + 1));
    cs.entering_parameter = false;
    if (xeq && !programmable(name)) {
      // Keyed by name in program mode, these act at once and record
      // nothing (a name with a parameter opens its prompt first).
      run_xeq_name(name);
      showdisplay();
      return;
    }
    recordnameasstep(name, xeq, lbl);
    if (!cs.xeq_awaits_parameter) showdisplay();
    else cs.display_text = steptext();
    return;
  }
  std::string name = rtrim(d.substr(gtodot ? std::min(d.size(), size_t(5)) : 4));
  if (lbl) {
    defaultstatus();
    showdisplay();
    return;
  }
  if (gto) {
    cs.entering_parameter = false;
    labelref l;
    l.ok = true;
    l.label = "\"" + name + "\"";
    if (gotolabel(l, true)) clear_return_stack();
    showdisplay();
    return;
  }
  // Program memory is searched before the functions: a program named as a
  // function runs instead of it.
  if (!name.empty() && findlabel("\"" + name + "\"", false) != 0) {
    runglobalorlocallabel(name);
    showdisplay();
    return;
  }
  if (const command_row* row = find_xeq_name(name)) {
    bool off = std::string_view(row->name) == "OFF";
    run_xeq_name(name);
    if (off) return;
    showdisplay();
    return;
  }
  std::string file = programfile(name);
  if (!file.empty()) {
    runprogramfilebyname(name, file);
    return;
  }
  runglobalorlocallabel(name);
  showdisplay();
}

outcome run_from_label(const argument&) {
  start_run();
  finish_keyboard_run(true);
  return outcome::ok();
}

void run_label_of_key(const std::string& label) {
  store& t = db::program;
  if (stepcount() == 0) {
    cs.local_label_found = false;
    return;
  }
  int keep = pointerstep();
  if (keep == 0) keep = stepcount();
  int found = 0;
  for (int r : labelsteps()) {
    if (found) break;
    const std::string& s = decodedstepat(r).text;
    if (begins_with(s, "LBL " + label) || begins_with(s, "lbl " + label) || s == "LBL \"" + label + "\"")
      found = r;
  }
  if (!found) {
    cs.local_label_found = false;
    t.go(keep);
    return;
  }
  cs.local_label_found = true;
  end_number_entry();
  t.go(found);
  clear_return_stack();
  start_run();
  // A run that failed keeps its message on show, or it would look like one
  // that succeeded.
  finish_keyboard_run(cs.operation_failed);
}

// EVAL: the alpha register run as XEQ of that name.
outcome evaluate_alpha(const argument&) {
  callerplace c;
  const std::uint64_t loads = programloads();
  // The name entry that XEQ ends, with nothing of a pending entry mixed in.
  const bool alphaentry = cs.entering_alpha;
  const bool assignwaiting = cs.in_asn_prompt;
  cs.entering_alpha = false;
  cs.in_asn_prompt = false;
  cs.in_lbl_prompt = cs.in_gto_prompt = false;
  cs.in_xeq_prompt = true;
  cs.display_text = "XEQ " + trim(alpha_stored());
  finish_name_entry();
  cs.entering_alpha = alphaentry;
  cs.in_asn_prompt = assignwaiting;
  if (cs.runner_active && programloads() != loads) {
    // The program this step stood in is gone: the run ends once the loaded
    // one has run.
    db::select(db::program);
    return outcome::stoprun();
  }
  c.back();
  return outcome::ok();
}

}  // namespace zelvan
