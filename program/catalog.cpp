/*
 * Steps through a list of entries kept in one shared state, g_cat. Starting stores the list, shows
 * its first entry and sets the timer; each tick then advances, shows and sets the timer again.
 * Stopping cancels the timer but keeps the position, from which stepping or resuming goes on.
 */
#include "program/catalog.h"

#include <algorithm>
#include <string>
#include <utility>

#include "base/host.h"
#include "state/calcstate.h"
#include "state/programmemory.h"
#include "view/display.h"

namespace zelvan {

namespace {

struct catalogue {
  std::vector<catentry> entries;
  size_t at = 0;
  bool running = false;
  bool withexpo = false;
  bool expovisible = true;  // the exponent box before the catalogue
};
catalogue g_cat;

// The catalogue pause is a count of 10 ns; the timer takes milliseconds.
int pausems() { return int(std::clamp<std::int64_t>(cs.catalogue_pause / 100000, 1, 600000)); }

void showentry() {
  const catentry& e = g_cat.entries[g_cat.at];
  cs.display_text = e.display;
  cs.exponent_text = g_cat.withexpo ? e.expo : "";
  if (g_cat.withexpo) cs.exponent_box_visible = true;
  current_host().run_progress();
}

// The program pointer follows a stopped CAT 1 to its step.
void pointertoentry() {
  const int r = g_cat.entries[g_cat.at].record;
  if (r > 0) movepointer(r);
}

// A cs.catalogue_pause of 50000000 gives 500 ms; zero still gives 1 ms.
void schedule() { current_host().timer_start(timerid::getkey, pausems()); }

}  // namespace

void start_catalogue(std::vector<catentry> entries, bool withexpo) {
  if (entries.empty()) return;
  g_cat.entries = std::move(entries);
  g_cat.at = 0;
  g_cat.running = true;
  g_cat.withexpo = withexpo;
  // Read before showentry, which may turn the box on, so that leave_catalogue can restore it.
  g_cat.expovisible = cs.exponent_box_visible;
  cs.catalogue_on_show = true;
  cs.message_shown = false;
  showentry();
  schedule();
}

bool catalogue_on_show() { return cs.catalogue_on_show && !g_cat.entries.empty(); }
bool catalogue_running() { return catalogue_on_show() && g_cat.running; }

void catalogue_tick() {
  if (!catalogue_running()) return;
  // With three entries, the tick that raises the index to 3 ends the catalogue. The return
  // matters: leave_catalogue has emptied the list that showentry indexes unchecked.
  if (++g_cat.at >= g_cat.entries.size()) {
    leave_catalogue();
    return;
  }
  showentry();
  schedule();
}

void catalogue_run_stop() {
  if (!catalogue_on_show()) return;
  if (g_cat.running) {
    g_cat.running = false;
    current_host().timer_stop(timerid::getkey);
    pointertoentry();
  } else {
    g_cat.running = true;
    schedule();
  }
}

void catalogue_step(bool back) {
  if (!catalogue_on_show() || g_cat.running) return;
  if (back) {
    // On the first entry the index stays at 0 and that entry is shown again.
    if (g_cat.at > 0) --g_cat.at;
  } else if (++g_cat.at >= g_cat.entries.size()) {
    leave_catalogue();
    return;
  }
  showentry();
  pointertoentry();
}

void leave_catalogue() {
  // Kept because the flag is cleared below; without a catalogue on show, the display and exponent
  // box stay untouched.
  const bool was = cs.catalogue_on_show;
  current_host().timer_stop(timerid::getkey);
  cs.catalogue_on_show = false;
  g_cat.entries.clear();
  g_cat.running = false;
  if (!was) return;
  cs.exponent_box_visible = g_cat.expovisible;
  showdisplay();
}

}  // namespace zelvan
