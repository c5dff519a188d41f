// Program runner and program memory benchmark.
//
// 1. A tight loop (LBL 01, RCL 01, +, ISG 02, GTO 01, GTO 01) at "Max"
//    speed (every pause 0), committed every 10 ms as a run does, in steps
//    per second; the same loop with no commit until it stops (the stores in
//    memory only); and the same loop at the top of a 10,000-step program.
// 2. On a 10,000-step program: inserting and deleting a step at the top,
//    a label search that wraps, loading the program from a file; each as
//    the operation alone and with its commit.
// Usage: build/bench/bench_runner [steps]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "state/calcstate.h"
#include "app/headless.h"
#include "session/startup.h"
#include "store/stores.h"
#include "state/programmemory.h"
#include "program/labels.h"
#include "program/progfiles.h"
#include "program/runner.h"
#include "input/xeq.h"

using namespace zelvan;
using clk = std::chrono::steady_clock;

namespace {

double ms(clk::time_point a) { return std::chrono::duration<double, std::milli>(clk::now() - a).count(); }

void setreg(int n, const std::string& v) {
  db::registers.set_in(n + 1, db::registers.fieldindex("mem"), v);
}

const std::vector<std::string> kloop = {"LBL 01", "RCL 01", "+", "ISG 02", "GTO 01", "GTO 01"};

// Runs the loop from step 1 for `steps` steps (Escape stops it); returns
// steps per second.
double runloop(headless& h, long steps) {
  db::beginop();
  setreg(1, "1");
  setreg(2, "0");
  db::stack.go_first();
  db::stack.set("x", "0");
  db::program.go(1);
  cs.program_running = true;
  cs.gto_pause = cs.view_pause = cs.cld_pause = cs.command_pause = 0;
  h.escapeafter(steps);
  auto t0 = clk::now();
  run_program();
  double took = ms(t0);
  db::commitop();
  return steps / (took / 1000.0);
}

std::vector<std::string> bigprogram(int n) {
  std::vector<std::string> p = kloop;
  for (int i = int(p.size()); i < n; ++i) p.push_back(i % 7 == 0 ? "LBL " + std::to_string(10 + i % 80) : "SIN");
  p.back() = "LBL 99";
  return p;
}

void loadmemory(const std::vector<std::string>& lines) {
  db::beginop();
  replaceprogram(lines);
  db::commitop();
}

}  // namespace

int main(int argc, char** argv) {
  long steps = argc > 1 ? std::atol(argv[1]) : 5000000;
  std::string dir = std::filesystem::temp_directory_path() / ("zelvan-benchrun-" + std::to_string(getpid()));
  headless h;
  set_host(&h);
  std::string err;
  if (!startup(dir, err)) {
    std::fprintf(stderr, "%s\n", err.c_str());
    return 1;
  }

  loadmemory(kloop);
  runloop(h, 200000);  // warm up
  double committed = runloop(h, steps);
  setcommitinterval(1000000000);
  double memonly = runloop(h, steps);
  setcommitinterval(10);
  std::printf("loop, commits every 10 ms:      %12.0f steps/s\n", committed);
  std::printf("loop, stores in memory only:    %12.0f steps/s\n", memonly);
  std::printf("ratio committed / memory only:  %12.3f\n", committed / memonly);
  std::printf("ratio to an HP-41 (33 steps/s): %12.0f\n", committed / 33.0);

  const int kbig = 10000;
  loadmemory(bigprogram(kbig));
  double big = runloop(h, steps);
  std::printf("loop at the top of %d steps:  %12.0f steps/s\n", kbig, big);

  // Insert and delete at the top.
  db::beginop();
  db::program.go(1);
  db::program.skip(-1);  // before the first step
  auto t0 = clk::now();
  insertstep("X<>Y");
  double ins = ms(t0);
  t0 = clk::now();
  db::commitop();
  double inscommit = ms(t0);
  db::beginop();
  db::program.go(1);
  t0 = clk::now();
  deletesteps(1);
  double del = ms(t0);
  t0 = clk::now();
  db::commitop();
  double delcommit = ms(t0);
  std::printf("insert at the top of %d steps: %8.3f ms, its commit %8.3f ms\n", kbig, ins, inscommit);
  std::printf("delete at the top of %d steps: %8.3f ms, its commit %8.3f ms\n", kbig, del, delcommit);

  // A label search from near the end that wraps to step 1.
  db::beginop();
  db::program.go(kbig - 1);
  t0 = clk::now();
  int first = findlabel("01", true);
  double search1 = ms(t0);
  const int reps = 100000;
  t0 = clk::now();
  long found = 0;
  for (int i = 0; i < reps; ++i) found += findlabel("01", true);
  double searchn = ms(t0) / reps;
  db::commitop();
  std::printf("wrapping label search, first after a change: %8.3f ms (found step %d)\n", search1, first);
  std::printf("wrapping label search, repeated:             %8.5f ms (%ld)\n", searchn, found / reps);

  // Loading the program from a file.
  std::string file = dir + "/programs/BIG.prg";
  {
    std::ofstream out(file, std::ios::binary);
    for (auto& l : bigprogram(kbig)) out << l << "\r\n";
  }
  db::beginop();
  t0 = clk::now();
  bool ok = loadprogram(file, err);
  double load = ms(t0);
  t0 = clk::now();
  db::commitop();
  double loadcommit = ms(t0);
  std::printf("load a %d-step file: %8.3f ms (including its write), then commit %8.3f ms%s\n", kbig, load,
              loadcommit, ok ? "" : " FAILED");

  shutdown();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return 0;
}
