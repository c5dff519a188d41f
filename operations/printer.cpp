#include "operations/printer.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "state/calcstate.h"
#include "base/host.h"
#include "state/commands.h"
#include "state/instance.h"
#include "store/stores.h"
#include "base/textutil.h"
#include "base/numformat.h"
#include "operations/registers.h"
#include "operations/stack.h"
#include "state/programmemory.h"

namespace zelvan {

namespace {

FILE* g_file = nullptr;

// Every printed line is preceded by CR LF, so the file begins with an empty
// line. Flushed at once: the editor of "Last Print Session", or a crash,
// finds every line that was printed.
void tofile(const std::string& line) {
  if (!g_file) return;
  std::string s = "\r\n" + latin1_to_utf8(line);
  std::fwrite(s.data(), 1, s.size(), g_file);
  std::fflush(g_file);
}

// Printing brings the paper forward, and the program window shows where a
// running program has got to.
void beforeprint() {
  if (cs.open[sidewindow::program]) plat().window(sidewindow::program, windowaction::refresh);
  plat().window(sidewindow::printer, windowaction::front);
}

void print(const std::string& line) {
  tofile(line);
  plat().printer_line(line);
}

// The keyed blank (code 160) prints as a blank.
std::string paper(std::string s) {
  for (char& c : s)
    if (static_cast<unsigned char>(c) == 160) c = ' ';
  return s;
}

std::string reg(int n) {
  regref r;
  r.field = "mem";
  r.reg = n;
  return refget(r);
}

// The exponent written after "E", or nothing when there is none.
bool writtenexponent(const std::string& v, long& e) {
  size_t p = v.find('E');
  if (p == std::string::npos) return false;
  std::string t = trim(v.substr(p + 1));
  if (!t.empty() && t[0] == '+') t.erase(0, 1);
  if (t.empty()) return false;
  char* end = nullptr;
  e = std::strtol(t.c_str(), &end, 10);
  return end && *end == 0;
}

std::string fixedvalue(const std::string& v) { return trim(fmtfixed(v, 20, cs.numdec)); }

// The value in SCI or ENG; FIX is the caller's business.
std::string exponentvalue(const std::string& v) {
  std::string e;
  std::string m = cs.eng ? toeng(v, cs.numdec, e) : tosci(v, cs.numdec, e);
  return trim(m) + "E" + trim(e);
}

std::string prsvalue(const std::string& v) {
  std::string t = trim(v);
  if (!isnumeric(t)) return t;
  if (cs.sci || cs.eng) return exponentvalue(t);
  return fixedvalue(t);
}

// bbb.eee of PRREGX: the register number and the first three decimals,
// exact on the value text.
void regrange(const std::string& x, long& b, long& e) {
  decimal v = decimal::read(trim(x)).abs();
  if (!v.finite() || v > decimal(1000000000)) v = decimal(1000000000);
  b = long(v.trunc().toint());
  e = long((v.frac() * decimal(1000)).trunc().toint());
}

}  // namespace

void printeropen() {
  if (g_file) std::fclose(g_file);
  g_file = nullptr;
  cs.open[sidewindow::printer] = true;
  std::string path = printfile();
  g_file = std::fopen(path.c_str(), "wb");
  if (!g_file) plat().message(utf8_to_latin1(path) + ": cannot be written; printing to the window only");
}

void printerclose() {
  cs.open[sidewindow::printer] = false;
  if (g_file) std::fclose(g_file);
  g_file = nullptr;
}

std::string printfile() { return wpath("print41.txt"); }

std::vector<std::string> printedlines() {
  std::vector<std::string> lines;
  std::ifstream in(printfile(), std::ios::binary);
  if (!in) return lines;
  std::stringstream ss;
  ss << in.rdbuf();
  std::string s = ss.str();
  // Each line comes after its CR LF.
  size_t p = s.find("\r\n");
  while (p != std::string::npos) {
    size_t q = s.find("\r\n", p + 2);
    lines.push_back(s.substr(p + 2, q == std::string::npos ? std::string::npos : q - p - 2));
    p = q;
  }
  return lines;
}

std::string printedvalue(const std::string& v) {
  std::string t = trim(v);
  if (!isnumeric(t)) return t;
  if (cs.sci || cs.eng) return exponentvalue(t);
  long e;
  if (writtenexponent(t, e) && e >= -30 && e <= -10) return t;
  return fixedvalue(t);
}

std::string registerline(int n, const std::string& v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "R%02d= ", n);
  return buf + printedvalue(v);
}

void lastprintsession() {
  if (cs.open[sidewindow::printer]) return;
  plat().open_document(printfile());
}

void preview3columns() {
  namespace fs = std::filesystem;
  std::string path = wpath("report3.41c");
  std::string err;
  std::error_code ec;
  // A fresh copy each time: the old one goes first, and a copy that fails
  // half-way is not left for report3 to show.
  fs::remove(path, ec);
  store copy("report3");
  bool ok = copy.create(path, db::templ.fields(), err) && copy.open(path, true, err);
  if (ok) {
    const int si = copy.fieldindex("step"), li = copy.fieldindex("line");
    for (int k = 1, n = stepcount(); k <= n; ++k) {
      copy.appendblank();
      if (si >= 0) copy.setnum(si, k);
      if (li >= 0) copy.set(li, steplinetext(k));
    }
    ok = copy.flush(err);
  }
  copy.close();
  if (!ok) {
    fs::remove(path, ec);
    plat().message("report3.41c: " + err);
    return;
  }
  if (!plat().start_program("report3", {path}))
    plat().message("report3 is not installed beside this program");
}

void adv() {
  if (!cs.open[sidewindow::printer]) return;
  beforeprint();
  print("");
}

void pra() {
  if (!cs.open[sidewindow::printer]) return;
  beforeprint();
  print(paper(rtrim(stackget("alpha"))));
}

void prx() {
  if (!cs.open[sidewindow::printer]) return;
  beforeprint();
  print(paper(printedvalue(stackget("x"))));
}

void prstk() {
  if (!cs.open[sidewindow::printer]) return;
  beforeprint();
  static const char* const rows[][2] = {{"T=", "t"}, {"Z=", "z"}, {"Y=", "y"}, {"X=", "x"}};
  for (auto& r : rows) print(paper(std::string(r[0]) + " " + printedvalue(stackget(r[1]))));
}

void prreg() {
  if (!cs.open[sidewindow::printer]) return;
  beforeprint();
  for (int n = 0, last = regcount(); n < last; ++n) print(paper(registerline(n, reg(n))));
}

void prregx() {
  if (!cs.open[sidewindow::printer]) return;
  long b, e;
  regrange(stackget("x"), b, e);
  const int last = regcount() - 1;
  // Nothing to print from a register that does not exist: the message says
  // so rather than leaving the paper blank.
  if (b > last) {
    seterror("NONEXISTENT");
    return;
  }
  beforeprint();
  const long end = e < b ? last : std::min<long>(e, last);
  for (long n = b; n <= end; ++n) print(paper(registerline(int(n), reg(int(n)))));
}

void prs() {
  if (!cs.open[sidewindow::printer]) return;
  static const char* const labels[] = {"SIGMA_X  =", "SIGMA_X^2=", "SIGMA_Y  =",
                                       "SIGMA_Y^2=", "SIGMA_XY =", "N="};
  const int first = cs.statorigen, last = regcount() - 1;
  if (first < 0 || first > last) {
    seterror("NONEXISTENT");
    return;
  }
  beforeprint();
  for (int i = 0; i < 6 && first + i <= last; ++i)
    print(paper(std::string(labels[i]) + " " + prsvalue(reg(first + i))));
}

void prp() {
  if (!cs.open[sidewindow::printer]) return;
  beforeprint();
  for (int k = 1, n = stepcount(); k <= n; ++k) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%4d ", k);
    print(paper(buf + steplinetext(k)));
  }
}

}  // namespace zelvan
