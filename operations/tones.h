#pragma once

#include <string>

namespace zelvan {

// BEEP: the sound of configuration record 5, three times, when flag 26
// allows sound.
void beep();
// TONE n (the parameter in preslinea): the sound file of tone n; as a
// program step it waits for the tone's delay afterwards.
void prtone();

// The record of tone n in the tones store (record n+1 normally; found by
// its number when the records have been renumbered); 0 when none.
int tonerecord(int n);
// A sound file named in a store: relative names are in the working folder.
std::string soundpath(const std::string& file);

}  // namespace zelvan
