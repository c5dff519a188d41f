// The command window's interpreter: a line names one of the calculator's
// routines (a key handler such as "key72", a routine such as "seno") or a
// function by its mnemonic with its parameter as a program step would give
// it ("SIN", "FIX 4", "STO 05"). Nothing else runs: no shell, no code.
#pragma once

#include <string>

namespace zelvan {

enum class commandresult { ran, empty, unknown };

// Whether the line names something runcommandline() runs.
bool commandlinefunction(const std::string& line);
// Runs the line inside the caller's operation.
commandresult runcommandline(const std::string& line);

}  // namespace zelvan
