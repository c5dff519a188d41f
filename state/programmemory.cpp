#include "state/programmemory.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "state/calcstate.h"
#include "store/stores.h"
#include "base/textutil.h"
#include "base/numformat.h"

namespace zelvan {

namespace {

std::uint64_t g_version = 1;
std::uint64_t g_seengen = 0;

int linefield() { return db::templ.fieldindex("line"); }
int stepfield() { return db::templ.fieldindex("step"); }

bool islabelstep(std::string_view s) {
  return s.size() >= 3 && (s[0] == 'L' || s[0] == 'l') && (s[1] == 'B' || s[1] == 'b') &&
         (s[2] == 'L' || s[2] == 'l');
}

std::string numkey(std::string_view s) { return std::string(s.size() > 4 ? s.substr(4, 2) : ""); }
std::string alphakey(std::string_view s) { return trim(s.size() > 4 ? s.substr(4) : ""); }

// Records of the LBL steps by label, in record order; rebuilt when program
// memory changed since it was built.
struct labelindex {
  std::uint64_t version = 0;
  std::unordered_map<std::string, std::vector<int>> num, alpha;
  std::vector<int> all;  // every LBL step
};
labelindex g_labels;

void buildlabels() {
  store& t = db::templ;
  int li = linefield();
  g_labels.num.clear();
  g_labels.alpha.clear();
  g_labels.all.clear();
  int n = t.reccount();
  for (int r = 1; r <= n; ++r) {
    const std::string& s = t.rawat(r, li);
    if (!islabelstep(s)) continue;
    g_labels.num[numkey(s)].push_back(r);
    g_labels.alpha[alphakey(s)].push_back(r);
    g_labels.all.push_back(r);
  }
  g_labels.version = progversion();
}

bool labelat(int r, std::string_view label, bool numeric) {
  store& t = db::templ;
  if (r < 1 || r > t.reccount()) return false;
  const std::string& s = t.rawat(r, linefield());
  if (!islabelstep(s)) return false;
  return numeric ? numkey(s) == label : alphakey(s) == label;
}

// The search as the calculator does it, one step after another; used only
// when the index disagrees with the store.
int scanlabel(std::string_view label, bool numeric) {
  int n = stepcount();
  if (n == 0) return 0;
  int from = pointerstep();
  for (int k = 1; k <= n; ++k) {
    int r = (from + k - 1) % n + 1;
    if (labelat(r, label, numeric)) return r;
  }
  return 0;
}

// Every step's number is its record number; the editing routines keep it so.
void renumber(int from) {
  store& t = db::templ;
  int si = stepfield();
  // A step field that is the record number keeps itself.
  if (si < 0 || t.fields()[size_t(si)].recno) return;
  int n = t.reccount();
  for (int r = std::max(from, 1); r <= n; ++r)
    if (t.numat(r, si) != r) t.setnumat(r, si, r);
}

}  // namespace

std::string stepnumber(int n) {
  char buf[24];
  std::snprintf(buf, sizeof buf, n < 100 ? "%02d" : n < 1000 ? "%03d" : n < 10000 ? "%04d" : "%d", n);
  return buf;
}

std::string steptext() {
  int r = pointerstep();
  std::string s;
  if (r == 0) {
    s = "00 REG 999";
  } else {
    store& t = db::templ;
    int n = int(t.numat(r, stepfield()));
    s = stepnumber(n > 0 ? n : r) + " " + trim(t.rawat(r, linefield()));
  }
  if (cs.contxeq) s += " _";
  return s;
}

int pointerstep() {
  store& t = db::templ;
  if (t.bof() || t.eof()) return 0;
  return t.recno();
}

int stepcount() { return db::templ.reccount(); }

std::string steplinetext(int n) {
  store& t = db::templ;
  if (n < 1 || n > t.reccount()) return "";
  return rtrim(t.rawat(n, linefield()));
}

void insertstep(std::string_view text) {
  store& t = db::templ;
  int k = pointerstep();
  // One new record between its neighbours: the steps after it move down
  // without a write.
  t.insertblank(k + 1);
  t.set(linefield(), text);
  renumber(k + 1);
  t.go(k + 1);
  progchanged();
}

void deletesteps(int count) {
  store& t = db::templ;
  int k = pointerstep();
  int n = t.reccount();
  if (k == 0 || count <= 0 || n == 0) return;
  int last = std::min(n, k + count - 1);
  for (int r = k; r <= last; ++r) {
    t.go(r);
    t.remove();
  }
  t.compact();
  renumber(k);
  n = t.reccount();
  if (n == 0) {
    t.go(1);  // end-of-store: before the first step
  } else {
    t.go(std::max(1, k - 1));
  }
  progchanged();
}

void replaceprogram(const std::vector<std::string>& lines) {
  store& t = db::templ;
  int li = linefield(), si = stepfield();
  t.empty();
  for (size_t i = 0; i < lines.size(); ++i) {
    t.appendblank();
    t.setnum(si, double(i + 1));
    t.set(li, lines[i]);
  }
  t.go(1);
  progchanged();
}

void progchanged() { ++g_version; }

std::uint64_t progversion() {
  // Any change of program memory, another instance's included, moves the
  // store's generation.
  std::uint64_t gen = db::templ.generation();
  if (gen != g_seengen) {
    g_seengen = gen;
    ++g_version;
  }
  return g_version;
}

const std::vector<int>& labelsteps() {
  if (g_labels.version != progversion()) buildlabels();
  return g_labels.all;
}

int findlabel(std::string_view label, bool numeric) {
  if (label.empty() || stepcount() == 0) return 0;
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (g_labels.version != progversion()) buildlabels();
    auto& m = numeric ? g_labels.num : g_labels.alpha;
    auto it = m.find(std::string(label));
    if (it == m.end()) return attempt == 0 ? 0 : scanlabel(label, numeric);
    const auto& recs = it->second;
    int from = pointerstep();
    auto up = std::upper_bound(recs.begin(), recs.end(), from);
    int r = up != recs.end() ? *up : recs.front();
    if (labelat(r, label, numeric)) return r;
    // The store changed behind the index: build it again, then trust the scan.
    progchanged();
  }
  return scanlabel(label, numeric);
}

}  // namespace zelvan

namespace zelvan {

int firstlabel(std::string_view label, bool numeric) {
  if (label.empty() || stepcount() == 0) return 0;
  if (g_labels.version != progversion()) buildlabels();
  auto& m = numeric ? g_labels.num : g_labels.alpha;
  auto it = m.find(std::string(label));
  if (it != m.end() && labelat(it->second.front(), label, numeric)) return it->second.front();
  progchanged();
  int n = stepcount();
  for (int r = 1; r <= n; ++r)
    if (labelat(r, label, numeric)) return r;
  return 0;
}

labelref readlabel(std::string_view text) {
  labelref l;
  if (text.size() <= 4) return l;
  std::string_view rest = text.substr(4);
  std::string two(rest.substr(0, 2));
  if (isnumeric(two)) {
    l.ok = true;
    l.numeric = true;
    l.label = two;
    return l;
  }
  if (rest.size() >= 3 && upper(rest.substr(0, 3)) == "IND") {
    std::string v;
    std::string_view a = rest.size() > 4 ? rest.substr(4) : std::string_view();
    std::string nn(a.substr(0, 2));
    if (isnumeric(nn)) {
      double r = val(nn);
      if (r < 0 || r != std::floor(r) || r >= db::memoria.reccount()) return l;
      v = db::memoria.rawat(int(r) + 1, db::memoria.fieldindex("mem"));
    } else if (!a.empty() && std::string_view("XYZTLMNOP").find(char(std::toupper((unsigned char)a[0]))) != std::string_view::npos) {
      char f[2] = {char(std::tolower((unsigned char)a[0])), 0};
      v = db::stack.rawat(1, db::stack.fieldindex(f));
    } else {
      return l;
    }
    v = trim(v);
    if (v.empty()) return l;
    l.ok = true;
    if (isnumeric(v)) {
      double d = std::trunc(val(v));
      char buf[32];
      if (std::fabs(d) < 1e9)
        std::snprintf(buf, sizeof buf, "%02d", int(d));
      else
        std::snprintf(buf, sizeof buf, "%.0f", d);
      l.numeric = true;
      l.label = buf;
    } else {
      l.label = v;
    }
    return l;
  }
  l.label = trim(rest);
  l.ok = !l.label.empty();
  return l;
}

bool gotolabel(const labelref& l, bool fromtop) {
  int r = l.ok ? (fromtop ? firstlabel(l.label, l.numeric) : findlabel(l.label, l.numeric)) : 0;
  if (r == 0) {
    cs.hayerror = true;
    cs.msgstatus = true;
    cs.viewstatus = true;
    cs.msgsent = "NONEXISTENT";
    return false;
  }
  db::templ.go(r);
  return true;
}

}  // namespace zelvan

namespace zelvan {

std::string nextstepprefix() {
  int r = pointerstep();
  int n = r == 0 ? 1 : int(db::templ.numat(r, stepfield())) + 1;
  if (r != 0 && n <= 1) n = r + 1;
  return stepnumber(n) + " ";
}

void inisubs() {
  store& s = db::stack;
  s.gofirst();
  for (const char* f : {"sub1", "sub2", "sub3", "sub4", "sub5", "sub6"}) s.setnum(f, 0);
}

}  // namespace zelvan
