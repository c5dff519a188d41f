// Placeholder definitions until parameter entry is built; removed then.
#include "keyboard/prompts.h"

namespace zelvan {
void begincommand(const std::string&, int) {}
void contcommand(const std::string&, int) {}
void entrapar(int) {}
void endwithstack() {}
void endparameter() {}
}  // namespace zelvan
