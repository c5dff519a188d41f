#pragma once

#include <string>

#include "state/commands.h"

namespace zelvan {

// BEEP: the sound of configuration record 5, three times, when flag 26
// allows sound.
outcome sound_beep(const argument&);
// TONE n: the sound file of tone n; as a program step it waits for the
// tone's delay afterwards.
outcome sound_tone(const argument&);

// The record of tone n in the tones store (record n+1 normally; found by
// its number when the records have been renumbered); 0 when none.
int tone_record(int n);
// A sound file named in a store: relative names are in the working folder.
std::string sound_file_path(const std::string& file);

}  // namespace zelvan
