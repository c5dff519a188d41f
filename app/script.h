// The keystroke-script runner behind "zelvan --script".
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

namespace zelvan {

// Runs a script on a working folder; returns the exit status (0 done, 1 the
// calculator could not start, a store could not be written or an import or
// export line failed, 2 a malformed line). The run ends at such a line.
int runscript(std::istream& in, const std::string& folder, std::ostream& out, std::ostream& err);
int runscriptfile(const std::string& file, const std::string& folder);
// "zelvan --import FILE" and "--export FILE": program memory of the working
// folder replaced from, or written to, a listing or .raw file without a
// window. Returns 0 done, 1 refused (the reason on standard error). An
// export only reads the working folder, which may be read-only.
int runtransfer(bool import, const std::string& file, const std::string& folder);

// A text for an error line: control characters, C1 controls and bytes that
// are not UTF-8 written as \xNN, so no input can steer the terminal.
std::string printable(std::string_view text);

}  // namespace zelvan
