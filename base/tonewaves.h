// The calculator's sounds, made by the program itself: the ten tones of
// TONE 0 to 9 at the HP-41's pitches and the short beep that BEEP plays
// three times. A new working folder gets them in its sounds folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zelvan {

// The pitch of tone n (0 to 9) in hertz.
double tonepitch(int n);

// A mono 16-bit PCM wave file of a sine at `hz` lasting `ms` milliseconds,
// with short fades at both ends so that it starts and stops without a click,
// followed by `silencems` of silence.
std::vector<std::uint8_t> tonewave(double hz, int ms, int silencems = 0);

// Writes sounds/tone0.wav ... tone9.wav and sounds/beep.wav into the folder
// where they are missing; existing files are left alone.
bool installsounds(const std::string& folder, std::string& err);

}  // namespace zelvan
