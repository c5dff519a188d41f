// Program listings as people write them (books, forum posts, printer
// output, other emulators): reading them into Zelvan's own step texts and
// writing program memory back out as a clean listing. Also the ways a
// program comes in or goes out as a whole: import and export of listing
// and .raw files, and pasting a listing into program memory.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "program/xeqtable.h"

namespace zelvan {

// One step taken apart. Listing lines, memory steps and .raw instructions
// all pass through this form, so the three agree on what a step is.
struct stepparts {
  enum class kind {
    number,  // text: the number as keying records it ("1.5", "1E3", "0.")
    text,    // text: the characters between the quotes (Latin-1, blank = 160)
    append,  // the same, appended to alpha
    func,    // row: a function without parameter
    param,   // row, ind, arg: a function with its parameter
    label,   // LBL: labelform/arg
    gto,     // GTO: labelform/arg, or ind + arg
    xeq,     // XEQ: the same
    end,     // END
  };
  kind k = kind::func;
  const command_row* row = nullptr;
  std::string text;
  bool ind = false;
  // For param and indirect labels: two digits ("05"), one digit for the
  // one-digit functions, three for SIZE, or a stack letter ("X").
  std::string arg;
  // For label, gto and xeq without ind: 'n' two digits in arg, 'l' a local
  // letter in arg (A-J, a-e), 'g' a global name in text.
  char labelform = 0;
};

// Zelvan's step text for the parts: the text keying the step would record.
std::string steptextof(const stepparts& p);

// Reads one listing line (UTF-8). Returns false with a reason for a line
// that cannot be read; `none` is set for a line without a step (blank,
// comment only), `endmark` for ".END.".
bool readlistingline(std::string_view line, stepparts& p, bool& none, bool& endmark,
                     std::string& why);
// Takes a step text of program memory apart (any of the forms the runner
// knows). False when it is no step the calculator knows.
bool splitstep(std::string_view step, stepparts& p);

// A whole listing (UTF-8) into step texts; END and .END. are both END
// steps, since a program called from another returns at either. False with
// "Line N: ..." naming the first line that cannot be read; `steps` is then
// left empty.
bool readlisting(std::string_view text, std::vector<std::string>& steps, std::string& err);
// Program steps as a listing: numbered steps, ASCII mnemonics, and an END
// after the last step unless it is one.
std::string writelisting(const std::vector<std::string>& steps);

// The steps of program memory, in order.
std::vector<std::string> programsteps();

enum class fileformat { listing, raw };
// The format of a file by its extension (.raw, .txt), else by its content.
fileformat formatof(const std::string& path, std::string_view content);

// Replaces program memory with a listing or .raw file, as loading a program
// file does (refused with more than one instance running; pointer on step
// 1). On refusal program memory is untouched and `msg` says why; on success
// `msg` tells how many steps came in.
bool importprogram(const std::string& path, std::string& msg);
// Writes program memory to a listing or (by the extension .raw) a .raw file.
bool exportprogram(const std::string& path, std::string& msg);
// Inserts the steps of a listing after the current step; the pointer ends
// on the last one inserted. Nothing changes when a line cannot be read.
bool pastelisting(std::string_view text, std::string& msg);

}  // namespace zelvan
