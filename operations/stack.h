// The stack: lift and drop over every level, the lift flag, arithmetic,
// rolls, clears, LAST X and ENTER.
#pragma once

#include <string>

#include "state/commands.h"

#include "base/decimal.h"
#include "state/value.h"

namespace zelvan {

// Lift: every level moves up one, the top one is lost, X keeps its value.
// It never looks at the lift flag: a caller that honours it tests first.
void lift_stack();
// Drop: every level above X moves down one, the top one keeps its value; X
// is not touched (the caller has written its result there).
void drop_stack();
// How a function that puts a new value in X without consuming X (RCL, PI,
// SIZE?, ALENG ...) makes room for it, as the HP-41's recall does: the
// stack lifts only while the lift is enabled, otherwise the value
// overwrites X.
void lift_for_recall();
// The same two as routines of the command table.
outcome lift_stack(const argument&);
outcome drop_stack(const argument&);
// + - * / as the HP-41 does them: Y op X into X, the stack dropped, LAST X
// the old X.
outcome add(const argument&);
outcome subtract(const argument&);
outcome multiply(const argument&);
outcome divide(const argument&);
// R↓, R↑, X<>Y.
outcome roll_down(const argument&);
outcome roll_up(const argument&);
outcome swap_xy(const argument&);
// CLX (and the entry state back to rest), CLST, LASTX, CLLAST, ENTER^.
outcome clear_x(const argument&);
outcome clear_stack(const argument&);
outcome last_x(const argument&);
outcome clear_last_x(const argument&);
outcome enter(const argument&);
// The composite clear "CL*": CLST, CLA, CLRG, CLLAST, CLFLAGS, FIX 4.
outcome clear_all(const argument&);

// The highest extra level in use (st04 ... st99), 0 when the stack has only
// X, Y, Z and T.
int top_stack_level();

// A stack register set from a text a function builds itself (a date, a
// time, a key code), decoded as the store would.
inline void set_stack_text(stack_register r, std::string_view text) {
  set_stack_value(r, value::decode(text));
}

// The functions that need numbers refuse alpha data in their operands:
// true when X (and, for two, Y) holds alpha data, so the function ends
// with "ALPHA DATA" and changes nothing.
bool alpha_in_operands(int count);

// A typed number held within the calculator's range (maxvalue and
// minexponent, numtext.h): a larger magnitude becomes +-9.999999999E99 (or
// E999), a nonzero magnitude too small becomes "0"; every other text, and a
// text that is not a number, is returned unchanged.
std::string fitrange(const std::string& text);

}  // namespace zelvan
