// The keystroke-script runner behind "zelvan --script".
#pragma once

#include <iosfwd>
#include <string>

namespace zelvan {

// Runs a script on a working folder; returns the exit status (0 done, 1 the
// calculator could not start, 2 a malformed line).
int runscript(std::istream& in, const std::string& folder, std::ostream& out, std::ostream& err);
int runscriptfile(const std::string& file, const std::string& folder);
// "zelvan --import FILE" and "--export FILE": program memory of the working
// folder replaced from, or written to, a listing or .raw file without a
// window. Returns 0 done, 1 refused (the reason on standard error).
int runtransfer(bool import, const std::string& file, const std::string& folder);

}  // namespace zelvan
