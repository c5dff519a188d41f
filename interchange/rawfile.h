// .raw files: the HP-41's own byte codes of a user program, as card
// readers, HP-IL tools and other emulators read and write them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zelvan {

// Program steps as HP-41 bytes, with the jump distances of GTO and XEQ and
// the chain of global labels and END compiled as the calculator does it. The
// last END carries the .END. mark; one is added when the last step is no
// END.
// False, with a message naming the first step the HP-41 has no instruction
// for, when the steps cannot all be written.
bool encoderaw(const std::vector<std::string>& steps, std::string& bytes, std::string& err);
// HP-41 bytes as step texts; every END is an END step, the .END. too. False, with the offset of the first byte sequence that is no
// instruction Zelvan has (or that the file ends inside), and `steps` left
// empty.
bool decoderaw(std::string_view bytes, std::vector<std::string>& steps, std::string& err);

// The names the byte table gives codes to (for tests that hold it to the
// command table).
std::vector<std::string> rawnames();

}  // namespace zelvan
