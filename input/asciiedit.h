// ED, the HP-41CX's editor of an ASCII file on the display. While it runs
// it takes every key: the characters type into the current record at the
// cursor, and the keys of the top rows move the cursor, step through the
// records, open and delete records; ON leaves it.
#pragma once

#include "state/commands.h"

namespace zelvan {

outcome edit_ascii_file(const argument&);  // ED

// The editor takes the key (true) while it runs.
bool captured_by_ascii_editor(int code);
bool ascii_editor_active();
// At start-up no editor runs (one left open by a previous start is gone).
void leave_ascii_editor();

}  // namespace zelvan
