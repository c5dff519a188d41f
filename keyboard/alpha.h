// Alpha entry.
#pragma once

#include <string>

namespace zelvan {

// Types one character (Latin-1); "BACK" deletes the last one.
void entraalfa(const std::string& ch);
void alphaappend();
void disptoalpha();
void alfa();
void cla();

}  // namespace zelvan
