// The flag set file (".flg") and the register file (".mem"): the whole flag
// store or register store as text, written and read back.
#pragma once

#include <string>

namespace zelvan {

// One line per flag in flag order, the status as a one-digit number, CR LF.
bool saveflagfile(const std::string& path, std::string& err);
// Line k becomes flag k-1. Every line must be 0 or 1; a file that is not a
// flag set (or cannot be read) is refused whole with a message naming the
// line, and the flags stay as they were. Refused while another instance
// runs (err empty, the instances message shown).
bool loadflagfile(const std::string& path, std::string& err);

// A header line with the field names, then one line per register: its
// number, then its 26 value texts between double quotes, comma-separated.
bool saveregisterfile(const std::string& path, std::string& err);
// The lines after the header become the registers in file order, numbered
// from 0; SIZE becomes their count. A line with more values than a register
// holds, a value longer than its field or a broken quote refuses the file
// whole (message with the line number); missing values are empty. Refused
// while another instance runs.
bool loadregisterfile(const std::string& path, std::string& err);

}  // namespace zelvan
