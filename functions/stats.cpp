#include "functions/stats.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/calcstate.h"
#include "core/routines.h"
#include "core/stores.h"
#include "core/textutil.h"
#include "display/format.h"
#include "functions/numtext.h"
#include "functions/stack.h"

namespace zelvan {

namespace {

const char* const koutofrange = "OUT OF RANGE";
const char* const knonexistent = "NONEXISTENT";

// The data registers as the statistics use them: register n is record n+1
// of memoria, its value the field "mem". Kept in this one place so it can
// follow the register layer.
namespace reg {
int count() { return db::memoria.reccount(); }
bool exists(int n) { return n >= 0 && n < count(); }
std::string get(int n) { return db::memoria.rawat(n + 1, db::memoria.fieldindex("mem")); }
void put(int n, const std::string& value) {
  db::memoria.setat(n + 1, db::memoria.fieldindex("mem"), value);
}
}  // namespace reg

bool isdigit(char c) { return c >= '0' && c <= '9'; }

double num(const std::string& text) {
  double v = val(text);
  return v == 0 ? 0.0 : v;
}

enum slot { sx = 0, sx2, sy, sy2, sxy, sn, slots };

// The block from statorigen must lie inside the registers that exist, or
// the sums would be written nowhere and read back as zero.
bool blockexists() {
  int s = cs.statorigen;
  return reg::exists(s) && reg::exists(s + slots - 1);
}

double sum(int k) { return num(reg::get(cs.statorigen + k)); }

void accumulate(double sign) {
  if (!blockexists()) return seterror(knonexistent);
  double x = num(stackget("x")), y = num(stackget("y"));
  const double q[slots] = {x, x * x, y, y * y, x * y, 1};
  std::string out[slots];
  // Every sum is checked before any is written, so a refused point leaves
  // the block whole.
  for (int k = 0; k < slots; ++k) {
    double v = sum(k) + sign * q[k];
    if (!inrange(v)) return seterror(koutofrange);
    out[k] = shorttext(v);
  }
  for (int k = 0; k < slots; ++k) reg::put(cs.statorigen + k, out[k]);
  stackput("x", out[sn]);
  cs.disablestack = "SI";
}

// sqrt((n·Σq² − (Σq)²) ÷ (n·(n − 1))). Each sum went through n texts of 13
// decimals, so the difference carries their rounding; one within that bound
// is no spread at all: identical points give 0, never a residue of either
// sign (and never a negative radicand).
bool deviation(double n, double s, double s2, double& out) {
  double a = n * s2, b = s * s;
  double d = a - b;
  auto stored = [n](double v) { return std::fabs(n) * std::max(5e-14, std::fabs(v) * 1e-15); };
  double bound = std::fabs(n) * stored(s2) + 2 * std::fabs(s) * stored(s) +
                 1e-15 * std::max(std::fabs(a), b);
  if (std::fabs(d) <= bound) d = 0;
  double r = d / (n * (n - 1));
  if (!(r >= 0)) return false;
  out = std::sqrt(r);
  return std::isfinite(out);
}

// The number the parameter of SREG names: two digits, or IND with two
// digits or a stack letter. -1 when the text names none.
int sregparameter(const std::string& line) {
  size_t blank = line.find(' ');
  if (blank == std::string::npos) return -1;
  std::string p = trim(line.substr(blank + 1));
  double v;
  if (begins(p, "IND ")) {
    std::string a = trim(p.substr(4));
    if (a.size() == 1 && std::string("XYZTLMNOP").find(a[0]) != std::string::npos) {
      std::string f(1, static_cast<char>(a[0] - 'A' + 'a'));
      v = num(stackget(f.c_str()));
    } else if (a.size() >= 2 && isdigit(a[0]) && isdigit(a[1])) {
      int n = static_cast<int>(val(a.substr(0, 2)));
      if (!reg::exists(n)) return -1;
      v = num(reg::get(n));
    } else {
      return -1;
    }
    v = std::trunc(v);
  } else {
    std::string d = p.substr(0, 2);
    if (d.empty() || d.find_first_not_of("0123456789") != std::string::npos) return -1;
    v = val(d);
  }
  if (!(v >= 0 && v < 100000)) return -1;
  return static_cast<int>(v);
}

}  // namespace

void sigmamas() { accumulate(1); }

void sigmamen() { accumulate(-1); }

void clsigma() {
  if (!blockexists()) return seterror(knonexistent);
  for (int k = 0; k < slots; ++k) reg::put(cs.statorigen + k, "0");
  cs.disablestack = "NO";
}

void mean() {
  if (!blockexists()) return seterror(knonexistent);
  double n = sum(sn);
  if (n == 0) return seterror(cs.mierrmsg);
  double mx = sum(sx) / n, my = sum(sy) / n;
  if (!inrange(mx) || !inrange(my)) return seterror(koutofrange);
  stackput("x", shorttext(mx));
  stackput("y", shorttext(my));
  cs.disablestack = "NO";
}

void sdev() {
  if (!blockexists()) return seterror(knonexistent);
  double n = sum(sn);
  double dx, dy;
  if (!(n * (n - 1) > 0) || !deviation(n, sum(sx), sum(sx2), dx) ||
      !deviation(n, sum(sy), sum(sy2), dy))
    return seterror(cs.mierrmsg);
  if (!inrange(dx) || !inrange(dy)) return seterror(koutofrange);
  stackput("x", fixedtext(dx));
  stackput("y", fixedtext(dy));
  cs.disablestack = "NO";
}

void psigmarg() {
  int n = sregparameter(cs.preslinea);
  if (n < 0) return seterror(knonexistent);
  cs.statorigen = n;
  cs.disablestack = "NO";
}

void sregquestion() {
  stackput("l", stackget("x"));
  subestac();
  stackput("x", std::to_string(cs.statorigen));
  cs.disablestack = "NO";
}


}  // namespace zelvan
