// Program interchange benchmark: a 10,000-step program read from a listing
// and from a .raw file, each as the reading alone (text or bytes to step
// texts) and as the whole import (file read, program memory replaced for
// this instance alone, committed). Figures are the median of 9 runs.
// Usage: build/bench/bench_interchange [steps]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/headless.h"
#include "session/startup.h"
#include "store/stores.h"
#include "interchange/listing.h"
#include "interchange/rawfile.h"

using namespace zelvan;
using clk = std::chrono::steady_clock;

namespace {

double ms(clk::time_point a) { return std::chrono::duration<double, std::milli>(clk::now() - a).count(); }

// A program of the usual mix of steps: a global label every 50 steps, local
// labels and jumps, numbers, texts, parameter functions.
std::vector<std::string> program(int n) {
  static const char* body[] = {"RCL 01", "STO IND 05", "1.5", "ENTER^", "X<>Y", "ST+ X", "\"HELLO\"",
                               "\"|A\xA0" "B\"", "FIX 4", "X<=Y?", "GTO 01", "XEQ A", "-2", "SIN", "ALENG",
                               "SF 21", "ISG 10", "LBL A", "RTN"};
  std::vector<std::string> p;
  p.reserve(size_t(n));
  for (int i = 0; int(p.size()) < n; ++i) {
    if (i % 50 == 0) {
      char name[16];
      std::snprintf(name, sizeof name, "LBL \"P%d\"", i / 50);
      p.push_back(name);
      p.push_back("LBL 01");
      continue;
    }
    p.push_back(body[i % (sizeof body / sizeof *body)]);
  }
  p.resize(size_t(n));
  p.back() = "END";
  return p;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  int n = argc > 1 ? std::atoi(argv[1]) : 10000;
  if (n < 2) n = 2;
  auto dir = std::filesystem::temp_directory_path() / ("zelvan-bench-ic-" + std::to_string(getpid()));
  headless h;
  set_host(&h);
  std::string err;
  if (!startup(dir.string(), err)) {
    std::fprintf(stderr, "start-up failed: %s\n", err.c_str());
    return 1;
  }
  startup_finish();

  std::vector<std::string> prog = program(n);
  std::string listing = writelisting(prog), raw;
  if (!encoderaw(prog, raw, err)) {
    std::fprintf(stderr, "%s\n", err.c_str());
    return 1;
  }
  std::string ltxt = (dir / "bench.txt").string(), lraw = (dir / "bench.raw").string();
  std::ofstream(ltxt, std::ios::binary) << listing;
  std::ofstream(lraw, std::ios::binary) << raw;
  std::printf("%d steps: listing %zu bytes, .raw %zu bytes\n", n, listing.size(), raw.size());

  std::vector<double> readl, reader, impl, impr;
  for (int k = 0; k < 9; ++k) {
    std::vector<std::string> steps;
    auto t = clk::now();
    readlisting(listing, steps, err);
    readl.push_back(ms(t));
    if (steps != prog) std::fprintf(stderr, "listing read back differs\n");
    t = clk::now();
    decoderaw(raw, steps, err);
    reader.push_back(ms(t));
    if (steps != prog) std::fprintf(stderr, ".raw read back differs\n");
    std::string msg;
    for (auto [file, out] : {std::pair{&ltxt, &impl}, std::pair{&lraw, &impr}}) {
      t = clk::now();
      db::beginop();
      bool ok = importprogram(*file, msg);
      ok = db::commitop() && ok;
      out->push_back(ms(t));
      if (!ok) std::fprintf(stderr, "import failed: %s\n", msg.c_str());
    }
  }
  std::printf("reading the listing      %8.2f ms  (%.0f steps/s)\n", median(readl), n / median(readl) * 1000);
  std::printf("reading the .raw file    %8.2f ms  (%.0f steps/s)\n", median(reader), n / median(reader) * 1000);
  std::printf("importing the listing    %8.2f ms  (file, replace, commit)\n", median(impl));
  std::printf("importing the .raw file  %8.2f ms  (file, replace, commit)\n", median(impr));
  std::printf("ratio listing/.raw import  %.2f\n", median(impl) / median(impr));
  shutdown();
  set_host(nullptr);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return 0;
}
