// The virtual printer: printed lines go to the printer window and to the
// print file print41.txt, from the window's opening to its closing. While
// the window is closed every print function does nothing.
#pragma once

#include <string>
#include <vector>

namespace zelvan {

// The printer window opens (the menu's "Printer", the script line "window
// printer open"): `openprint` is set and a new, empty print file begins. A
// print file that cannot be written is reported; the window prints anyway.
void printeropen();
// The printer window closes: `openprint` is cleared, the print file closed.
void printerclose();
// The print file of this working folder.
std::string printfile();
// The lines of the print file as it holds them, oldest first (UTF-8).
std::vector<std::string> printedlines();

// A value text as the printer prints it in the display's format.
std::string printedvalue(const std::string& v);
// "R05= 3.1416": the register line of register n holding v.
std::string registerline(int n, const std::string& v);

// "Last Print Session": the print file in the system's text editor, only
// while the printer window is closed.
void lastprintsession();
// "Preview 3 columns": program memory is copied to report3.41c in the
// working folder and the listing program report3 started on it.
void preview3columns();

// The print functions.
void adv();
void pra();
void prx();
void prstk();
void prreg();
void prregx();
void prs();
void prp();

}  // namespace zelvan
