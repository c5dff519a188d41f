#include "operations/scientific.h"

#include <string>

#include "state/calcstate.h"
#include "state/commands.h"
#include "state/instance.h"
#include "base/textutil.h"
#include "base/numformat.h"
#include "base/decimal.h"
#include "operations/numtext.h"
#include "operations/stack.h"

// Every function reads its operands as decimal values, computes with the
// library's 34 digits and stores the result rounded once to ten digits
// (numtext.h), so a result is the correctly rounded value of the operands as
// they stand in the stack.

namespace zelvan {

namespace {

decimal xnum() { return stackval("x"); }
decimal ynum() { return stackval("y"); }

bool hasexponent(const std::string& text) { return text.find('E') != std::string::npos; }

void fail(const char* message) {
  seterror(message);
  cs.disablestack = "NO";
}
void fail(const std::string& message) { fail(message.c_str()); }

// The one-operand pattern: LAST X := X, X := the result, lift flag "NO".
void putx(const std::string& text) {
  stackput("l", stackget("x"));
  stackput("x", text);
  cs.disablestack = "NO";
}

void unary(const decimal& v, form f) {
  std::string t;
  if (!resulttext(v, f, t)) return fail(koutofrange);
  putx(t);
}

decimal k(const char* text) { return decimal::read(text); }

// --- angles -----------------------------------------------------------------

// An angle in the current unit, reduced exactly: degrees and grads by the
// decimal remainder of a whole turn, whole quarter turns recognised exactly
// (SIN 180 and COS 90 are 0).
struct angle {
  int quarter = -1;  // 0 to 3 for a whole number of quarter turns, else -1
  decimal radians;
};

decimal quarterturn() { return cs.grad ? decimal(100) : decimal(90); }

angle reduce(const decimal& a) {
  angle r;
  if (!a.finite()) return r;
  if (cs.rad) {
    r.radians = a;
    return r;
  }
  const decimal q = quarterturn();
  const decimal turn = a.rem(q * decimal(4));  // exact, sign of a
  const decimal part = turn.rem(q);
  if (part.iszero()) {
    int n = int((turn / q).toint());
    r.quarter = ((n % 4) + 4) % 4;
    return r;
  }
  r.radians = turn * decimal::pi() / (q * decimal(2));
  return r;
}

// An angle in radians expressed in the current unit.
decimal fromradians(const decimal& r) {
  if (cs.rad) return r;
  return r * (quarterturn() * decimal(2)) / decimal::pi();
}

decimal sinof(const angle& a) {
  static const int s[4] = {0, 1, 0, -1};
  return a.quarter >= 0 ? decimal(s[a.quarter]) : sin(a.radians);
}
decimal cosof(const angle& a) {
  static const int c[4] = {1, 0, -1, 0};
  return a.quarter >= 0 ? decimal(c[a.quarter]) : cos(a.radians);
}

// --- hours, minutes, seconds ---------------------------------------------

// A time written h.mmss... as its seconds, exactly: the minutes are the
// first two decimals, the seconds the rest (75 seconds in the seconds places
// count as 75).
decimal seconds(const decimal& v) {
  const decimal a = v.abs();
  const decimal h = a.trunc();
  const decimal f = (a - h) * decimal(100);
  const decimal m = f.trunc();
  const decimal s = (f - m) * decimal(100);
  const decimal t = h * decimal(3600) + m * decimal(60) + s;
  return v.negative() ? -t : t;
}

// Seconds written as h.mmss..., rounded to ten digits with the carries a
// rounding can cause (59.99999999 seconds that round to 60 become a
// minute).
decimal hmsof(const decimal& t) {
  const decimal a = t.abs();
  decimal h = (a / decimal(3600)).trunc();
  decimal rest = a - h * decimal(3600);
  decimal m = (rest / decimal(60)).trunc();
  decimal s = rest - m * decimal(60);
  decimal r = round10(h + m / decimal(100) + s / decimal(10000));
  // The rounded text may read 60 in its minutes or seconds places.
  h = r.trunc();
  decimal f = (r - h) * decimal(100);
  m = f.trunc();
  s = (f - m) * decimal(100);
  if (s >= decimal(60)) s -= decimal(60), m += decimal(1);
  if (m >= decimal(60)) m -= decimal(60), h += decimal(1);
  r = h + m / decimal(100) + s / decimal(10000);
  return t.negative() ? -r : r;
}

}  // namespace

// --- powers, roots, logarithms -----------------------------------------------

void unsobrex() {
  const std::string xt = stackget("x");
  const decimal x = decimal::read(xt);
  // LAST X is saved whatever comes of it.
  stackput("l", xt);
  if (x.iszero()) return fail(cs.mierrmsg);
  std::string out;
  if (!resulttext(decimal(1) / x, hasexponent(xt) ? form::exponent : form::fixed, out))
    return fail(koutofrange);
  stackput("x", out);
  cs.disablestack = "NO";
}

void x2() {
  const std::string xt = stackget("x");
  const decimal x = decimal::read(xt);
  unary(x * x, hasexponent(xt) ? form::exponent : form::trimmed);
}

void sqrroot() {
  const std::string xt = stackget("x");
  const decimal x = decimal::read(xt);
  if (x.negative()) return fail(cs.mierrmsg);
  unary(sqrt(x), hasexponent(xt) ? form::exponent : form::trimmed);
}

void yalax() {
  const decimal y = ynum(), x = xnum();
  // A negative base has a real power only for whole exponents, and zero has
  // none for a negative exponent.
  if (y.negative() && !x.isinteger()) return fail(cs.mierrmsg);
  if (y.iszero() && x.negative()) return fail(cs.mierrmsg);
  decimal r;
  if (y.iszero()) {
    r = x.iszero() ? decimal(1) : decimal(0);
  } else if (x.isinteger() && x.abs() <= decimal(64)) {
    // Whole powers by repeated products keep exact results exact.
    long long n = x.abs().toint();
    decimal b = y.abs(), p = decimal(1);
    while (n) {
      if (n & 1) p = p * b;
      b = b * b;
      n >>= 1;
    }
    if (x.negative()) p = decimal(1) / p;
    r = y.negative() && x.abs().rem(decimal(2)) == decimal(1) ? -p : p;
  } else {
    r = pow(y, x);
  }
  std::string out;
  if (!resulttext(r, form::shortened, out)) return fail(koutofrange);
  putx(out);
  bajastac();
}

void diezalax() {
  const decimal x = xnum();
  decimal r;
  if (x.isinteger() && x.abs() <= decimal(100000)) {
    r = decimal(1).scale10(int(x.toint()));
  } else {
    r = exp10(x);
  }
  unary(r, form::shortened);
}

namespace {
bool ealaxdone() {
  std::string out;
  if (!resulttext(exp(xnum()), form::trimmed, out)) return fail(koutofrange), false;
  putx(out);
  return true;
}
}  // namespace

void ealax() { ealaxdone(); }

void ealax_1() {
  // e^X - 1 straight from X: near 0 the difference of two rounded values
  // would keep only a few digits.
  std::string out;
  if (!resulttext(expm1(xnum()), form::fixed, out)) return fail(koutofrange);
  putx(out);
}

namespace {
// LOG and LN: no logarithm of zero, of a negative number or of alpha data.
bool logdomain(const decimal& x) { return !x.negative() && !x.iszero(); }
}  // namespace

void logbasex() {
  const decimal x = xnum();
  if (!logdomain(x)) return fail(cs.mierrmsg);
  unary(log10(x), form::trimmed);
}

void logbasee() {
  const decimal x = xnum();
  if (!logdomain(x)) return fail(cs.mierrmsg);
  unary(log(x), form::trimmed);
}

void ln1masx() {
  const decimal x = xnum();
  if (x <= decimal(-1)) return fail(cs.mierrmsg);
  unary(log1p(x), form::trimmed);
}

// --- trigonometry ------------------------------------------------------------

void seno() { unary(sinof(reduce(xnum())), form::fixed); }

void coseno() { unary(cosof(reduce(xnum())), form::fixed); }

void tangente() {
  const angle a = reduce(xnum());
  decimal r;
  if (a.quarter == 1 || a.quarter == 3) {
    // A pole: beyond every value (the largest one with flag 24 set).
    r = decimal(a.quarter == 1 ? 1 : -1) / decimal(0);
  } else if (a.quarter >= 0) {
    r = decimal(0);
  } else {
    r = tan(a.radians);
  }
  unary(r, form::fixed);
}

void aseno() {
  const decimal x = xnum();
  if (x.abs() > decimal(1)) return fail(cs.mierrmsg);
  unary(fromradians(asin(x)), form::fixed);
}

void acoseno() {
  const decimal x = xnum();
  if (x.abs() > decimal(1)) return fail(cs.mierrmsg);
  unary(fromradians(acos(x)), form::fixed);
}

void atangent() { unary(fromradians(atan(xnum())), form::fixed); }

void ptor() {
  const decimal r = xnum();
  const angle a = reduce(ynum());
  std::string xo, yo;
  if (!resulttext(r * cosof(a), form::trimmed, xo) || !resulttext(r * sinof(a), form::trimmed, yo))
    return fail(koutofrange);
  putx(xo);
  stackput("y", yo);
}

void rtop() {
  const decimal x = xnum(), y = ynum();
  // The angle of the point itself, in the quadrant of (X, Y).
  decimal theta = x.iszero() && y.iszero() ? decimal(0) : fromradians(atan2(y, x));
  std::string xo, yo;
  if (!resulttext(hypot(x, y), form::trimmed, xo) || !resulttext(theta, form::trimmed, yo))
    return fail(koutofrange);
  putx(xo);
  stackput("y", yo);
}

void prdtor() { unary(xnum() * decimal::pi() / decimal(180), form::fixed); }

void prrtod() { unary(xnum() * decimal(180) / decimal::pi(), form::fixed); }

namespace {
// The angle mode is kept in configuration record 3 so that it survives a
// restart; `factor` stays for the windows that show it.
void setangle(bool d, bool r, bool g, double factor, const char* word) {
  cs.deg = d;
  cs.rad = r;
  cs.grad = g;
  cs.factor = factor;
  setconfigvalue(3, word);
}
}  // namespace

void deg() { setangle(true, false, false, 3.141592653589793 / 180, "DEG"); }

void rad() { setangle(false, true, false, 1, "RAD"); }

void grad() { setangle(false, false, true, 3.141592653589793 / 200, "GRAD"); }

void prpi() {
  subestac();
  stackput("x", fixedtext(k("3.141592654")));
  cs.disablestack = "NO";
}

// --- percentages, parts, rounding, conversions -------------------------------

void porcent() { unary(ynum() * xnum() / decimal(100), form::fixed); }

void porcench() {
  const decimal y = ynum();
  if (y.iszero()) return fail(cs.mierrmsg);
  unary((xnum() - y) * decimal(100) / y, form::fixed);
}

void integerpart() { unary(xnum().trunc(), form::shortened); }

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
  unary(decimal::read(xt).frac(), form::shortened);
}

void prabs() {
  std::string xt = trim(stackget("x"));
  if (hasexponent(xt)) return putx(begins(xt, "-") ? xt.substr(1) : xt);
  unary(decimal::read(xt).abs(), form::shortened);
}

void prsign() {
  std::string xt = stackget("x");
  int s = !isnumeric(xt) ? 0 : decimal::read(xt).negative() ? -1 : 1;
  unary(decimal(s), form::fixed);
}

void prmod() {
  const decimal x = xnum(), y = ynum();
  if (x.iszero()) return fail(cs.mierrmsg);
  std::string out;
  if (!resulttext(y.rem(x), form::fixed, out)) return fail(koutofrange);
  putx(out);
  bajastac();
}

void rnd() {
  decimal x = xnum();
  if (!settle(x)) return fail(koutofrange);
  // Rounded as the value's own decimal digits: 2.675 is 2.68, as keyed.
  std::string out;
  if (!resulttext(x.roundplaces(cs.numdec), form::fixed, out)) return fail(koutofrange);
  stackput("x", out);
  cs.disablestack = "NO";
}

void fact() {
  const decimal x = xnum();
  // 70! is beyond 9.999999999E99; three exponent digits reach 449!.
  if (!(x < decimal(450))) return fail(koutofrange);
  decimal r(1);
  const long long n = x.trunc().toint();
  for (long long i = 2; i <= n; ++i) r = r * decimal(i);
  unary(r, form::fixed);
}

namespace {
// Reads the digits of n in base `from` and writes them as digits of base
// `to`, place by place with exact remainders.
decimal rebase(decimal n, int from, int to) {
  const decimal f(from), t(to);
  decimal r, p(1);
  for (int guard = 0; n >= f && guard < 400; ++guard) {
    r = r + n.rem(f) * p;
    n = (n / f).trunc();
    p = p * t;
  }
  return r + n.rem(f) * p;
}
}  // namespace

void oct() {
  decimal x = xnum();
  if (!settle(x)) return fail(koutofrange);
  unary(rebase(x, 8, 10), form::fixed);
}

void dec() {
  decimal x = xnum();
  if (!settle(x)) return fail(koutofrange);
  unary(rebase(x, 10, 8), form::fixed);
}

void hms() { unary(hmsof(xnum() * decimal(3600)), form::fixed); }

void hr() { unary(seconds(xnum()) / decimal(3600), form::fixed); }

void hmsmas() { unary(hmsof(seconds(ynum()) + seconds(xnum())), form::fixed); }

void hmsmenos() { unary(hmsof(seconds(ynum()) - seconds(xnum())), form::fixed); }


}  // namespace zelvan
