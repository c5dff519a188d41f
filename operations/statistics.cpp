#include "operations/statistics.h"

#include <string>

#include "state/calcstate.h"
#include "state/commands.h"
#include "store/stores.h"
#include "base/textutil.h"
#include "base/numformat.h"
#include "operations/numtext.h"
#include "operations/stack.h"

namespace zelvan {

namespace {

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

decimal num(const std::string& text) { return decimal::read(text); }

enum slot { sx = 0, sx2, sy, sy2, sxy, sn, slots };

// The block from statorigen must lie inside the registers that exist, or
// the sums would be written nowhere and read back as zero.
bool blockexists() {
  int s = cs.statorigen;
  return reg::exists(s) && reg::exists(s + slots - 1);
}

decimal sum(int k) { return num(reg::get(cs.statorigen + k)); }

void accumulate(int sign) {
  if (!blockexists()) return seterror(knonexistent);
  const decimal x = num(stackget("x")), y = num(stackget("y"));
  const decimal q[slots] = {x, x * x, y, y * y, x * y, decimal(1)};
  std::string out[slots];
  // Every sum is checked before any is written, so a refused point leaves
  // the block whole.
  for (int k = 0; k < slots; ++k) {
    if (!resulttext(sign > 0 ? sum(k) + q[k] : sum(k) - q[k], form::shortened, out[k]))
      return seterror(koutofrange);
  }
  for (int k = 0; k < slots; ++k) reg::put(cs.statorigen + k, out[k]);
  stackput("x", out[sn]);
  cs.disablestack = "SI";
}

// sqrt((n·Σq² − (Σq)²) ÷ (n·(n − 1))), the products and the difference
// exact. The sums are held to ten digits, so a spread that comes out below
// zero is their rounding, and no spread at all.
decimal deviation(const decimal& n, const decimal& s, const decimal& s2) {
  decimal d = n * s2 - s * s;
  if (d.negative()) d = decimal(0);
  return sqrt(d / (n * (n - decimal(1))));
}

// The number the parameter of SREG names: two digits, or IND with two
// digits or a stack letter. -1 when the text names none.
int sregparameter(const std::string& line) {
  size_t blank = line.find(' ');
  if (blank == std::string::npos) return -1;
  std::string p = trim(line.substr(blank + 1));
  decimal v;
  if (begins(p, "IND ")) {
    std::string a = trim(p.substr(4));
    if (a.size() == 1 && std::string("XYZTLMNOP").find(a[0]) != std::string::npos) {
      std::string f(1, static_cast<char>(a[0] - 'A' + 'a'));
      v = num(stackget(f.c_str()));
    } else if (a.size() >= 2 && isdigit(a[0]) && isdigit(a[1])) {
      int n = (a[0] - '0') * 10 + (a[1] - '0');
      if (!reg::exists(n)) return -1;
      v = num(reg::get(n));
    } else {
      return -1;
    }
    v = v.trunc();
  } else {
    std::string d = p.substr(0, 2);
    if (d.empty() || d.find_first_not_of("0123456789") != std::string::npos) return -1;
    v = decimal::read(d);
  }
  if (v.negative() || !(v < decimal(100000))) return -1;
  return static_cast<int>(v.toint());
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
  const decimal n = sum(sn);
  if (n.iszero()) return seterror(cs.mierrmsg);
  std::string mx, my;
  if (!resulttext(sum(sx) / n, form::shortened, mx) || !resulttext(sum(sy) / n, form::shortened, my))
    return seterror(koutofrange);
  stackput("x", mx);
  stackput("y", my);
  cs.disablestack = "NO";
}

void sdev() {
  if (!blockexists()) return seterror(knonexistent);
  const decimal n = sum(sn);
  if (!(n * (n - decimal(1)) > decimal(0))) return seterror(cs.mierrmsg);
  std::string dx, dy;
  if (!resulttext(deviation(n, sum(sx), sum(sx2)), form::fixed, dx) ||
      !resulttext(deviation(n, sum(sy), sum(sy2)), form::fixed, dy))
    return seterror(koutofrange);
  stackput("x", dx);
  stackput("y", dy);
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
