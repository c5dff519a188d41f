// Store layer micro-benchmark: field reads and writes inside one operation,
// and whole operations (one field written, committed) per second.
// Usage: build/bench/bench_stores [seconds-per-figure]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "store/stores.h"

using namespace zelvan;
using clk = std::chrono::steady_clock;

namespace {
// Reads the steady clock, so a change of the system time during a run cannot bend a figure.
double seconds(clk::time_point a) { return std::chrono::duration<double>(clk::now() - a).count(); }
}  // namespace

int main(int argc, char** argv) {
  double span = argc > 1 ? std::atof(argv[1]) : 1.0;
  std::string dir = std::filesystem::temp_directory_path() / ("zelvan-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::string err;
  store s("stack");
  std::vector<fielddef> f;
  for (const char* n : {"x", "y", "z", "t", "l", "alpha"}) f.push_back({n, fieldkind::text, 24, 0});
  // The open is tried only once the create has succeeded, so err holds the message of whichever of
  // the two failed.
  if (!s.create(dir + "/stack.41c", f, err) || !s.open(dir + "/stack.41c", false, err)) {
    std::fprintf(stderr, "%s\n", err.c_str());
    return 1;
  }
  // Gives the loops a record to work on, written before any timing starts.
  s.appendblank();
  s.flush(err);
  // The names are looked up once here, so the loops measure access by index alone.
  int fx = s.fieldindex("x"), fy = s.fieldindex("y");

  db::beginop();
  long reads = 0;
  size_t sink = 0;
  auto t0 = clk::now();
  while (seconds(t0) < span) {
    // Two fields in each of 10,000 rounds make the 20,000 reads added below, with one clock check
    // per batch. The sizes go into a printed sum, so the reads cannot be optimised away.
    for (int i = 0; i < 10000; ++i) sink += s.raw(fx).size() + s.raw(fy).size();
    reads += 20000;
  }
  double rs = reads / seconds(t0);

  long writes = 0;
  t0 = clk::now();
  while (seconds(t0) < span) {
    // Even rounds write 2.5 and odd ones 1.5, so each write changes the field, also from one batch
    // to the next.
    for (int i = 0; i < 10000; ++i) s.set(fx, (i & 1) ? "1.5000000000000" : "2.5000000000000");
    writes += 10000;
  }
  double ws = writes / seconds(t0);
  // Ends the operation that both loops ran in, after their figures were taken, so neither includes
  // it.
  db::commitop();

  long commits = 0;
  t0 = clk::now();
  while (seconds(t0) < span) {
    db::beginop();
    s.set(fx, std::to_string(commits));
    s.flush(err);
    ++commits;
  }
  double cs = commits / seconds(t0);
  s.close();
  std::filesystem::remove_all(dir);
  std::printf("field reads per second in a transaction:  %.3g\n", rs);
  std::printf("field writes per second in a transaction: %.3g\n", ws);
  std::printf("committed operations per second:          %.0f (%.3f ms each)\n", cs, 1000.0 / cs);
  std::printf("(sink %zu)\n", sink % 10);
  return 0;
}
