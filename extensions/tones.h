#pragma once

namespace zelvan {

// BEEP: the sound of configuration record 5, when flag 26 allows sound.
void beep();

}  // namespace zelvan
