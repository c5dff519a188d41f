// Alpha entry.
#pragma once

#include <string>

#include "operations/alphafns.h"

namespace zelvan {

// Types one character (Latin-1); "BACK" deletes the last one.
void entraalfa(const std::string& ch);
void alphaappend();
void disptoalpha();
void alfa();

}  // namespace zelvan
