/*
 * Brackets an operation between the stores' begin and commit, turning a failure of either into a
 * displayed error, and forwards three requests through replaceable function pointers that do
 * nothing while null.
 */
#include "state/operation.h"

#include "base/host.h"
#include "state/calcstate.h"
#include "store/stores.h"

namespace zelvan {

namespace {
void (*g_skip)() = nullptr;
void (*g_finishentry)() = nullptr;
void (*g_scrollmessage)() = nullptr;
}  // namespace

void requestskip() {
  if (g_skip) g_skip();
}
void setskiphandler(void (*fn)()) { g_skip = fn; }
void finishentry() {
  if (g_finishentry) g_finishentry();
}
void setfinishentryhandler(void (*fn)()) { g_finishentry = fn; }
void scrollshownmessage() {
  if (g_scrollmessage) g_scrollmessage();
}
void setscrollmessagehandler(void (*fn)()) { g_scrollmessage = fn; }

void showstorefailure(const std::string& message) {
  cs.operation_failed = true;
  cs.message_shown = true;
  cs.view_shown = true;
  cs.message_text = message;
  // Shown as it stands: composing the display could write X again, into
  // the store that just failed.
  cs.display_text = message;
  current_host().redraw();
}

bool begin_operation() {
  if (db::beginop()) return true;
  // The error text is fetched right after the failed call and shown here, so a caller that gets
  // false need only abandon the operation.
  showstorefailure(db::lasterror());
  return false;
}

bool end_operation() {
  if (db::commitop()) return true;
  showstorefailure(db::lasterror());
  return false;
}

}  // namespace zelvan
