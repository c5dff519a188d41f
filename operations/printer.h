// The virtual printer: printed lines go to the printer window and to the
// print file print41.txt, from the window's opening to its closing. While
// the window is closed every print function does nothing.
#pragma once

#include <string>
#include <vector>

#include "base/host.h"
#include "state/commands.h"

namespace zelvan {

// The printer window opens (the menu's "Printer", the script line "window
// printer open"): `openprint` is set and a new, empty print file begins. A
// print file that cannot be written is reported; the window prints anyway.
void open_printer();
// The printer window closes: `openprint` is cleared, the print file closed.
void close_printer();
// The print file of this working folder.
std::string print_file_path();
// The lines of the print file as it holds them, oldest first (UTF-8).
std::vector<std::string> printed_lines();

// The printer window is open: only then does anything print.
bool printer_open();
// What every print function does first: the program window shows where a
// running program has got to, the paper comes forward.
void prepare_printing();
// One printed line to the window and the print file; the dot form also
// hands its pieces to the window.
void print_text_line(const std::string& line);
void print_dot_line(const std::string& line, const std::vector<printpiece>& pieces);
// VIEW and AVIEW with flag 21 set and the printer open print what they
// show: a number right-aligned as PRX prints it, alpha text from the left.
void print_viewed(const std::string& shown, bool number);
// "        7.0000": a text right-aligned in the 24 columns of a line.
std::string right_aligned(const std::string& text);

// A value text as the printer prints it in the display's format.
std::string printed_value(const std::string& v);
// "R05= 3.1416": the register line of register n holding v.
std::string register_line(int n, const std::string& v);

// A line printed by a function of another module (the extended-memory
// directory): nothing while the printer is closed.
void print_module_line(const std::string& line);

// "Last Print Session": the print file in the system's text editor, only
// while the printer window is closed.
void show_last_print_session();
// "Preview 3 columns": program memory is copied to report3.41c in the
// working folder and the listing program report3 started on it.
void preview_three_columns();

// The print functions.
outcome advance_paper(const argument&);          // ADV
outcome print_alpha(const argument&);            // PRA
outcome print_x(const argument&);                // PRX
outcome print_stack(const argument&);            // PRSTK
outcome print_registers(const argument&);        // PRREG
outcome print_register_block(const argument&);   // PRREGX
outcome print_statistics(const argument&);       // PRS
outcome print_program(const argument&);          // PRP

}  // namespace zelvan
