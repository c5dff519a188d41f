#include "session/startup.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>

#include "base/tonewaves.h"
#include "state/calcstate.h"
#include "state/instance.h"
#include "base/host.h"
#include "session/routines.h"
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

struct slot {
  store* s;
  const char* rel;
};

const slot kslots[] = {
    {&db::stack, "dat/stack.41c"},       {&db::memoria, "mem.41c"},
    {&db::templ, "template.41c"},        {&db::flags, "dat/flags.41c"},
    {&db::mapuser, "dat/mapuser.41c"},   {&db::tones, "dat/tones.41c"},
    {&db::prgcolors, "dat/prgcolors.41c"}, {&db::prgdictionary, "dat/prgdictionary.41c"},
    {&db::trace, "dat/trace.41c"},       {&db::xtoa, "dat/xtoa.41c"},
    {&db::obj, "dat/objects.41c"},
};

int toint(const std::string& s, int fallback = 0) {
  std::string t = trim(s);
  double d = 0;
  auto r = std::from_chars(t.data(), t.data() + t.size(), d);
  if (r.ec != std::errc() || !std::isfinite(d)) return fallback;
  if (d > 2e9) return 2000000000;
  if (d < -2e9) return -2000000000;
  return int(d);
}

std::int64_t tocount(const std::string& s) {
  std::string t = trim(s);
  double d = 0;
  auto r = std::from_chars(t.data(), t.data() + t.size(), d);
  if (r.ec != std::errc() || !std::isfinite(d) || d < 0) return 0;
  return d > 9e15 ? std::int64_t(9e15) : std::int64_t(d);
}

// The instance count is written back as a whole number of at most 2 digits.
std::string counttext(int n) {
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
  if (!createmissingstores(folder, err)) return false;
  if (!installsounds(folder, err)) return false;
  return installshippeddocs(folder, err);
}

namespace {

// The instance count is read and written back by one instance at a time,
// under a lock beside the configuration store, from what the file holds at
// that moment, and committed before the lock is let go: instances starting
// or ending together each count. `reset` starts from 0 (the only instance).
bool changecount(int delta, bool reset, std::string& err) {
  store& c = db::config;
  // This operation's own changes first: the store then reloads whatever
  // other instances committed.
  if (!c.flush(err)) return false;
  std::string lockfile = wpath("dat/config.41c-count");
  int fd = ::open(lockfile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0 || ::flock(fd, LOCK_EX) != 0) {
    err = lockfile + ": " + std::strerror(errno);
    if (fd >= 0) ::close(fd);
    return false;
  }
  c.invalidate();
  int n = reset ? 0 : instances();
  setconfigvalue(30, counttext(n + delta));
  bool ok = c.flush(err);
  ::close(fd);
  return ok;
}

void closeall() {
  for (store* s : db::all()) s->close();
}

// A store that lacks what the calculator reads stops the start, untouched.
bool checkcontents(const char* rel, store& s, std::string& err) {
  std::string why = checkstorecontents(rel, s);
  if (why.empty()) return true;
  err = wpath(rel) + ": " + why;
  return false;
}

}  // namespace

void initsets() {
  // Files are overwritten and stores emptied without asking, deleted records
  // are hidden and text "=" compares as far as the right side reaches: all of
  // these are how the store layer and the text helpers already behave.
}

bool initdbfs(std::string& err) {
  for (store* s : db::all()) s->close();
  for (auto& sl : kslots)
    if (!sl.s->open(wpath(sl.rel), false, err)) return false;
  return true;
}

void initforms() {
  cs.formname = "Calculator";
  cs.open = {};
  cs.mgotoprog = cs.mgotomem = cs.mgototone = cs.mgotocfg = cs.mgotocolor = cs.mgototrace = 1;
  cs.mgotoasn = "11";
  cs.nameprog = cs.msaveas = "prog41c";
  cs.msavemem = "mem41c";
  cs.msaveflg = "flags41c";
  cs.msaveton = "tones41c";
  cs.msavecfg = "config41";
  cs.msaveasn = "user41";
  cs.msavetrc = "trace41";
}

void initinternals() {
  // Everything but what start-up has already decided goes back to its start
  // value.
  calcstate fresh;
  fresh.first_instance = cs.first_instance;
  fresh.mystack = cs.mystack;
  fresh.formname = cs.formname;
  fresh.allowedkeys = ZELVAN_ALLKEYS;
  cs = fresh;
}

void readconfig() {
  store& c = db::config;
  auto rec = [&](int n) { return c.go(n) ? c.text("value") : std::string(); };

  std::string v = upper(rec(1));
  cs.fix = begins(v, "FIX");
  cs.sci = !cs.fix && begins(v, "SCI");
  cs.eng = !cs.fix && !cs.sci && begins(v, "ENG");

  cs.numdec = std::clamp(toint(rec(2), 4), 0, 9);
  // The formatting routines take their digits from the stack record, so both
  // start from the same setting.
  db::stack.gofirst();
  db::stack.setnum("decimals", cs.numdec);

  v = upper(rec(3));
  cs.deg = begins(v, "DEG");
  cs.rad = !cs.deg && begins(v, "RAD");
  cs.grad = !cs.deg && !cs.rad && begins(v, "GRAD");
  // Full-precision radians per unit, so SIN 30 is exactly 0.5 in DEG.
  cs.factor = cs.deg ? std::numbers::pi / 180.0 : cs.grad ? std::numbers::pi / 200.0 : 1.0;

  cs.statorigen = std::max(0, toint(rec(4), 11));
  cs.beepwav = rec(5);
  cs.goose = rec(6).substr(0, 2);
  cs.delaycommand = tocount(rec(7));
  cs.delaygto = tocount(rec(8));
  cs.delayview = tocount(rec(9));
  cs.delaycld = tocount(rec(10));
  cs.delaycat = tocount(rec(11));
  cs.bkpictcalc = rec(12);
  {
    std::string rgb = rec(13);
    int parts[3] = {236, 233, 216};
    size_t p = 0;
    for (int i = 0; i < 3 && p <= rgb.size(); ++i) {
      size_t q = rgb.find(',', p);
      parts[i] = std::clamp(toint(rgb.substr(p, q == std::string::npos ? std::string::npos : q - p), parts[i]), 0, 255);
      if (q == std::string::npos) break;
      p = q + 1;
    }
    cs.backred = parts[0];
    cs.backgreen = parts[1];
    cs.backblue = parts[2];
  }
  cs.prgchildpicture = rec(14);
  cs.memchildpicture = rec(15);
  cs.trcchildpicture = rec(16);
  cs.flgchildpicture = rec(17);
  cs.stkchildpicture = rec(18);
  cs.usrchildpicture = rec(19);
  cs.tonchildpicture = rec(20);
  cs.cfgchildpicture = rec(21);
  cs.prcchildpicture = rec(22);
  cs.subchildpicture = rec(23);
  cs.bckflgcolor = rec(24);
  cs.widthmax = std::clamp(toint(rec(25), 12), 1, 40);
  cs.anchomax = cs.widthmax;
  cs.maxmantisa = std::clamp(toint(rec(26), 10), 1, 15);
  cs.mfontname = rec(27);
  cs.mfontsize = toint(rec(28), 20);
  cs.mfontstyle = begins(upper(rec(29)), "YES") ? "B" : "N";
  cs.max_e = std::clamp(toint(rec(31), 2), 2, 3) + 1;
  cs.psemiliseg = std::max(0, toint(rec(32), 1000));
  cs.curfilextmem = rec(33);
  reopen_current_file();
  c.gofirst();
  db::select(c);
}

void initflags() {
  for (int n = 12; n <= 20; ++n) lower_flag(n);
  lower_flag(22);
  lower_flag(23);
  raise_flag(26);
  // USER mode is flag 27 itself: a restart brings back the mode the flag
  // holds.
  cs.usermode = flag_is_set(kflaguser);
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
  setdefaultrunprog([] { runroutine(rid::run_from_label, run_from_label, argument{}); });

  // The operations of all instances on this folder run one after another.
  db::setoplock(wpath("dat/operations.lock"));
  db::beginop();
  // 1.
  cs = calcstate{};
  cs.memory2d = true;
  cs.allowedkeys = ZELVAN_ALLKEYS;
  cs.allstack = true;
  // 2.
  initsets();
  if (!initdbfs(err)) {
    closeall();
    return false;
  }
  for (auto& sl : kslots)
    if (!checkcontents(sl.rel, *sl.s, err)) {
      closeall();
      return false;
    }
  // 3. The levels beyond T are the fields st04 ... st99.
  {
    int extra = 0;
    for (auto& f : db::stack.fields())
      if (f.name.size() == 4 && begins(f.name, "st") && std::isdigit((unsigned char)f.name[2])) ++extra;
    cs.mystack = 4 + extra;
  }
  // 4. Instance probe: the exclusive open only succeeds when no other
  // instance has the configuration store open.
  cs.first_instance = true;
  {
    std::string perr;
    const std::string path = wpath("dat/config.41c");
    const bool only = db::config.open(path, true, perr);
    if (!only) cs.first_instance = false;
    if ((!only && !db::config.open(path, false, err)) || !checkcontents("dat/config.41c", db::config, err)) {
      closeall();
      return false;
    }
    // No other instance holds the folder: a count left by instances that
    // were killed starts again from 0. Then back to shared use.
    if (only && !(changecount(0, true, err) && db::config.reopen(false, err))) {
      closeall();
      return false;
    }
  }
  // 5.
  initforms();
  initinternals();
  readconfig();
  // 6.
  if (!changecount(1, false, err)) {
    closeall();
    return false;
  }
  // 7.
  clear_return_stack();
  db::config.go(1);
  db::stack.gofirst();
  db::select(db::stack);
  // 8.
  cs.init_calc = true;
  showdisplay();
  cs.init_calc = false;
  // 9.
  initflags();
  // The annunciators follow the state from the start, as after every key.
  calcrefresh();
  // 10.
  if (!db::back_picts.open(wpath("dat/back_picts.41c"), false, err) ||
      !checkcontents("dat/back_picts.41c", db::back_picts, err)) {
    // This instance will not run: it must not stay counted.
    std::string e2;
    changecount(-1, false, e2);
    closeall();
    return false;
  }
  db::back_picts.gofirst();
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
    callroutine(rid::sound_beep);
    runprog();
    plat().redraw();
  }
  lower_flag(11);
  db::commitop();
}

void shutdown() {
  if (!g_started) return;
  db::beginop();
  std::string err;
  changecount(-1, false, err);
  db::commitop();
  plat().window(sidewindow::display, windowaction::close);
  plat().window(sidewindow::command, windowaction::close);
  // Whatever the windows did, the print file ends with this instance.
  close_printer();
  for (store* s : db::all()) s->close();
  g_started = false;
}

}  // namespace zelvan
