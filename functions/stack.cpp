// The RPN stack and its arithmetic. Every value is decimal text in the one
// record of the stack store; each operation reads the texts it needs, computes
// in double precision and writes the result back as text. Results of very
// small or very differently scaled operands are computed on mantissas and
// exponents so that their significant digits survive the 13-decimal fixed
// text.
#include "functions/stack.h"

#include <cmath>
#include <cstdlib>
#include <string_view>

#include "core/calcstate.h"
#include "core/routines.h"
#include "core/stores.h"
#include "core/textutil.h"
#include "display/display.h"
#include "display/format.h"
#include "functions/flags.h"
#include "functions/numtext.h"
#include "keyboard/alpha.h"

namespace zelvan {

namespace {

store& stk() {
  db::stack.gofirst();
  return db::stack;
}

// Exponent of a value text as a whole number (0 without "E"). Exponent texts
// are short in practice; garbage saturates instead of overflowing.
long long E(const std::string& v) {
  double d = val(expon(v));
  if (!std::isfinite(d)) return d < 0 ? -1000000000LL : 1000000000LL;
  if (d > 1e9) d = 1e9;
  if (d < -1e9) d = -1e9;
  return static_cast<long long>(std::trunc(d));
}

std::string M(const std::string& v) { return mantissa(v); }
std::string cut15(const std::string& s) { return s.substr(0, 15); }

// The fixed text of an intermediate value, without the range clamp of the
// final results: a value relative to a shifted exponent may lie far outside
// the calculator's range while the result it stands for does not.
std::string rawfixed(double v, int decimals) {
  return trim(fmtfixed(exacttext(v), 20, decimals));
}

// When a mantissa computation cannot be carried out (operands that no
// double holds), the value computed directly, in exponent form.
std::string directtext(double v) {
  if (std::isnan(v)) return "0";
  return expotext(clampvalue(v), 13);
}

// Mantissa of a normalised text, "E" and the exponent; the exponent is
// left out when `dropzero` and it is 0.
std::string joinexp(const std::string& n, long long e, bool dropzero) {
  std::string m = cut15(M(n));
  if (dropzero && e == 0) return m;
  return m + "E" + std::to_string(e);
}

bool haseexp(const std::string& s) { return s.find('E') != std::string::npos; }

const char* const kstack4[] = {"x", "y", "z", "t"};

std::string levelname(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "st%02d", n);
  return buf;
}

// Sum or difference of Y and X (sign +1 or -1).
void addsub(int sign) {
  store& s = stk();
  const std::string xs = s.raw("x"), ys = s.raw("y");
  s.set("l", xs);
  const long long ex = E(xs), ey = E(ys);
  std::string r;
  if ((haseexp(xs) || haseexp(ys)) && (ex < 0 || ey < 0)) {
    // Both operands relative to the smaller exponent.
    long long base;
    double xv, yv;
    if (ex <= ey) {
      base = ex;
      xv = val(M(xs) + "E00");
      yv = val(M(ys) + "E" + std::to_string(ey - ex));
    } else {
      base = ey;
      yv = val(M(ys) + "E00");
      xv = val(M(xs) + "E" + std::to_string(ex - ey));
    }
    const double sum = yv + sign * xv;
    if (std::isfinite(sum)) {
      const std::string n = to_normal(rawfixed(sum, 13));
      r = (n == "0" || val(M(n)) == 0) ? "0" : joinexp(n, base + E(n), false);
    } else {
      r = directtext(stackval("y") + sign * stackval("x"));
    }
  } else {
    r = trimmedtext(val(ys) + sign * val(xs));
  }
  s.set("x", fitrange(r));
  bajastac();
  cs.disablestack = "NO";
}

}  // namespace

// --- helpers ------------------------------------------------------------------

std::string stackget(const char* f) { return stk().raw(f); }
void stackput(const char* f, const std::string& value) { stk().set(f, value); }
double stackval(const char* f) { return val(stk().raw(f)); }

void seterror(const std::string& message) {
  cs.hayerror = true;
  cs.msgstatus = true;
  cs.viewstatus = true;
  cs.msgsent = message;
}

int laststlevel() {
  const auto& fl = db::stack.fields();
  if (fl.empty()) return 0;
  const std::string& n = fl.back().name;
  if (n.size() != 4 || n[0] != 's' || n[1] != 't') return 0;
  if (n[2] < '0' || n[2] > '9' || n[3] < '0' || n[3] > '9') return 0;
  return (n[2] - '0') * 10 + (n[3] - '0');
}

std::string fitrange(const std::string& text) {
  if (!isnumeric(text)) return text;
  std::string_view t = ltrimv(text);
  size_t i = 0;
  bool neg = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) neg = t[i++] == '-';
  // Significant digits and the decimal exponent of the first of them.
  std::string dig;
  long long intdigits = 0, lead = 0;
  bool point = false;
  for (; i < t.size() && (std::isdigit((unsigned char)t[i]) || t[i] == '.'); ++i) {
    if (t[i] == '.') { point = true; continue; }
    if (dig.empty() && t[i] == '0') {
      if (point) ++lead;
      continue;
    }
    if (!point) ++intdigits;
    dig.push_back(t[i]);
  }
  if (dig.empty()) return text;  // zero
  long long ex = 0;
  if (i < t.size() && t[i] == 'E') {
    ++i;
    bool eneg = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) eneg = t[i++] == '-';
    for (; i < t.size() && std::isdigit((unsigned char)t[i]); ++i)
      if (ex < 1000000000LL) ex = ex * 10 + (t[i] - '0');
    if (eneg) ex = -ex;
  }
  while (!dig.empty() && dig.back() == '0') dig.pop_back();
  // value = d.ddd x 10^sci
  const long long sci = (intdigits > 0 ? intdigits - 1 : -lead - 1) + ex;
  const bool over = sci > 99 || (sci == 99 && dig.size() > 10 && dig.compare(0, 10, "9999999999") == 0);
  if (over) return neg ? "-9.999999999E99" : "9.999999999E99";
  if (sci < -99) return "0";
  return text;
}

// --- lift and drop ------------------------------------------------------------

void subestac() {
  store& s = stk();
  const int top = laststlevel();
  if (top >= 4) {
    for (int n = top; n >= 5; --n) s.set(levelname(n), s.raw(levelname(n - 1)));
    s.set("st04", s.raw("t"));
  }
  s.set("t", s.raw("z"));
  s.set("z", s.raw("y"));
  s.set("y", s.raw("x"));
}

void bajastac() {
  store& s = stk();
  const int top = laststlevel();
  s.set("y", s.raw("z"));
  s.set("z", s.raw("t"));
  if (top >= 4) {
    s.set("t", s.raw("st04"));
    for (int n = 4; n <= top - 1; ++n) s.set(levelname(n), s.raw(levelname(n + 1)));
  }
}

// --- arithmetic -----------------------------------------------------------------

void mas() { addsub(+1); }
void menos() { addsub(-1); }

void por() {
  store& s = stk();
  const std::string xs = s.raw("x"), ys = s.raw("y");
  s.set("l", xs);
  const double xv = val(xs), yv = val(ys);
  std::string r;
  if (!haseexp(xs) && !haseexp(ys) && std::fabs(xv) > 0.0001 && std::fabs(yv) > 0.0001) {
    r = trimmedtext(yv * xv);
  } else {
    const double mx = val(M(xs)), my = val(M(ys));
    double p = mx * my;
    if (!std::isfinite(p)) {
      r = directtext(yv * xv);
    } else {
      long long correction = 0;
      std::string n;
      if (std::fabs(p) < 5e-19) {
        // The mantissas scaled up (not the whole values: their exponents are
        // added below and must not count twice).
        p = (mx * 1e9) * (my * 1e9);
        n = to_normal(rawfixed(p, 13));
        correction = -18;
      } else {
        n = to_normal(rawfixed(p, 18));
      }
      const long long e = E(xs) + E(ys) + E(n) + correction;
      r = joinexp(n, e, true);
      if (begins(r, "0E") || r == "0") r = "0";
    }
  }
  s.set("x", fitrange(r));
  bajastac();
  cs.disablestack = "NO";
}

void divide() {
  store& s = stk();
  const std::string xs = s.raw("x"), ys = s.raw("y");
  s.set("l", xs);
  const double mx = val(M(xs));
  if (mx == 0) {
    seterror(cs.mierrmsg);
    return;
  }
  const double q = val(M(ys)) / mx;
  std::string r;
  if (!std::isfinite(q)) {
    r = directtext(val(ys) / val(xs));
  } else {
    const std::string n = to_normal(rawfixed(q, 13));
    const long long e = E(ys) - E(xs) + E(n);
    r = (n == "0" || val(M(n)) == 0) ? "0" : joinexp(n, e, true);
  }
  s.set("x", fitrange(r));
  bajastac();
  cs.disablestack = "NO";
}

// --- rolls and exchange -----------------------------------------------------------

void rdn() {
  store& s = stk();
  const std::string x = s.raw("x");
  s.set("x", s.raw("y"));
  s.set("y", s.raw("z"));
  s.set("z", s.raw("t"));
  s.set("t", x);
  cs.disablestack = "NO";
}

void rup() {
  store& s = stk();
  const std::string x = s.raw("x");
  s.set("x", s.raw("t"));
  s.set("t", s.raw("z"));
  s.set("z", s.raw("y"));
  s.set("y", x);
  cs.disablestack = "NO";
}

void xintery() {
  store& s = stk();
  const std::string x = s.raw("x");
  s.set("x", s.raw("y"));
  s.set("y", x);
  cs.disablestack = "NO";
}

// --- clears, LAST X, ENTER ---------------------------------------------------------

void clx() {
  stk().set("x", "0");
  cs.disablestack = "SI";
  defaultstatus();
}

void clst() {
  store& s = stk();
  for (const char* f : kstack4) s.set(f, "0");
  const int top = laststlevel();
  for (int n = 4; n <= top; ++n) s.set(levelname(n), "0");
}

void lastx() {
  if (cs.disablestack == "NO") subestac();
  store& s = stk();
  s.set("x", s.raw("l"));
  cs.disablestack = "NO";
}

void cllast() { stk().set("l", "0"); }

void enter() {
  subestac();
  cs.disablestack = "SI";
}

void clall() {
  clst();
  cla();
  clrg();
  cllast();
  clflags();
  cs.preslinea = "FIX 4";
  prfix();
}

std::string convert(const std::string& text) {
  if (!isnumeric(text)) return text;
  if (cs.sci) return tosci(text);
  if (cs.eng) return toeng(text);
  return trim(fmtfixed(trim(text), 20, cs.numdec));
}


}  // namespace zelvan
