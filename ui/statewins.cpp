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
  registeropener("keyflg", [c](const std::string& w) {
    kitopener<flagswin>(g_flags, w, [c] { return new flagswin(*c); });
  });
  registeropener("keystatus", [c](const std::string& w) {
    kitopener<statuswin>(g_status, w, [c] { return new statuswin(*c); });
  });
  registeropener("keymem", [c](const std::string& w) {
    kitopener<memorywin>(g_memory, w, [c] { return new memorywin(*c); });
  });
  registeropener("keysub", [c](const std::string& w) {
    kitopener<subswin>(g_subs, w, [c] { return new subswin(*c); });
  });
}

void removestatewindows() {
  for (const char* n : {"keyflg", "keystatus", "keymem", "keysub"}) unregisteropener(n);
  for (QWidget* w : std::initializer_list<QWidget*>{g_flags, g_status, g_memory, g_subs}) delete w;
}

flagswin* flagswindow() { return g_flags; }
statuswin* statuswindow() { return g_status; }
memorywin* memorywindow() { return g_memory; }
subswin* subswindow() { return g_subs; }

}  // namespace zelvan
