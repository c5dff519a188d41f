// What many tests share: a temporary working folder and keystroke scripts.
#pragma once

#include <fcntl.h>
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
    setplatform(&h);
    std::string err;
    ASSERT_TRUE(startup(f.str(), err)) << err;
    startup_finish();
    db::beginop();
  }
  void TearDown() override {
    db::commitop();
    if (isstarted()) shutdown();
    setplatform(nullptr);
  }
  headless h;
  tempfolder f;
};

// The built program as a separate process running a script that the test
// writes line by line (--script -), so that the test orders what several
// instances do by waiting for their answers, never by sleeping.
}  // namespace zelvan::testing
