// The conditional tests of X against 0, against Y, and against the data
// register whose number is in Y. Each comes in two forms: the keyboard
// form (show_...) shows "YES" or "NO"; the program form (skip_unless_...)
// shows nothing and, when the test is false, has the next program step
// skipped.
//
// Ordering tests compare numbers. The equality tests compare numbers when
// X is a number (the program forms: when X and Y both are), and otherwise
// the texts exactly, blanks at both ends aside.
#pragma once

#include "state/commands.h"

namespace zelvan {

// Keyboard forms.
outcome show_x_eq_0(const argument&);   // X=0?
outcome show_x_ne_0(const argument&);   // X#0?
outcome show_x_lt_0(const argument&);   // X<0?
outcome show_x_le_0(const argument&);   // X<=0?
outcome show_x_gt_0(const argument&);   // X>0?
outcome show_x_eq_y(const argument&);   // X=Y?
outcome show_x_ne_y(const argument&);   // X#Y?
outcome show_x_lt_y(const argument&);   // X<Y?
outcome show_x_le_y(const argument&);   // X<=Y?
outcome show_x_gt_y(const argument&);   // X>Y?
outcome show_x_eq_nn(const argument&);  // X=NN?
outcome show_x_ne_nn(const argument&);  // X#NN?
outcome show_x_lt_nn(const argument&);  // X<NN?
outcome show_x_le_nn(const argument&);  // X<=NN?
outcome show_x_gt_nn(const argument&);  // X>NN?
outcome show_x_ge_nn(const argument&);  // X>=NN?

// Program forms, in the same order.
outcome skip_unless_x_eq_0(const argument&);
outcome skip_unless_x_ne_0(const argument&);
outcome skip_unless_x_lt_0(const argument&);
outcome skip_unless_x_le_0(const argument&);
outcome skip_unless_x_gt_0(const argument&);
outcome skip_unless_x_eq_y(const argument&);
outcome skip_unless_x_ne_y(const argument&);
outcome skip_unless_x_lt_y(const argument&);
outcome skip_unless_x_le_y(const argument&);
outcome skip_unless_x_gt_y(const argument&);
outcome skip_unless_x_eq_nn(const argument&);
outcome skip_unless_x_ne_nn(const argument&);
outcome skip_unless_x_lt_nn(const argument&);
outcome skip_unless_x_le_nn(const argument&);
outcome skip_unless_x_gt_nn(const argument&);
outcome skip_unless_x_ge_nn(const argument&);

}  // namespace zelvan
