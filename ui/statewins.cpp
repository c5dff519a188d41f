#include "ui/statewins.h"

#include <functional>

#include "state/calcstate.h"
#include "base/textutil.h"
#include "ui/openers.h"
#include "ui/windowkit.h"

namespace zelvan {

namespace {

QPointer<flagswin> g_flags;
QPointer<statuswin> g_status;
QPointer<memorywin> g_memory;
QPointer<subswin> g_subs;

}  // namespace

void installstatewindows(calcwin& calc) {
  calcwin* c = &calc;
  registerwindow(
      sidewindow::flags, [c](windowaction w) { kitopener<flagswin>(g_flags, w, [c] { return new flagswin(*c); }); },
      [] { return g_flags.data(); });
  registerwindow(
      sidewindow::status,
      [c](windowaction w) { kitopener<statuswin>(g_status, w, [c] { return new statuswin(*c); }); },
      [] { return g_status.data(); });
  registerwindow(
      sidewindow::memory,
      [c](windowaction w) { kitopener<memorywin>(g_memory, w, [c] { return new memorywin(*c); }); },
      [] { return g_memory.data(); });
  registerwindow(
      sidewindow::subroutines,
      [c](windowaction w) { kitopener<subswin>(g_subs, w, [c] { return new subswin(*c); }); },
      [] { return g_subs.data(); });
}

void removestatewindows() {
  for (sidewindow w : {sidewindow::flags, sidewindow::status, sidewindow::memory, sidewindow::subroutines})
    unregisterwindow(w);
  for (QWidget* w : std::initializer_list<QWidget*>{g_flags, g_status, g_memory, g_subs}) delete w;
}

flagswin* flagswindow() { return g_flags; }
statuswin* statuswindow() { return g_status; }
memorywin* memorywindow() { return g_memory; }
subswin* subswindow() { return g_subs; }

}  // namespace zelvan
