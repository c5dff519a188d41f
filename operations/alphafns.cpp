// ASTO, ARCL, ASHF, AROT, ALENG, AVIEW, ATOX, XTOA, POSA and ANUM: text
// between the alpha register, the stack and the data registers. Values move
// as text; the only number work is ARCL's fixed form and ALENG's count,
// both written by the decimal formatter.
#include "operations/alphafns.h"

#include <cmath>
#include <string_view>

#include "state/calcstate.h"
#include "store/stores.h"
#include "base/textutil.h"
#include "base/numformat.h"
#include "base/digits.h"
#include "operations/registers.h"
#include "operations/stack.h"

namespace zelvan {

namespace {

constexpr size_t kalphamax = 24;
constexpr char knbsp = '\xA0';

int alphafieldindex() { return db::stack.fieldindex("alpha"); }

// ASTO and ARCL read their address from the sixth character: «ASTO 05».
constexpr size_t kaddresspos = 5;

// Alpha data of a register as ARCL appends it: the six characters inside the
// quotes of the quoted form, otherwise the text itself.
std::string alphadata(const std::string& v) {
  if (!v.empty() && v[0] == '"') return v.substr(1, 6);
  return v;
}

std::string quotedform(const std::string& six) { return "\"" + six + "\""; }

}  // namespace

std::string alphatext() { return rtrim(db::stack.rawat(1, alphafieldindex())); }

std::string alphatrimmed() { return trim(db::stack.rawat(1, alphafieldindex())); }

std::string alphafield() {
  std::string a = db::stack.rawat(1, alphafieldindex()).substr(0, kalphamax);
  a.resize(kalphamax, ' ');
  return a;
}

void setalphatext(const std::string& s) { db::stack.setat(1, alphafieldindex(), s.substr(0, kalphamax)); }

void alphaappendtext(const std::string& s) { setalphatext(alphatrimmed() + s); }

void alphadropcursor() {
  std::string a = alphatrimmed();
  if (!a.empty() && a.back() == '_') {
    a.pop_back();
    setalphatext(a);
  }
}

bool codeofchar(char c, int& code) {
  if (c == knbsp) {
    code = 32;
    return true;
  }
  store& t = db::xtoa;
  int af = t.fieldindex("ascii"), cf = t.fieldindex("code");
  if (af < 0 || cf < 0) return false;
  for (int r = 1, n = t.reccount(); r <= n; ++r) {
    const std::string& a = t.rawat(r, af);
    // A one-character field: the blank of code 32 may come back trimmed.
    char have = a.empty() ? ' ' : a[0];
    if (have == c) {
      code = int(t.numat(r, cf));
      return true;
    }
  }
  return false;
}

bool charofcode(int code, char& c) {
  if (code == 32) {
    c = knbsp;
    return true;
  }
  store& t = db::xtoa;
  int af = t.fieldindex("ascii"), cf = t.fieldindex("code");
  if (af < 0 || cf < 0) return false;
  for (int r = 1, n = t.reccount(); r <= n; ++r)
    if (t.numat(r, cf) == code) {
      const std::string& a = t.rawat(r, af);
      c = a.empty() ? ' ' : a[0];
      return true;
    }
  return false;
}

void prasto() {
  regref r;
  alphadropcursor();
  if (!resolveaddress(cs.preslinea, kaddresspos, r)) return;
  const std::string six = alphafield().substr(0, 6);
  bool quote = r.stack ? isnumeric(trim(six)) : isnumber(six);
  refput(r, quote ? quotedform(six) : six);
  cs.disablestack = "NO";
}

void prarcl() {
  regref r;
  alphadropcursor();
  if (!resolveaddress(cs.preslinea, kaddresspos, r)) return;
  const std::string v = refget(r);
  // A number is appended in FIX with the display's digits, whatever the
  // display format.
  std::string piece = isnumeric(v) ? trim(fmtfixed(trim(v), 20, cs.numdec)) : alphadata(v);
  setalphatext(alphatext() + piece);
  cs.disablestack = "NO";
}

void ashf() { setalphatext(alphafield().substr(6)); }

void arot() {
  std::string a = alphatrimmed();
  cs.disablestack = "NO";
  if (a.empty()) return;
  // The count's digits taken modulo the length: turning by the length is no
  // turn at all, so a huge count costs nothing and stays exact.
  digitparts n = splitdigits(stackget("x"), 6);
  const long len = long(a.size());
  long k = 0;
  for (char c : n.whole) k = (k * 10 + (c - '0')) % len;
  if (n.negative) k = (len - k) % len;
  if (k == 0) return;
  setalphatext(a.substr(size_t(k)) + a.substr(0, size_t(k)));
}

void aleng() {
  const std::string count = fmtfixed(std::to_string(alphatrimmed().size()), 20, 13);
  stackput("l", stackget("x"));
  subestac();
  stackput("x", count);
  cs.disablestack = "NO";
}

void aview() {
  cs.disp_expo = "";
  cs.msgsent = alphatext();
  cs.msgstatus = true;
  cs.viewstatus = true;
  cs.disablestack = "NO";
}

void atox() {
  stackput("l", stackget("x"));
  const std::string a = alphatext();
  int code = 0;
  // An empty register has no first character: its code is 0, as on the
  // HP-41, not the code of the blank the stored field is filled with.
  if (!a.empty() && !codeofchar(a[0], code)) code = 0;
  setalphatext(a.empty() ? "" : a.substr(1));
  subestac();
  stackput("x", std::to_string(code));
  cs.disablestack = "NO";
}

void xtoa() {
  double n = std::trunc(val(stackget("x")));
  cs.disablestack = "NO";
  char c = 0;
  if (!(n >= 0 && n <= 255) || !charofcode(int(n), c)) return;
  alphaappendtext(std::string(1, c));
}

void posa() {
  const std::string x = trim(stackget("x"));
  const std::string a = alphatrimmed();
  if (isnumeric(x)) {
    double n = val(x);
    if (!(n >= 0 && n <= 255)) return;
    long at = -1;
    for (size_t i = 0; i < a.size() && at < 0; ++i) {
      int code;
      if (codeofchar(a[i], code) && code == n) at = long(i);
    }
    stackput("x", std::to_string(at));
    return;
  }
  const std::string want = trim(alphadata(x));
  size_t p = want.empty() ? std::string::npos : a.find(want);
  stackput("x", p == std::string::npos ? "-1" : std::to_string(p));
}

void anum() {
  const std::string a = alphatrimmed();
  static constexpr std::string_view kset = "-.0123456789E";
  std::string got;
  bool seenE = false, seenpoint = false, seenminus = false;
  for (size_t i = 0; i < a.size(); ++i) {
    const char c = a[i];
    if (kset.find(c) == std::string_view::npos) {
      if (got == "." || got == "-") {
        got.clear();
        seenpoint = seenminus = false;
      }
      if (!got.empty()) break;
      continue;
    }
    if (c == 'E' && got.empty()) continue;
    if (c == '.' && !seenE && seenpoint) break;
    if (c == '-' && !seenE && (seenminus || i != 0)) break;
    if ((c == 'E' && seenE) || (c == '.' && seenE)) {
      got.pop_back();
      break;
    }
    got += c;
    if (c == 'E') seenE = true;
    if (c == '.') seenpoint = true;
    if (c == '-' && !seenE) seenminus = true;
  }
  // What the scan leaves may end in an exponent mark or a sign ("1.5E" from
  // "1.5E3E"); only a text that reads as a number may stand in X.
  while (!got.empty() && !isnumeric(got)) got.pop_back();
  if (!got.empty()) stackput("x", got);
}

// CLA: the alpha register and its four stack registers M to P emptied.
void cla() {
  store& s = db::stack;
  s.gofirst();
  for (const char* f : {"m", "n", "o", "p"}) s.set(f, "0");
  s.set("alpha", "");
  cs.displayx = "";
}

}  // namespace zelvan
