#include "core/platform.h"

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

}  // namespace zelvan
