// Random key sequences on a fresh working folder.
//
// Build and run (clang, libFuzzer):
//   cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DZELVAN_FUZZ=ON \
//         -DZELVAN_WINDOWS=OFF -DZELVAN_TESTS=OFF
//   cmake --build build-fuzz -j8 --target fuzz_keys
//   mkdir -p build-fuzz/corpus
//   UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
//     build-fuzz/fuzz_keys build-fuzz/corpus -max_total_time=300 -timeout=10
//
// Without ZELVAN_FUZZ_FRESH=1 the calculator starts once and is put back
// to that start before each input (see below); with it every input starts on
// a fresh copy of a new working folder.
//
// Each byte of the input is one event: a calculator key (the 39 codes), the
// GETKEY time-out, or a PC key. A first byte above 0xF0 starts the calculator
// with three exponent digits, a narrow display or few mantissa digits. After
// every event the state must still be sound: no crash or hang (every program
// run is stopped by Escape after a few thousand steps), every stack level a
// value text within the calculator's range and without an entry cursor,
// allowed_keys 39 characters of 0 and 1, the entry counters in their ranges.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "state/calcstate.h"
#include "session/events.h"
#include "app/headless.h"
#include "session/startup.h"
#include "store/stores.h"
#include "base/numformat.h"
#include "operations/numtext.h"
#include "session/keypress.h"
#include "state/programmemory.h"
#include "view/display.h"

using namespace zelvan;
namespace fs = std::filesystem;

namespace {

const int kcodes[39] = {1,  2,  3,  4,  11, 12, 13, 14, 15, 21, 22, 23, 24,
                        25, 31, 32, 33, 34, 35, 41, 42, 43, 44, 51, 52, 53,
                        54, 61, 62, 63, 64, 71, 72, 73, 74, 81, 82, 83, 84};
const int kpccodes[] = {28, -1, -2, -3, -4, -5, -6, -7, -8, 9, 6, 13, 127, 'A', '?', '0'};

fs::path g_pristine, g_work;

void fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "invariant broken: %s: [%s]\n", what, detail.c_str());
  std::abort();
}


void checkvalue(const std::string& field, const std::string& raw) {
  if (raw.find('_') != std::string::npos) fail("entry cursor in a stack level", field + "=" + raw);
  if (!is_number_text(raw)) return;  // alpha data
  const decimal v = decimal::read(raw);
  if (!v.finite()) fail("value that no number holds", field + "=" + raw);
  if (v.abs() > maxvalue()) fail("value beyond the range", field + "=" + raw);
  if (v.iszero() && !only_zeros(mantissa_text(raw))) fail("nonzero text that reads as 0", field + "=" + raw);
}

void checkstate() {
  db::beginop();
  store& s = db::stack;
  s.go_first();
  for (const auto& f : s.fields()) {
    const std::string& n = f.name;
    bool level = n == "x" || n == "y" || n == "z" || n == "t" || n == "l" ||
                 (n.size() == 4 && n[0] == 's' && n[1] == 't');
    if (level) checkvalue(n, s.raw(n));
  }
  double d = s.number("decimals");
  if (d < 0 || d > 9) fail("digits of the format", std::to_string(d));
  db::commitop();

  if (cs.allowed_keys.size() != 39 || cs.allowed_keys.find_first_not_of("01") != std::string::npos)
    fail("allowedkeys", cs.allowed_keys);
  if (display_digits() < 0 || display_digits() > 9) fail("numdec", std::to_string(display_digits()));
  if (cs.keyed_chars < 0 || cs.keyed_chars > 40) fail("ancho", std::to_string(cs.keyed_chars));
  if (cs.mantissa_digits < 0 || cs.mantissa_digits > 40) fail("mantisa", std::to_string(cs.mantissa_digits));
  {
    // Reading the display changes nothing of what it reads or shows.
    const std::string x = db::stack.raw_in(1, db::stack.fieldindex("x")), line = cs.display_text;
    const displayoutput shown = currentdisplay();
    composex();
    if (!(currentdisplay() == shown) || cs.display_text != line || db::stack.raw_in(1, db::stack.fieldindex("x")) != x)
      fail("the display wrote what it read", "");
  }
}

// --- a fresh calculator for every input -------------------------------------
//
// Copying a working folder and starting on it costs tens of milliseconds; so
// by default the calculator starts once and, before each input, every store
// is put back to its contents at that start (cell by cell, only where they
// differ) and the calculator state is copied back. ZELVAN_FUZZ_FRESH=1 starts
// on a fresh copy of the folder for every input instead.

struct storesnap {
  store* s = nullptr;
  std::vector<fielddef> fields;
  std::vector<std::vector<std::string>> texts;
  std::vector<std::vector<double>> nums;
  int pos = 0;
};

std::vector<storesnap> g_snaps;
calcstate g_startstate;
bool g_fresh = false;
headless g_platform;

void takesnapshot() {
  db::beginop();
  g_snaps.clear();
  for (store* s : db::all()) {
    if (!s->isopen()) continue;
    storesnap n;
    n.s = s;
    n.fields = s->fields();
    n.pos = s->record_number();
    for (int r = 1; r <= s->record_count(); ++r) {
      std::vector<std::string> t;
      std::vector<double> d;
      for (int f = 0; f < int(n.fields.size()); ++f) {
        t.push_back(s->raw_in(r, f));
        d.push_back(s->number_in(r, f));
      }
      n.texts.push_back(std::move(t));
      n.nums.push_back(std::move(d));
    }
    g_snaps.push_back(std::move(n));
  }
  db::commitop();
  g_startstate = cs;
}

void restoresnapshot() {
  db::beginop();
  for (storesnap& n : g_snaps) {
    store& s = *n.s;
    // Fields added since (extra stack levels) go, missing ones come back.
    for (int f = s.fieldcount() - 1; f >= 0; --f) {
      std::string name = s.fields()[f].name;
      bool known = false;
      for (auto& d : n.fields) known = known || d.name == name;
      if (!known) s.dropfield(name);
    }
    for (auto& d : n.fields)
      if (!s.hasfield(d.name)) s.addfield(d);
    if (s.count() != s.record_count()) s.compact();
    const int want = int(n.texts.size());
    if (s.record_count() > want) {
      for (int r = s.record_count(); r > want; --r) {
        s.go(r);
        s.remove();
      }
      s.compact();
    }
    while (s.record_count() < want) s.appendblank();
    for (int r = 1; r <= want; ++r)
      for (int f = 0; f < int(n.fields.size()); ++f) {
        int fi = s.fieldindex(n.fields[f].name);
        if (n.fields[f].kind == fieldkind::text) {
          if (s.raw_in(r, fi) != n.texts[r - 1][f]) s.set_in(r, fi, n.texts[r - 1][f]);
        } else if (s.number_in(r, fi) != n.nums[r - 1][f]) {
          s.set_number_in(r, fi, n.nums[r - 1][f]);
        }
      }
    if (n.pos == 0) {
      s.go_first();
      s.skip(-1);
    } else {
      s.go(n.pos);
    }
  }
  cs = g_startstate;
  progchanged();
  db::select(db::stack);
  db::commitop();
  g_platform.messages.clear();
  g_platform.windowcalls.clear();
  g_platform.sounds.clear();
  g_platform.plays.clear();
  g_platform.plotted.clear();
  g_platform.documents.clear();
  g_platform.started.clear();
  g_platform.printed.clear();
  for (int& t : g_platform.timer_ms) t = 0;
}

void startfresh() {
  std::error_code ec;
  fs::remove_all(g_work, ec);
  fs::copy(g_pristine, g_work, fs::copy_options::recursive, ec);
  if (ec) {
    std::fprintf(stderr, "cannot copy the working folder: %s\n", ec.message().c_str());
    std::abort();
  }
  std::string err;
  if (!startup(g_work.string(), err)) {
    std::fprintf(stderr, "start-up failed: %s\n", err.c_str());
    std::abort();
  }
  startup_finish();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A memory file system when there is one: every key commits with a sync.
  std::error_code ec;
  fs::path tmp = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
  if (const char* d = std::getenv("ZELVAN_FUZZ_DIR")) tmp = d;
  fs::path base = tmp / ("zelvan-fuzz-" + std::to_string(getpid()));
  g_pristine = base / "pristine";
  g_work = base / "work";
  fs::remove_all(base, ec);
  std::string err;
  if (!prepareworkfolder(g_pristine.string(), err)) {
    std::fprintf(stderr, "cannot prepare %s: %s\n", g_pristine.c_str(), err.c_str());
    std::abort();
  }
  std::atexit([] {
    if (isstarted()) shutdown();
    std::error_code e;
    fs::remove_all(g_pristine.parent_path(), e);
  });
  const char* fresh = std::getenv("ZELVAN_FUZZ_FRESH");
  g_fresh = fresh && *fresh == '1';
  set_host(&g_platform);
  if (!g_fresh) {
    startfresh();
    takesnapshot();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  if (size > 400) return -1;  // long runs say no more than short ones
  if (g_fresh) {
    if (isstarted()) shutdown();
    startfresh();
  } else {
    restoresnapshot();
  }
  headless& h = g_platform;
  size_t i = 0;
  if (size > 0 && data[0] >= 0xF0) {
    // A first byte above 0xF0 chooses a configuration, read as at a start.
    db::beginop();
    setconfigvalue(cfg::exponent_digits, (data[0] & 1) ? "3" : "2");
    setconfigvalue(cfg::display_chars, (data[0] & 2) ? "8" : "12");
    setconfigvalue(cfg::mantissa_digits, (data[0] & 4) ? "5" : "10");
    readconfig();
    db::select(db::stack);
    db::commitop();
    i = 1;
  }
  checkstate();
  for (; i < size; ++i) {
    const std::uint8_t b = data[i];
    h.escapeafter(3000);
    if (b < 234) {
      presskey(kcodes[b % 39]);
    } else if (b < 240) {
      if (h.timer_running(timerid::getkey)) {
        h.timer_stop(timerid::getkey);
        firetimer(timerid::getkey);
        h.redraw();
      }
    } else {
      presspckey(kpccodes[b - 240], 0);
    }
    checkstate();
  }
  return 0;
}
