// The flags: flag n is record n+1 of the flags store.
#pragma once

namespace zelvan {

// Set or clear flag n, leaving the current store and its record as they were.
void setflag(int n);
void clearflag(int n);
// True when flag n exists and is set.
bool flagset(int n);
// The annunciators 0 to 4 follow flags 0 to 4.
void refreshflags();

}  // namespace zelvan
