// Composition of the display line, the exponent box and the annunciators.
#pragma once

#include <string>

namespace zelvan {

// Composes displayx and disp_expo from the calculator state.
void showdisplay();
// The calculator window's redraw handler: flag and angle annunciators, and
// the open side windows.
void calcrefresh();
// Shows or hides the hint labels of the shifted alpha characters.
void view_lower();

// The SCI and ENG forms of a value text as the display uses them: the digits
// come from the stack record's `decimals` (copied into numdec) and the
// exponent text goes into disp_expo. The printer and the trace use these
// too, so formatting any value changes the exponent box until the next
// composition.
std::string tosci(const std::string& x);
std::string toeng(const std::string& x);

// A stack value formatted for the execution trace.
std::string convert(const std::string& text);

}  // namespace zelvan
