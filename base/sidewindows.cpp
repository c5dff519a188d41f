/*
 * Expands the header's side window list into one table and finds its rows by enum value or opener
 * name.
 */
#include "base/sidewindows.h"

namespace zelvan {

const std::array<sidewindowinfo, ksidewindows>& sidewindowlist() {
  static const std::array<sidewindowinfo, ksidewindows> list = {{
#define ZELVAN_SIDEWINDOW_INFO(value, opener, caption, flag, redrawn) \
  {sidewindow::value, opener, caption, flag, redrawn},
      ZELVAN_SIDEWINDOWS(ZELVAN_SIDEWINDOW_INFO)
#undef ZELVAN_SIDEWINDOW_INFO
  }};
  return list;
}

// The enum and the table expand the same list, so a value is its row's index (memory is 1); `w`
// must be a declared enumerator.
const sidewindowinfo& info(sidewindow w) { return sidewindowlist()[std::size_t(w)]; }

std::optional<sidewindow> sidewindowof(const std::string& opener) {
  for (const auto& w : sidewindowlist())
    if (opener == w.opener) return w.window;
  return std::nullopt;
}

const char* actionname(windowaction a) {
  switch (a) {
    case windowaction::open: return "open";
    case windowaction::refresh: return "refresh";
    case windowaction::close: return "close";
    case windowaction::focus: return "focus";
    case windowaction::front: return "front";
  }
  // Reached only by a value outside the enumerators.
  return "";
}

}  // namespace zelvan
