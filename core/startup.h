// Start-up, configuration and shutdown of one calculator instance.
#pragma once

#include <string>

namespace zelvan {

// The working folder of this instance, and paths inside it.
const std::string& workfolder();
std::string wpath(const std::string& relative);

// The file `name` of folder `dir` when, after every link is resolved, it is a
// regular file inside that folder (links that lead elsewhere, folders and
// devices do not count); its resolved path, else "". For files whose names
// come from the calculator (alpha, a register, a configuration record).
std::string fileinside(const std::string& dir, const std::string& name);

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
// Uncounts the instance, gives the stop signal ("0.dbf" becomes "1.dbf") and
// closes every store.
void shutdown();
bool isstarted();

// The steps of start-up, by their names.
void initsets();
bool initdbfs(std::string& err);
void initforms();
void initinternals();
void readconfig();
void inisubs();
void initflags();

// The automatic program start (flag 11 at start-up and power-on).
void runprog();
// Replaces what runprog runs (a run from the pointer); nullptr restores it.
void setrunprog(void (*fn)());

// Configuration record n, value trimmed ("" when the record is missing).
std::string configvalue(int n);
void setconfigvalue(int n, const std::string& value);
// The instance count of record 30.
int instances();

// "Option is not available with" / " instances > 1": true (and the message
// shown) when the operation must be refused.
bool refusedwithinstances();
// The same message alone, for an operation that found its store held.
void instancesmessage();

}  // namespace zelvan
