// The calculator's stores, by name, and the current store.
#pragma once

#include <string_view>
#include <vector>

#include "store/recordstore.h"

namespace zelvan {

namespace db {

// The stores of the calculator, by name.
extern store stack, registers, program, flags, user_keys, tones, program_colors, function_dictionary,
    trace, character_table, objects, xmem_file, config, background_pictures, alarms;

// "template" is the store's name even though C++ reserves the word.
store* byname(std::string_view name);
std::vector<store*> all();

// The current store, for routines that must leave it as they found it.
store* current();
void select(store& s);

}  // namespace db

}  // namespace zelvan
