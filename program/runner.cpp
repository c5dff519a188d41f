// The program runner. Each stored step is parsed once into the routine it
// runs and the values it needs; the parsed form is kept per record and
// reused as long as the record still holds the same text, so a loop costs
// a comparison of the step text and one call per step, whatever the size
// of program memory.
#include "program/runner.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <vector>

#include "state/calcstate.h"
#include "state/operation.h"
#include "base/host.h"
#include "state/commands.h"
#include "state/instance.h"
#include "store/stores.h"
#include "base/textutil.h"
#include "view/display.h"
#include "base/numformat.h"
#include "operations/numtext.h"
#include "operations/registers.h"
#include "operations/stack.h"
#include "state/programmemory.h"
#include "program/trace.h"
#include "program/xeqtable.h"

namespace zelvan {

namespace {

// What the loop does after a step.
enum class after : unsigned char {
  next,       // advance to the next step
  stay,       // do not advance (a new program was loaded on its step 1)
  stopnext,   // advance unless on the last step, then end the run
  stopstay,   // end the run with the pointer on this step
  stopafter,  // advance (past the end too), then end the run
};

struct parsed;
using stepfn = after (*)(const parsed&);

struct parsed {
  std::string src;       // the stored text this was made from
  bool valid = false;
  std::uint64_t version = 0;  // program memory as it was when parsed
  std::string prepared;  // the command text the routines read
  stepfn run = nullptr;
  routinefn routine = nullptr;
  rid proc = rid::none;
  argument arg;          // the step's parameter, decoded once
  std::string value;     // number: the X text; text step: the text; label
  bool append = false;
  bool numeric = false;
  bool indirect = false;
  bool offstop = false;
  bool promptstop = false;
  // The last jump of a direct GTO: from which step, in which program
  // memory, to which step. The same jump in unchanged memory lands on the
  // same step without a search.
  mutable std::uint64_t jumpversion = 0;
  mutable int jumpfrom = -1, jumpto = 0;
};

// A deque, so a step's entry stays put while a nested run (EVAL) adds more.
std::deque<parsed> g_cache;

// How a run ended, for the clean-up after the loop.
bool g_promptstop = false;
bool g_offstop = false;

// Set by a pause, so the run commits after it instead of 16 steps later.
bool g_paused = false;

void pausecount(std::int64_t count) {
  if (count <= 0) return;
  plat().pause_ns(count * 10);
  g_paused = true;
}

void showrunning() {
  cs.msgsent = cs.goose;
  cs.msgstatus = true;
}

void redrawrun() {
  showdisplay();
  plat().run_progress();
}

// --- alpha register text steps ------------------------------------------------

std::string alphatext() {
  return rtrim(db::stack.rawat(1, db::stack.fieldindex("alpha")));
}

void setalpha(const std::string& s) {
  db::stack.setat(1, db::stack.fieldindex("alpha"), s.substr(0, 24));
}

// The text between an opening quote at `from` and a closing quote that is
// the last character, at most 15 characters, blanks held as no-break spaces.
std::string quoted(const std::string& s, size_t from) {
  std::string t = from < s.size() ? s.substr(from) : "";
  if (!t.empty() && (t.back() == '"' || t.back() == '\'')) t.pop_back();
  t = t.substr(0, 15);
  for (char& c : t)
    if (c == ' ') c = '\xA0';
  return t;
}

after textstep(const parsed& p) {
  if (p.append)
    setalpha(alphatext() + p.value);
  else
    setalpha(p.value);
  return after::next;
}

// --- numbers -------------------------------------------------------------------

after numberstep(const parsed& p) {
  if (cs.disablestack != "SI") subestac();
  stackput("x", p.value);
  cs.disablestack = "NO";
  return after::next;
}

// --- routines --------------------------------------------------------------------

after callstep(const parsed& p) {
  if (p.routine)
    runroutine(p.proc, p.routine, p.arg);
  else
    callroutine(p.proc);
  return after::next;
}

after nothing(const parsed&) { return after::next; }

after badparameter(const parsed&) {
  seterror("NONEXISTENT");
  return after::next;
}

// --- flow --------------------------------------------------------------------------

labelref steplabel(const parsed& p) {
  if (p.indirect) return readlabel(p.src);
  labelref l;
  l.ok = true;
  l.numeric = p.numeric;
  l.label = p.value;
  return l;
}

// Where a GTO goes, as gotolabel finds it; false (with its message) when the
// label is nowhere.
bool jump(const parsed& p) {
  if (p.indirect) return gotolabel(steplabel(p));
  const int from = pointerstep();
  if (p.jumpversion == progversion() && p.jumpfrom == from) {
    db::templ.go(p.jumpto);
    return true;
  }
  if (!gotolabel(steplabel(p))) return false;
  // Read after the search, which may have found the index stale.
  p.jumpversion = progversion();
  p.jumpfrom = from;
  p.jumpto = pointerstep();
  return true;
}

after gtostep(const parsed& p) {
  tracewri();
  if (!jump(p)) {
    cs.skiptrace = true;
    return after::next;
  }
  if (!cs.viewstatus) {
    std::string base = cs.msgstatus ? cs.msgsent : cs.goose;
    base.insert(0, 1, ' ');
    cs.msgsent = base.size() > 14 ? cs.goose : base;
    cs.msgstatus = true;
  }
  pausecount(cs.delaygto);
  redrawrun();
  return after::next;
}

void pushreturn(int rec) {
  store& s = db::stack;
  s.gofirst();
  static const char* const f[] = {"sub1", "sub2", "sub3", "sub4", "sub5", "sub6"};
  for (int i = 5; i > 0; --i) s.setnum(f[i], s.num(f[i - 1]));
  s.setnum("sub1", rec);
}

int popreturn() {
  store& s = db::stack;
  s.gofirst();
  static const char* const f[] = {"sub1", "sub2", "sub3", "sub4", "sub5", "sub6"};
  double top = s.num("sub1");
  for (int i = 0; i < 5; ++i) s.setnum(f[i], s.num(f[i + 1]));
  s.setnum("sub6", 0);
  // Only a whole record number is an address; anything else ends the run.
  if (!(top >= 1 && top == std::floor(top) && top < 2e9)) return 0;
  return int(top);
}

after xeqstep(const parsed& p) {
  pushreturn(pointerstep());
  tracewri();
  if (!gotolabel(steplabel(p))) cs.skiptrace = true;
  return after::next;
}

after rtnstep(const parsed&) {
  tracewri();
  cs.retornar = popreturn();
  cs.skiptrace = true;
  if (cs.retornar == 0) return after::stopstay;
  // A return address that no longer names a step ends the run after the end.
  db::templ.go(cs.retornar);
  return after::next;
}

after stopstep(const parsed&) { return after::stopnext; }

after getkeystep(const parsed&) {
  cs.getkeynoprog = false;
  cs.ingetkey = true;
  plat().timer_start(timerid::getkey, 10000);
  showdisplay();
  return after::stopnext;
}

after offstep(const parsed&) {
  g_offstop = true;
  return after::stopnext;
}

after promptstep(const parsed&) {
  cs.expo_visible = false;
  g_promptstop = true;
  return after::stopafter;
}

after psestep(const parsed&) { pse(); return after::next; }

after cldstep(const parsed&) {
  cs.viewstatus = false;
  showrunning();
  pausecount(cs.delaycld);
  redrawrun();
  return after::next;
}

after getpstep(const parsed& p) {
  std::uint64_t before = progversion();
  int at = pointerstep();
  callstep(p);
  // Only a program that was really loaded starts on its step 1; a failed
  // GETP must not run itself again and again.
  if (progversion() != before || pointerstep() != at) return after::stay;
  return after::next;
}

after aviewstep(const parsed& p) {
  callstep(p);
  showdisplay();
  pausecount(cs.delayview);
  plat().run_progress();
  return after::next;
}

// --- parsing ---------------------------------------------------------------------

// The command text of a stored step: upper case, except that the last
// character of an LBL, GTO or XEQ step keeps its case (local labels a to e).
std::string preparestep(const std::string& raw) {
  std::string t = rtrim(raw);
  bool keeplast = begins(t, "LBL") || begins(t, "GTO") || begins(t, "XEQ");
  std::string u = upper(t);
  if (keeplast && !t.empty()) u.back() = t.back();
  return u;
}

// Whether anything follows the name of a parameter function.
bool hasparameter(const std::string& text, const char* name) {
  size_t n = std::string_view(name).size();
  return text.size() > n + 1 && !trim(text.substr(n)).empty();
}

void parse(parsed& p, const std::string& raw) {
  p = parsed{};
  p.src = raw;
  p.valid = true;
  p.prepared = preparestep(raw);
  const std::string& t = p.prepared;
  if (!t.empty() && isnumeric(t)) {
    p.run = numberstep;
    p.value = numberstepvalue(t);
    return;
  }
  if (begins(t, "\"|")) {
    p.run = textstep;
    p.append = true;
    p.value = quoted(t, 2);
    return;
  }
  if (begins(t, "^")) {
    p.run = textstep;
    std::string s = rtrim(t.substr(1)).substr(0, 15);
    p.value = rtrim(s);
    return;
  }
  if (begins(t, "\"") || begins(t, "'")) {
    p.run = textstep;
    p.value = quoted(t, 1);
    return;
  }
  if (begins(t, "->") || begins(t, ">-")) {
    p.run = textstep;
    p.append = true;
    if (t.size() > 2 && (t[2] == '"' || t[2] == '\''))
      p.value = quoted(t, 3);
    else
      p.value = t.substr(2, 15);
    return;
  }
  if (begins(t, ">\"")) {
    p.run = textstep;
    p.append = true;
    p.value = quoted(t, 2);
    return;
  }
  const cmdrow* row = matchstep(t);
  if (!row) {
    p.run = nothing;
    return;
  }
  bool needsparameter = row->flow == stepflow::call || row->flow == stepflow::aview;
  if (row->width > 0 && needsparameter && !hasparameter(t, row->name)) {
    p.run = badparameter;
    return;
  }
  switch (row->flow) {
    case stepflow::call:
    case stepflow::getp:
    case stepflow::aview:
      p.proc = row->progproc != rid::none ? row->progproc : row->proc;
      if (p.proc == rid::none) {
        p.run = nothing;
        return;
      }
      p.routine = routineof(p.proc);
      if (routineargument(p.proc) != argkind::none) p.arg = decodeargument(parameterof(p.prepared));
      p.run = row->flow == stepflow::getp ? getpstep : row->flow == stepflow::aview ? aviewstep : callstep;
      return;
    case stepflow::none:
    case stepflow::lbl:
      p.run = nothing;
      return;
    case stepflow::gto:
    case stepflow::xeq: {
      if (begins(t, "GTO.")) {
        // A step number is no label: such a step can never jump.
        p.run = badparameter;
        return;
      }
      // The label keeps the case it was keyed in, like the LBL it names.
      labelref l = readlabel(rtrim(raw));
      if (!l.ok) {
        p.run = badparameter;
        return;
      }
      std::string rest = upper(trim(raw.size() > 4 ? raw.substr(4) : ""));
      p.indirect = begins(rest, "IND");
      p.numeric = l.numeric;
      p.value = l.label;
      p.run = row->flow == stepflow::gto ? gtostep : xeqstep;
      return;
    }
    case stepflow::rtn: p.run = rtnstep; return;
    case stepflow::stop: p.run = stopstep; return;
    case stepflow::getkey: p.run = getkeystep; return;
    case stepflow::off: p.run = offstep; return;
    case stepflow::prompt:
      p.proc = rid::prprompt;
      p.run = promptstep;
      return;
    case stepflow::pse: p.run = psestep; return;
    case stepflow::cld: p.run = cldstep; return;
  }
  p.run = nothing;
}

const parsed& stepat(int rec, const std::string& raw) {
  if (rec >= int(g_cache.size())) g_cache.resize(rec + 64);
  parsed& p = g_cache[rec];
  if (!p.valid || p.src != raw) {
    // A step changed under the runner without a word (another instance):
    // labels may have moved too. Changes already announced need nothing.
    if (p.valid && p.version == progversion()) progchanged();
    parse(p, raw);
    p.version = progversion();
  }
  return p;
}

// --- counters ----------------------------------------------------------------------

// The counting below for a counter as programs keep them: not negative, at
// most five decimals, below 10^13. In whole units of 10^-5 every step is
// exact, as it is in decimal; false for any other value.
bool countwhole(const decimal& v, bool isg, decimal& nv, bool& skip) {
  if (!v.finite() || v.negative()) return false;
  char d[40];
  bool neg = false;
  int e = 0;
  const int n = v.digitsinto(d, neg, e);
  std::int64_t units = 0;  // v x 10^5
  if (n > 0) {
    if (e > 12 || n - 1 - e > 5) return false;
    for (int i = 0; i < n; ++i) units = units * 10 + (d[i] - '0');
    for (int p = e - n + 1 + 5; p > 0; --p) units *= 10;
  }
  const std::int64_t f = units % 100000, fff = f / 100;
  std::int64_t ii = f % 100;
  if (ii == 0) ii = 1;
  const std::int64_t next = isg ? units + ii * 100000 : units - ii * 100000;
  const std::int64_t counter = next / 100000;  // toward zero, as trunc()
  skip = isg ? counter > fff : counter <= fff;
  nv = decimal::make(next < 0, std::uint64_t(next < 0 ? -next : next), -5);
  return true;
}

void isgdse(bool isg) {
  regref r;
  if (!resolveaddress(cs.preslinea, 4, r, true)) return;
  const decimal v = refval(r);
  decimal whole;
  bool skip = false;
  if (countwhole(v, isg, whole, skip)) {
    std::string out;
    if (!resulttext(whole, form::shortened, out)) return seterror(koutofrange);
    refput(r, out);
    cs.disablestack = "NO";
    if (cs.prog && skip) skipnextstep();
    return;
  }
  // ccccc.fffii taken apart exactly: counter, final value, increment.
  const decimal a = v.abs();
  const decimal f = a.frac();
  const decimal w = f * decimal(1000);
  const decimal fff = w.trunc();
  decimal ii = ((w - fff) * decimal(100)).trunc();
  if (ii.iszero()) ii = decimal(1);
  decimal nv, counter;
  if (!v.negative()) {
    nv = isg ? v + ii : v - ii;
    counter = nv.trunc();
  } else {
    // A negative counter counts through zero like a positive one: the sign
    // belongs to ccccc, the fraction fffii keeps its digits.
    counter = -a.trunc() + (isg ? ii : -ii);
    nv = counter.negative() ? -(-counter + f) : counter + f;
  }
  std::string out;
  if (!resulttext(nv, form::shortened, out)) return seterror(koutofrange);
  refput(r, out);
  cs.disablestack = "NO";
  if (!cs.prog) return;
  if (isg ? counter > fff : counter <= fff) skipnextstep();
}

// --- the loop ----------------------------------------------------------------------

using clk = std::chrono::steady_clock;
clk::duration g_commitevery = std::chrono::milliseconds(10);

}  // namespace

void setcommitinterval(int ms) { g_commitevery = std::chrono::milliseconds(ms); }

std::string numberstepvalue(const std::string& text) {
  decimal v = decimal::read(text);
  // A number keyed beyond the range is held at the largest value, as keyed
  // entry holds it.
  if (!settle(v)) v = v.negative() ? -maxvalue() : maxvalue();
  return shorttext(v);
}

void skipnextstep() {
  tracewri();
  cs.skiptrace = true;
  db::templ.skip(1);
}

void startrun() {
  cs.run = "SI";
  showrunning();
  redrawrun();
  prog();
}

void prog() {
  // EVAL inside a program may start a run of its own; the outer run goes
  // on afterwards as it was.
  static int depth = 0;
  bool outerprompt = g_promptstop, outeroff = g_offstop;
  ++depth;
  store& t = db::templ;
  cs.endprog = 0;
  cs.hayerror = false;
  cs.prog = true;
  cs.viewstatus = false;
  g_promptstop = g_offstop = false;
  if (cs.run != "SI") t.gofirst();
  const int li = t.fieldindex("line");
  auto lastcommit = clk::now();
  int untilclock = 16;
  bool passedend = false;
  for (;;) {
    if (t.bof() || t.eof()) {
      passedend = true;
      break;
    }
    if (plat().escape_pressed()) cs.endprog = 1;
    if (cs.endprog == 1) break;
    db::select(t);
    const int rec = t.recno();
    const parsed& p = stepat(rec, t.raw(li));
    cs.preslinea = p.prepared;
    after a = p.run(p);
    tracewri();
    if (cs.hayerror) break;
    if (a == after::stopstay) break;
    if (a == after::stopnext) {
      t.skip(1);
      if (t.eof()) t.golast();
      break;
    }
    if (a == after::stopafter) {
      t.skip(1);
      break;
    }
    if (a == after::next) t.skip(1);
    if (cs.unsolopaso) {
      passedend = t.bof() || t.eof();
      break;
    }
    if (--untilclock <= 0 || g_paused) {
      untilclock = 16;
      g_paused = false;
      auto now = clk::now();
      if (now - lastcommit >= g_commitevery) {
        // A commit that fails, or another instance that keeps the stores
        // past the wait, stops the run with its message.
        if (!endop() || !startop()) break;
        lastcommit = now;
      }
    }
  }
  cs.prog = false;
  cs.unsolopaso = false;
  cs.skiptrace = false;
  if (g_promptstop) {
    prprompt();
  } else if (!g_offstop) {
    if (!cs.viewstatus) cs.msgstatus = false;
    showdisplay();
  }
  // Past the last step the window's refresh puts the pointer on it.
  if (passedend) db::select(t);
  db::commitop();
  db::beginop();
  if (g_offstop) {
    if (routinefn on = routineof(rid::key01)) runroutine(rid::key01, on, argument{});
  }
  if (--depth > 0) {
    cs.prog = true;
    g_promptstop = outerprompt;
    g_offstop = outeroff;
  }
}

void singlesst() {
  cs.unsolopaso = true;
  cs.run = "SI";
  showrunning();
  redrawrun();
  prog();
  afterrun(false);
}

void afterrun(bool keepview) {
  if (cs.promptstatus || (keepview && cs.viewstatus)) {
    cs.promptstatus = false;
    return;
  }
  cs.run = "NO";
  cs.msgstatus = false;
  showdisplay();
}

void prisg() { isgdse(true); }
void prdse() { isgdse(false); }

void prview() {
  regref r;
  if (!resolveaddress(cs.preslinea, 5, r, true)) return;
  cs.msgsent = trim(refget(r));
  cs.msgstatus = true;
  cs.viewstatus = true;
  showdisplay();
  if (cs.prog) {
    pausecount(cs.delayview);
    plat().run_progress();
  }
}

void prprompt() {
  std::string a = trim(alphatext());
  cs.msgsent = a;
  cs.msgstatus = true;
  cs.promptstatus = true;
  cs.viewstatus = false;
  if (a.size() <= 14) {
    showdisplay();
    return;
  }
  for (size_t i = 0; i + 14 <= a.size(); ++i) {
    cs.displayx = a.substr(i, 14);
    plat().run_progress();
    pausecount(10000000);
  }
}

void pse() {
  if (!cs.prog) return;
  if (!cs.viewstatus) {
    cs.msgstatus = false;
    redrawrun();
  }
  if (cs.psemiliseg > 0) {
    plat().pause_ns(std::int64_t(cs.psemiliseg) * 1000000);
    g_paused = true;
  }
  if (!cs.viewstatus) {
    showrunning();
    redrawrun();
  }
}

void prxeq() {
  pushreturn(pointerstep());
  gotolabel(readlabel(cs.preslinea));
}

void prrtn() {
  tracewri();
  cs.retornar = popreturn();
  cs.skiptrace = true;
  if (cs.retornar != 0) db::templ.go(cs.retornar);
}

void prentrax() {
  if (cs.disablestack != "SI") subestac();
  stackput("x", numberstepvalue(cs.preslinea));
  cs.disablestack = "NO";
}


}  // namespace zelvan
