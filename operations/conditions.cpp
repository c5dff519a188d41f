#include "operations/conditions.h"

#include <string>

#include "state/calcstate.h"
#include "state/commands.h"
#include "store/stores.h"
#include "base/textutil.h"
#include "base/numformat.h"
#include "base/decimal.h"
#include "operations/stack.h"
#include "state/operation.h"

namespace zelvan {

namespace {

enum class rel { eq, ne, lt, le, gt, ge };

// The data register whose number is the value of Y; one that names no
// register reads as the empty text. Kept in this one place so it can follow
// the register layer.
std::string registerofy() {
  const decimal n = decimal::read(stackget("y"));
  if (n.negative() || !n.isinteger() || !(n < decimal(db::memoria.reccount()))) return "";
  return db::memoria.rawat(static_cast<int>(n.toint()) + 1, db::memoria.fieldindex("mem"));
}

bool ordered(rel r, const decimal& a, const decimal& b) {
  switch (r) {
    case rel::eq: return a == b;
    case rel::ne: return a != b;
    case rel::lt: return a < b;
    case rel::le: return a <= b;
    case rel::gt: return a > b;
    case rel::ge: return a >= b;
  }
  return false;
}

// X against `other`. The equality tests compare numbers when `numeric`,
// otherwise the trimmed texts exactly; "#" is the opposite of "=".
bool against(rel r, const std::string& x, const std::string& other, bool numeric) {
  if (r == rel::eq || r == rel::ne) {
    bool same = numeric ? decimal::read(x) == decimal::read(other) : trim(x) == trim(other);
    return same == (r == rel::eq);
  }
  return ordered(r, decimal::read(x), decimal::read(other));
}

bool withzero(rel r) { return ordered(r, decimal::read(stackget("x")), decimal(0)); }

bool withy(rel r, bool programform) {
  std::string x = stackget("x"), y = stackget("y");
  bool numeric = isnumeric(x) && (!programform || isnumeric(y));
  return against(r, x, y, numeric);
}

bool withregister(rel r, bool programform) {
  std::string x = stackget("x");
  bool numeric = isnumeric(x) && (!programform || isnumeric(stackget("y")));
  return against(r, x, registerofy(), numeric);
}

void answer(bool yes) {
  cs.msgsent = yes ? "YES" : "NO";
  cs.msgstatus = true;
  cs.disablestack = "NO";
}

// A false test leaves out the next program line: the test writes its own
// trace line, the runner's line after it is suppressed (the pointer no
// longer stands on the test), and the pointer moves one step on so the
// runner's advance passes over the next line.
void skipunless(bool yes) {
  if (!yes) requestskip();
}

}  // namespace

void txigual0() { answer(withzero(rel::eq)); }
void txdif0() { answer(withzero(rel::ne)); }
void txmenor0() { answer(withzero(rel::lt)); }
void txmenig0() { answer(withzero(rel::le)); }
void txmayor0() { answer(withzero(rel::gt)); }
void txigualy() { answer(withy(rel::eq, false)); }
void txdify() { answer(withy(rel::ne, false)); }
void txmenory() { answer(withy(rel::lt, false)); }
void txmenigy() { answer(withy(rel::le, false)); }
void txmayory() { answer(withy(rel::gt, false)); }
void txequalnn() { answer(withregister(rel::eq, false)); }
void txdifnn() { answer(withregister(rel::ne, false)); }
void txmenornn() { answer(withregister(rel::lt, false)); }
void txmeneqnn() { answer(withregister(rel::le, false)); }
void txmayornn() { answer(withregister(rel::gt, false)); }
void txmayeqnn() { answer(withregister(rel::ge, false)); }

void xigual0() { skipunless(withzero(rel::eq)); }
void xdif0() { skipunless(withzero(rel::ne)); }
void xmenor0() { skipunless(withzero(rel::lt)); }
void xmenigu0() { skipunless(withzero(rel::le)); }
void xmayor0() { skipunless(withzero(rel::gt)); }
void xigualy() { skipunless(withy(rel::eq, true)); }
void xdify() { skipunless(withy(rel::ne, true)); }
void xmenory() { skipunless(withy(rel::lt, true)); }
void xmeniguy() { skipunless(withy(rel::le, true)); }
void xmayory() { skipunless(withy(rel::gt, true)); }
void xequalnn() { skipunless(withregister(rel::eq, true)); }
void xdifnn() { skipunless(withregister(rel::ne, true)); }
void xmenornn() { skipunless(withregister(rel::lt, true)); }
void xmeneqnn() { skipunless(withregister(rel::le, true)); }
void xmayornn() { skipunless(withregister(rel::gt, true)); }
void xmayeqnn() { skipunless(withregister(rel::ge, true)); }


}  // namespace zelvan
