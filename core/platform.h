// The one door from the core to the outside world. The Qt shell implements it
// for the calculator window; the headless shell implements it for the script
// runner and the tests. The core never draws, sounds or waits by itself.
#pragma once

#include <cstdint>
#include <string>

namespace zelvan {

struct clockreading {
  int year = 2000, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0, hundredths = 0;
  int weekday = 6;  // 0 = Sunday
  double secondsofday() const { return hour * 3600.0 + minute * 60.0 + second + hundredths / 100.0; }
};

enum class timerid { refresh = 1, clock = 2, stopwatch = 3, getkey = 4 };

class platform {
 public:
  virtual ~platform() = default;

  // --- time -----------------------------------------------------------------
  virtual clockreading now() = 0;
  // A pause of the given length; the window keeps painting meanwhile.
  virtual void pause_ns(std::int64_t ns) = 0;
  virtual void timer_start(timerid id, int ms) = 0;
  virtual void timer_stop(timerid id) = 0;
  virtual bool timer_running(timerid id) = 0;

  // --- a running program ------------------------------------------------------
  // Called between steps: true once the user has pressed Escape.
  virtual bool escape_pressed() { return false; }
  // The display changed during a run (VIEW, PSE, the running indicator).
  virtual void run_progress() {}

  // --- windows ----------------------------------------------------------------
  // The calculator window should redraw (and run calcrefresh).
  virtual void redraw() = 0;
  // A side window by its opener's name ("keyprg", "keyflg", ...): open it, or
  // refresh it when what = "refresh".
  virtual void window(const std::string& opener, const std::string& what) { (void)opener; (void)what; }
  // A short message box.
  virtual void message(const std::string& text) = 0;

  // --- sound, printer, plotter -------------------------------------------------
  virtual void sound(const std::string& wavfile) { (void)wavfile; }
  virtual void printer_line(const std::string& line) { (void)line; }
  virtual void plot(const std::string& command) { (void)command; }

  // --- other programs ------------------------------------------------------------
  virtual void open_document(const std::string& path) { (void)path; }
};

platform& plat();
void setplatform(platform* p);

}  // namespace zelvan
