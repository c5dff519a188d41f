#pragma once

#include <string>

namespace zelvan {

// Loads the window module and runs the calculator window on `folder`; a
// module that is missing or cannot be loaded is reported on standard error
// (exit status 2).
int runwindowmodule(int argc, char** argv, const std::string& folder);

}  // namespace zelvan
