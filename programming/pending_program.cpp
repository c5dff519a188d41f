// Placeholder definitions until the program runner and XEQ by name are
// built; removed then.
#include "core/calcstate.h"
#include "programming/runner.h"
#include "programming/xeq.h"

namespace zelvan {
void prog() {}
void singlesst() {}
void endxeq() {}
void xeqnumlabel() {}
void xeqalphalabel(const std::string&) { cs.existlabel = false; }
}  // namespace zelvan
