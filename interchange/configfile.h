// The configuration file (".cfg"): the configuration store as text, one
// line per record, the value and the comment separated by one blank.
#pragma once

#include <string>

namespace zelvan {

// Writes every record of the configuration store. False with a message in
// err when the file cannot be written (the store is not touched).
bool saveconfigfile(const std::string& path, std::string& err);

// Replaces the configuration store by the file's lines: the first
// blank-separated word of a line is the value, the rest the comment. The
// file is read and checked whole before the store is touched, so a file
// that cannot be read leaves the store as it was. Refused (false, err
// empty, the instances message shown) while another instance runs. The
// loaded values take effect at the next start.
bool loadconfigfile(const std::string& path, std::string& err);

}  // namespace zelvan
