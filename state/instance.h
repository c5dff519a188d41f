// This instance of the calculator: its working folder, its configuration
// records and the count of instances sharing the folder. Start-up sets the
// folder; everything below the session reads it from here.
#pragma once

#include <string>

namespace zelvan {

// The working folder of this instance, and paths inside it.
const std::string& workfolder();
std::string wpath(const std::string& relative);
void setworkfolder(const std::string& folder);

// The file `name` of folder `dir` when, after every link is resolved, it is a
// regular file inside that folder (links that lead elsewhere, folders and
// devices do not count); its resolved path, else "". For files whose names
// come from the calculator (alpha, a register, a configuration record).
std::string fileinside(const std::string& dir, const std::string& name);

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

// The automatic program start (flag 11 at start-up and power-on): a run from
// the pointer, which the session hands down; nothing runs until it has.
void runprog();
void setdefaultrunprog(void (*fn)());
// Replaces what runprog runs; nullptr restores the default.
void setrunprog(void (*fn)());

}  // namespace zelvan
