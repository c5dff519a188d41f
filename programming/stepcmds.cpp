// Step-level commands. Steps are found by their step number, which program
// memory keeps equal to the record number; a number that names no step
// (fractional, below 1, beyond the last) leaves program memory alone.
#include "programming/stepcmds.h"

#include <cmath>
#include <string>

#include "core/calcstate.h"
#include "core/stores.h"
#include "core/textutil.h"
#include "functions/stack.h"
#include "programming/pmem.h"
#include "programming/progfiles.h"
#include "programming/xeq.h"

namespace zelvan {

namespace {

// The store and record that were current when a command was called. In a
// running program that is program memory on the calling step, so the run
// goes on after it; from the keyboard the pointer stays where the command
// left it.
struct callerplace {
  store* s = db::current();
  int rec = s ? s->recno() : 0;

  void back() const {
    if (!s) return;
    db::select(*s);
    if (s != &db::templ || cs.prog) {
      if (rec >= 1 && rec <= s->reccount())
        s->go(rec);
      else if (s == &db::templ)
        s->go(s->reccount() + 1);
    }
  }
};

int linefield() { return db::templ.fieldindex("line"); }
int stepfield() { return db::templ.fieldindex("step"); }

// The record of the step numbered n, searched from the first step; 0 when
// there is none.
int stepnumbered(double n) {
  store& t = db::templ;
  const int count = stepcount();
  if (!(n >= 1 && n <= count) || n != std::floor(n)) return 0;
  const int sf = stepfield();
  const int r = int(n);
  if (t.numat(r, sf) == n) return r;
  for (int k = 1; k <= count; ++k)
    if (t.numat(k, sf) == n) return k;
  return 0;
}

// A step number: only whole values name a step, so no arithmetic is done on it.
double xnumber() { return stackval("x").todouble(); }

std::string alphatext() { return rtrim(stackget("alpha")); }

}  // namespace

void poke() {
  callerplace c;
  std::string a = alphatext();
  if (!a.empty() && a.back() == '_') {
    a.pop_back();
    stackput("alpha", a);
  }
  if (int r = stepnumbered(xnumber())) {
    db::templ.setat(r, linefield(), a);
    progchanged();
  }
  c.back();
}

void peek() {
  callerplace c;
  int r = stepnumbered(xnumber());
  stackput("alpha", r ? steplinetext(r).substr(0, 24) : std::string());
  c.back();
}

void appstep() {
  callerplace c;
  store& t = db::templ;
  const int n = stepcount();
  t.appendblank();
  t.setnum(stepfield(), n + 1);
  t.set(linefield(), alphatext());
  progchanged();
  c.back();
}

void delstep() {
  callerplace c;
  store& t = db::templ;
  if (int r = stepnumbered(xnumber())) {
    t.go(r);
    deletesteps(1);
  }
  t.go(stepcount() + 1);
  c.back();
}

void insstep() {
  callerplace c;
  store& t = db::templ;
  const double n = xnumber();
  const int count = stepcount();
  const int li = linefield();
  const std::string a = alphatext();
  if (count == 0) {
    if (n <= 0) {
      t.appendblank();
      t.setnum(stepfield(), 1);
      t.set(li, a);
      t.go(1);
      progchanged();
    }
  } else if (int k = stepnumbered(n)) {
    t.appendblank();
    t.setnum(stepfield(), count + 1);
    for (int r = count; r >= k; --r) t.setat(r + 1, li, t.rawat(r, li));
    t.setat(k, li, a);
    t.go(k);
    progchanged();
  }
  c.back();
}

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
