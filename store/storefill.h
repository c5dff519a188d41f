// Replacing every record of a shared store, as loading a file does: the
// store is reopened for this instance alone, emptied, filled and committed,
// then shared again. Callers read and check their whole file first, so a
// file that cannot be read never leaves a store half filled.
#pragma once

#include <string>
#include <vector>

namespace zelvan {

class store;

// rows[i][f] is the value of field f of the i-th new record (fields beyond a
// row's end are left empty). False with a message when the store cannot be
// had alone or the commit fails; the store then holds what it held before.
// The cursor ends on the first record.
bool refill(store& s, const std::vector<std::vector<std::string>>& rows, std::string& err);

// The numbers of the visible records, in order. The cursor ends where it
// was (it may be the program pointer).
std::vector<int> visiblerecords(store& s);

}  // namespace zelvan
