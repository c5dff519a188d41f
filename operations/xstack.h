// The extended stack: up to 100 levels (the fields st04 ... st99 of the
// stack store) and three further columns of X, Y, Z and T; and the two
// alpha-mode switches AON and AOFF.
#pragma once

#include "state/commands.h"

namespace zelvan {

// Gives the stack `levels` levels (held within 4 to 100) by adding or
// removing level fields, with the stack store reopened for this instance
// alone. False, with a message and nothing changed, while another instance
// has the store open.
bool set_stack_levels(int levels);

outcome set_stack_depth(const argument&);     // STACK: X levels
outcome shift_columns_right(const argument&); // ENTER>
outcome swap_first_columns(const argument&);  // SWAP>
outcome columns_move_whole(const argument&);  // ALLON
outcome columns_move_x_row(const argument&);  // ALLOFF
outcome alpha_mode_on(const argument&);       // AON
outcome alpha_mode_off(const argument&);      // AOFF

}  // namespace zelvan
