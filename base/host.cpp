#include "base/host.h"

#include <cmath>
#include <limits>
#include <cstdio>

#include <chrono>
#include <ctime>

namespace zelvan {

namespace {

// What a calculator without a shell talks to until the shell hands down its
// own host: the PC clock, and nothing shown, sounded or timed.
class quiethost : public platform {
 public:
  clockreading now() override { return pc_clock(); }
  void pause_ns(std::int64_t) override {}
  void timer_start(timerid, int) override {}
  void timer_stop(timerid) override {}
  bool timer_running(timerid) override { return false; }
  void redraw() override {}
  void message(const std::string&) override {}
};

platform* g_host = nullptr;

}  // namespace

clockreading pc_clock() {
  using namespace std::chrono;
  auto t = system_clock::now();
  std::time_t tt = system_clock::to_time_t(t);
  std::tm tm{};
  localtime_r(&tt, &tm);
  auto cs = duration_cast<milliseconds>(t.time_since_epoch()).count() % 1000 / 10;
  clockreading c;
  c.year = tm.tm_year + 1900;
  c.month = tm.tm_mon + 1;
  c.day = tm.tm_mday;
  c.hour = tm.tm_hour;
  c.minute = tm.tm_min;
  c.second = tm.tm_sec;
  c.hundredths = int(cs);
  c.weekday = tm.tm_wday;
  return c;
}

platform& current_host() {
  if (!g_host) {
    static quiethost fallback;
    g_host = &fallback;
  }
  return *g_host;
}

void set_host(platform* p) { g_host = p; }

std::string plot_command::describe() const {
  std::string s = op;
  for (double a : args) {
    char buf[32];
    // Whole pixels and colours print as integers; the rest with the digits
    // they have.
    if (std::isfinite(a) && a == std::floor(a) && std::fabs(a) < 1e15)
      std::snprintf(buf, sizeof buf, " %.0f", a);
    else
      std::snprintf(buf, sizeof buf, " %.10g", a);
    s += buf;
  }
  if (op == "TEXT" || op == "FONTNAME") s += " \"" + text + "\"";
  return s;
}

void pause_for_count(long long count) {
  if (count <= 0) return;
  const long long limit = std::numeric_limits<long long>::max() / 10;
  current_host().pause_ns(count > limit ? limit * 10 : count * 10);
}

}  // namespace zelvan
