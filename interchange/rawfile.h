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
// HP-41 program bytes as step texts; every END is an END step, the .END.
// too. False, with the offset of the first byte sequence that is no
// instruction Zelvan has (or that the bytes end inside), and `steps` left
// empty.
bool decoderaw(std::string_view bytes, std::vector<std::string>& steps, std::string& err);

// A .raw file as HP-41 tools write it: the program bytes, one checksum byte
// (the sum of the program bytes modulo 256), then zero bytes up to the tool's
// block size.
struct rawframe {
  enum class checksum {
    absent,   // the last END ends the file, or only zero bytes follow it
    matches,
    differs,  // found is not expected; the steps are read all the same
  };
  checksum check = checksum::absent;
  unsigned char found = 0, expected = 0;
  // The file ends after a whole instruction that is no END, as a download
  // that stopped does: `steps` ends with an END added after step
  // `steps_read`.
  bool cut_short = false;
  size_t steps_read = 0;
};
// The steps of a .raw file: the checksum and the zero bytes after the last
// END are no steps. Refused, `steps` left empty, as decoderaw refuses.
bool readrawfile(std::string_view file, std::vector<std::string>& steps, rawframe& frame, std::string& err);
// encoderaw, then the checksum byte.
bool writerawfile(const std::vector<std::string>& steps, std::string& file, std::string& err);
unsigned char rawchecksum(std::string_view programbytes);

// The names the byte table gives codes to (for tests that hold it to the
// command table).
std::vector<std::string> rawnames();

}  // namespace zelvan
