#pragma once

#include <string>

namespace zelvan {

// Starts the Qt shell on a working folder and runs until the calculator
// window closes. Returns the exit status.
int runwindow(int argc, char** argv, const std::string& folder);

}  // namespace zelvan
