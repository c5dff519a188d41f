// Placeholder definitions until alpha entry is built; removed then.
#include "keyboard/alpha.h"

namespace zelvan {
void entraalfa(const std::string&) {}
void alphaappend() {}
void disptoalpha() {}
void alfa() {}
void cla() {}
}  // namespace zelvan
