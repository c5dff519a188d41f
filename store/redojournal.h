// The redo journal of an operation that changes several stores. Each store
// is its own SQLite file and commits on its own, so a process killed between
// two of those commits would leave one store after the operation and another
// before it (X<> 01 would lose a value). Before the first of them commits,
// the new contents of every changed record of every store are written to one
// journal file beside the operation lock, and it is removed after the last.
// The next operation of any instance finds a journal left behind and writes
// it again into every store it names: each entry puts a whole row (or takes
// one away), so writing it over a store that did commit changes nothing, and
// over one that did not completes the operation.
#pragma once

#include <string>
#include <vector>

#include "store/recordstore.h"

namespace zelvan::redojournal {

// Writes the journal of the begun transactions of `stores` to `path`; false
// when one of them cannot be journalled (a change of its fields) or the file
// cannot be written: the commit then goes on without one, as a single store's
// does.
bool write(const std::string& path, const std::vector<store*>& stores);
// Removes the journal after the last commit.
void remove(const std::string& path);
// Completes the operation of a journal left at `path`, when there is one and
// it is whole (a journal cut short was left before any store committed and
// is dropped). False with a message when a store could not be written; the
// journal then stays for the next operation to try again.
bool recover(const std::string& path, std::string& err);

}  // namespace zelvan::redojournal
