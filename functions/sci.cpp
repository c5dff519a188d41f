#include "functions/sci.h"

#include <cmath>
#include <numbers>
#include <string>

#include "core/calcstate.h"
#include "core/routines.h"
#include "core/textutil.h"
#include "display/format.h"
#include "functions/numtext.h"
#include "functions/stack.h"

namespace zelvan {

namespace {

const char* const koutofrange = "OUT OF RANGE";

// The stack value as a number; the calculator has no negative zero, and a
// -0 read from a text must not turn R-P's angle to -180.
double num(const std::string& text) {
  double v = val(text);
  return v == 0 ? 0.0 : v;
}
double xnum() { return num(stackget("x")); }
double ynum() { return num(stackget("y")); }

bool hasexponent(const std::string& text) { return text.find('E') != std::string::npos; }

// The exponent of a number text as a whole number, held far inside the
// range of long long so sums of exponents cannot overflow.
long long exponentof(const std::string& text) {
  double e = val(expon(text));
  if (!(e > -1e9)) return -1000000000LL;
  if (e > 1e9) return 1000000000LL;
  return static_cast<long long>(e);
}

void fail(const std::string& message) {
  seterror(message);
  cs.disablestack = "NO";
}

enum class oform { fixed, trimmed, shortened };

// `v` as the number text of the given form; false when the value lies
// beyond the calculator's range (or is no number at all).
bool render(double v, oform f, std::string& out) {
  if (!inrange(v)) return false;
  switch (f) {
    case oform::fixed: out = fixedtext(v); break;
    case oform::trimmed: out = trimmedtext(v); break;
    case oform::shortened: out = shorttext(v); break;
  }
  return true;
}

// Checks a finished exponent-form text: out of range is refused, below the
// smallest magnitude the calculator holds it is zero.
bool settle(std::string& text) {
  double v = val(text);
  if (!inrange(v)) return false;
  if (std::fabs(v) < 1e-99) text = "0";
  return true;
}

// The exponent paths: q is the mantissa part of the result and e the power
// of ten it still has to be scaled by. n := to_normal(trimmed fixed text of
// q); the text is n's mantissa cut to 15, "E", e + E(n).
bool scaled(double q, long long e, std::string& out) {
  if (!std::isfinite(q)) return false;
  std::string n = inrange(q) ? to_normal(trimmedtext(q)) : "0";
  // A mantissa so small (or large) that the fixed text loses it whole
  // would leave "0E..." standing for a value that is not zero.
  if (n == "0" && q != 0) n = to_normal(exacttext(q));
  if (n == "0") {
    out = "0";
    return true;
  }
  out = mantissa(n).substr(0, 15) + "E" + std::to_string(e + exponentof(n));
  return settle(out);
}

// The small-result paths: a value too small for the fixed text, computed
// as the product a * b of two factors that are each well inside the double
// range, each split into mantissa and exponent.
bool smallproduct(double a, double b, std::string& out) {
  if (!std::isfinite(a) || !std::isfinite(b) || a == 0 || b == 0) return false;
  std::string na = to_normal(exacttext(a)), nb = to_normal(exacttext(b));
  double p = val(mantissa(na)) * val(mantissa(nb));
  std::string np = to_normal(trimmedtext(p));
  out = mantissa(np).substr(0, 15) + "E" +
        std::to_string(exponentof(na) + exponentof(nb) + exponentof(np));
  return settle(out);
}

// e^t in exponent form for -69 < t < -29.
bool smallexp(double t, std::string& out) { return smallproduct(std::exp(t - 40), std::exp(40.0), out); }

// The one-operand pattern: LAST X := X, X := the result, lift flag "NO".
void putx(const std::string& text) {
  stackput("l", stackget("x"));
  stackput("x", text);
  cs.disablestack = "NO";
}

void unary(double v, oform f) {
  std::string t;
  if (!render(v, f, t)) return fail(koutofrange);
  putx(t);
}

// --- angles -----------------------------------------------------------------

// An angle in the current unit, reduced. Whole quarter turns (90 degrees,
// 100 grads) are recognised exactly, so SIN 180 and COS 90 give 0 rather
// than the rounding residue of pi.
struct angle {
  int quarter = -1;  // 0 to 3 for a whole number of quarter turns, else -1
  double radians = 0;
};

angle reduce(double a) {
  angle r;
  double q = cs.deg ? 90.0 : cs.grad ? 100.0 : 0.0;
  if (q > 0 && std::isfinite(a)) {
    double turn = std::fmod(a, 4 * q);  // exact
    if (std::fmod(turn, q) == 0) {
      int k = static_cast<int>(turn / q);
      r.quarter = ((k % 4) + 4) % 4;
      return r;
    }
    r.radians = turn * cs.factor;
    return r;
  }
  r.radians = a * cs.factor;
  return r;
}

double sinof(const angle& a) {
  static const double s[4] = {0, 1, 0, -1};
  return a.quarter >= 0 ? s[a.quarter] : std::sin(a.radians);
}
double cosof(const angle& a) {
  static const double c[4] = {1, 0, -1, 0};
  return a.quarter >= 0 ? c[a.quarter] : std::cos(a.radians);
}

// --- hours, minutes, seconds ---------------------------------------------

// The conversions work on the magnitude, so that the guards against binary
// residue round away from zero for negative times as well.
double tohms(double x) {
  double n = std::fabs(x);
  double h = std::trunc(n);
  double m = (n - h) * 60;
  double s = (m - std::trunc(m + 1e-9)) * 60;
  m = std::trunc(m + 1e-9);
  double r = h + m / 100 + s / 10000;
  return x < 0 ? -r : r;
}

double tohr(double x) {
  double n = std::fabs(x);
  double h = std::trunc(n);
  double m = (n - h) * 100;
  double s = (m - std::trunc(m + 1e-8)) * 100;
  m = std::trunc(m + 1e-8);
  double r = h + m / 60 + s / 3600;
  return x < 0 ? -r : r;
}

struct hmsparts {
  double h, m, s;
};

hmsparts split(double v) {
  hmsparts p;
  p.h = std::trunc(v);
  double m = (v - p.h) * 100;
  p.s = (m - std::trunc(m + 1e-8)) * 100;
  p.m = std::trunc(m + 1e-8);
  return p;
}

double joined(const hmsparts& p) { return p.h + p.m / 100 + p.s / 10000; }

// Y + X for two non-negative times.
double hmsadd(double y, double x) {
  hmsparts a = split(y), b = split(x);
  hmsparts r{a.h + b.h, a.m + b.m, a.s + b.s};
  if (std::trunc(r.s + 1e-8) >= 60) {
    r.s -= 60;
    r.m += 1;
  }
  if (r.m >= 60) {
    r.m -= 60;
    r.h += 1;
  }
  return joined(r);
}

// Y - X for times with Y >= X >= 0.
double hmssub(double y, double x) {
  hmsparts a = split(y), b = split(x);
  hmsparts r{a.h - b.h, a.m - b.m, a.s - b.s};
  if (r.s < 0) {
    r.s += 60;
    r.m -= 1;
  }
  if (r.m < 0) {
    r.m += 60;
    r.h -= 1;
  }
  return joined(r);
}

// HMS+ and HMS- leave Y in place: LAST X := X, X := the result.
void hmsresult(double r) { unary(r, oform::fixed); }

}  // namespace

// --- powers, roots, logarithms -----------------------------------------------

void unsobrex() {
  std::string xt = stackget("x");
  stackput("l", xt);
  std::string out;
  if (hasexponent(xt)) {
    double m = num(mantissa(trim(xt)));
    if (m == 0) return fail(cs.mierrmsg);
    if (!scaled(1 / m, -exponentof(xt), out)) return fail(koutofrange);
  } else {
    double x = num(xt);
    if (x == 0) return fail(cs.mierrmsg);
    if (!render(1 / x, oform::fixed, out)) return fail(koutofrange);
  }
  stackput("x", out);
  cs.disablestack = "NO";
}

void x2() {
  std::string xt = stackget("x");
  std::string out;
  if (hasexponent(xt)) {
    double m = num(mantissa(trim(xt)));
    if (!scaled(m * m, 2 * exponentof(xt), out)) return fail(koutofrange);
  } else {
    double x = num(xt);
    if (!render(x * x, oform::trimmed, out)) return fail(koutofrange);
  }
  putx(out);
}

void sqrroot() {
  std::string xt = stackget("x");
  if (begins(trim(xt), "-")) return fail(cs.mierrmsg);
  std::string out;
  if (hasexponent(xt)) {
    long long e = exponentof(xt);
    double mult = e % 2 != 0 ? (e >= 0 ? 10 : 0.1) : 1;
    double m = num(mantissa(trim(xt)));
    if (!scaled(std::sqrt(m * mult), e / 2, out)) return fail(koutofrange);
  } else {
    if (!render(std::sqrt(num(xt)), oform::trimmed, out)) return fail(koutofrange);
  }
  putx(out);
}

void yalax() {
  double y = ynum(), x = xnum();
  // A negative base has a real power only for whole exponents, and zero has
  // none for a negative exponent.
  if (y < 0 && x != std::trunc(x)) return fail(cs.mierrmsg);
  if (y == 0 && x < 0) return fail(cs.mierrmsg);
  std::string out;
  double t = y > 0 ? x * std::log(y) : 0;
  if (y > 0 && t > -69 && t < -29) {
    if (!smallexp(t, out)) return fail(koutofrange);
  } else if (!render(std::pow(y, x), oform::shortened, out)) {
    return fail(koutofrange);
  }
  putx(out);
  bajastac();
}

void diezalax() {
  double x = xnum();
  std::string out;
  if (x > -30 && x < -13) {
    if (!smallproduct(std::pow(10.0, x - 17), 1e17, out)) return fail(koutofrange);
  } else if (!render(std::pow(10.0, x), oform::shortened, out)) {
    return fail(koutofrange);
  }
  putx(out);
}

namespace {
bool ealaxdone() {
  double x = xnum();
  std::string out;
  if (x > -69 && x < -29) {
    if (!smallexp(x, out)) return fail(koutofrange), false;
  } else if (!render(std::exp(x), oform::trimmed, out)) {
    return fail(koutofrange), false;
  }
  putx(out);
  return true;
}
}  // namespace

void ealax() { ealaxdone(); }

void ealax_1() {
  if (!ealaxdone()) return;
  std::string out;
  // X already holds a value in range; one less cannot leave it.
  render(xnum() - 1, oform::fixed, out);
  stackput("x", out);
}

namespace {
// LOG and LN: no logarithm of zero, of a negative number or of alpha data.
bool logdomain(const std::string& xt) { return !begins(trim(xt), "-") && num(xt) != 0; }
}  // namespace

void logbasex() {
  std::string xt = stackget("x");
  if (!logdomain(xt)) return fail(cs.mierrmsg);
  unary(std::log10(num(xt)), oform::trimmed);
}

void logbasee() {
  std::string xt = stackget("x");
  if (!logdomain(xt)) return fail(cs.mierrmsg);
  unary(std::log(num(xt)), oform::trimmed);
}

void ln1masx() {
  double x = xnum();
  if (x <= -1) return fail(cs.mierrmsg);
  unary(std::log1p(x), oform::trimmed);
}

// --- trigonometry ------------------------------------------------------------

void seno() { unary(sinof(reduce(xnum())), oform::fixed); }

void coseno() { unary(cosof(reduce(xnum())), oform::fixed); }

void tangente() {
  angle a = reduce(xnum());
  if (a.quarter == 1 || a.quarter == 3) return fail(koutofrange);
  unary(a.quarter >= 0 ? 0.0 : std::tan(a.radians), oform::fixed);
}

void aseno() {
  double x = xnum();
  if (!(x >= -1 && x <= 1)) return fail(cs.mierrmsg);
  unary(std::asin(x) / cs.factor, oform::fixed);
}

void acoseno() {
  double x = xnum();
  if (!(x >= -1 && x <= 1)) return fail(cs.mierrmsg);
  unary(std::acos(x) / cs.factor, oform::fixed);
}

void atangent() { unary(std::atan(xnum()) / cs.factor, oform::fixed); }

void ptor() {
  double r = xnum();
  angle a = reduce(ynum());
  std::string xo, yo;
  if (!render(r * cosof(a), oform::trimmed, xo) || !render(r * sinof(a), oform::trimmed, yo))
    return fail(koutofrange);
  putx(xo);
  stackput("y", yo);
}

void rtop() {
  double x = xnum(), y = ynum();
  // The angle of the point itself, in the quadrant of (X, Y).
  double theta = std::atan2(y, x) / cs.factor;
  std::string xo, yo;
  if (!render(std::hypot(x, y), oform::trimmed, xo) || !render(theta, oform::trimmed, yo))
    return fail(koutofrange);
  putx(xo);
  stackput("y", yo);
}

void prdtor() { unary(xnum() * (std::numbers::pi / 180), oform::fixed); }

void prrtod() { unary(xnum() * (180 / std::numbers::pi), oform::fixed); }

void deg() {
  cs.deg = true;
  cs.rad = cs.grad = false;
  cs.factor = std::numbers::pi / 180;
}

void rad() {
  cs.rad = true;
  cs.deg = cs.grad = false;
  cs.factor = 1;
}

void grad() {
  cs.grad = true;
  cs.deg = cs.rad = false;
  cs.factor = std::numbers::pi / 200;
}

void prpi() {
  subestac();
  stackput("x", fixedtext(3.14159265359));
  cs.disablestack = "NO";
}

// --- percentages, parts, rounding, conversions -------------------------------

void porcent() { unary(ynum() * xnum() / 100, oform::fixed); }

void porcench() {
  double y = ynum();
  if (y == 0) return fail(cs.mierrmsg);
  unary((xnum() - y) * 100 / y, oform::fixed);
}

void integerpart() { unary(std::trunc(xnum()), oform::shortened); }

void frc() {
  std::string xt = trim(stackget("x"));
  if (cs.fix && !hasexponent(xt)) {
    std::string out = "0";
    size_t p = xt.find('.');
    if (p != std::string::npos) {
      // Only the digits: a text that goes on with letters after its number
      // must not carry them into X.
      size_t e = p + 1;
      while (e < xt.size() && xt[e] >= '0' && xt[e] <= '9') ++e;
      out = "0." + xt.substr(p + 1, e - p - 1);
    }
    return putx(out);
  }
  double x = num(xt);
  unary(x - std::trunc(x), oform::shortened);
}

void prabs() {
  std::string xt = trim(stackget("x"));
  if (hasexponent(xt)) return putx(begins(xt, "-") ? xt.substr(1) : xt);
  unary(std::fabs(num(xt)), oform::shortened);
}

void prsign() {
  std::string xt = stackget("x");
  double s = !isnumeric(xt) ? 0 : num(xt) < 0 ? -1 : 1;
  unary(s, oform::fixed);
}

void prmod() {
  double x = xnum(), y = ynum();
  if (x == 0) return fail(cs.mierrmsg);
  std::string out;
  if (!render(std::fmod(y, x), oform::fixed, out)) return fail(koutofrange);
  putx(out);
  bajastac();
}

void rnd() {
  double x = xnum();
  if (!inrange(x)) return fail(koutofrange);
  // Decimal rounding of the value's own digits: 2.675 is 2.68, as keyed.
  double r = val(fmtfixed(exacttext(x), 200, cs.numdec));
  stackput("x", fixedtext(r));
  cs.disablestack = "NO";
}

void fact() {
  double x = xnum();
  // 70! is beyond 9.999999999E99, so no argument needs a longer loop.
  if (!(x < 70)) return fail(koutofrange);
  double r = 1;
  for (double i = 2; i <= std::trunc(x); ++i) r *= i;
  unary(r, oform::fixed);
}

namespace {
// Reads the digits of n in base `from` and writes them as digits of base
// `to`; the digit of each place is taken exactly with fmod.
double rebase(double n, double from, double to) {
  double r = 0, p = 1;
  while (n >= from) {
    r += std::fmod(n, from) * p;
    n = std::trunc(n / from);
    p *= to;
  }
  return r + std::fmod(n, from) * p;
}
}  // namespace

void oct() {
  double x = xnum();
  if (!inrange(x)) return fail(koutofrange);
  unary(rebase(x, 8, 10), oform::fixed);
}

void dec() {
  double x = xnum();
  if (!inrange(x)) return fail(koutofrange);
  unary(rebase(x, 10, 8), oform::fixed);
}

void hms() { unary(tohms(xnum()), oform::fixed); }

void hr() { unary(tohr(xnum()), oform::fixed); }

void hmsmas() {
  double y = ynum(), x = xnum();
  hmsresult(y >= 0 && x >= 0 ? hmsadd(y, x) : tohms(tohr(y) + tohr(x)));
}

void hmsmenos() {
  double y = ynum(), x = xnum();
  // The borrowing subtraction holds for a non-negative difference; any other
  // is the difference of the times themselves.
  hmsresult(y >= 0 && x >= 0 && tohr(y) >= tohr(x) ? hmssub(y, x) : tohms(tohr(y) - tohr(x)));
}


}  // namespace zelvan
