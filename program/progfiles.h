// Program files: the file format (one step text per line, padded to the
// width of the step field, CR LF), loading a file into program memory and
// writing program memory out, GETP and SAVEP, and the catalogues of CAT.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "state/commands.h"

namespace zelvan {

// A name typed into the alpha register that can only name a file inside its
// folder: not empty, not hidden (a leading "."), no path separator, drive
// colon or control character.
bool plainfilename(const std::string& name);
// The file `name`.`ext` in `folder`, found without regard to case (abc.prg
// answers to ABC); a link counts only when it stays inside the folder, as
// for every file the calculator names. When there is none, `exists` is false and the path the
// file would get is returned (the name as given, the extension in lower
// case).
std::string findfile(const std::string& folder, const std::string& name, const std::string& ext,
                     bool& exists);

// Reads a program file into its step texts (trailing blanks removed). False,
// with a reason and `lines` left empty, when the file cannot be read, holds a
// control character, or a step longer than the step field.
bool readprogramfile(const std::string& path, std::vector<std::string>& lines, std::string& err);
// Writes every step of program memory, in order, to `path` (replacing it):
// the step text filled out to the width of the step field, CR LF after each.
// The pointer does not move. The file appears whole or not at all.
bool writeprogramfile(const std::string& path, std::string& err);

enum class loadresult {
  loaded,   // program memory holds the new steps, the pointer is on step 1
  refused,  // several instances run: the instances message was shown
  locked,   // another instance holds program memory: it could not be reopened for this one alone
  failed,   // a step too long for the step field, or the store could not be written
};
// Replaces program memory with `steps`: reopened for this instance alone,
// emptied, filled and numbered from 1, reopened shared; the pointer on step
// 1 and the program window closed. With `refuseinstances` it is first
// refused while more than one instance runs. Anything but `loaded` leaves
// program memory exactly as it was, with `err` saying why.
loadresult loadsteps(const std::vector<std::string>& steps, bool refuseinstances, std::string& err);
// readprogramfile, then loadsteps without the instance test.
loadresult loadprogramfile(const std::string& path, std::string& err);
// The same as a yes or no (XEQ of a program file).
bool loadprogram(const std::string& path, std::string& err);
// Counts the replacements of program memory by loadsteps.
std::uint64_t programloads();

// One entry of a catalogue listing: the display text and the exponent box;
// for an entry of program memory (CAT 1) its step's record, else 0.
struct catentry {
  std::string display, expo;
  int record = 0;
};
// The entries CAT n shows, in order; empty for a catalogue with nothing to
// list and for the digits that list nothing. CAT 1 lists program memory
// first (each global label, each END, and ".END. REG 999" closing the last
// program), then the program files.
std::vector<catentry> catalogentries(int n);

// GETP and SAVEP: the program named in alpha, in `extendedmem`. An empty
// alpha register only shows "Alpha Empty" and leaves the lift alone; a
// program loaded or saved enables the lift.
outcome get_program(const argument&);
outcome save_program(const argument&);
// CAT n: starts the catalogue of the digit (1, 2, 3, 4, 6, 7), which then
// runs entry by entry (program/catalog.h); "CAT EMPTY" when it has nothing
// to list; any other digit does nothing.
outcome show_catalog(const argument& digit);

}  // namespace zelvan
