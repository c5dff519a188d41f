#include "store/registry.h"

namespace zelvan {

namespace db {

store stack("stack"), memoria("memoria"), templ("template"), flags("flags"),
    mapuser("mapuser"), tones("tones"), prgcolors("prgcolors"),
    prgdictionary("prgdictionary"), trace("trace"), xtoa("xtoa"), obj("obj"),
    extmem("extmem"), config("config"), back_picts("back_picts");

namespace {
store* current_store = &stack;
}  // namespace

std::vector<store*> all() {
  return {&stack, &memoria, &templ, &flags, &mapuser, &tones, &prgcolors, &prgdictionary,
          &trace, &xtoa, &obj, &extmem, &config, &back_picts};
}

store* byname(std::string_view name) {
  for (store* s : all())
    if (s->name() == name) return s;
  return nullptr;
}

store* current() { return current_store; }
void select(store& s) { current_store = &s; }

}  // namespace db

}  // namespace zelvan
