// The stack: lift and drop over every level, the lift flag, arithmetic,
// rolls, clears, LAST X and ENTER.
#pragma once

#include <string>

namespace zelvan {

void subestac();  // lift; X keeps its value; ignores disablestack
void bajastac();  // drop; X untouched
void mas();
void menos();
void por();
void divide();
void rdn();
void rup();
void xintery();
void clx();
void clst();
void lastx();
void cllast();
void enter();
// A stack value formatted for the execution trace.
std::string convert(const std::string& text);

// Helpers every function that stores a result shares.
// The stack record's value text of level `f` ("x", "y", ... "st05").
std::string stackget(const char* f);
void stackput(const char* f, const std::string& value);
double stackval(const char* f);  // the value as a number
// Puts a failing function's message on show: hayerror, msgstatus,
// viewstatus, msgsent.
void seterror(const std::string& message);

}  // namespace zelvan
