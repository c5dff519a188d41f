/*
 * Plays the configured sound file through the platform layer, or stays silent while flag 26 is
 * clear.
 */
#include "extensions/tones.h"

#include "core/calcstate.h"
#include "core/platform.h"
#include "core/routines.h"
#include "core/startup.h"
#include "functions/flags.h"

namespace zelvan {

void beep() {
  if (!flagset(26)) return;
  plat().sound(wpath("sounds/" + cs.beepwav));
}

namespace {
}

}  // namespace zelvan
