#pragma once

#include <string>
#include <vector>

namespace zelvan {

// Creates every store file that is missing from the working folder with its
// start contents; existing files are left alone.
bool createmissingstores(const std::string& folder, std::string& err);
// Writes the shipped help pages into docs/ where missing.
bool installshippeddocs(const std::string& folder, std::string& err);
// The store files of a working folder, relative to it.
std::vector<std::string> shippedstorefiles();

}  // namespace zelvan
