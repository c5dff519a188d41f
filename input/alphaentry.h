// Alpha entry.
#pragma once

#include <string>

#include "operations/alphafns.h"

namespace zelvan {

// Types one character (Latin-1); "BACK" deletes the last one.
void type_alpha_key(const std::string& ch);
void start_alpha_append();
void end_alpha_entry();
void show_alpha_register();

}  // namespace zelvan
