// The printer's line buffer: characters, dot columns and special characters
// accumulate on the 168 dot columns of one printed line (24 character cells
// of 7 columns) until PRBUF, ADV or a print function that makes a line of
// its own prints them; a line that runs full is printed as it stands and the
// accumulation goes on in the next one. A character is never split.
#pragma once

#include <string>
#include <vector>

#include "base/host.h"
#include "state/commands.h"

namespace zelvan {

inline constexpr int kprintcolumns = 168;  // dot columns of a printed line
inline constexpr int kprintcells = 24;     // 7-column character cells

// One item of a line being built: a character or a run of dot columns that
// is never split (a single ACCOL column, a 7-column special character).
// `glyph` is what the text form of the line shows for dots (the print file,
// `show printed`); characters show themselves.
struct printitem {
  bool character = false;
  bool wide = false;
  unsigned char code = 0;            // the character (Latin-1)
  std::vector<unsigned char> dots;   // the columns, leftmost first
  char glyph = '#';
  int width() const;
};

// A line as the paper gets it: its items placed on the columns, the part
// from `right_from` on (an index into items; -1: none) pushed against the
// right margin.
struct printedline {
  std::vector<printitem> items;
  int right_from = -1;
};

// The text form of a line and its pieces for the window. Characters stand
// in their cells; a cell that only dots reach shows the glyph of its dots
// ('*' before '+', '|', '#', '-', '.'); trailing blanks go.
std::string line_text(const printedline& line, std::vector<printpiece>* pieces = nullptr);
// Prints a whole line: as text when it holds characters only, with its dot
// pieces otherwise.
void print_built_line(const printedline& line);

// Prints what the buffer holds as a line of its own and empties it; false
// (nothing printed) when it is empty. The print functions that make a line
// of their own call it first.
bool print_pending_buffer();
// The buffer emptied without printing (the printer window closes).
void discard_print_buffer();
// What the buffer holds now (for tests of the accumulation).
const printedline& print_buffer();

// A character item of `c` as printing it now gives it: double wide with
// flag 12 set, A to Z as a to z with flag 13 set.
printitem character_item(unsigned char c);

// How the display shows a value text in the current format ("3.0000",
// "1.2346 03"); the view layer hands its composer down at start-up. Until
// it does, the printer's own value form stands in.
void set_display_composer(std::string (*compose)(const std::string& value));
std::string displayed_value(const std::string& value);

// The buffer functions. With the printer window closed they do nothing
// (BLDSPEC, which only computes, works either way).
outcome accumulate_alpha(const argument&);          // ACA
outcome accumulate_x(const argument&);              // ACX
outcome accumulate_character(const argument&);      // ACCHR
outcome accumulate_column(const argument&);         // ACCOL
outcome accumulate_special(const argument&);        // ACSPEC
outcome build_special_character(const argument&);   // BLDSPEC
outcome print_buffer_line(const argument&);         // PRBUF
outcome skip_characters(const argument&);           // SKPCHR
outcome skip_columns(const argument&);              // SKPCOL
outcome mark_right_justified(const argument&);      // FMT

}  // namespace zelvan
