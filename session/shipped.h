#pragma once

#include <string>
#include <vector>

#include "store/stores.h"

namespace zelvan {

// Creates every store file that is missing from the working folder with its
// start contents; existing files are left alone. Instances starting at once
// build each missing store once, one after another, each under a name of its
// own until it is complete; what a killed start left half-built is removed.
bool createmissingstores(const std::string& folder, std::string& err);
// What the open store at `rel` (a name of shippedstorefiles()) lacks of the
// fields and records the calculator needs; "" when nothing.
std::string checkstorecontents(const std::string& rel, store& s);
// Writes the shipped help pages into docs/ where missing.
bool installshippeddocs(const std::string& folder, std::string& err);
// The store files of a working folder, relative to it.
std::vector<std::string> shippedstorefiles();

}  // namespace zelvan
