// Placeholder definitions until user key assignments are built; removed then.
#include "core/calcstate.h"
#include "keyboard/userkeys.h"

namespace zelvan {
void asn() {}
void asnkey(int) {}
void usercommand(const std::string&) { cs.assigned = false; }
void insstepuser() {}
}  // namespace zelvan
