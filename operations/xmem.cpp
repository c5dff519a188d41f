// The extended-memory file functions and PACK. A file is a store in the
// folder extendedmem with the fields register, length and data; its first
// record is the header, whose data is the file pointer, and the records
// after it are numbered "000", "001", ... without gaps. The current file is
// the store extmem; every operation writes through to it.
#include "operations/xmem.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "state/calcstate.h"
#include "base/host.h"
#include "state/instance.h"
#include "store/stores.h"
#include "base/textutil.h"
#include "base/numformat.h"
#include "operations/alphafns.h"
#include "base/digits.h"
#include "operations/registers.h"
#include "operations/stack.h"
#include "state/programmemory.h"

namespace zelvan {

namespace fs = std::filesystem;

namespace {

constexpr int kmaxrecords = 1000;
// A record's text: character positions have three digits.
constexpr int kmaxtext = 999;

const char* const knonexistent = "NONEXISTENT";
const char* const kdup = "DUP FL";
const char* const knotfound = "FL NOT FOUND";
const char* const ktype = "FL TYPE ERR";
const char* const kendfl = "END OF FL";
const char* const kendrec = "END OF REC";
const char* const knoroom = "NO ROOM";

const std::vector<fielddef>& filefields() {
  static const std::vector<fielddef> f = {
      {"register", fieldkind::text, 3, 0},
      {"length", fieldkind::text, 3, 0},
      {"data", fieldkind::text, kmaxtext, 0},
  };
  return f;
}

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

std::string three(long n) {
  char b[24];
  std::snprintf(b, sizeof b, "%03ld", n);
  return b;
}

std::string folder() { return wpath("extendedmem"); }

// The file of that name and extension in extendedmem, matched without regard
// to case; "" when there is none.
std::string findfile(const std::string& name, const std::string& ext) {
  if (!xmemname(name)) return "";
  const std::string want = upper(latin1_to_utf8(name) + ext);
  std::error_code ec;
  for (fs::directory_iterator it(folder(), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string n = it->path().filename().string();
    // Only a regular file, and a link only when it stays inside the folder.
    if (upper(n) == want && !fileinside(folder(), n).empty()) return it->path().string();
  }
  return "";
}

bool hasfields(store& s) {
  return s.hasfield("register") && s.hasfield("length") && s.hasfield("data") && s.count() >= 1;
}

void closewindow() {
  if (!cs.open[sidewindow::extmem]) return;
  plat().window(sidewindow::extmem, windowaction::close);
  cs.open[sidewindow::extmem] = false;
}

// Makes the file at `path` the current file under the name `current`
// (lower case, with its extension). A file that is not a valid store leaves
// the current file as it was.
bool makecurrent(const std::string& path, const std::string& current) {
  {
    store probe("probe");
    std::string err;
    if (!probe.open(path, false, err) || !hasfields(probe)) {
      seterror(knonexistent);
      return false;
    }
  }
  closewindow();
  std::string err;
  // Opening closes the previous file, which would drop what it has not
  // written yet.
  if (db::extmem.isopen() && !db::extmem.flush(err)) {
    seterror(knonexistent);
    return false;
  }
  if (!db::extmem.open(path, false, err)) {
    cs.curfilextmem = "";
    setconfigvalue(33, "");
    seterror(knonexistent);
    return false;
  }
  cs.curfilextmem = current;
  setconfigvalue(33, current);
  return true;
}

// --- the current file -------------------------------------------------------

struct xfile {
  store& s = db::extmem;
  int rf = -1, lf = -1, df = -1;
  std::vector<int> recs;  // store record numbers: recs[0] is the header

  bool load() {
    recs.clear();
    if (cs.curfilextmem.empty() || !s.isopen()) return false;
    rf = s.fieldindex("register");
    lf = s.fieldindex("length");
    df = s.fieldindex("data");
    if (rf < 0 || lf < 0 || df < 0) return false;
    for (s.gofirst(); !s.eof(); s.skip()) recs.push_back(s.recno());
    return !recs.empty();
  }

  int count() const { return int(recs.size()) - 1; }
  bool ascii() const { return upper(cs.curfilextmem.size() >= 3 ? cs.curfilextmem.substr(cs.curfilextmem.size() - 3) : "") == "ASC"; }
  bool data() const { return upper(cs.curfilextmem.size() >= 3 ? cs.curfilextmem.substr(cs.curfilextmem.size() - 3) : "") == "DAT"; }

  std::string pointertext() { return s.rawat(recs[0], df); }
  void setpointer(const std::string& p) { s.setat(recs[0], df, p); }

  // The position (1-based among the numbered records) of record `n`, 0
  // when there is none.
  int find(long n) {
    if (n < 0 || n >= kmaxrecords) return 0;
    const std::string want = three(n);
    for (int i = 1; i < int(recs.size()); ++i)
      if (trim(s.rawat(recs[i], rf)) == want) return i;
    return 0;
  }

  std::string raw(int i) { return s.rawat(recs[i], df); }
  std::string text(int i) { return trim(raw(i)); }
  void settext(int i, const std::string& t) {
    std::string v = t.substr(0, kmaxtext);
    s.setat(recs[i], df, v);
    s.setat(recs[i], lf, three(long(v.size())));
  }
  void setdata(int i, const std::string& v) { s.setat(recs[i], df, v); }

  void append(long number, const std::string& len, const std::string& value) {
    s.appendblank();
    s.set(rf, three(number));
    s.set(lf, len);
    s.set(df, value);
    recs.push_back(s.recno());
  }

  void renumber(int from) {
    for (int i = from; i < int(recs.size()); ++i) s.setat(recs[i], rf, three(i - 1));
  }

  // Drops the numbered records from position `from` on.
  void truncate(int from) {
    if (from >= int(recs.size())) return;
    for (int i = from; i < int(recs.size()); ++i) {
      s.go(recs[i]);
      s.remove();
    }
    s.compact();
    load();
  }
};

// The pointer: the record (integer part) and the character position (the
// first three decimals).
struct pointer {
  long rec = -1;
  int chr = 0;
};

pointer readpointer(const std::string& text) {
  pointer p;
  digitparts d = splitdigits(text, 9);
  if (d.negative) return p;
  p.rec = digitsvalue(d.whole);
  p.chr = int(digitsvalue(d.frac.substr(0, 3)));
  return p;
}

std::string recchar(long rec, long chr) { return std::to_string(rec) + "." + three(chr); }

// The current file for a function that needs one; "NONEXISTENT" without.
bool current(xfile& f) {
  if (f.load()) return true;
  seterror(knonexistent);
  return false;
}

// The name in alpha for the functions that create or select a file.
bool selectname(std::string& name) {
  name = lower(alphatrimmed());
  return !name.empty();
}

long countofx() {
  double x = val(stackget("x"));
  if (!(x >= 1)) return 0;
  return x >= 2e9 ? 2000000000L : long(std::floor(x));
}

void createfile(const char* ext) {
  std::string name;
  if (!selectname(name)) return;
  if (!xmemname(name)) {
    seterror(knonexistent);
    return;
  }
  if (!findfile(name, ".asc").empty() || !findfile(name, ".dat").empty()) {
    seterror(kdup);
    cs.disablestack = "NO";
    return;
  }
  const long n = countofx();
  if (n > kmaxrecords) {
    seterror(knoroom);
    return;
  }
  const bool ascii = std::string_view(ext) == ".asc";
  const std::string current = name + ext;
  const std::string path = folder() + "/" + latin1_to_utf8(current);
  // The file is written whole, header and records, before it becomes
  // current; one that cannot be written is not left behind half made.
  std::string err;
  bool ok = false;
  {
    store s("new");
    if (s.create(path, filefields(), err) && s.open(path, false, err)) {
      s.appendblank();
      s.set("data", "0");
      for (long k = 0; k < n; ++k) {
        s.appendblank();
        s.set("register", three(k));
        s.set("length", ascii ? "000" : "");
        s.set("data", ascii ? "" : "0");
      }
      ok = s.flush(err);
      s.close();
    }
  }
  if (!ok) {
    std::error_code ec;
    for (const char* side : {"", "-lock", "-wal", "-shm"}) fs::remove(path + side, ec);
    seterror(knonexistent);
    return;
  }
  makecurrent(path, current);
}

// GETR and SAVER: a name in alpha selects that file first; X stays.
bool rclptaname(const std::string& name);

bool selectfromalpha() {
  std::string name;
  if (!selectname(name)) return true;
  const std::string x = stackget("x");
  bool ok = rclptaname(name);
  stackput("x", x);
  return ok;
}

// RCLPTA of a name: the .dat file, then the .asc file, when they exist.
bool rclptaname(const std::string& name) {
  for (const char* ext : {".dat", ".asc"}) {
    std::string p = findfile(name, ext);
    if (p.empty()) continue;
    if (!makecurrent(p, name + ext)) return false;
    xfile f;
    if (!current(f)) return false;
    stackput("x", f.pointertext());
  }
  return true;
}

}  // namespace

bool xmemname(const std::string& name) {
  if (name.empty() || name[0] == '.' || name.find("..") != std::string::npos) return false;
  for (unsigned char c : name)
    if (c < 32 || c == '/' || c == '\\' || c == ':' || c == 127) return false;
  return true;
}

void reopenxmem() {
  const std::string name = cs.curfilextmem;
  if (name.empty()) return;
  std::string path;
  if (xmemname(name)) {
    path = folder() + "/" + latin1_to_utf8(name);
    if (fileinside(folder(), latin1_to_utf8(name)).empty()) path.clear();
  }
  std::string err;
  if (path.empty() || !db::extmem.open(path, false, err) || !hasfields(db::extmem)) {
    db::extmem.close();
    cs.curfilextmem = "";
  }
}

void crflas() {
  const std::string before = cs.disablestack;
  createfile(".asc");
  // Only the DUP FL error enables the lift.
  if (cs.msgsent != kdup || !cs.hayerror) cs.disablestack = before;
}

void crfld() {
  createfile(".dat");
  cs.disablestack = "NO";
}

void purfl() {
  cs.disablestack = "NO";
  const std::string name = alphatrimmed();
  std::vector<std::string> found;
  for (const char* ext : {".dat", ".asc", ".prg"}) {
    std::string p = findfile(name, ext);
    if (!p.empty()) found.push_back(p);
  }
  if (found.empty()) {
    seterror(knotfound);
    return;
  }
  std::error_code ec;
  for (const std::string& p : found) {
    // The current file goes with its store: nothing may be written to a
    // file that no longer exists.
    if (db::extmem.isopen() && fs::equivalent(p, db::extmem.path(), ec)) {
      closewindow();
      db::extmem.close();
      cs.curfilextmem = "";
      setconfigvalue(33, "");
    }
    fs::remove(p, ec);
    for (const char* side : {"-lock", "-wal", "-shm"}) fs::remove(p + side, ec);
  }
}

void reszfl() {
  xfile f;
  if (!current(f)) return;
  double x = val(stackget("x"));
  long want = x >= 1 ? (x >= 2e9 ? 2000000000L : long(std::floor(x))) : 0;
  if (want > kmaxrecords) {
    seterror(knoroom);
    return;
  }
  const int n = f.count();
  if (want > n) {
    for (long k = n; k < want; ++k) f.append(k, f.ascii() ? "000" : "", f.ascii() ? "" : "0");
  } else if (want < n) {
    f.truncate(int(want) + 1);
  }
}

void clfl() {
  cs.disablestack = "NO";
  xfile f;
  if (!current(f)) return;
  f.truncate(1);
}

void seekpt() {
  cs.disablestack = "NO";
  xfile f;
  if (!current(f)) return;
  const std::string x = stackget("x");
  pointer p = readpointer(x);
  int i = f.find(p.rec);
  if (!i) {
    seterror(kendfl);
    return;
  }
  if (f.ascii() && p.chr > int(f.text(i).size())) {
    seterror(kendrec);
    return;
  }
  f.setpointer(trim(x));
}

void seekpta() {
  cs.disablestack = "NO";
  std::string name;
  if (!selectname(name)) return;
  const std::string dat = findfile(name, ".dat"), asc = findfile(name, ".asc");
  if (dat.empty() && asc.empty()) {
    seterror(knotfound);
    return;
  }
  if (!dat.empty()) {
    if (!makecurrent(dat, name + ".dat")) return;
    seekpt();
  }
  if (!asc.empty()) {
    if (!makecurrent(asc, name + ".asc")) return;
    seekpt();
  }
}

void rclpt() {
  xfile f;
  if (!current(f)) return;
  stackput("x", trim(f.pointertext()));
}

void rclpta() {
  cs.disablestack = "NO";
  std::string name;
  if (selectname(name)) rclptaname(name);
}

void getx() {
  cs.disablestack = "NO";
  xfile f;
  if (!current(f)) return;
  pointer p = readpointer(f.pointertext());
  int i = f.find(p.rec);
  if (!i) {
    seterror(kendfl);
    return;
  }
  subestac();
  stackput("x", f.text(i));
  f.setpointer(std::to_string(p.rec + 1));
}

void savex() {
  cs.disablestack = "NO";
  xfile f;
  if (!current(f)) return;
  pointer p = readpointer(f.pointertext());
  int i = f.find(p.rec);
  if (!i) {
    seterror(kendfl);
    return;
  }
  f.setdata(i, trim(stackget("x")));
  f.setpointer(std::to_string(p.rec + 1));
}

namespace {

// The first steps of GETR and SAVER: the file named in alpha, if any,
// becomes current; it must be a data file, and SAVER needs a record for
// every data register. An error leaves the lift as it was unless a name
// was given, whose RCLPTA has already enabled it.
bool filedataready(bool saving) {
  const bool named = !alphatrimmed().empty();
  const std::string before = cs.disablestack;
  if (named) cs.disablestack = "NO";
  if (!selectfromalpha()) return false;
  xfile f;
  const char* fail = nullptr;
  if (!f.load())
    fail = knonexistent;
  else if (!f.data())
    fail = ktype;
  else if (saving && f.count() < regcount())
    fail = kendfl;
  if (!fail) return true;
  seterror(fail);
  cs.disablestack = named ? "NO" : before;
  return false;
}

}  // namespace

void getr() {
  if (!filedataready(false)) return;
  xfile f;
  f.load();
  store& m = db::memoria;
  const int mf = m.fieldindex("mem");
  const int regs = regcount();
  for (int k = 0; k < f.count() && k < regs; ++k) m.setat(k + 1, mf, f.text(k + 1));
  f.setpointer(std::to_string(f.count()));
  cs.disablestack = "NO";
}

void saver() {
  if (!filedataready(true)) return;
  xfile f;
  f.load();
  store& m = db::memoria;
  const int mf = m.fieldindex("mem");
  for (int k = 0, regs = regcount(); k < regs; ++k) f.setdata(k + 1, trim(m.rawat(k + 1, mf)));
  f.setpointer(std::to_string(f.count()));
  cs.disablestack = "NO";
}

namespace {

void blockcopy(bool tofile) {
  xfile f;
  if (!current(f)) return;
  if (!f.data()) {
    seterror(ktype);
    return;
  }
  digitparts d = splitdigits(stackget("x"), 9);
  long b = d.negative ? 0 : digitsvalue(d.whole);
  long e = d.negative ? -1 : digitsvalue(d.frac.substr(0, 3));
  int i = f.find(readpointer(f.pointertext()).rec);
  store& m = db::memoria;
  const int mf = m.fieldindex("mem");
  const long regs = regcount();
  for (long n = b, reg = b; n <= e && i >= 1 && i <= f.count() && reg < regs; ++n, ++i, ++reg) {
    if (tofile)
      f.setdata(i, trim(m.rawat(int(reg) + 1, mf)));
    else
      m.setat(int(reg) + 1, mf, f.text(i));
  }
  cs.disablestack = "NO";
}

}  // namespace

void getrx() { blockcopy(false); }
void saverx() { blockcopy(true); }

void apprec() {
  xfile f;
  if (!current(f)) return;
  long number = 0;
  if (f.count() > 0) number = digitsvalue(trim(f.s.rawat(f.recs.back(), f.rf))) + 1;
  if (f.count() >= kmaxrecords || number >= kmaxrecords) {
    seterror(knoroom);
    return;
  }
  const std::string a = alphatrimmed().substr(0, kmaxtext);
  f.append(number, three(long(a.size())), a);
  f.setpointer(three(number) + ".000");
}

void insrec() {
  xfile f;
  if (!current(f)) return;
  int i = f.find(readpointer(f.pointertext()).rec);
  if (!i) {
    seterror(kendfl);
    return;
  }
  if (f.count() >= kmaxrecords) {
    seterror(knoroom);
    return;
  }
  f.append(f.count(), "000", "");
  for (int k = f.count(); k > i; --k) {
    f.s.setat(f.recs[k], f.df, f.s.rawat(f.recs[k - 1], f.df));
    f.s.setat(f.recs[k], f.lf, f.s.rawat(f.recs[k - 1], f.lf));
  }
  f.settext(i, alphatrimmed());
  f.renumber(i);
}

void delrec() {
  cs.disablestack = "NO";
  xfile f;
  if (!current(f)) return;
  int i = f.find(readpointer(f.pointertext()).rec);
  if (!i) return;
  f.s.go(f.recs[i]);
  f.s.remove();
  f.s.compact();
  f.load();
  f.renumber(i);
}

namespace {

// The record under the pointer of the current ASCII file, for the
// character functions: its index, or 0 (with the message set when the file
// is missing or not an ASCII file).
int charrecord(xfile& f, pointer& p) {
  if (!current(f)) return 0;
  if (!f.ascii()) {
    seterror(ktype);
    return 0;
  }
  p = readpointer(f.pointertext());
  return f.find(p.rec);
}

}  // namespace

void appchr() {
  cs.disablestack = "NO";
  xfile f;
  pointer p;
  int i = charrecord(f, p);
  if (!i) return;
  f.settext(i, f.text(i) + alphatrimmed());
  f.setpointer(recchar(p.rec, long(f.text(i).size())));
}

void inschr() {
  cs.disablestack = "NO";
  xfile f;
  pointer p;
  int i = charrecord(f, p);
  if (!i) return;
  const std::string t = f.text(i);
  if (size_t(p.chr) >= t.size()) {
    appchr();
    return;
  }
  f.settext(i, t.substr(0, size_t(p.chr)) + alphatrimmed() + t.substr(size_t(p.chr)));
  const long added = long(f.text(i).size()) - long(t.size());
  f.setpointer(recchar(p.rec, p.chr + added));
}

void delchr() {
  cs.disablestack = "NO";
  xfile f;
  pointer p;
  int i = charrecord(f, p);
  if (!i) return;
  std::string t = f.text(i);
  double k = std::floor(val(stackget("x")));
  if (k > 0 && size_t(p.chr) < t.size()) t.erase(size_t(p.chr), size_t(std::min<double>(k, double(t.size()))));
  f.settext(i, t);
}

namespace {

void readrecord(bool replace) {
  cs.disablestack = "NO";
  xfile f;
  if (!current(f)) return;
  pointer p = readpointer(f.pointertext());
  int i = f.find(p.rec);
  if (!i) {
    if (p.rec >= 0) f.setpointer(recchar(p.rec, p.chr));
    if (replace) setalphatext("");
    return;
  }
  const std::string d = f.raw(i);
  const std::string piece = size_t(p.chr) < d.size() ? d.substr(size_t(p.chr), 24) : "";
  long grown;
  if (replace) {
    setalphatext(piece);
    grown = long(alphatrimmed().size());
  } else {
    const long before = long(alphatrimmed().size());
    setalphatext(alphatrimmed() + piece);
    grown = long(alphatrimmed().size()) - before;
  }
  f.setpointer(recchar(p.rec, p.chr + grown));
}

}  // namespace

void arclrec() { readrecord(false); }
void getrec() { readrecord(true); }

void posfl() {
  xfile f;
  if (!current(f)) return;
  const std::string want = alphatrimmed();
  for (int i = 1; i <= f.count(); ++i) {
    size_t at = rtrim(f.raw(i)).find(want);
    if (at == std::string::npos) continue;
    char b[32];
    const long rec = digitsvalue(trim(f.s.rawat(f.recs[i], f.rf)));
    std::snprintf(b, sizeof b, "%7s", recchar(rec, long(at)).c_str());
    f.setpointer(b);
    stackput("x", b);
    return;
  }
  stackput("x", "-1");
}

void getsub() {
  xfile f;
  if (!current(f)) return;
  store& t = db::templ;
  int n = stepcount();
  int from = 0;
  for (int k = n; k >= 1 && !from; --k)
    if (begins(upper(steplinetext(k)), "LBL \"")) from = k;
  if (from == 0) from = 1;
  if (n >= from) {
    t.go(from);
    deletesteps(n - from + 1);
  }
  // Each new step goes after the last.
  auto appendstep = [&](const std::string& text) {
    int last = stepcount();
    if (last > 0) t.go(last);
    insertstep(text);
  };
  std::string name = upper(cs.curfilextmem);
  name = name.size() > 4 ? name.substr(0, name.size() - 4) : name;
  appendstep("LBL \"" + name + "\"");
  const int label = stepcount();
  for (int i = 1; i <= f.count(); ++i) appendstep(f.text(i));
  t.go(label);
  progchanged();
}

void pack() {
  if (refusedwithinstances()) return;
  store& t = db::templ;
  std::string err;
  if (!t.flush(err) || !t.reopen(true, err)) {
    instancesmessage();
    return;
  }
  t.compact();
  bool ok = t.flush(err);
  if (!ok) t.discard();
  if (cs.open[sidewindow::program]) plat().window(sidewindow::program, windowaction::close);
  cs.displayx = "PACKING";
  plat().redraw();
  plat().pause_ns(cs.delaycommand * 10);
  std::string e2;
  t.reopen(false, e2);
  t.go(1);
  progchanged();
  if (!ok) seterror(knonexistent);
}

}  // namespace zelvan
