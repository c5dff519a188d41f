// The speed figures of the calculator against its ceiling and across
// instances, each measured on a folder in $TMPDIR (on disk unless TMPDIR
// says otherwise):
//
// 1. The loop LBL "L", 1, ST+ 01, ISG 00, GTO "L" with R00 = -6,000,000,
//    run with the stores committed every 10 ms, in steps per second, and the
//    ceiling interpreter (bench/ceiling.h) on the same loop in the same run;
//    their ratio.
// 2. Committed keys per second of one instance pressing ordinary
//    calculating keys, then of two and four instances pressing them together
//    on the same folder (each a process of its own), summed, with the keys
//    of the slowest of them (an instance kept waiting shows there).
// 3. On a 50,000-step program: the next operation of this instance that
//    reads program memory after another instance inserted one step; and
//    XEQ of the label at the end of program memory after an edit.
// Medians of several runs where a figure is short.
// Usage: build/bench/bench_speed [loop-steps] [seconds-per-key-figure]
// ZELVAN_BENCH_SPLIT=1 prints where the time of each round of 3 goes;
// ZELVAN_BENCH_ROUNDS=n runs n rounds of 3 instead of 11 (for a profiler).
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/headless.h"
#include "bench/ceiling.h"
#include "input/keys.h"
#include "program/decodedsteps.h"
#include "program/labels.h"
#include "program/runner.h"
#include "session/keypress.h"
#include "session/startup.h"
#include "state/calcstate.h"
#include "state/operation.h"
#include "state/programmemory.h"
#include "state/value.h"
#include "store/stores.h"

using namespace zelvan;
using clk = std::chrono::steady_clock;

namespace {

double seconds(clk::time_point a) { return std::chrono::duration<double>(clk::now() - a).count(); }
double ms(clk::time_point a) { return seconds(a) * 1000.0; }

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

void setreg(int n, const std::string& v) { db::registers.set_in(n + 1, db::registers.fieldindex("mem"), v); }

const std::vector<std::string> kloop = {"LBL \"L\"", "1", "ST+ 01", "ISG 00", "GTO \"L\""};

std::vector<bench::ceilingstep> ceilingloop() {
  using op = bench::ceilingstep::op;
  return {{op::label}, {op::number, 0, 0, decimal(1)}, {op::store_add, 1}, {op::isg, 0}, {op::gto, 0, 1}};
}

bool start(headless& h, const std::string& dir) {
  set_host(&h);
  std::string err;
  if (!startup(dir, err)) {
    std::fprintf(stderr, "start-up failed: %s\n", err.c_str());
    return false;
  }
  startup_finish();
  return true;
}

// The jump lands on the label and the run goes on after it, as GTO does.
// Zelvan on the loop: steps per second, and R01 afterwards.
double zelvanloop(headless& h, long steps, std::string& r01) {
  db::beginop();
  replaceprogram(kloop);
  setreg(0, "-6000000");
  setreg(1, "0");
  db::program.go(1);
  cs.program_running = true;
  cs.gto_pause = cs.view_pause = cs.cld_pause = cs.command_pause = 0;
  db::commitop();
  db::beginop();
  h.escapeafter(steps);
  auto t0 = clk::now();
  run_program();
  const double took = seconds(t0);
  db::commitop();
  r01 = register_value(1).text();
  return double(steps) / took;
}

double ceilingrun(long steps, std::string& r01) {
  bench::ceiling c(ceilingloop());
  c.registers[0] = decimal(-6000000);
  auto t0 = clk::now();
  const long done = c.run(steps);
  const double took = seconds(t0);
  r01 = c.registers[1].str();
  return double(done) / took;
}

// A run of ordinary calculating (as bench_keys presses it).
const std::vector<int> kmix = {72, 83, 63, 41, 73, 61, 74, 43, 73, 71, 62, 81, 42,
                               22, 21, 52, 53, 44, 41, 54, 51, 31, 83, 61, 31, 44};

// `n` instances pressing keys together for `span` seconds; the keys of all,
// and in `slowest` those of the instance that pressed the fewest.
double keysofinstances(const std::string& dir, int n, double span, double& slowest) {
  std::vector<pid_t> kids;
  std::vector<int> results;
  int go[2];
  if (pipe(go) != 0) return 0;
  for (int i = 0; i < n; ++i) {
    int out[2];
    if (pipe(out) != 0) return 0;
    pid_t p = fork();
    if (p == 0) {
      close(go[1]);
      close(out[0]);
      headless h;
      if (!start(h, dir)) _exit(1);
      char c;
      if (read(go[0], &c, 1) != 1) _exit(1);
      long keys = 0;
      auto t0 = clk::now();
      while (seconds(t0) < span) {
        for (int k : kmix) presskey(k);
        keys += long(kmix.size());
        h.windowcalls.clear();
      }
      const double rate = keys / seconds(t0);
      shutdown();
      if (write(out[1], &rate, sizeof rate) != sizeof rate) _exit(1);
      _exit(0);
    }
    close(out[1]);
    kids.push_back(p);
    results.push_back(out[0]);
  }
  close(go[0]);
  // Every instance has started before any presses a key.
  usleep(500000 + 100000 * n);
  for (int i = 0; i < n; ++i)
    if (write(go[1], "g", 1) != 1) return 0;
  double sum = 0;
  slowest = 0;
  for (int i = 0; i < n; ++i) {
    double r = 0;
    if (read(results[size_t(i)], &r, sizeof r) == sizeof r) sum += r;
    slowest = i == 0 ? r : std::min(slowest, r);
    close(results[size_t(i)]);
    waitpid(kids[size_t(i)], nullptr, 0);
  }
  close(go[1]);
  return sum;
}

std::vector<std::string> bigprogram(int n) {
  std::vector<std::string> p;
  p.reserve(size_t(n));
  for (int i = 0; i < n - 2; ++i) p.push_back(i % 7 == 0 ? "LBL " + std::to_string(10 + i % 80) : "SIN");
  p.push_back("LBL \"ZZ\"");
  p.push_back("RTN");
  return p;
}

// The other instance's side of the edit figure: on each byte from `cmd`, one
// step inserted in the middle of program memory, committed; a byte back.
void editor(const std::string& dir, int cmd, int done) {
  headless h;
  if (!start(h, dir)) _exit(1);
  char c;
  while (read(cmd, &c, 1) == 1 && c == 'e') {
    begin_operation();
    db::program.go(stepcount() / 2);
    insertstep("COS");
    end_operation();
    if (write(done, "d", 1) != 1) break;
  }
  shutdown();
  _exit(0);
}

}  // namespace

int main(int argc, char** argv) {
  const long steps = argc > 1 ? std::atol(argv[1]) : 20000000;
  const double span = argc > 2 ? std::atof(argv[2]) : 2.0;
  const std::string dir =
      std::filesystem::temp_directory_path() / ("zelvan-bench-speed-" + std::to_string(getpid()));

  // 1. The loop and its ceiling, alternating, medians of 5.
  {
    headless h;
    if (!start(h, dir)) return 1;
    std::string r, cr;
    zelvanloop(h, steps / 10, r);  // warm up
    ceilingrun(steps / 10, cr);
    std::vector<double> z, c;
    for (int i = 0; i < 5; ++i) {
      z.push_back(zelvanloop(h, steps, r));
      c.push_back(ceilingrun(steps, cr));
    }
    const double zm = median(z), cm = median(c);
    std::printf("loop, stores on disk, commits every 10 ms: %12.0f steps/s (R01 %s)\n", zm, r.c_str());
    std::printf("ceiling interpreter, same loop:            %12.0f steps/s (R01 %s)\n", cm, cr.c_str());
    std::printf("ratio loop / ceiling:                      %12.3f\n", zm / cm);
    shutdown();
    set_host(nullptr);
  }

  // 2. Keys per second, one and more instances.
  {
    double s1, s2, s4;
    const double one = keysofinstances(dir, 1, span, s1);
    const double two = keysofinstances(dir, 2, span, s2);
    const double four = keysofinstances(dir, 4, span, s4);
    std::printf("committed keys/s, one instance:            %12.0f\n", one);
    std::printf("committed keys/s, two instances together:  %12.0f (%.2f of one; slowest instance %.0f)\n", two, two / one, s2);
    std::printf("committed keys/s, four instances together: %12.0f (%.2f of one; slowest instance %.0f)\n", four, four / one, s4);
  }

  // 3. A 50,000-step program edited by another instance, and XEQ after an edit.
  {
    headless h;
    if (!start(h, dir)) return 1;
    begin_operation();
    replaceprogram(bigprogram(50000));
    end_operation();
    int cmd[2], done[2];
    if (pipe(cmd) != 0 || pipe(done) != 0) return 1;
    pid_t kid = fork();
    if (kid == 0) {
      close(cmd[1]);
      close(done[0]);
      editor(dir, cmd[0], done[1]);
    }
    close(cmd[0]);
    close(done[1]);
    std::vector<double> next, xeq;
    size_t sink = 0;
    const int rounds = getenv("ZELVAN_BENCH_ROUNDS") ? std::atoi(getenv("ZELVAN_BENCH_ROUNDS")) : 11;
    for (int i = 0; i < rounds; ++i) {
      // Program memory read once, so that only the other's edit is new.
      begin_operation();
      sink += steptext().size() + size_t(labelrecord(labelof("\"ZZ\"")));
      end_operation();
      char c = 'e';
      if (write(cmd[1], &c, 1) != 1 || read(done[0], &c, 1) != 1) return 1;
      auto t0 = clk::now();
      begin_operation();
      const double t1 = ms(t0);
      const int sc = stepcount();
      const double t2 = ms(t0);
      db::program.go(sc - 1);
      const double t3 = ms(t0);
      sink += decodedstepat(pointerstep()).text.size();
      const double t4 = ms(t0);
      sink += steptext().size();
      const double t5 = ms(t0);
      end_operation();
      next.push_back(ms(t0));
      if (getenv("ZELVAN_BENCH_SPLIT")) std::printf("  next: begin %.3f count %.3f go %.3f decoded %.3f text %.3f end %.3f\n", t1, t2, t3, t4, t5, ms(t0));
      // This instance's own edit, then XEQ of the last label.
      begin_operation();
      db::program.go(10);
      insertstep("TAN");
      end_operation();
      t0 = clk::now();
      begin_operation();
      const double tb = ms(t0);
      const bool found = gotolabel(labelof("\"ZZ\""));
      const double tg = ms(t0);
      end_operation();
      xeq.push_back(ms(t0));
      if (getenv("ZELVAN_BENCH_SPLIT")) std::printf("  begin %.3f goto %.3f end %.3f\n", tb, tg, ms(t0));
      if (!found) std::printf("label not found\n");
    }
    if (write(cmd[1], "q", 1) != 1) return 1;
    waitpid(kid, nullptr, 0);
    std::printf("next operation after another's edit of 50,000 steps: %8.3f ms\n", median(next));
    std::printf("XEQ of the last label after an edit, 50,000 steps:   %8.3f ms\n", median(xeq));
    std::printf("(steps now %d, sink %zu)\n", stepcount(), sink % 10);
    shutdown();
    set_host(nullptr);
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return 0;
}
