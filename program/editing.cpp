// Program memory editing from the keyboard: the step display, inserting and
// deleting steps, moving the pointer, GTO, DEL, CLP. The store work itself
// is programming/pmem.h's.
#include "program/editing.h"

#include <cctype>

#include "state/calcstate.h"
#include "base/host.h"
#include "state/instance.h"
#include "store/stores.h"
#include "base/textutil.h"
#include "base/numformat.h"
#include "operations/stack.h"
#include "state/programmemory.h"

namespace zelvan {

namespace {

// The number of the digits after `head` in preslinea («GTO. 012», «DEL 005»).
int digitsafter(size_t head) {
  const std::string& p = cs.preslinea;
  if (p.size() <= head) return 0;
  return int(std::min(val(p.substr(head)), 1e6));
}

void gostep(int n) {
  store& t = db::templ;
  if (n >= 1 && n <= stepcount())
    t.go(n);
  else
    t.go(stepcount() + 1);  // end-of-store: before the first step
}

}  // namespace

void poneprg() { cs.displayx = steptext(); }

std::string sigpaso() { return stepnumber(pointerstep() + 1) + " "; }

void insertapaso(const std::string& text) { insertstep(text); }

void eliminapaso() {
  if (pointerstep() == 0) {
    gostep(1);
    return;
  }
  deletesteps(1);
}

void sst() {
  const int k = pointerstep(), n = stepcount();
  gostep(n == 0 ? 0 : (k == 0 || k >= n) ? 1 : k + 1);
}

void bst() {
  const int k = pointerstep(), n = stepcount();
  gostep(k > 1 ? k - 1 : n);
}

void prgto() {
  // The label from the 5th character: two digits, IND and a register, or a
  // name.
  const std::string& p = cs.preslinea;
  std::string rest = p.size() > 4 ? p.substr(4) : "";
  std::string label;
  bool numeric = false;
  if (rest.size() >= 2 && std::isdigit((unsigned char)rest[0]) && std::isdigit((unsigned char)rest[1])) {
    label = rest.substr(0, 2);
    numeric = true;
  } else if (begins(rest, "IND")) {
    std::string a = trim(rest.substr(3));
    std::string v;
    if (!a.empty() && std::isdigit((unsigned char)a[0])) {
      int r = int(val(a));
      if (r + 1 <= db::memoria.reccount()) v = db::memoria.rawat(r + 1, db::memoria.fieldindex("mem"));
    } else if (!a.empty() && std::string("XYZTLMNOP").find(a[0]) != std::string::npos) {
      const char f[2] = {char(std::tolower((unsigned char)a[0])), 0};
      v = stackget(f);
    }
    if (isnumeric(v)) {
      char buf[24];
      long long w = (long long)std::min(std::max(val(v), -1e9), 1e9);
      std::snprintf(buf, sizeof buf, "%02lld", w < 0 ? -w : w);
      label = buf;
      numeric = true;
    } else {
      label = trim(v);
    }
  } else {
    label = trim(rest).substr(0, 12);
  }
  int r = findlabel(label, numeric);
  if (r == 0) {
    seterror("NONEXISTENT");
    return;
  }
  // Moving the pointer by hand abandons the calls that were pending.
  inisubs();
  db::templ.go(r);
}

void prgtodot() {
  int n = digitsafter(5);
  int count = stepcount();
  inisubs();
  gostep(n >= 1 && n <= count ? n : count);
}

void delsteps() {
  int n = digitsafter(4);
  if (pointerstep() == 0) gostep(1);
  deletesteps(n);
}

void clp() {
  if (refusedwithinstances()) return;
  replaceprogram({});
  if (cs.open[sidewindow::program]) plat().window(sidewindow::program, windowaction::close);
  gostep(0);
}

void rtn() {
  inisubs();
  gostep(1);
}

}  // namespace zelvan
