// A catalogue on show. It runs by itself, one entry per catalogue pause
// (the keyboard's timer paces it, as it times out a GETKEY: the two never
// wait at once); R/S stops and resumes it, SST and BST step through it while
// it is stopped, back-arrow leaves it. Stopped or stepped on an entry of
// program memory, CAT 1 moves the program pointer to that step.
#pragma once

#include <vector>

#include "program/progfiles.h"

namespace zelvan {

// Starts showing `entries` (not empty) from the first; `withexpo` shows each
// entry's exponent box text too (CAT 4 and CAT 6).
void start_catalogue(std::vector<catentry> entries, bool withexpo);
// Whether a catalogue is on show (cs.catalogue_on_show says the same).
bool catalogue_on_show();
bool catalogue_running();
// The catalogue pause passed: the next entry, or the end after the last.
void catalogue_tick();
// R/S: a running catalogue stops on its entry, a stopped one runs on.
void catalogue_run_stop();
// SST and BST while stopped: the next or the previous entry; SST on the
// last entry ends the catalogue. A running catalogue ignores them.
void catalogue_step(bool back);
// Back-arrow (and ON): the catalogue ends, the display is composed again.
void leave_catalogue();

}  // namespace zelvan
