/*
 * Defines the store objects, finds them by name and holds the pointer to the current store, which
 * starts at stack.
 */
#include "store/registry.h"

namespace zelvan {

namespace db {

store stack("stack"), registers("memoria"), program("template"), flags("flags"),
    user_keys("mapuser"), tones("tones"), program_colors("prgcolors"),
    function_dictionary("prgdictionary"), trace("trace"), character_table("xtoa"), objects("obj"),
    xmem_file("extmem"), config("config"), background_pictures("back_picts"), alarms("alarms");

namespace {
store* current_store = &stack;
}  // namespace

std::vector<store*> all() {
  return {&stack, &registers, &program, &flags, &user_keys, &tones, &program_colors, &function_dictionary,
          &trace, &character_table, &objects, &xmem_file, &config, &background_pictures, &alarms};
}

store* byname(std::string_view name) {
  // The list is searched in the order all() gives, and an unknown name yields null, which callers
  // must test for.
  for (store* s : all())
    if (s->name() == name) return s;
  return nullptr;
}

store* current() { return current_store; }
void select(store& s) { current_store = &s; }

}  // namespace db

}  // namespace zelvan
