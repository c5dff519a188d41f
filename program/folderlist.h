// The files of a folder by upper-cased name, listed once and listed again
// only when the folder changed (its modification time moves whenever a file
// is added, removed or renamed in it), so that keyboard XEQ of a name does
// not read two folders at every press.
#pragma once

#include <string>

namespace zelvan {

// The path of the regular file in `dir` whose upper-cased name is `upname`,
// or "" when there is none.
std::string findinfolder(const std::string& dir, const std::string& upname);

}  // namespace zelvan
