// This instance of the calculator: its working folder, its configuration
// records and the count of instances sharing the folder. Start-up sets the
// folder; everything below the session reads it from here.
#pragma once

#include <string>

namespace zelvan {

// The working folder of this instance, and paths inside it.
const std::string& workfolder();
std::string working_path(const std::string& relative);
void setworkfolder(const std::string& folder);

// The file `name` of folder `dir` when, after every link is resolved, it is a
// regular file inside that folder (links that lead elsewhere, folders and
// devices do not count); its resolved path, else "". For files whose names
// come from the calculator (alpha, a register, a configuration record).
std::string fileinside(const std::string& dir, const std::string& name);

// The configuration records the calculator reads or writes, by number.
enum class cfg : int {
  display_format = 1,  // "FIX", "SCI" or "ENG" (as it begins)
  display_digits = 2,
  angle_mode = 3,  // "DEG", "RAD" or "GRAD" (as it begins)
  stats_origin = 4,
  beep_sound = 5,
  running_indicator = 6,  // its first 2 characters
  command_pause = 7,
  gto_pause = 8,
  view_pause = 9,
  cld_pause = 10,
  catalogue_pause = 11,
  calc_picture = 12,
  calc_color = 13,  // "red,green,blue"
  program_window_picture = 14,
  register_window_picture = 15,
  trace_window_picture = 16,
  flags_window_picture = 17,
  stack_window_picture = 18,
  usermap_window_picture = 19,
  tones_window_picture = 20,
  config_window_picture = 21,
  prgcolors_window_picture = 22,
  subroutines_window_picture = 23,
  set_flag_color = 24,  // "red,green,blue"
  display_chars = 25,
  mantissa_digits = 26,
  display_font_name = 27,
  display_font_size = 28,
  display_font_bold = 29,  // "YES"
  instance_count = 30,
  exponent_digits = 31,  // 2 or 3
  pse_ms = 32,
  xmem_file = 33,
  zoom = 34,  // percent
  // "0": an indirect address uses its integer part, as on the HP-41, so
  // ISG counters work as pointers; anything else (the default, "1"): a
  // fractional indirect address names a column of the register's row.
  indirect_columns = 35,
  // The time module's clock: hundredths of a second added to the PC clock,
  // the accuracy factor, and the clock reading (hundredths since 1970) when
  // it was last set.
  clock_offset = 36,
  clock_accuracy = 37,
  clock_reference = 38,
  // 74 to 80, the display geometry, are read in their order from 74 on.
  display_box_top = 74,
};

// A configuration record's value, trimmed ("" when the record is missing).
std::string configvalue(cfg record);
void setconfigvalue(cfg record, const std::string& value);
// The same by record number, for the script runner's "config N" lines.
std::string configrecord(int n);
void setconfigrecord(int n, const std::string& value);
// The number of instances running on the working folder: each holds a lock
// of its own under dat/instances for as long as it runs, so one that was
// killed is never counted. Record 30 shows the count as it was at the
// last start or end of an instance.
int instances();
// The same for any working folder.
int liveinstances(const std::string& folder);

// One instance's hold on a working folder: a file of its own under
// dat/instances, locked for as long as the object lives (an instance that
// is killed lets go of it with its process).
class instancelock {
 public:
  explicit instancelock(const std::string& folder);
  ~instancelock();
  instancelock(const instancelock&) = delete;
  instancelock& operator=(const instancelock&) = delete;
  bool held() const { return fd_ >= 0; }
  // Why it is not held.
  const std::string& failure() const { return failure_; }

 private:
  int fd_ = -1;
  long owner_ = 0;  // the process that took it: a forked child does not let it go
  std::string path_, failure_;
};

// This instance's own hold on its working folder, taken at start-up and
// let go at shutdown.
bool registerinstance(std::string& err);
void unregisterinstance();

// "Option is not available with" / " instances > 1": true (and the message
// shown) when the operation must be refused.
bool refusedwithinstances();
// The same message alone, for an operation that found its store held.
void instancesmessage();

// The automatic program start (flag 11 at start-up and power-on): a run from
// the pointer, which the session hands down; nothing runs until it has.
void runprog();
void setdefaultrunprog(void (*fn)());
// Replaces what runprog runs; nullptr restores the default.
void setrunprog(void (*fn)());

}  // namespace zelvan
