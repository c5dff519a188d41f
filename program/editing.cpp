// Program memory editing from the keyboard: the step display, deleting the
// step at the pointer, moving the pointer, GTO, DEL, CLP. The store work
// itself is state/programmemory.h's.
#include "program/editing.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "base/host.h"
#include "base/numformat.h"
#include "base/textutil.h"
#include "operations/registers.h"
#include "operations/stack.h"
#include "program/labels.h"
#include "state/calcstate.h"
#include "state/instance.h"
#include "state/programmemory.h"
#include "store/stores.h"

namespace zelvan {

namespace {

void movepointerto(int n) { movepointer(n >= 1 && n <= stepcount() ? n : 0); }

// The step count of GTO. and DEL, as keyed; an IND or stack form names none.
int countof(const argument& a) { return a.indirect || a.stack || a.number < 0 ? 0 : a.number; }

// The label a keyboard GTO or XEQ names: two digits, or IND and a register
// whose value names it (a number as two digits, anything else as it
// stands), or a name.
labelref keyedlabel(const argument& a) {
  const std::string& text = a.text;
  labelref l;
  l.ok = true;
  if (!a.indirect) {
    if (text.size() >= 2 && text[0] >= '0' && text[0] <= '9' && text[1] >= '0' && text[1] <= '9') {
      l.label = text.substr(0, 2);
      l.numeric = true;
    } else {
      l.label = trim(text).substr(0, 12);
    }
    return l;
  }
  std::string v;
  if (a.stack) {
    stack_register r;
    if (stack_register_of(a.stack, r)) v = stack_value(r).text();
  } else if (a.number >= 0) {
    if (a.number < regcount()) v = register_value(a.number).text();
  }
  if (is_number_text(v)) {
    char buf[24];
    const decimal billion(1000000000);
    const decimal n = decimal::read(v);
    long long w = n > billion ? billion.toint() : n < -billion ? -billion.toint() : n.toint();
    std::snprintf(buf, sizeof buf, "%02lld", w < 0 ? -w : w);
    l.label = buf;
    l.numeric = true;
  } else {
    // Alpha data names a global label (ASTO's quoted form without its
    // quotes and filling blanks).
    v = trim(v);
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = rtrim(v.substr(1, v.size() - 2));
    l.label = "\"" + v + "\"";
  }
  return l;
}

}  // namespace

void show_current_step() { cs.display_text = steptext(); }

void delete_current_step() {
  // At a step 00 there is nothing to delete; the pointer goes on to step 01.
  if (at_step_zero()) {
    movepointerto(currentprogramfirst());
    return;
  }
  deletesteps(1);
}

// SST and BST keep to the current program: past its END (or the last step
// of memory) comes its step 00, and before its step 01 the same step 00.
outcome step_forward(const argument&) {
  if (stepcount() == 0) {
    movepointerto(0);
  } else if (at_step_zero()) {
    movepointerto(currentprogramfirst());
  } else {
    const int k = pointerstep();
    if (k == programlastrecord(k))
      movetostepzero(k);
    else
      movepointerto(k + 1);
  }
  return outcome::ok();
}

outcome step_back(const argument&) {
  if (stepcount() == 0) {
    movepointerto(0);
  } else if (at_step_zero()) {
    movepointerto(programlastrecord(currentprogramfirst()));
  } else {
    const int k = pointerstep();
    if (k == programfirstrecord(k))
      movetostepzero(k);
    else
      movepointerto(k - 1);
  }
  return outcome::ok();
}

outcome go_to_label(const argument& label) {
  const labelref l = keyedlabel(label);
  const int r = findlabel(l.label, l.numeric);
  if (r == 0) return outcome::fail("NONEXISTENT");
  // Moving the pointer by hand abandons the calls that were pending.
  clear_return_stack();
  movepointer(r);
  return outcome::ok();
}

outcome go_to_step(const argument& step) {
  const int n = countof(step);
  clear_return_stack();
  if (stepcount() == 0) {
    movepointerto(0);
    return outcome::ok();
  }
  // Step numbers count inside the current program; past its last step the
  // pointer stops on it.
  const int first = currentprogramfirst(), last = programlastrecord(first);
  if (n == 0)
    movetostepzero(first);
  else
    movepointerto(std::min(first + n - 1, last));
  return outcome::ok();
}

outcome delete_steps(const argument& count) {
  if (stepcount() == 0) return outcome::ok();
  if (at_step_zero()) movepointerto(currentprogramfirst());
  const int k = pointerstep();
  // The deletion stops before the END that closes the program.
  int last = programlastrecord(k);
  if (isendstep(steplinetext(last))) --last;
  const int n = std::min(countof(count), last - k + 1);
  if (n > 0) deletesteps(n);
  return outcome::ok();
}

outcome clear_program(const argument&) {
  // The name comes from the ALPHA keys, as for XEQ; the end of the name
  // entry clears the program (clear_named_program).
  cs.display_text = "CLP _";
  cs.exponent_text = "";
  cs.in_xeq_prompt = true;
  cs.entering_parameter = true;
  return outcome::ok();
}

outcome clear_named_program(const std::string& name) {
  if (refusedwithinstances()) return outcome::ok();
  if (stepcount() == 0) return name.empty() ? outcome::ok() : outcome::fail("NONEXISTENT");
  int at = currentprogramfirst();
  if (!name.empty()) {
    at = firstlabel("\"" + name + "\"", false);
    if (at == 0) return outcome::fail("NONEXISTENT");
  }
  const int first = programfirstrecord(at), last = programlastrecord(at);
  const int count = last - first + 1;
  const int was = pointerstep();
  const bool inside = at_step_zero() ? currentprogramfirst() == first : was >= first && was <= last;
  movepointerto(first);
  deletesteps(count);
  // The pointer stays on its own step; from inside the cleared program it
  // goes to step 00 of the program that took its place.
  const int left = stepcount();
  if (left == 0)
    movepointerto(0);
  else if (inside)
    movetostepzero(std::min(first, left));
  else
    movepointerto(was > last ? was - count : was);
  if (cs.open[sidewindow::program]) current_host().window(sidewindow::program, windowaction::close);
  return outcome::ok();
}

outcome go_to_top(const argument&) {
  clear_return_stack();
  // The top of the program the pointer stands in. In the first program that
  // is step 00, before its first step, so the next step keyed is 01 and R/S
  // runs from 01. A later program has no step 00 of its own here (the END
  // before it would be run by R/S): the pointer goes onto its first step.
  int start, end;
  programbounds(pointerstep(), start, end);
  if (start > 1) {
    movepointerto(start);
  } else {
    // Begin-of-store: before the first step, where the window's refresh
    // leaves the pointer.
    db::program.go_first();
    db::program.skip(-1);
  }
  return outcome::ok();
}

}  // namespace zelvan
