/*
 * Registers four state windows with the window kit, each through one guarded pointer that its
 * action handler, its getter and the accessor below share. The handlers build a window on demand
 * from a factory holding the calculator's address, so the calculator has to outlive the
 * registrations. Removal unregisters first and deletes the windows afterwards.
 */
#include "ui/statewins.h"

#include <functional>

#include "state/calcstate.h"
#include "base/textutil.h"
#include "ui/openers.h"
#include "ui/windowkit.h"

namespace zelvan {

namespace {

QPointer<flagswin> g_flags;
QPointer<backgroundwin> g_background;
QPointer<memorywin> g_memory;
QPointer<subroutineswin> g_subroutines;

}  // namespace

void installstatewindows(calcwin& calc) {
  calcwin* c = &calc;
  registerwindow(
      sidewindow::flags, [c](windowaction w) { kitopener<flagswin>(g_flags, w, [c] { return new flagswin(*c); }); },
      [] { return g_flags.data(); });
  registerwindow(
      sidewindow::background,
      [c](windowaction w) { kitopener<backgroundwin>(g_background, w, [c] { return new backgroundwin(*c); }); },
      [] { return g_background.data(); });
  registerwindow(
      sidewindow::memory,
      [c](windowaction w) { kitopener<memorywin>(g_memory, w, [c] { return new memorywin(*c); }); },
      [] { return g_memory.data(); });
  registerwindow(
      sidewindow::subroutines,
      [c](windowaction w) { kitopener<subroutineswin>(g_subroutines, w, [c] { return new subroutineswin(*c); }); },
      [] { return g_subroutines.data(); });
}

void removestatewindows() {
  for (sidewindow w : {sidewindow::flags, sidewindow::background, sidewindow::memory, sidewindow::subroutines})
    unregisterwindow(w);
  // The list takes plain copies of the pointers before the first delete. A window that is already
  // gone appears as null, and deleting null does nothing.
  for (QWidget* w : std::initializer_list<QWidget*>{g_flags, g_background, g_memory, g_subroutines}) delete w;
}

flagswin* flagswindow() { return g_flags; }
backgroundwin* backgroundwindow() { return g_background; }
memorywin* memorywindow() { return g_memory; }
subroutineswin* subroutineswindow() { return g_subroutines; }

}  // namespace zelvan
