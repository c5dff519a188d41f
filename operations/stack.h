// The stack: lift and drop over every level, the lift flag, arithmetic,
// rolls, clears, LAST X and ENTER.
#pragma once

#include <string>

#include "state/commands.h"

#include "base/decimal.h"

namespace zelvan {

void subestac();  // lift; X keeps its value; ignores disablestack
void bajastac();  // drop; X untouched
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
void clx();
void clst();
void lastx();
void cllast();
void enter();
// The composite clear "CL*": CLST, CLA, CLRG, CLLAST, CLFLAGS, FIX 4.
void clall();

// The highest extra level in use (st04 ... st99), 0 when the stack has only
// X, Y, Z and T.
int laststlevel();

// Helpers every function that stores a result shares.
// The stack record's value text of level `f` ("x", "y", ... "st05").
std::string stackget(const char* f);
void stackput(const char* f, const std::string& value);
decimal stackval(const char* f);  // the value as a number
// Puts a failing function's message on show: hayerror, msgstatus,
// viewstatus, msgsent.
void seterror(const std::string& message);

// A typed number held within the calculator's range (maxvalue and
// minexponent, numtext.h): a larger magnitude becomes +-9.999999999E99 (or
// E999), a nonzero magnitude too small becomes "0"; every other text, and a
// text that is not a number, is returned unchanged.
std::string fitrange(const std::string& text);

}  // namespace zelvan
