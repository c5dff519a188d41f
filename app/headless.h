// The platform without windows: for the script runner and the tests. Pauses
// cost no time (results never depend on them), timers fire only when asked
// to, and the clock can be fixed.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/host.h"

namespace zelvan {

class headless : public platform {
 public:
  clockreading now() override;
  void pause_ns(std::int64_t ns) override { paused_ns += ns; }
  void timer_start(timerid id, int ms) override;
  void timer_stop(timerid id) override;
  bool timer_running(timerid id) override;
  bool escape_pressed() override;
  void redraw() override;
  void message(const std::string& text) override { messages.push_back(text); }
  // One entry per call, whatever the number of plays (kept in `plays`).
  void sound(const std::string& wavfile, int times) override {
    sounds.push_back(wavfile);
    plays.push_back(times);
  }
  void printer_line(const std::string& line) override { printed.push_back(line); }
  void plot(const plot_command& c) override { plotted.push_back(c.describe()); }
  void open_document(const std::string& path) override { documents.push_back(path); }
  bool start_program(const std::string& name, const std::vector<std::string>& args) override {
    std::string s = name;
    for (auto& a : args) s += " " + a;
    started.push_back(s);
    return true;
  }
  // Each request to a side window, in order.
  struct windowcall {
    sidewindow window;
    windowaction action;
    bool operator==(const windowcall&) const = default;
  };
  void window(sidewindow w, windowaction what) override { windowcalls.push_back({w, what}); }
  void toggle_front_buttons() override { ++frontbuttontoggles; }

  void fixclock(const clockreading& c) { fixed_clock = c; }
  void realclock() { fixed_clock.reset(); }
  // The next run sees Escape before its step steps+1: escape_pressed() is
  // asked once before every step.
  void escapeafter(long steps) { escape_after_steps = steps; }

  std::optional<clockreading> fixed_clock;
  std::int64_t paused_ns = 0;
  long escape_after_steps = -1;
  int timer_ms[6] = {0, 0, 0, 0, 0, 0};
  std::vector<std::string> messages, sounds, printed, plotted, started, documents;
  std::vector<windowcall> windowcalls;
  int frontbuttontoggles = 0;
  std::vector<int> plays;
};

}  // namespace zelvan
