// Watching the calculator as its user does, so that tests hold whatever the
// engine's inside looks like: keystroke scripts on a working folder, values
// compared as numbers, and the store files read and written through the
// SQLite layout README.md documents for users' own tools (what the stack,
// register and program windows let a user see and type).
#pragma once

#include <sqlite3.h>
#include <sys/file.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/headless.h"
#include "base/decimal.h"
#include "input/keys.h"
#include "session/events.h"
#include "session/startup.h"
#include "state/calcstate.h"
#include "store/stores.h"
#include "tests/support.h"
#include "view/display.h"

namespace zelvan::testing {

// --- values ------------------------------------------------------------------

// A value as the user reads it: a number by its value, so that "1.5",
// "1.50", "1.5E0" and "     1.5000000000000" are one value; anything else
// (alpha data, a message) as its text without surrounding blanks.
inline std::string value(const std::string& text) {
  size_t a = text.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  std::string t = text.substr(a, text.find_last_not_of(' ') - a + 1);
  decimal v;
  if (decimal::parse(t, v)) return v.str();
  return t;
}

// The shown text and the expected one are one value.
#define EXPECT_VALUE(shown, want) EXPECT_EQ(::zelvan::testing::value(shown), ::zelvan::testing::value(want))

// --- keys --------------------------------------------------------------------


// A script line that keys a number.
inline std::string keynumber(const std::string& number) { return "key " + numberkeys(number) + "\n"; }

// The letter keys of the stack registers in an "ST _" selection.
inline const char* stackletterkey(char letter) {
  switch (letter) {
    case 'X': return "64";
    case 'Y': return "71";
    case 'Z': return "72";
    case 'T': return "54";
    case 'L': return "33";
    case 'M': return "34";
    case 'N': return "41";
    case 'O': return "42";
    case 'P': return "43";
  }
  throw std::invalid_argument(std::string("no stack register ") + letter);
}

// The keys that complete an open register prompt with an address as a
// step shows it: "05", "IND 12", "X", "IND Z" (IND is the shift key, a
// stack register the point and its letter).
inline std::string addresskeys(const std::string& address) {
  std::string a = address, k;
  auto add = [&](const std::string& c) { k += (k.empty() ? "" : " ") + c; };
  if (a.rfind("IND ", 0) == 0) {
    add("31");
    a = a.substr(4);
  }
  if (a.size() == 1 && !(a[0] >= '0' && a[0] <= '9')) {
    add("83");
    add(stackletterkey(a[0]));
  } else {
    add(numberkeys(a));
  }
  return k;
}

// --- what a script printed ------------------------------------------------------

// The value of the k-th "show NAME" line (0 the first; -1 the last, -2 the
// one before it); "<no NAME>" when there is none.
inline std::string shownat(const std::string& out, const std::string& name, int k) {
  std::vector<std::string> all;
  const std::string prefix = name + ": ";
  size_t p = 0;
  while (p < out.size()) {
    size_t e = out.find('\n', p);
    if (e == std::string::npos) e = out.size();
    if (out.compare(p, prefix.size(), prefix) == 0) all.push_back(out.substr(p + prefix.size(), e - p - prefix.size()));
    p = e + 1;
  }
  int i = k < 0 ? int(all.size()) + k : k;
  if (i < 0 || i >= int(all.size())) return "<no " + name + ">";
  return all[size_t(i)];
}

// Whether a line of output is a "show NAME" line or a block's header.
inline bool isshowline(const std::string& l) {
  static const char* const names[] = {"display", "expo", "x", "y", "z", "t", "l", "m", "n", "o", "p",
                                      "alpha", "annunciators", "step", "import", "export"};
  static const char* const named[] = {"reg ", "flag ", "config ", "state "};
  static const char* const headers[] = {"prog:", "printed:", "plotted:", "trace:"};
  for (const char* h : headers)
    if (l == h) return true;
  for (const char* n : names)
    if (l.rfind(std::string(n) + ": ", 0) == 0) return true;
  for (const char* n : named)
    if (l.rfind(n, 0) == 0 && l.find(": ") != std::string::npos) return true;
  return false;
}

// A script's output with the values of X ... P and of the registers
// written as values, so that outputs compare as the user reads them.
inline std::string asvalues(const std::string& out) {
  static const char* const valued[] = {"x", "y", "z", "t", "l", "m", "n", "o", "p"};
  std::string r;
  size_t p = 0;
  while (p < out.size()) {
    size_t e = out.find('\n', p);
    if (e == std::string::npos) e = out.size();
    std::string l = out.substr(p, e - p);
    size_t c = l.find(": ");
    if (c != std::string::npos) {
      std::string name = l.substr(0, c);
      bool isvalue = name.rfind("reg ", 0) == 0;
      for (const char* v : valued) isvalue = isvalue || name == v;
      if (isvalue) l = name + ": " + value(l.substr(c + 2));
    }
    r += l;
    if (e < out.size()) r += "\n";
    p = e + 1;
  }
  return r;
}

// The lines after a block's header ("prog", "printed", "plotted", "trace"),
// the last one printed, up to the next "show" line or header.
inline std::vector<std::string> shownblock(const std::string& out, const std::string& header) {
  std::vector<std::string> lines;
  size_t p = out.rfind(header + ":\n");
  if (p == std::string::npos) return {"<no " + header + ">"};
  p += header.size() + 2;
  while (p < out.size()) {
    size_t e = out.find('\n', p);
    if (e == std::string::npos) e = out.size();
    std::string l = out.substr(p, e - p);
    if (isshowline(l)) break;
    lines.push_back(l);
    p = e + 1;
  }
  return lines;
}

// The lines that run step n of program memory on its own, as a user does:
// GTO . nnn, then R/S (the run goes on after it unless it stops there).
inline std::string runstep(int n) {
  std::string d = std::to_string(n);
  while (d.size() < 3) d = "0" + d;
  return "key 31 34 83 " + numberkeys(d) + "\nkey 84\n";
}

// Whether the display shows a number (digits, point, comma, sign, blank),
// not a message or text.
inline bool numbershown(const std::string& display) {
  if (display.empty()) return false;
  for (char c : display)
    if (!((c >= '0' && c <= '9') || c == '.' || c == ',' || c == '-' || c == ' ')) return false;
  return true;
}

// Whether a number keyed now lifts the stack, as a user finds out: the
// script `liftprobe` shows X, Y and Z, keys the digit 1 and shows Y and Z
// again; `lift(out)` reads the answer: "lifts", "no lift", or "unclear"
// (X, Y and Z alike) with what was seen. Ends in a number being keyed.
inline const char* const liftprobe = "show x\nshow y\nshow z\nkey 72\nshow y\nshow z\n";
inline std::string lift(const std::string& out) {
  const std::string x = value(shownat(out, "x", -1)), y0 = value(shownat(out, "y", -2)),
                    z0 = value(shownat(out, "z", -2)), y1 = value(shownat(out, "y", -1)),
                    z1 = value(shownat(out, "z", -1));
  const bool lifted = y1 == x && z1 == y0, kept = y1 == y0 && z1 == z0;
  if (lifted && !kept) return "lifts";
  if (kept && !lifted) return "no lift";
  return "unclear: x " + x + ", y " + y0 + " -> " + y1 + ", z " + z0 + " -> " + z1;
}

// The error messages the display shows; "" when the display shows none.
inline std::string errorshown(const std::string& display) {
  static const char* const messages[] = {
      "DATA ERROR", "NONEXISTENT", "OUT OF RANGE", "NO ROOM",  "DUP FL",     "FL NOT FOUND",
      "FL TYPE ERR", "END OF FL",  "END OF REC",   "NAME ERR", "FILE ERROR", "ALPHA DATA"};
  for (const char* m : messages)
    if (display == m) return m;
  return "";
}

// --- store files --------------------------------------------------------------

// One store file, opened as any SQLite tool opens it: record n is the n-th
// row by _order (deleted records count), fields are columns. Use it while
// no calculator works on the folder, or between key presses of one that
// runs in this process (each key press commits).
class storefile {
 public:
  explicit storefile(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
      throw std::runtime_error("cannot open " + path);
    sqlite3_busy_timeout(db_, 5000);
    table_ = one("select records from _state");
  }
  ~storefile() { sqlite3_close(db_); }
  storefile(const storefile&) = delete;
  storefile& operator=(const storefile&) = delete;

  int records() { return std::stoi(one("select count(*) from \"" + table_ + "\"")); }
  int cursor() { return std::stoi(one("select cursor from _state")); }
  void setcursor(int n) { exec("update _state set cursor = " + std::to_string(n)); }
  std::vector<std::string> fields() {
    std::vector<std::string> v;
    query("select name from _fields order by ord", [&](sqlite3_stmt* s) { v.push_back(text(s, 0)); });
    return v;
  }
  // The field as stored, blanks kept ("" for a missing record or NULL).
  std::string get(int record, const std::string& field) {
    std::string r;
    query("select \"" + field + "\" from \"" + table_ + "\" order by _order limit 1 offset " +
              std::to_string(record - 1),
          [&](sqlite3_stmt* s) { r = text(s, 0); });
    return r;
  }
  void set(int record, const std::string& field, const std::string& v) {
    sqlite3_stmt* s = prepare("update \"" + table_ + "\" set \"" + field + "\" = ?1 where _order = (select _order from \"" +
                              table_ + "\" order by _order limit 1 offset " + std::to_string(record - 1) + ")");
    sqlite3_bind_text(s, 1, v.data(), int(v.size()), SQLITE_TRANSIENT);
    step(s);
  }
  // One field of every record that is not deleted, in order.
  std::vector<std::string> visible(const std::string& field) {
    std::vector<std::string> v;
    query("select \"" + field + "\" from \"" + table_ + "\" where not _deleted order by _order",
          [&](sqlite3_stmt* s) { v.push_back(text(s, 0)); });
    return v;
  }
  // Every record (deleted ones too) as its fields joined by "|", in order:
  // a snapshot to compare.
  std::vector<std::string> rows() {
    std::vector<std::string> v;
    query("select * from \"" + table_ + "\" order by _order", [&](sqlite3_stmt* s) {
      std::string r;
      for (int c = 1; c < sqlite3_column_count(s); ++c) r += text(s, c) + "|";
      v.push_back(r);
    });
    return v;
  }
  // Every record replaced by one per text, in `field`; the others empty.
  void setrecords(const std::string& field, const std::vector<std::string>& texts) {
    exec("begin");
    exec("delete from \"" + table_ + "\"");
    for (size_t i = 0; i < texts.size(); ++i) {
      sqlite3_stmt* s = prepare("insert into \"" + table_ + "\"(_order, _deleted, \"" + field + "\") values(?1, 0, ?2)");
      sqlite3_bind_int64(s, 1, sqlite3_int64(i + 1) * 65536);
      sqlite3_bind_text(s, 2, texts[i].data(), int(texts[i].size()), SQLITE_TRANSIENT);
      step(s);
    }
    exec("commit");
  }

 private:
  static std::string text(sqlite3_stmt* s, int c) {
    const unsigned char* t = sqlite3_column_text(s, c);
    return t ? std::string(reinterpret_cast<const char*>(t), size_t(sqlite3_column_bytes(s, c))) : "";
  }
  sqlite3_stmt* prepare(const std::string& sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr) != SQLITE_OK)
      throw std::runtime_error(sql + ": " + sqlite3_errmsg(db_));
    return s;
  }
  void step(sqlite3_stmt* s) {
    int rc = sqlite3_step(s);
    sqlite3_finalize(s);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) throw std::runtime_error(sqlite3_errmsg(db_));
  }
  template <typename F>
  void query(const std::string& sql, F each) {
    sqlite3_stmt* s = prepare(sql);
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) each(s);
    sqlite3_finalize(s);
    if (rc != SQLITE_DONE) throw std::runtime_error(sql + ": " + sqlite3_errmsg(db_));
  }
  std::string one(const std::string& sql) {
    std::string r;
    query(sql, [&](sqlite3_stmt* s) { r = text(s, 0); });
    return r;
  }
  void exec(const std::string& sql) {
    char* e = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &e) != SQLITE_OK) {
      std::string m = e ? e : "";
      sqlite3_free(e);
      throw std::runtime_error(sql + ": " + m);
    }
  }
  sqlite3* db_ = nullptr;
  std::string table_;
};

// Another instance's hold on a store: the shared lock on the store's lock
// file that every instance takes while it has the store open.
class heldstore {
 public:
  explicit heldstore(const std::string& storepath) {
    fd_ = ::open((storepath + "-lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0 || flock(fd_, LOCK_SH) != 0) throw std::runtime_error("cannot hold " + storepath);
  }
  ~heldstore() { release(); }
  heldstore(const heldstore&) = delete;
  heldstore& operator=(const heldstore&) = delete;
  void release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

// --- a working folder driven by scripts -------------------------------------------

// A working folder that has been started once, so its stores exist; each
// run() is a keystroke script on it (a start, the lines, a shutdown), and
// between runs the store files are the user's to read and write.
class calcfolder {
 public:
  calcfolder() { runlines(f_.str(), ""); }
  scriptresult run(const std::string& script) { return runlines(f_.str(), script); }
  std::string str() const { return f_.str(); }
  std::string file(const std::string& n) const { return f_.file(n); }

  // Register n (column c), as the register window shows and edits it.
  std::string reg(int n, int c = 0) { return storefile(file("mem.41c")).get(n + 1, col(c)); }
  void setreg(int n, const std::string& v, int c = 0) { storefile(file("mem.41c")).set(n + 1, col(c), v); }
  // A field of the stack record (x ... p, alpha, x1 ... t3, st04 ...).
  std::string stack(const std::string& f) { return storefile(file("dat/stack.41c")).get(1, f); }
  void setstack(const std::string& f, const std::string& v) { storefile(file("dat/stack.41c")).set(1, f, v); }
  // X, Y, Z, T and LAST X at once.
  void setstack(const std::string& x, const std::string& y, const std::string& z, const std::string& t,
                const std::string& l) {
    storefile s(file("dat/stack.41c"));
    s.set(1, "x", x);
    s.set(1, "y", y);
    s.set(1, "z", z);
    s.set(1, "t", t);
    s.set(1, "l", l);
  }
  // Every register with its columns and the stack record: what the
  // register and stack windows show, to prove that nothing moved.
  std::vector<std::string> snapshot() {
    std::vector<std::string> v = storefile(file("mem.41c")).rows();
    for (auto& r : storefile(file("dat/stack.41c")).rows()) v.push_back(r);
    return v;
  }
  // What differs between two snapshots, one line per record ("" none).
  static std::string changes(const std::vector<std::string>& before, const std::vector<std::string>& after) {
    std::string d;
    for (size_t i = 0; i < std::max(before.size(), after.size()); ++i) {
      const std::string a = i < before.size() ? before[i] : "<none>", b = i < after.size() ? after[i] : "<none>";
      if (a != b) d += "record " + std::to_string(i + 1) + ": " + a + " -> " + b + "\n";
    }
    return d;
  }
  // What changed since a snapshot ("" nothing).
  std::string changessince(const std::vector<std::string>& before) { return changes(before, snapshot()); }
  // Program memory's step texts, as the program window lists them.
  std::vector<std::string> steps() { return storefile(file("template.41c")).visible("line"); }
  // Program memory replaced by these steps, the pointer on step `at` (0:
  // before the first). A calculator already running keeps its own pointer:
  // move it with GTO . nnn there.
  void setprogram(const std::vector<std::string>& steps, int at = 1) {
    storefile t(file("template.41c"));
    t.setrecords("line", steps);
    t.setcursor(at);
  }

 private:
  static std::string col(int c) { return c == 0 ? "mem" : "mem" + std::to_string(c); }
  tempfolder f_;
};

// --- a calculator in this process -------------------------------------------------

// A calculator started in this process on a folder, with a headless host
// the test watches (sounds, message boxes, windows, the clock, pauses), and
// driven only by key presses. The stores are committed after every key, so
// storefile reads what the user would see in the windows, and what the test
// writes there the calculator reads at its next key, as it reads another
// instance's work. The calculator is the process's one: no script
// (calcfolder::run, runlines) may run while it lives.
class livecalc {
 public:
  livecalc(const std::string& folder, headless& host) : h_(host), folder_(folder) {
    before_ = &current_host();
    set_host(&h_);
    std::string err;
    if (!startup(folder, err)) {
      set_host(before_);
      throw std::runtime_error("start-up failed: " + err);
    }
    startup_finish();
  }
  ~livecalc() {
    if (isstarted()) shutdown();
    set_host(before_);
  }
  livecalc(const livecalc&) = delete;
  livecalc& operator=(const livecalc&) = delete;

  // "72 41 73": the keys one after another.
  void keys(const std::string& codes) {
    size_t p = 0;
    while (p < codes.size()) {
      size_t e = codes.find(' ', p);
      if (e == std::string::npos) e = codes.size();
      if (e > p) presskey(std::stoi(codes.substr(p, e - p)));
      p = e + 1;
    }
  }
  // The keys that type a text in alpha mode (the shift key first where
  // needed), as the script line "type" presses them.
  void type(const std::string& latin1) {
    for (char c : latin1) {
      int code;
      bool shifted;
      if (!alphakey(c, code, shifted)) throw std::invalid_argument(std::string("no key types ") + c);
      if (shifted) presskey(31);
      presskey(code);
    }
  }
  // A menu or window action of the calculator window (opening the printer,
  // "Last Print Session" ...), as one operation, the way the window and the
  // script line "window" run it.
  void menu(const std::function<void()>& action) {
    db::beginop();
    action();
    h_.redraw();
    db::commitop();
  }
  // The step the program pointer is on, as PRGM shows it ("03 +", "00 REG
  // 999"): PRGM, the display, PRGM again.
  std::string step() {
    keys("3");
    std::string d = display();
    keys("3");
    return d;
  }
  int stepnumber() {
    std::string d = step();
    try {
      return std::stoi(d.substr(0, d.find(' ')));
    } catch (...) {
      return -1;
    }
  }
  // A running timer fires once, as the script line "tick" does.
  void tick(timerid id) {
    if (!h_.timer_running(id)) return;
    if (id == timerid::getkey) h_.timer_stop(id);
    firetimer(id);
    h_.redraw();
  }
  // XEQ, ALPHA, the name, ALPHA.
  void xeq(const std::string& name) {
    keys("32 4");
    type(name);
    keys("4");
  }
  // A variable as "show state NAME" reads it, and written by name where
  // only a window would change it (a side window's open flag).
  static bool setstate(const std::string& name, const std::string& v) { return calcstate_set(name, v); }
  // A variable as "show state NAME" reads it.
  static std::string state(const std::string& name) {
    std::string v;
    if (!calcstate_get(name, v)) return "<no state " + name + ">";
    return v;
  }
  // A field of the stack record as the stack window shows it (committed
  // after every key).
  std::string stack(const std::string& f) const { return storefile(folder_ + "/dat/stack.41c").get(1, f); }
  // Whether a number keyed now lifts the stack (see liftprobe): keys the
  // digit 1, which stays in entry.
  std::string lift() {
    const std::string x = value(stack("x")), y0 = value(stack("y")), z0 = value(stack("z"));
    keys("72");
    const std::string y1 = value(stack("y")), z1 = value(stack("z"));
    const bool lifted = y1 == x && z1 == y0, kept = y1 == y0 && z1 == z0;
    if (lifted && !kept) return "lifts";
    if (kept && !lifted) return "no lift";
    return "unclear: x " + x + ", y " + y0 + " -> " + y1 + ", z " + z0 + " -> " + z1;
  }
  // The exponent box as the window paints it.
  static std::string expo() { return state("disp_expo"); }
  // The annunciators on show, as the script line "show annunciators"
  // prints them ("USER ALPHA RAD 1").
  static std::string annunciators() {
    db::beginop();
    std::string r = currentdisplay().ann.describe();
    db::commitop();
    return r;
  }
  // The display line as the window paints it.
  static std::string display() {
    std::string d = state("displayx");
    size_t e = d.find_last_not_of(' ');
    return e == std::string::npos ? "" : d.substr(0, e + 1);
  }

 private:
  headless& h_;
  std::string folder_;
  platform* before_ = nullptr;
};

}  // namespace zelvan::testing
