// The decimal core on its own: the cost of reading a value text, of the
// arithmetic the runner's loop does (read two texts, add, round, write the
// result text) and of a few functions, in nanoseconds per operation.
// Usage: build/bench/bench_decimal [repetitions]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/decimal.h"
#include "operations/numtext.h"

using namespace zelvan;
using clk = std::chrono::steady_clock;

namespace {

size_t g_sink = 0;  // printed at the end, so no work is optimised away

template <class F>
double nsper(long reps, F f) {
  auto t0 = clk::now();
  for (long i = 0; i < reps; ++i) f(i);
  return std::chrono::duration<double, std::nano>(clk::now() - t0).count() / double(reps);
}

}  // namespace

int main(int argc, char** argv) {
  long reps = argc > 1 ? std::atol(argv[1]) : 2000000;
  const std::string texts[] = {"1", "123456.7890000000000", "3.333333333E-5", "     0.3333333333000"};
  std::string out;
  double read = nsper(reps, [&](long i) { g_sink += decimal::read(texts[i & 3]).exponent(); });
  double add = nsper(reps, [&](long i) {
    decimal r = decimal::read(texts[1]) + decimal::read(texts[i & 1]);
    resulttext(r, form::trimmed, out);
    g_sink += out.size();
  });
  double div = nsper(reps, [&](long i) {
    decimal r = decimal::read(texts[i & 3]) / decimal(7);
    resulttext(r, form::normal, out);
    g_sink += out.size();
  });
  double sine = nsper(reps / 10, [&](long i) {
    decimal r = sin(decimal(int(i % 89) + 1) * decimal::pi() / decimal(180));
    resulttext(r, form::fixed, out);
    g_sink += out.size();
  });
  double expo = nsper(reps / 10, [&](long i) {
    decimal r = exp(decimal(int(i % 200) - 100));
    resulttext(r, form::trimmed, out);
    g_sink += out.size();
  });
  std::printf("read a value text:                 %8.1f ns\n", read);
  std::printf("read two, add, write the result:   %8.1f ns\n", add);
  std::printf("read one, divide, write the result:%8.1f ns\n", div);
  std::printf("SIN of degrees with its text:      %8.1f ns\n", sine);
  std::printf("E^X with its text:                 %8.1f ns\n", expo);
  std::printf("(checksum %zu)\n", g_sink);
  return 0;
}
