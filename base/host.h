// The one door from the core to the outside world. The Qt shell implements it
// for the calculator window; the headless shell implements it for the script
// runner and the tests. The core never draws, sounds or waits by itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/sidewindows.h"

namespace zelvan {

struct clockreading {
  int year = 2000, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0, hundredths = 0;
  int weekday = 6;  // 0 = Sunday
  double secondsofday() const { return hour * 3600.0 + minute * 60.0 + second + hundredths / 100.0; }
};

enum class timerid { refresh = 1, clock = 2, stopwatch = 3, getkey = 4, alarm = 5 };

// One piece of a printed line on the printer's paper: a character (Latin-1,
// 5 dots wide in its 7-column cell, twice that when wide) or one column of
// dots (bit 1 the top dot ... bit 64 the bottom one), placed at `column`
// (0 to 167).
struct printpiece {
  short column = 0;
  bool character = false;
  bool wide = false;
  unsigned char code = 0;
  bool operator==(const printpiece&) const = default;
};

// One command for the plotter's drawing surface, its arguments already taken
// from the stack and alpha and brought into range. `op` is the function's
// name, except that RGBPEN and RGBBACK arrive as PENCOLOR and BACKCOLOR
// with the colour number they make (red + 256 green + 65536 blue).
struct plot_command {
  std::string op;
  std::vector<double> args;
  std::string text;  // TEXT and FONTNAME, Latin-1
  // "LINE 10 20 30 40", "TEXT 5 7 \"HELLO\"": what the script runner shows.
  std::string describe() const;
};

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
  // A side window: open, refresh, close ... it (nothing happens to a window
  // the host does not have).
  virtual void window(sidewindow w, windowaction what) { (void)w; (void)what; }
  // Shows the front buttons when they are hidden, hides them otherwise.
  virtual void toggle_front_buttons() {}
  // A short message box.
  virtual void message(const std::string& text) = 0;

  // --- sound, printer, plotter -------------------------------------------------
  // Plays a wave file `times` times, one play after the other, without
  // waiting. A missing file or a machine without sound plays nothing and
  // says nothing.
  virtual void sound(const std::string& wavfile, int times) { (void)wavfile; (void)times; }
  // A line the printer printed (Latin-1), for the printer window; the print
  // file is the core's business.
  virtual void printer_line(const std::string& line) { (void)line; }
  // A printed line that holds dot graphics (raw columns, special characters,
  // plots): `line` is its text form, as the print file keeps it, and the
  // pieces place every character and dot column on the 168 columns of the
  // paper. A host without graphics prints the text.
  virtual void printer_dots(const std::string& line, const std::vector<printpiece>& pieces) {
    (void)pieces;
    printer_line(line);
  }
  // A command for the plotter's surface (only sent while it is open).
  virtual void plot(const plot_command& command) { (void)command; }

  // --- other programs ------------------------------------------------------------
  virtual void open_document(const std::string& path) { (void)path; }
  // Starts one of this system's own programs ("report3") without waiting.
  // False when it is not installed.
  virtual bool start_program(const std::string& name, const std::vector<std::string>& args) {
    (void)name;
    (void)args;
    return false;
  }
};

// The PC clock as the calculator reads it.
clockreading pc_clock();

platform& current_host();
// A pause given as a count of the old empty loop: 10 ns a count.
void pause_for_count(long long count);
void set_host(platform* p);

}  // namespace zelvan
