// Start-up, configuration and shutdown of one calculator instance.
#pragma once

#include <string>

#include "state/instance.h"

namespace zelvan {



// The default working folder: $XDG_DATA_HOME/zelvan, else ~/.local/share/zelvan.
std::string defaultworkfolder();

// Creates the working folder, its subfolders and every missing store with its
// shipped contents. Existing files are never touched.
bool prepareworkfolder(const std::string& folder, std::string& err);

// Start-up up to the point where the shell opens its calculator window
// (stores open, instance counted, calcstate set, display composed, flags
// initialised). False with a message when a store cannot be opened; nothing
// is then changed on disk.
bool startup(const std::string& folder, std::string& err);
// The rest of start-up, once the window is up: the display is composed again
// and the automatic start runs when flag 11 is set.
void startup_finish();
// Uncounts the instance and closes every store.
void shutdown();
bool isstarted();

// The steps of start-up, by their names.
bool open_stores(std::string& err);
void reset_window_state();
void reset_internal_state();
void readconfig();
void set_start_flags();



}  // namespace zelvan
