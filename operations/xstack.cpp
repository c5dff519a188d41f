#include "operations/xstack.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "state/calcstate.h"
#include "base/host.h"
#include "state/commands.h"
#include "state/instance.h"
#include "store/stores.h"
#include "base/textutil.h"
#include "operations/flags.h"
#include "operations/stack.h"
#include "state/operation.h"

namespace zelvan {

namespace {

std::string levelname(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "st%02d", n);
  return buf;
}

// The X, Y, Z and T rows of column c (0 to 3).
std::string cell(const char* row, int c) { return c == 0 ? std::string(row) : row + std::to_string(c); }

const char* const krows[] = {"x", "y", "z", "t"};

void refresh2d() {
  if (cs.open[sidewindow::stack2d]) plat().window(sidewindow::stack2d, windowaction::refresh);
}

// ENTER> and SWAP> first end a number being keyed, as any function does.
void endtyping() {
  finishentry();
  cs.entrandonumero = "NO";
}

}  // namespace

bool setstacklevels(int levels) {
  store& s = db::stack;
  std::string err;
  if (!s.reopen(true, err)) {
    instancesmessage();
    return false;
  }
  int have = laststlevel();
  if (have < 4) have = 3;
  const int want = std::clamp(levels, 4, 100) - 1;
  // Extra levels are as wide as X, so that a value lifted into them keeps
  // all its characters.
  const int width = [&] {
    for (auto& f : s.fields())
      if (f.name == "x") return f.width;
    return 24;
  }();
  for (int n = have + 1; n <= want; ++n) s.addfield({levelname(n), fieldkind::text, width, 0}, "0");
  for (int n = have; n > want; --n) s.dropfield(levelname(n));
  cs.mystack = want + 1;
  if (!s.reopen(false, err)) {
    plat().message("The stack store: " + err);
    return false;
  }
  return true;
}

void setstack() {
  const decimal x = stackval("x");
  // A count within 4 to 100 whatever X holds; a value with no number in it
  // counts as the fewest levels.
  int levels = x.finite() ? int(std::clamp<long long>(x.floor().toint(), 0, 1000)) : 4;
  setstacklevels(levels);
}

void entercol() {
  endtyping();
  store& s = db::stack;
  s.gofirst();
  const int rows = cs.allstack ? 4 : 1;
  for (int r = 0; r < rows; ++r)
    for (int c = 3; c >= 1; --c) s.set(cell(krows[r], c), s.raw(cell(krows[r], c - 1)));
  refresh2d();
}

void swapcol() {
  endtyping();
  store& s = db::stack;
  s.gofirst();
  const int rows = cs.allstack ? 4 : 1;
  for (int r = 0; r < rows; ++r) {
    std::string a = s.raw(cell(krows[r], 0)), b = s.raw(cell(krows[r], 1));
    s.set(cell(krows[r], 0), b);
    s.set(cell(krows[r], 1), a);
  }
  refresh2d();
  if (cs.open[sidewindow::stack]) plat().window(sidewindow::stack, windowaction::refresh);
}

void allon() {
  cs.allstack = true;
  refresh2d();
}

void alloff() {
  cs.allstack = false;
  refresh2d();
}

void aon() {
  cs.alphamode = true;
  cs.rpnmode = false;
  setflag(48);
  cs.expo_visible = false;
  notealphaswitch();
  db::stack.gofirst();
  cs.displayx = rtrim(db::stack.raw("alpha"));
}

void aoff() {
  cs.alphamode = false;
  cs.rpnmode = true;
  cs.entrandoalfa = "NO";
  cs.anchoalfa = 0;
  clearflag(48);
  notealphaswitch();
  cs.expo_visible = cs.power == "ON" && !cs.prgmmode;
}

}  // namespace zelvan
