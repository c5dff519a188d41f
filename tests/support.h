// What many tests share: a temporary working folder and keystroke scripts.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

#include <filesystem>
#include <random>
#include <sstream>
#include <string>

#include "app/script.h"

namespace zelvan::testing {

// A fresh folder name under the temporary directory, removed afterwards.
// Not created unless asked: a first start must find it missing.
struct tempfolder {
  std::filesystem::path p;
  explicit tempfolder(bool create = false) {
    p = std::filesystem::temp_directory_path() /
        ("zelvan-" + std::to_string(getpid()) + "-" + std::to_string(std::random_device{}()));
    if (create) std::filesystem::create_directories(p);
  }
  ~tempfolder() {
    std::error_code ec;
    std::filesystem::remove_all(p, ec);
  }
  std::string str() const { return p.string(); }
  std::string file(const std::string& n) const { return (p / n).string(); }
};

// What a forked child wrote back through its pipe, and how it ended:
// `signal` is the signal that ended it, 0 when it exited.
struct childresult {
  std::string text;
  int signal = 0;
};

// Runs fn (giving a text) in a forked child; with `nobody` the child first
// becomes the unprivileged user 65534 when the tests run as root, since no
// permission stops root. A child that cannot change user writes nothing.
template <class F>
childresult inchild(F fn, bool nobody = false) {
  childresult r;
  int p[2];
  if (pipe(p) != 0) return r;
  pid_t pid = fork();
  if (pid == 0) {
    close(p[0]);
    if (nobody && geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
      _exit(3);
    std::string msg = fn();
    ssize_t n = write(p[1], msg.data(), msg.size());
    (void)n;
    _exit(0);
  }
  close(p[1]);
  char buf[4096];
  for (ssize_t n; (n = read(p[0], buf, sizeof buf)) > 0;) r.text.append(buf, size_t(n));
  close(p[0]);
  int st = 0;
  waitpid(pid, &st, 0);
  r.signal = WIFSIGNALED(st) ? WTERMSIG(st) : 0;
  return r;
}

struct scriptresult {
  int status;
  std::string out, err;
};

// Runs a keystroke script on a working folder (created when missing).
inline scriptresult runlines(const std::string& folder, const std::string& text) {
  std::istringstream in(text);
  std::ostringstream out, err;
  int st = runscript(in, folder, out, err);
  return {st, out.str(), err.str()};
}

// The value of one "show NAME" line of a script's output ("" when absent).
inline std::string shown(const std::string& out, const std::string& name) {
  std::string prefix = name + ": ";
  size_t p = out.rfind("\n" + prefix);
  if (p == std::string::npos) {
    if (out.compare(0, prefix.size(), prefix) != 0) return "<no " + name + ">";
    p = 0;
  } else {
    ++p;
  }
  size_t e = out.find('\n', p);
  return out.substr(p + prefix.size(), e - p - prefix.size());
}

// A value text written plainly, as tests compare what a computation gave:
// the blanks around it and the trailing zeros of its fraction removed, so
// "     0.5000000000000", "0.50" and "0.5" are all "0.5" and
// "3.0000000000000" is "3". Any other text (alpha data, a number with an
// exponent) comes back with its blanks removed only.
inline std::string plainvalue(const std::string& text) {
  size_t b = text.find_first_not_of(' '), e = text.find_last_not_of(' ');
  if (b == std::string::npos) return "";
  std::string t = text.substr(b, e - b + 1);
  size_t digits = t[0] == '-' ? 1 : 0, points = 0;
  for (size_t i = digits; i < t.size(); ++i) {
    if (t[i] == '.') ++points;
    else if (t[i] < '0' || t[i] > '9') return t;
  }
  if (points != 1) return t;
  while (t.back() == '0') t.pop_back();
  if (t.back() == '.') t.pop_back();
  return t;
}

// The built program as a separate process running a script that the test
// writes line by line (--script -), so that the test orders what several
// instances do by waiting for their answers, never by sleeping.
struct driven {
  pid_t pid = -1;
  FILE* in = nullptr;   // the script, to the process
  FILE* out = nullptr;  // what it prints, stderr included
  driven(const std::string& binary, const std::string& folder) {
    // A process that ended early must fail the test, not kill it.
    std::signal(SIGPIPE, SIG_IGN);
    int a[2], b[2];
    // Close-on-exec: no later process keeps this one's input open, so it
    // sees the end of its script when finish() closes it.
    if (pipe2(a, O_CLOEXEC) != 0 || pipe2(b, O_CLOEXEC) != 0) return;
    pid = fork();
    if (pid == 0) {
      dup2(a[0], 0);
      dup2(b[1], 1);
      dup2(b[1], 2);
      execl(binary.c_str(), binary.c_str(), "--script", "-", "--workdir", folder.c_str(), (char*)nullptr);
      _exit(127);
    }
    ::close(a[0]);
    ::close(b[1]);
    in = fdopen(a[1], "w");
    out = fdopen(b[0], "r");
  }
  driven(const driven&) = delete;
  ~driven() {
    if (in) fclose(in);
    if (out) fclose(out);
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
  void send(const std::string& lines) {
    fputs(lines.c_str(), in);
    fflush(in);
  }
  // The next line it prints, without its newline ("<eof>" when it ended).
  std::string answer() {
    char buf[4096];
    if (!out || !fgets(buf, sizeof buf, out)) return "<eof>";
    std::string l = buf;
    if (!l.empty() && l.back() == '\n') l.pop_back();
    return l;
  }
  // "show WHAT" and its line.
  std::string ask(const std::string& what) {
    send("show " + what + "\n");
    return answer();
  }
  // Ends the script and waits; the exit status. `rest` takes what it
  // printed after the last answer.
  int finish(std::string* rest = nullptr) {
    if (in) fclose(in);
    in = nullptr;
    std::string r;
    for (std::string l; (l = answer()) != "<eof>";) r += l + "\n";
    if (rest) *rest = r;
    int st = 0;
    if (pid > 0) waitpid(pid, &st, 0);
    pid = -1;
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }
  void killnow() {
    if (pid > 0) kill(pid, SIGKILL);
    finish();
  }
};

}  // namespace zelvan::testing

#include <gtest/gtest.h>

#include "app/headless.h"
#include "session/startup.h"
#include "store/stores.h"

namespace zelvan::testing {

// A calculator started on a fresh folder with the headless platform, one
// operation open for the whole test.
class calctest : public ::testing::Test {
 protected:
  void SetUp() override {
    set_host(&h);
    std::string err;
    ASSERT_TRUE(startup(f.str(), err)) << err;
    startup_finish();
    db::beginop();
  }
  void TearDown() override {
    db::commitop();
    if (isstarted()) shutdown();
    set_host(nullptr);
  }
  headless h;
  tempfolder f;
};

// The built program as a separate process running a script that the test
// writes line by line (--script -), so that the test orders what several
// instances do by waiting for their answers, never by sleeping.
}  // namespace zelvan::testing

// --- The calculator worked as its user works it ---------------------------------------
//
// For tests that press keys and watch what the user sees rather than the
// calculator's variables. The looks return what the script runner's "show"
// lines print (Latin-1, before their UTF-8 conversion), so an in-process test
// and a script observe the same things.

#include <cctype>
#include <fstream>
#include <string_view>
#include <vector>

#include "base/decimal.h"
#include "base/textutil.h"
#include "input/clipboard.h"
#include "input/keys.h"
#include "session/keypress.h"
#include "program/progfiles.h"
#include "state/calcstate.h"
#include "state/instance.h"
#include "state/operation.h"
#include "state/programmemory.h"
#include "view/display.h"

namespace zelvan::testing {

// The key codes that key a number as its user types it, separated by
// blanks: the mantissa's digits and point, CHS for a negative mantissa, EEX,
// the exponent's digits and CHS for a negative exponent. "-1.5E-3" is
// "72 83 63 42 43 74 42".
inline std::string numberkeys(std::string_view number) {
  static const char* const digitcodes[10] = {"82", "72", "73", "74", "62", "63", "64", "52", "53", "54"};
  std::string keys;
  auto add = [&](const char* code) { keys += (keys.empty() ? "" : " ") + std::string(code); };
  size_t i = 0;
  bool negative = false, negexp = false, exponent = false;
  if (i < number.size() && (number[i] == '-' || number[i] == '+')) negative = number[i++] == '-';
  for (; i < number.size(); ++i) {
    char c = number[i];
    if (c >= '0' && c <= '9') {
      add(digitcodes[c - '0']);
    } else if (c == '.') {
      add("83");
    } else if ((c == 'E' || c == 'e') && !exponent) {
      if (negative) add("42");
      negative = false;
      add("43");
      exponent = true;
      if (i + 1 < number.size() && (number[i + 1] == '-' || number[i + 1] == '+')) negexp = number[++i] == '-';
    }
  }
  if (negative) add("42");
  if (negexp) add("42");
  return keys;
}

// The keys of FIX, SCI or ENG ('F', 'S', 'E') with its digit count (0 to 9).
inline std::string formatkeys(char kind, int digits) {
  static const char* const digitcodes[10] = {"82", "72", "73", "74", "62", "63", "64", "52", "53", "54"};
  const char* key = kind == 'S' ? "73" : kind == 'E' ? "74" : "72";
  return std::string("31 ") + key + " " + digitcodes[digits];
}

// The value a shown or stored number text stands for.
inline decimal valueof(std::string_view text) { return decimal::read(text); }

// The headless platform that also keeps what the display showed each time
// a running program had it painted (the running indicator, VIEW, PSE, a
// scrolling PROMPT), as the window would have shown it.
class watchedhost : public headless {
 public:
  void run_progress() override {
    std::string d;
    calcstate_get("displayx", d);
    painted.push_back(rtrim(d));
  }
  std::vector<std::string> painted;
};

// A started calculator on a fresh folder, worked through its keys. Each key
// and each look is an operation of its own, as in the window.
class keyedcalc : public ::testing::Test {
 protected:
  void SetUp() override { start(); }
  void TearDown() override { stop(); }

  void start() {
    set_host(&h);
    std::string err;
    ASSERT_TRUE(startup(f.str(), err)) << err;
    startup_finish();
  }
  void stop() {
    if (isstarted()) shutdown();
    set_host(nullptr);
  }
  // What the script's "restart" line does: the stores are what the next
  // start reads.
  void restart() {
    if (isstarted()) shutdown();
    start();
  }

  // Keys by their codes, separated by blanks ("31 72 74" is FIX 3).
  void press(std::string_view codes) {
    std::istringstream in{std::string(codes)};
    for (int code; in >> code;) EXPECT_TRUE(presskey(code)) << "no key has the code " << code;
  }
  // Keys a number (see numberkeys).
  void keyin(std::string_view number) { press(numberkeys(number)); }
  // The keys that type a text in alpha mode (the script's "type" line);
  // '|' is the append mark, shifted XEQ.
  void type(std::string_view text) {
    for (char c : text) {
      int code = 32;
      bool shifted = true;
      ASSERT_TRUE(c == '|' || alphakey(c, code, shifted)) << "no key types " << c;
      if (shifted) presskey(31);
      presskey(code);
    }
  }
  // XEQ by name, as the script's "xeq" line keys it: XEQ, ALPHA, the
  // name, ALPHA.
  void xeq(std::string_view name) {
    press("32 04");
    type(name);
    press("04");
  }
  // Pastes a text into the calculator window (Ctrl+V in run or alpha mode).
  bool paste(const std::string& text) {
    bool ok = false;
    inop([&] {
      ok = pastetext(text);
      current_host().redraw();
    });
    return ok;
  }
  // A configuration record, as the script's "config" line writes it; the
  // calculator reads it at its next start.
  void config(int record, const std::string& value) {
    inop([&] { setconfigrecord(record, value); });
  }
  // Loads a program file holding these step texts, as the program window's
  // "Load" does: program memory replaced, the pointer on step 1, no return
  // addresses left.
  void load(const std::vector<std::string>& steps) {
    const std::string path = f.file("load.prg");
    {
      std::ofstream out(path, std::ios::binary);
      for (const std::string& s : steps) out << latin1_to_utf8(s) << "\r\n";
    }
    std::string err;
    bool loaded = false;
    inop([&] {
      loaded = loadprogramfile(path, err) == loadresult::loaded;
      if (loaded) clear_return_stack();
      current_host().redraw();
    });
    ASSERT_TRUE(loaded) << err;
  }

  // GTO . nnn from the keyboard: the pointer onto step n.
  void gotostep(int n) {
    static const char* const digitcodes[10] = {"82", "72", "73", "74", "62", "63", "64", "52", "53", "54"};
    std::string keys = "31 34 83";
    for (int d : {n / 100 % 10, n / 10 % 10, n % 10}) keys += std::string(" ") + digitcodes[d];
    press(keys);
  }
  // R/S from step n.
  void runfrom(int n) {
    gotostep(n);
    press("84");
  }
  // LAST X by SQRT of it, then CLX: X is 0 and the stack lift disabled.
  void lastxthenclear(const std::string& l) {
    ASSERT_TRUE(paste(l));
    press("13 31 44");
  }
  // Whether a number keyed now lifts the stack (X goes to Y) or replaces
  // X. Keys a 1 and leaves it being typed.
  bool liftsnext() {
    const decimal x = value("x"), y = value("y"), z = value("z");
    press("72");
    const bool lifted = value("y") == x && value("z") == y;
    const bool stayed = value("y") == y && value("z") == z;
    EXPECT_NE(lifted, stayed) << "with X, Y and Z alike the lift cannot be told";
    return lifted;
  }

  // Writes a stack register's text into the stack store, as an earlier
  // session, another instance or an old file left it; the calculator reads
  // it at its next start (restart).
  void storestack(const std::string& field, const std::string& text) {
    inop([&] { db::stack.set_in(1, db::stack.fieldindex(field), text); });
  }

  // --- what the user sees ("show display", "show expo", ...) ---
  std::string display() {
    std::string v;
    inop([&] { v = rtrim(currentdisplay().line); });
    return v;
  }
  std::string expo() {
    std::string v;
    inop([&] { v = rtrim(currentdisplay().exponent); });
    return v;
  }
  std::string annunciators() {
    std::string v;
    inop([&] { v = currentdisplay().ann.describe(); });
    return v;
  }
  // A variable of the calculator by the name "show state NAME" takes.
  std::string state(const std::string& name) {
    std::string v;
    EXPECT_TRUE(calcstate_get(name, v)) << "no state variable " << name;
    return v;
  }
  // A stack register or alpha as stored ("show x"): trailing blanks removed.
  std::string stacktext(const std::string& field) {
    std::string v;
    inop([&] { v = rtrim(db::stack.raw_in(1, db::stack.fieldindex(field))); });
    return v;
  }
  decimal value(const std::string& field) { return valueof(stacktext(field)); }
  // A data register as stored ("show reg 05"), trailing blanks removed.
  std::string reg(int n) {
    std::string v;
    inop([&] { v = rtrim(db::registers.raw_in(n + 1, db::registers.fieldindex("mem"))); });
    return v;
  }
  bool flag(int n) {
    bool set = false;
    inop([&] { set = db::flags.number_in(n + 1, db::flags.fieldindex("status")) != 0; });
    return set;
  }
  // The step at the pointer as program mode shows it ("show step").
  std::string step() {
    std::string v;
    inop([&] { v = rtrim(steptext()); });
    return v;
  }
  // The number of the step at the pointer, 0 before the first.
  int pointer() {
    const std::string s = step();
    size_t n = 0;
    while (n < s.size() && std::isdigit(static_cast<unsigned char>(s[n]))) ++n;
    return n ? std::stoi(s.substr(0, n)) : 0;
  }
  // Program memory as step texts ("show prog" without the numbers).
  std::vector<std::string> prog() {
    std::vector<std::string> v;
    inop([&] {
      for (int k = 1, last = stepcount(); k <= last; ++k) v.push_back(steplinetext(k));
    });
    return v;
  }

  template <class F>
  void inop(F fn) {
    db::beginop();
    fn();
    db::commitop();
  }

  watchedhost h;
  tempfolder f;
};

}  // namespace zelvan::testing
