#include "session/startup.h"

#include "operations/alarms.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <charconv>
#include <cstring>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "base/textfiles.h"
#include "base/tonewaves.h"
#include "state/calcstate.h"
#include "state/instance.h"
#include "base/host.h"
#include "session/routines.h"
#include "input/asciiedit.h"
#include "input/xeq.h"
#include "state/programmemory.h"
#include "session/shipped.h"
#include "store/stores.h"
#include "base/textutil.h"
#include "view/display.h"
#include "operations/printer.h"
#include "operations/xmem.h"
#include "operations/flags.h"

namespace zelvan {

namespace fs = std::filesystem;

namespace {

bool g_started = false;

struct store_file {
  store* s;
  const char* rel;
};

const store_file kstore_files[] = {
    {&db::stack, "dat/stack.41c"},       {&db::registers, "mem.41c"},
    {&db::program, "template.41c"},        {&db::flags, "dat/flags.41c"},
    {&db::user_keys, "dat/mapuser.41c"},   {&db::tones, "dat/tones.41c"},
    {&db::program_colors, "dat/prgcolors.41c"}, {&db::function_dictionary, "dat/prgdictionary.41c"},
    {&db::trace, "dat/trace.41c"},       {&db::character_table, "dat/xtoa.41c"},
    {&db::objects, "dat/objects.41c"},     {&db::alarms, "dat/alarms.41c"},
};

int config_int(const std::string& s, int fallback = 0) {
  std::string t = trim(s);
  double d = 0;
  auto r = std::from_chars(t.data(), t.data() + t.size(), d);
  if (r.ec != std::errc() || !std::isfinite(d)) return fallback;
  if (d > 2e9) return 2000000000;
  if (d < -2e9) return -2000000000;
  return int(d);
}

std::int64_t config_count(const std::string& s) {
  std::string t = trim(s);
  double d = 0;
  auto r = std::from_chars(t.data(), t.data() + t.size(), d);
  if (r.ec != std::errc() || !std::isfinite(d) || d < 0) return 0;
  return d > 9e15 ? std::int64_t(9e15) : std::int64_t(d);
}

// The instance count is written back as a whole number of at most 2 digits.
std::string instance_count_text(int n) {
  n = std::clamp(n, 0, 99);
  return std::to_string(n);
}

}  // namespace

std::string defaultworkfolder() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg) return std::string(xdg) + "/zelvan";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : ".") + "/.local/share/zelvan";
}

bool prepareworkfolder(const std::string& folder, std::string& err) {
  std::error_code ec;
  for (const char* sub : {"", "/dat", "/programs", "/extendedmem", "/docs", "/bmps", "/sounds"}) {
    fs::create_directories(folder + sub, ec);
    if (ec) { err = folder + sub + ": " + ec.message(); return false; }
  }
  // Every operation writes the stores: a folder that cannot be written is
  // told as such, not as a store that fails to open.
  for (const char* sub : {"", "/dat"})
    if (::access((folder + sub).c_str(), W_OK) != 0) {
      err = "working folder is read-only: " + folder + sub;
      return false;
    }
  // What runs killed in the middle of a write left behind: the files built
  // under temporary names of a process that no longer runs.
  for (const char* sub : {"", "/dat", "/programs", "/extendedmem", "/docs", "/sounds"})
    removedeadtemporaries(folder + sub);
  if (!createmissingstores(folder, err)) return false;
  if (!installsounds(folder, err)) return false;
  return installshippeddocs(folder, err);
}

namespace {

// Record 30 shows the number of live instances. It is written by one
// instance at a time, under a lock beside the configuration store, and
// committed before the lock is let go: instances starting or ending together
// each leave the count they saw.
bool write_instance_count(std::string& err) {
  store& c = db::config;
  // This operation's own changes first: the store then reloads whatever
  // other instances committed.
  if (!c.flush(err)) return false;
  std::string lockfile = working_path("dat/config.41c-count");
  int fd = db::open_lock_file(lockfile);
  if (fd < 0 || ::flock(fd, LOCK_EX) != 0) {
    err = lockfile + ": " + std::strerror(errno);
    if (fd >= 0) ::close(fd);
    return false;
  }
  c.invalidate();
  setconfigvalue(cfg::instance_count, instance_count_text(instances()));
  bool ok = c.flush(err);
  ::close(fd);
  return ok;
}

// A start that fails leaves the folder as it found it: no store open, not
// counted.
void close_all_stores() {
  for (store* s : db::all()) s->close();
  unregisterinstance();
  db::commitop();
}

// A store that lacks what the calculator reads stops the start, untouched.
bool require_store_contents(const char* rel, store& s, std::string& err) {
  std::string why = checkstorecontents(rel, s);
  if (why.empty()) return true;
  err = working_path(rel) + ": " + why;
  return false;
}

}  // namespace

bool open_stores(std::string& err) {
  for (store* s : db::all()) s->close();
  for (auto& sl : kstore_files)
    if (!sl.s->open(working_path(sl.rel), false, err)) return false;
  return true;
}

void reset_window_state() {
  cs.picture_target_window = "Calculator";
  cs.open = {};
  cs.goto_program_row = cs.goto_register_row = cs.goto_tone_row = cs.goto_config_row = cs.goto_color_row = cs.goto_trace_row = 1;
  cs.goto_key_code = "11";
  cs.program_file_name = "prog41c";
  cs.register_file_name = "mem41c";
  cs.flag_file_name = "flags41c";
  cs.config_file_name = "config41";
  cs.keymap_file_name = "user41";
  cs.trace_file_name = "trace41";
}

void reset_internal_state() {
  // Everything but what start-up has already decided goes back to its start
  // value.
  calcstate fresh;
  fresh.first_instance = cs.first_instance;
  fresh.stack_levels = cs.stack_levels;
  fresh.picture_target_window = cs.picture_target_window;
  fresh.allowed_keys = ZELVAN_ALLKEYS;
  cs = fresh;
}

void readconfig() {
  store& c = db::config;
  auto rec = [&](cfg n) { return c.go(int(n)) ? c.text("value") : std::string(); };

  // The modes are flags, which every instance on the folder shares: the only
  // instance starts them in run mode, with the format, digits and angle of
  // the configuration (a value that names none of the three counts as FIX or
  // DEG, as the display and the functions took it); a later instance joins
  // the calculator as it stands. The digits go into the stack record too.
  if (cs.first_instance) {
    number_format f = number_format::fix;
    formatofword(to_upper(rec(cfg::display_format)), f);
    set_display_format(f);
    set_display_digits(std::clamp(config_int(rec(cfg::display_digits), 4), 0, 9));
    angle_unit u = angle_unit::deg;
    angleofword(to_upper(rec(cfg::angle_mode)), u);
    set_angle_mode(u);
    set_program_mode(false);
    set_alpha_mode(false);
  }

  cs.stats_origin = std::max(0, config_int(rec(cfg::stats_origin), 11));
  cs.beep_sound_file = rec(cfg::beep_sound);
  cs.running_indicator = rec(cfg::running_indicator).substr(0, 2);
  cs.command_pause = config_count(rec(cfg::command_pause));
  cs.gto_pause = config_count(rec(cfg::gto_pause));
  cs.view_pause = config_count(rec(cfg::view_pause));
  cs.cld_pause = config_count(rec(cfg::cld_pause));
  cs.catalogue_pause = config_count(rec(cfg::catalogue_pause));
  cs.calc_background_picture = rec(cfg::calc_picture);
  {
    std::string rgb = rec(cfg::calc_color);
    int parts[3] = {236, 233, 216};
    size_t p = 0;
    for (int i = 0; i < 3 && p <= rgb.size(); ++i) {
      size_t q = rgb.find(',', p);
      parts[i] = std::clamp(config_int(rgb.substr(p, q == std::string::npos ? std::string::npos : q - p), parts[i]), 0, 255);
      if (q == std::string::npos) break;
      p = q + 1;
    }
    cs.background_red = parts[0];
    cs.background_green = parts[1];
    cs.background_blue = parts[2];
  }
  cs.program_window_picture = rec(cfg::program_window_picture);
  cs.register_window_picture = rec(cfg::register_window_picture);
  cs.trace_window_picture = rec(cfg::trace_window_picture);
  cs.flags_window_picture = rec(cfg::flags_window_picture);
  cs.stack_window_picture = rec(cfg::stack_window_picture);
  cs.usermap_window_picture = rec(cfg::usermap_window_picture);
  cs.tones_window_picture = rec(cfg::tones_window_picture);
  cs.config_window_picture = rec(cfg::config_window_picture);
  cs.prgcolors_window_picture = rec(cfg::prgcolors_window_picture);
  cs.subroutines_window_picture = rec(cfg::subroutines_window_picture);
  cs.set_flag_color = rec(cfg::set_flag_color);
  cs.display_chars = std::clamp(config_int(rec(cfg::display_chars), 12), 1, 40);
  cs.keyed_chars_max = cs.display_chars;
  cs.mantissa_digits_max = std::clamp(config_int(rec(cfg::mantissa_digits), 10), 1, 15);
  cs.display_font_name = rec(cfg::display_font_name);
  cs.display_font_size = config_int(rec(cfg::display_font_size), 20);
  cs.display_font_style = begins_with(to_upper(rec(cfg::display_font_bold)), "YES") ? "B" : "N";
  cs.exponent_width_max = std::clamp(config_int(rec(cfg::exponent_digits), 2), 2, 3) + 1;
  cs.pse_ms = std::max(0, config_int(rec(cfg::pse_ms), 1000));
  cs.current_xmem_file = rec(cfg::xmem_file);
  reopen_current_file();
  c.go_first();
  db::select(c);
}

void set_start_flags() {
  for (int n = 12; n <= 20; ++n) lower_flag(n);
  lower_flag(22);
  lower_flag(23);
  raise_flag(26);
  // User mode is flag 27 itself: a restart brings back the mode it holds.
}

bool isstarted() { return g_started; }

bool startup(const std::string& folder, std::string& err) {
  std::error_code ec;
  fs::path abs = fs::absolute(folder, ec);
  std::string path = (ec ? fs::path(folder) : abs).lexically_normal().string();
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  setworkfolder(path);
  if (!prepareworkfolder(path, err)) return false;
  bindcommandtable();
  // The automatic start (flag 11) is a run from the pointer, as R/S.
  setdefaultrunprog([] { runroutine(routine_id::run_from_label, run_from_label, argument{}); });

  // A write beyond the file size limit fails as a write, with a message,
  // instead of ending the process.
  std::signal(SIGXFSZ, SIG_IGN);
  // The operations of all instances on this folder run one after another;
  // a start that cannot take part in that does not start.
  db::set_operation_lock(working_path("dat/operations.lock"));
  if (!db::beginop()) {
    err = db::lasterror();
    std::string taken;
    db::takefailure(taken);
    db::commitop();
    return false;
  }
  // Counted from here on, for as long as this process runs. An instance
  // that cannot make its lock file (a folder made by another account) still
  // runs, and counts itself.
  {
    std::string why;
    registerinstance(why);
  }
  // 1.
  cs = calcstate{};
  cs.allowed_keys = ZELVAN_ALLKEYS;
  cs.stack2d_all_rows = true;
  // 2. Files are overwritten and stores emptied without asking, deleted
  // records are hidden and text "=" compares as far as the right side
  // reaches: that is how the store layer and the text helpers behave, so
  // there is nothing to set first.
  if (!open_stores(err)) {
    close_all_stores();
    return false;
  }
  for (auto& sl : kstore_files)
    if (!require_store_contents(sl.rel, *sl.s, err)) {
      close_all_stores();
      return false;
    }
  // 3. The levels beyond T are the fields st04 ... st99.
  {
    int extra = 0;
    for (auto& f : db::stack.fields())
      if (f.name.size() == 4 && begins_with(f.name, "st") && std::isdigit((unsigned char)f.name[2])) ++extra;
    cs.stack_levels = 4 + extra;
  }
  // 4. Instance probe: the exclusive open only succeeds when no other
  // instance has the configuration store open.
  cs.first_instance = true;
  {
    std::string probe_error;
    const std::string path = working_path("dat/config.41c");
    const bool only = db::config.open(path, true, probe_error);
    if (!only) cs.first_instance = false;
    if ((!only && !db::config.open(path, false, err)) || !require_store_contents("dat/config.41c", db::config, err)) {
      close_all_stores();
      return false;
    }
    if (only && !db::config.reopen(false, err)) {
      close_all_stores();
      return false;
    }
  }
  // 5.
  reset_window_state();
  reset_internal_state();
  readconfig();
  // 6. This instance has been counted since it took its lock; record 30
  // shows the count.
  if (!write_instance_count(err)) {
    close_all_stores();
    return false;
  }
  // 7.
  clear_return_stack();
  db::config.go(1);
  db::stack.go_first();
  db::select(db::stack);
  // 8.
  cs.first_composition = true;
  showdisplay();
  cs.first_composition = false;
  // 9.
  set_start_flags();
  // The annunciators follow the state from the start, as after every key.
  calcrefresh();
  // 10.
  if (!db::background_pictures.open(working_path("dat/back_picts.41c"), false, err) ||
      !require_store_contents("dat/back_picts.41c", db::background_pictures, err)) {
    // This instance will not run: it must not stay counted.
    unregisterinstance();
    std::string e2;
    write_instance_count(e2);
    close_all_stores();
    return false;
  }
  db::background_pictures.go_first();
  g_started = true;
  db::commitop();
  return true;
}

void startup_finish() {
  db::beginop();
  // 13.
  showdisplay();
  // 14.
  if (flag_is_set(11)) {
    callroutine(routine_id::sound_beep);
    runprog();
    current_host().redraw();
  }
  lower_flag(11);
  leave_ascii_editor();
  alarms_at_start();
  db::commitop();
}

void shutdown() {
  if (!g_started) return;
  unregisterinstance();
  if (db::beginop()) {
    std::string err;
    write_instance_count(err);
  }
  db::commitop();
  current_host().window(sidewindow::display, windowaction::close);
  current_host().window(sidewindow::command_line, windowaction::close);
  // Whatever the windows did, the print file ends with this instance.
  close_printer();
  for (store* s : db::all()) s->close();
  g_started = false;
}

}  // namespace zelvan
