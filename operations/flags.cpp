#include "operations/flags.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "state/calcstate.h"
#include "state/commands.h"
#include "store/stores.h"
#include "base/numformat.h"
#include "operations/registers.h"
#include "operations/stack.h"
#include "state/operation.h"

namespace zelvan {

namespace {

// Written without moving the flag store's cursor, so whatever store and
// record the caller works on stay as they were.
void writeflag(int n, int status) {
  store& f = db::flags;
  if (n >= 0 && n < f.reccount()) f.setnumat(n + 1, f.fieldindex("status"), status);
}

}  // namespace

void setflag(int n) { writeflag(n, 1); }
void clearflag(int n) { writeflag(n, 0); }

bool flagset(int n) {
  store& f = db::flags;
  int fi = f.fieldindex("status");
  return n >= 0 && n < f.reccount() && f.numat(n + 1, fi) != 0;
}

namespace {
unsigned g_alphaswitches = 0;
}  // namespace

unsigned alphaswitches() { return g_alphaswitches; }
void notealphaswitch() { ++g_alphaswitches; }

int backcolflags(int n) {
  const int white = 255 + 256 * 255 + 65536 * 255;
  if (!cs.flgactivecolor || !flagset(n)) return white;
  int r, g, b;
  char tail;
  if (std::sscanf(cs.bckflgcolor.c_str(), " %d , %d , %d %c", &r, &g, &b, &tail) != 3) return white;
  if (r < 0 || r > 255 || g < 0 || g > 255 || b < 0 || b > 255) return white;
  return r + 256 * g + 65536 * b;
}

namespace {

// The flag number of «SF 05», «FS? IND 12», «FC?C IND X»: the parameter
// starts after the word and one blank. A number that names no flag record,
// alpha data reached through IND, and a bare stack letter give no flag.
bool flagnumber(size_t pos, const char* indletters, int& n) {
  double v = 0;
  char letter = 0;
  if (resolvevalue(cs.preslinea, pos, indletters, v, letter) == paramkind::number && v >= 0 &&
      v == std::floor(v) && v < double(db::flags.reccount())) {
    n = int(v);
    return true;
  }
  seterror("NONEXISTENT");
  return false;
}

// SF and CF take IND with any of the nine stack letters, the tests with X,
// Y, Z, T and L only.
const char* const ktestletters = "XYZTL";

void modeflag(int n, bool on) {
  if (n == kflaguser) {
    cs.usermode = on;
  } else if (n == kflagalpha) {
    cs.alphamode = on;
    cs.rpnmode = !on;
    notealphaswitch();
  }
}

enum class testkind { fs, fc, fsc, fcc };

size_t testpos(testkind k) { return k == testkind::fs || k == testkind::fc ? 4 : 5; }

// Decides a test and clears the flag for the clearing forms. False when the
// flag number names nothing (the message is on show then).
bool flagtest(testkind k, bool& yes) {
  int n;
  if (!flagnumber(testpos(k), ktestletters, n)) return false;
  bool set = flagset(n);
  yes = (k == testkind::fs || k == testkind::fsc) ? set : !set;
  if (k == testkind::fsc || k == testkind::fcc) clearflag(n);
  return true;
}

void keytest(testkind k) {
  bool yes;
  if (!flagtest(k, yes)) return;
  cs.msgsent = yes ? "YES" : "NO";
  cs.msgstatus = true;
  cs.disablestack = "NO";
}

// A false test in a program passes over the next step: it records its own
// trace line, the runner records none for the step left out, and the
// pointer moves on one step here so the runner's advance passes over it.
void programtest(testkind k) {
  bool yes;
  if (!flagtest(k, yes)) return;
  if (!yes) requestskip();
}

}  // namespace

void prsf() {
  int n;
  if (!flagnumber(3, kstackletters, n)) return;
  setflag(n);
  modeflag(n, true);
  cs.disablestack = "NO";
}

void prcf() {
  int n;
  if (!flagnumber(3, kstackletters, n)) return;
  clearflag(n);
  modeflag(n, false);
  cs.disablestack = "NO";
}

void keyisfs() { keytest(testkind::fs); }
void keyisfc() { keytest(testkind::fc); }
void keyisfsc() { keytest(testkind::fsc); }
void keyisfcc() { keytest(testkind::fcc); }
void prisfs() { programtest(testkind::fs); }
void prisfc() { programtest(testkind::fc); }
void prisfsc() { programtest(testkind::fsc); }
void prisfcc() { programtest(testkind::fcc); }

void clflags() {
  store& f = db::flags;
  int fi = f.fieldindex("status");
  for (int r = 1; r <= f.reccount(); ++r) f.setnumat(r, fi, 0);
  f.gofirst();
}

void xswapf() {
  store& s = db::stack;
  int fx = s.fieldindex("x");
  double k = std::fabs(std::trunc(val(s.rawat(1, fx))));
  if (!(k <= 255)) {
    seterror(cs.mierrmsg);
    return;
  }
  int bits = int(k), old = 0;
  for (int i = 0; i < 8; ++i)
    if (flagset(i)) old |= 1 << i;
  s.setat(1, fx, std::to_string(old));
  for (int i = 0; i < 8; ++i) writeflag(i, (bits >> i) & 1);
  cs.disablestack = "NO";
}


}  // namespace zelvan
