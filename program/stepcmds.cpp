// Step-level commands. Steps are found by their step number, which program
// memory keeps equal to the record number; a number that names no step
// (fractional, below 1, beyond the last) leaves program memory alone.
#include "program/stepcmds.h"

#include <cmath>
#include <string>

#include "state/calcstate.h"
#include "store/stores.h"
#include "base/textutil.h"
#include "operations/alphafns.h"
#include "operations/stack.h"
#include "state/programmemory.h"
#include "program/decodedsteps.h"

namespace zelvan {

namespace {

int linefield() { return db::program.fieldindex("line"); }
int stepfield() { return db::program.fieldindex("step"); }

// The record of the step numbered n, searched from the first step; 0 when
// there is none.
int stepnumbered(const decimal& x) {
  store& t = db::program;
  const int count = stepcount();
  if (!(x >= decimal(1) && x <= decimal(count)) || !x.isinteger()) return 0;
  const int sf = stepfield();
  const int r = int(x.toint());
  const double n = r;  // a step number as the store's number field holds it
  if (t.number_in(r, sf) == n) return r;
  for (int k = 1; k <= count; ++k)
    if (t.number_in(k, sf) == n) return k;
  return 0;
}

// A step number: only whole values name a step, so no arithmetic is done on it.
const decimal& xasstepnumber() { return stack_value(stack_register::x).number(); }

std::string alphatext() { return rtrim(alpha_stored()); }

}  // namespace

outcome store_alpha_in_step(const argument&) {
  callerplace c;
  std::string a = alphatext();
  if (!a.empty() && a.back() == '_') {
    a.pop_back();
    set_alpha_stored(a);
  }
  if (int r = stepnumbered(xasstepnumber())) {
    rewritestep(r, a);
  }
  c.back();
  return outcome::ok();
}

outcome recall_step_to_alpha(const argument&) {
  callerplace c;
  int r = stepnumbered(xasstepnumber());
  set_alpha_stored(r ? decodedstepat(r).text.substr(0, 24) : std::string());
  c.back();
  return outcome::ok();
}

outcome append_alpha_step(const argument&) {
  callerplace c;
  store& t = db::program;
  const int n = stepcount();
  t.appendblank();
  t.set_number(stepfield(), n + 1);
  t.set(linefield(), alphatext());
  progchanged();
  c.back();
  return outcome::ok();
}

outcome delete_step_x(const argument&) {
  callerplace c;
  store& t = db::program;
  if (int r = stepnumbered(xasstepnumber())) {
    t.go(r);
    deletesteps(1);
  }
  t.go(stepcount() + 1);
  c.back();
  return outcome::ok();
}

outcome insert_alpha_step(const argument&) {
  callerplace c;
  store& t = db::program;
  const decimal n = xasstepnumber();
  const int count = stepcount();
  const int li = linefield();
  const std::string a = alphatext();
  if (count == 0) {
    if (n <= decimal(0)) {
      t.appendblank();
      t.set_number(stepfield(), 1);
      t.set(li, a);
      t.go(1);
      progchanged();
    }
  } else if (int k = stepnumbered(n)) {
    t.appendblank();
    t.set_number(stepfield(), count + 1);
    for (int r = count; r >= k; --r) t.set_in(r + 1, li, t.raw_in(r, li));
    t.set_in(k, li, a);
    t.go(k);
    progchanged();
  }
  c.back();
  return outcome::ok();
}

}  // namespace zelvan
