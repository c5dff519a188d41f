#include "programming/trace.h"

namespace zelvan {

// Recording belongs to the trace window, which is not built yet; the runner
// already calls this at every point where a line is due.
void tracewri() {}

}  // namespace zelvan
