#include "core/platform.h"

#include <cmath>
#include <cstdio>

#include "core/headless.h"

namespace zelvan {

namespace {
platform* g_platform = nullptr;
}

platform& plat() {
  if (!g_platform) {
    static headless fallback;
    g_platform = &fallback;
  }
  return *g_platform;
}

void setplatform(platform* p) { g_platform = p; }

std::string plotcmd::describe() const {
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

}  // namespace zelvan
