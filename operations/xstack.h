// The extended stack: up to 100 levels (the fields st04 ... st99 of the
// stack store) and three further columns of X, Y, Z and T; and the two
// alpha-mode switches AON and AOFF.
#pragma once

namespace zelvan {

// Gives the stack `levels` levels (held within 4 to 100) by adding or
// removing level fields, with the stack store reopened for this instance
// alone. False, with a message and nothing changed, while another instance
// has the store open.
bool setstacklevels(int levels);

void setstack();  // STACK: X levels
void entercol();  // ENTER>
void swapcol();   // SWAP>
void allon();
void alloff();
void aon();
void aoff();

}  // namespace zelvan
