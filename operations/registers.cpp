#include "operations/registers.h"

#include <cmath>
#include <cstring>

#include "state/calcstate.h"
#include "base/host.h"
#include "state/commands.h"
#include "state/instance.h"
#include "store/stores.h"
#include "base/textutil.h"
#include "base/numformat.h"
#include "operations/numtext.h"
#include "operations/stack.h"

namespace zelvan {

namespace {

const char* const knonexistent = "NONEXISTENT";

bool isstackletter(char c, const char* letters) {
  return c != '\0' && std::strchr(letters, c) != nullptr;
}

std::string stackfieldof(char letter) { return std::string(1, char(letter - 'A' + 'a')); }

std::string stackraw(const std::string& field) {
  store& s = db::stack;
  return s.rawat(1, s.fieldindex(field));
}

fieldref fmem(db::memoria, "mem"), fxreg(db::stack, "x");

// The data registers' own column is read on every RCL, STO and ISG.
int regfield(const std::string& field) {
  return field == "mem" ? fmem.index() : db::memoria.fieldindex(field);
}

const std::string& regraw(int reg, const std::string& field) {
  return db::memoria.rawat(reg + 1, regfield(field));
}

// A register value taken as an address: blanks (a register emptied by the
// register window) read as 0, alpha data gives no address at all.
bool addressvalue(const std::string& text, double& v) {
  std::string t = trim(text);
  if (t.empty()) {
    v = 0;
    return true;
  }
  if (!isnumeric(t)) return false;
  v = val(t);
  return std::isfinite(v);
}

bool wholeregister(double a) {
  return a >= 0 && a == std::floor(a) && a < double(regcount());
}

// The text of X as STO and RCL keep it: numbers without the trailing zeros
// of their fraction, alpha data as it is.
std::string storedform(const std::string& text) {
  std::string t = trim(text);
  return isnumeric(t) ? quitaceros(t) : t;
}

std::string xraw() { return stackraw("x"); }

decimal xvalue() { return decimal::read(xraw()); }

// The parameter of «STO 05», «ST+ IND 12», «X<> Z»: after the three-letter word.
constexpr size_t kregpos = 4;

}  // namespace

int regcount() { return db::memoria.reccount(); }

paramkind resolvevalue(const std::string& text, size_t pos, const char* indletters, double& value,
                       char& letter) {
  if (pos >= text.size()) return paramkind::none;
  // Two digits, as nearly every step has them.
  if (pos + 1 < text.size() && text[pos] >= '0' && text[pos] <= '9' && text[pos + 1] >= '0' &&
      text[pos + 1] <= '9') {
    value = (text[pos] - '0') * 10 + (text[pos + 1] - '0');
    return paramkind::number;
  }
  std::string two = text.substr(pos, 2);
  if (isnumeric(two)) {
    value = val(two);
    return paramkind::number;
  }
  if (text.compare(pos, 4, "IND ") == 0) {
    std::string nn = text.size() > pos + 4 ? text.substr(pos + 4, 2) : "";
    if (isnumeric(nn)) {
      double r = val(nn);
      if (!wholeregister(r)) return paramkind::none;
      return addressvalue(regraw(int(r), "mem"), value) ? paramkind::number : paramkind::none;
    }
    char c = text.size() > pos + 4 ? text[pos + 4] : '\0';
    if (isstackletter(c, indletters))
      return addressvalue(stackraw(stackfieldof(c)), value) ? paramkind::number : paramkind::none;
    return paramkind::none;
  }
  if (isstackletter(text[pos], kstackletters)) {
    letter = text[pos];
    return paramkind::letter;
  }
  return paramkind::none;
}

bool resolveaddress(const std::string& text, size_t pos, regref& r, bool columns) {
  r = regref{};
  double a = 0;
  char letter = 0;
  switch (resolvevalue(text, pos, kstackletters, a, letter)) {
    case paramkind::letter:
      r.stack = true;
      r.field = stackfieldof(letter);
      return true;
    case paramkind::number:
      if (wholeregister(a)) {
        r.reg = int(a);
        r.field = "mem";
        return true;
      }
      if (columns && a >= 0 && std::floor(a) < double(regcount())) {
        double row = std::floor(a);
        long c = std::lround((a - row) * 100);
        if (c >= 1 && c <= 25) {
          r.reg = int(row);
          r.field = "mem" + std::to_string(c);
          return true;
        }
      }
      break;
    case paramkind::none:
      break;
  }
  seterror(knonexistent);
  return false;
}

std::string refget(const regref& r) { return r.stack ? stackraw(r.field) : regraw(r.reg, r.field); }

void refput(const regref& r, const std::string& value) {
  if (r.stack) {
    store& s = db::stack;
    s.setat(1, s.fieldindex(r.field), value);
  } else {
    db::memoria.setat(r.reg + 1, regfield(r.field), value);
  }
}

decimal refval(const regref& r) { return decimal::read(refget(r)); }

// --- STO, RCL, X<> -----------------------------------------------------------

void prsto() {
  regref r;
  if (!resolveaddress(cs.preslinea, kregpos, r)) return;
  refput(r, storedform(xraw()));
  cs.disablestack = "NO";
}

void prrcl() {
  regref r;
  if (!resolveaddress(cs.preslinea, kregpos, r)) return;
  // Read before the lift: RCL T recalls the old T, RCL X duplicates X.
  std::string v = storedform(refget(r));
  subestac();
  db::stack.setat(1, fxreg, v);
  cs.disablestack = "NO";
}

void prxintmm() {
  std::string t = cs.preslinea;
  if (begins(t, "X<>") && t.size() > 3 && t[3] != ' ') t.insert(3, " ");
  regref r;
  if (!resolveaddress(t, kregpos, r, false)) return;
  regref x{true, "x", -1};
  std::string a = refget(r), b = refget(x);
  refput(r, b);
  refput(x, a);
  cs.disablestack = "NO";
}

// --- store arithmetic -----------------------------------------------------------

namespace {

enum class storeop { add, sub, mul, div, pow };

void storearith(storeop op) {
  regref r;
  if (!resolveaddress(cs.preslinea, kregpos, r)) return;
  const decimal a = refval(r), x = xvalue();
  decimal v;
  switch (op) {
    case storeop::add: v = a + x; break;
    case storeop::sub: v = a - x; break;
    case storeop::mul: v = a * x; break;
    case storeop::div:
      if (x.iszero()) return;  // no change, no message
      v = a / x;
      break;
    case storeop::pow:
      // As Y^X on the HP-41: no power of zero with a non-positive exponent,
      // no fractional power of a negative number.
      if ((a.iszero() && (x.negative() || x.iszero())) || (a.negative() && !x.isinteger())) {
        seterror(cs.mierrmsg);
        return;
      }
      v = pow(a, x);
      break;
  }
  if (v.isnan()) {
    seterror(cs.mierrmsg);
    return;
  }
  // A result beyond the range changes nothing, as on the arithmetic keys
  // (flag 24 holds it at the largest value instead).
  std::string out;
  if (!resulttext(v, op == storeop::pow && r.stack ? form::fixed : form::shortened, out)) {
    seterror(koutofrange);
    return;
  }
  refput(r, out);
  cs.disablestack = "NO";
}

}  // namespace

void prstomas() { storearith(storeop::add); }
void prstomenos() { storearith(storeop::sub); }
void prstopor() { storearith(storeop::mul); }
void prstodivide() { storearith(storeop::div); }
void prstomax() { storearith(storeop::pow); }

// --- SIZE ------------------------------------------------------------------------

namespace {

// Changes the number of registers to n. The store is taken for this
// instance alone while records are dropped or added; another instance that
// has it open keeps it shared and the size unchanged.
void sizeto(int n) {
  if (cs.open[sidewindow::memory]) plat().window(sidewindow::memory, windowaction::close);
  store& m = db::memoria;
  std::string err;
  if (!m.reopen(true, err)) {
    instancesmessage();
    cs.hayerror = true;
    return;
  }
  m.compact();
  int have = m.count();
  if (n < have) {
    for (int k = have; k > n; --k)
      if (m.go(k)) m.remove();
    m.compact();
  } else {
    int fn = m.fieldindex("memnumber"), fm = m.fieldindex("mem");
    for (int k = have; k < n; ++k) {
      m.appendblank();
      m.setnum(fn, k);
      m.set(fm, "0");
    }
  }
  if (!m.reopen(false, err)) {
    seterror(err);
    return;
  }
  m.gofirst();
  cs.disablestack = "NO";
}

}  // namespace

void prsize() {
  const std::string& t = cs.preslinea;
  std::string n = t.size() > 5 ? trim(t.substr(5, 5)) : "";
  double v = isnumeric(n) ? val(n) : -1;
  if (v < 0 || v != std::floor(v)) {
    seterror(cs.mierrmsg);
    return;
  }
  if (v > kmaxsize) {
    seterror("NO ROOM");
    return;
  }
  sizeto(int(v));
}

void psize() {
  const decimal x = xvalue().roundplaces(0);
  if (x.negative() || x > decimal(kmaxsize)) {
    seterror(cs.mierrmsg);
    return;
  }
  int k = int(x.toint());
  char buf[16];
  if (k < 10)
    std::snprintf(buf, sizeof buf, "00%d", k);
  else if (k < 100)
    std::snprintf(buf, sizeof buf, "0%d", k);
  else
    std::snprintf(buf, sizeof buf, "%4d", k);
  std::string keep = cs.preslinea;
  cs.preslinea = std::string("SIZE ") + buf;
  prsize();
  cs.preslinea = keep;
}

void cualsize() {
  int n = db::memoria.count();
  subestac();
  store& s = db::stack;
  s.setat(1, s.fieldindex("x"), fixedtext(decimal(n)));
  cs.disablestack = "NO";
}

// --- clearing and moving blocks ---------------------------------------------------

namespace {

// X read digit by digit from its decimal value: the whole part and the first
// `decimals` digits of the fraction. False when the whole part is too large
// to name any register.
bool xdigits(long& whole, std::string& frac, int decimals) {
  std::string t = trim(fmtfixed(trim(xraw()), 200, 12));
  if (!t.empty() && t[0] == '-') t.erase(0, 1);
  if (t.find('E') != std::string::npos) return false;
  size_t dot = t.find('.');
  std::string w = t.substr(0, dot);
  frac = dot == std::string::npos ? "" : t.substr(dot + 1);
  frac.resize(decimals, '0');
  while (w.size() > 1 && w[0] == '0') w.erase(0, 1);
  if (w.size() > 9) return false;
  whole = w.empty() ? 0 : std::stol(w);
  return true;
}

void setmem(int reg, const std::string& value) {
  store& m = db::memoria;
  m.setat(reg + 1, m.fieldindex("mem"), value);
}

}  // namespace

void clrg() {
  int n = regcount();
  for (int k = 0; k < n; ++k) setmem(k, "0");
  db::memoria.gofirst();
  cs.disablestack = "NO";
}

void clrgx() {
  long b = 0;
  std::string f;
  if (!xdigits(b, f, 5)) {
    seterror(knonexistent);
    return;
  }
  long e = std::stol(f.substr(0, 3));
  long step = std::stol(f.substr(3, 2));
  if (step == 0) step = 1;
  if (e >= b) {
    long last = b + (e - b) / step * step;
    if (last >= regcount()) {
      seterror(knonexistent);
      return;
    }
    for (long k = b; k <= e; k += step) setmem(int(k), "0");
  }
  db::memoria.gofirst();
  cs.disablestack = "NO";
}

namespace {

// sss.dddnnn: false, with "NONEXISTENT" shown, when a register of either
// block does not exist.
bool blocks(long& s, long& d, long& n) {
  std::string f;
  if (!xdigits(s, f, 6)) {
    seterror(knonexistent);
    return false;
  }
  d = std::stol(f.substr(0, 3));
  n = std::stol(f.substr(3, 3));
  if (n > 0 && (s + n > regcount() || d + n > regcount())) {
    seterror(knonexistent);
    return false;
  }
  return true;
}

}  // namespace

void regmove() {
  long s, d, n;
  if (!blocks(s, d, n)) return;
  for (long i = 0; i < n; ++i) setmem(int(d + i), regraw(int(s + i), "mem"));
}

void regswap() {
  long s, d, n;
  if (!blocks(s, d, n)) return;
  for (long i = 0; i < n; ++i) {
    std::string a = regraw(int(s + i), "mem"), b = regraw(int(d + i), "mem");
    setmem(int(s + i), b);
    setmem(int(d + i), a);
  }
}


}  // namespace zelvan
