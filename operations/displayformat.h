// The display format functions FIX, SCI and ENG: a digit count, a stack
// register or IND of a register.
#pragma once

#include "state/commands.h"

namespace zelvan {

outcome set_fix(const argument&);
outcome set_sci(const argument&);
outcome set_eng(const argument&);

}  // namespace zelvan
