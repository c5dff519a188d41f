// User key assignments: the `mapuser` store, ASN from the keyboard, PASN,
// what an assigned key does in run and program mode, CLKEYS, and the
// assignment file ("asn") the User map window saves and loads.
#pragma once

#include <string>
#include <vector>

#include "state/commands.h"

namespace zelvan {

// Opens the ASN prompt ("ASN _").
void open_assign_prompt();
// A key pressed while an ASN waits for it: `code` is the key's own code.
void assign_to_pressed_key(int code);
// PASN: the name in alpha goes to the key whose code is in X.
outcome assign_key_from_alpha(const argument&);
// Runs the assignment of the key code text ("12", "-12"); sets `assigned`.
void run_key_assignment(const std::string& code);
// Program mode: inserts the assignment of the current mapuser record.
void insert_assigned_step();
// CLKEYS: every key loses its assignment.
outcome clear_key_assignments(const argument&);

// The names an assignment can run as a function, prompt or special action,
// in the groups they are compared in (the first exactly, the rest without
// regard to case).
const std::vector<std::string>& usernames();

// Writes the store to `path`, one line per record: the key code and the
// assigned name at their field widths, no separator, CR LF.
bool save_key_assignments(const std::string& path, std::string& err);
// Replaces the store with the lines of an assignment file. Refused (the
// instances message shown, `err` empty) while more than one instance runs. A file that
// cannot be read or has a line that is not a key code and a name at the
// field widths changes nothing; `err` says why.
bool load_key_assignments(const std::string& path, std::string& err);

}  // namespace zelvan
