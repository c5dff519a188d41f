// The flags: flag n is record n+1 of the flags store.
#pragma once

namespace zelvan {

// Set or clear flag n, leaving the current store and its record as they were.
void setflag(int n);
void clearflag(int n);
// True when flag n exists and is set.
bool flagset(int n);
// Counts the switches of alpha mode by a function (AON, AOFF, SF 48, CF 48),
// so that the ALPHA key ending a name typed for XEQ can tell whether what
// the name ran decided the mode.
unsigned alphaswitches();
void notealphaswitch();
// The background colour (red + 256 green + 65536 blue) of flag n's row in
// the flags window: the configured colour for a set flag when colouring is
// on, white otherwise.
int backcolflags(int n);

// Flags with a meaning of their own.
inline constexpr int kflagauto = 11;
inline constexpr int kflagnumentry = 22;
inline constexpr int kflagalphaentry = 23;
inline constexpr int kflagsound = 26;
inline constexpr int kflaguser = 27;
inline constexpr int kflagalpha = 48;
inline constexpr int kflagprgm = 52;

// SF, CF, the tests (keyboard forms show "YES"/"NO", program forms skip the
// next step when false), CLFLAGS and X<>F; all but the last two read their
// parameter from preslinea.
void prsf();
void prcf();
void keyisfs();
void keyisfc();
void keyisfsc();
void keyisfcc();
void prisfs();
void prisfc();
void prisfsc();
void prisfcc();
void clflags();
void xswapf();

}  // namespace zelvan
