// The flags: flag n is record n+1 of the flags store. The writers and the
// flags that are modes are in state/modes.h.
#pragma once

#include "state/commands.h"
#include "state/modes.h"

namespace zelvan {

// Set or clear flag n, leaving the current store and its record as they
// were. These write a flag for whatever needs one; SF and CF are the
// commands below.
void raise_flag(int n);
void lower_flag(int n);
// True when flag n exists and is set.
bool flag_is_set(int n);
// Counts the switches of alpha mode by a function (AON, AOFF, SF 48, CF 48),
// so that the ALPHA key ending a name typed for XEQ can tell whether what
// the name ran decided the mode.
unsigned alphaswitches();
void notealphaswitch();
// The background colour (red + 256 green + 65536 blue) of flag n's row in
// the flags window: the configured colour for a set flag when colouring is
// on, white otherwise.
int flag_row_colour(int n);

// Flags with a meaning of their own.
inline constexpr int kflagauto = 11;
inline constexpr int kflagnumentry = 22;
inline constexpr int kflagalphaentry = 23;
inline constexpr int kflagsound = 26;

// SF and CF (of 27 and 48 they switch user and alpha mode; of the other
// flags that are modes they change nothing), the tests (the keyboard forms
// show "YES"/"NO", the program forms have the next step skipped when false;
// the ..._then_clear forms clear the flag after testing it, but never a
// mode's flag), CLFLAGS (which leaves the mode flags too) and X<>F.
outcome set_flag(const argument&);
outcome clear_flag(const argument&);
outcome show_flag_set(const argument&);                      // FS?
outcome show_flag_clear(const argument&);                    // FC?
outcome show_flag_set_then_clear(const argument&);           // FS?C
outcome show_flag_clear_then_clear(const argument&);         // FC?C
outcome skip_unless_flag_set(const argument&);               // FS?
outcome skip_unless_flag_clear(const argument&);             // FC?
outcome skip_unless_flag_set_then_clear(const argument&);    // FS?C
outcome skip_unless_flag_clear_then_clear(const argument&);  // FC?C
outcome clear_all_flags(const argument&);
outcome swap_x_flags(const argument&);

}  // namespace zelvan
