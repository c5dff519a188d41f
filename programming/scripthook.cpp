// The script runner's `show step` prints the program line exactly as
// program mode shows it.
#include "app/script.h"
#include "programming/pmem.h"

namespace zelvan {

namespace {
const bool g_hooked = [] {
  scripthooksref().stepline = [] { return steptext(); };
  return true;
}();
}  // namespace

}  // namespace zelvan
