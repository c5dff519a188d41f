// Operation boundaries: the working folder's operation lock, the commit of
// every store at the end of an operation, and the failures it reports.
#pragma once

#include <cstdint>
#include <string>

namespace zelvan {

namespace db {

// Moves at every operation boundary; a store looks for other instances'
// commits once per value (kept here so that the check is inline).
extern std::uint64_t operation_counter;

// Opens (creating it when missing) a lock file for flock(): for reading and
// writing, or for reading alone when another account made it, since a lock
// needs no more; never through a link. -1 with errno when neither works.
int open_lock_file(const std::string& path);

// The working folder's operation lock, a file beside the stores; "" for none
// (stores used on their own, as the tests of this layer do).
void set_operation_lock(const std::string& path);
// Operation boundaries. beginop() waits at most 5 s for another instance's
// operation to end; false (and nothing may change) when it does not.
bool beginop();
bool commitop();
// The last failure, for a message: "Store busy: stack" or the store's name
// with SQLite's own text.
const std::string& lasterror();
// Takes the message of a failure since the last call; false when none.
bool takefailure(std::string& message);
// A failure is waiting to be taken.
bool failurepending();

}  // namespace db

}  // namespace zelvan
