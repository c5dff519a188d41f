// Key presses per second through the dispatcher, the display composed and
// the window's redraw handler run after each key, against the store layer's
// committed operations per second measured the same way on the same folder.
// Usage: build/bench/bench_keys [seconds-per-figure]
//
// Figures:
//  - keys per second through presskey: each key one committed operation;
//  - keys per second inside one operation: the handlers, the display and the
//    redraw handler alone, without a commit per key;
//  - committed operations per second of the store micro-benchmark's loop
//    (one field written and committed), on this folder, and the ratio;
//  - when build/bench/bench_stores sits beside this program, its own figure
//    and the ratio to it.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "state/calcstate.h"
#include "app/headless.h"
#include "base/host.h"
#include "session/startup.h"
#include "store/stores.h"
#include "input/keys.h"
#include "session/keypress.h"

using namespace zelvan;
using clk = std::chrono::steady_clock;

namespace {

double seconds(clk::time_point a) { return std::chrono::duration<double>(clk::now() - a).count(); }

// A run of ordinary calculating: numbers typed with a point and an
// exponent, ENTER, the four operations, CHS, rolls, exchange, LAST X, CLX
// and a back-arrow correction.
const std::vector<int> kmix = {
    72, 83, 63, 41,      // 1.5 ENTER
    73, 61,              // 2 +
    74, 43, 73, 71,      // 3 EEX 2 *
    62, 81,              // 4 /
    42, 22, 21,          // CHS RDN X<>Y
    52, 53, 44, 41,      // 7 8 <- ENTER
    54, 51,              // 9 -
    31, 83, 61,          // LASTX +
    31, 44,              // CLX
};

// The committed operations of the store micro-benchmark: one field written
// and committed each time.
double commitsper(double span) {
  store& s = db::stack;
  long n = 0;
  auto t0 = clk::now();
  while (seconds(t0) < span) {
    db::beginop();
    s.go_first();
    s.set("m", std::to_string(n));
    db::commitop();
    ++n;
  }
  return n / seconds(t0);
}

// The figure of build/bench/bench_stores, when it is there; 0 otherwise.
double storebenchfigure(const char* argv0, double span) {
  std::filesystem::path p = std::filesystem::path(argv0).parent_path() / "bench_stores";
  std::error_code ec;
  if (!std::filesystem::exists(p, ec)) return 0;
  std::string cmd = p.string() + " " + std::to_string(span) + " 2>/dev/null";
  FILE* f = popen(cmd.c_str(), "r");
  if (!f) return 0;
  char line[256];
  double v = 0;
  while (std::fgets(line, sizeof line, f)) {
    std::string l = line;
    if (l.find("committed operations per second") != std::string::npos) {
      size_t c = l.find(':');
      if (c != std::string::npos) v = std::atof(l.c_str() + c + 1);
    }
  }
  pclose(f);
  return v;
}

}  // namespace

int main(int argc, char** argv) {
  double span = argc > 1 ? std::atof(argv[1]) : 2.0;
  if (span <= 0) span = 2.0;
  std::string dir =
      std::filesystem::temp_directory_path() / ("zelvan-bench-keys-" + std::to_string(getpid()));
  headless h;
  set_host(&h);
  std::string err;
  if (!startup(dir, err)) {
    std::fprintf(stderr, "start-up failed: %s\n", err.c_str());
    return 1;
  }
  startup_finish();

  long keys = 0;
  auto t0 = clk::now();
  while (seconds(t0) < span) {
    for (int k : kmix) presskey(k);
    keys += long(kmix.size());
    h.windowcalls.clear();
  }
  const double committed = keys / seconds(t0);

  long inner = 0;
  db::beginop();
  t0 = clk::now();
  while (seconds(t0) < span) {
    for (int k : kmix) {
      if (keyhandler fn = getkeyhandler(k)) fn();
      current_host().redraw();
    }
    inner += long(kmix.size());
  }
  const double engine = inner / seconds(t0);
  db::commitop();

  const double commits = commitsper(span);
  const std::string display = cs.display_text;
  shutdown();
  set_host(nullptr);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);

  std::printf("keys per second through presskey (one commit each): %.0f (%.1f us each)\n", committed,
              1e6 / committed);
  std::printf("keys per second inside one operation:             %.0f (%.1f us each)\n", engine,
              1e6 / engine);
  std::printf("committed operations per second, same folder:     %.0f\n", commits);
  std::printf("ratio keys / committed operations:                %.2f\n", committed / commits);
  const double stores = storebenchfigure(argv[0], span / 2);
  if (stores > 0)
    std::printf("bench_stores committed operations per second:     %.0f (ratio %.2f)\n", stores,
                committed / stores);
  std::printf("(last display %s)\n", display.c_str());
  return 0;
}
