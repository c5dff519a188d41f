// User key assignments.
#pragma once

#include <string>

namespace zelvan {

void asn();
void asnkey(int code);
// Runs the assignment of the key code text ("12", "-12"); sets `assigned`.
void usercommand(const std::string& code);
// Program mode: inserts the assignment of the current mapuser record.
void insstepuser();

}  // namespace zelvan
