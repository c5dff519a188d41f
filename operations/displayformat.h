// The display format functions FIX, SCI and ENG.
#pragma once

namespace zelvan {

void prfix();
void prsci();
void preng();

}  // namespace zelvan
