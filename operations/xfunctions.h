// The X-Functions beyond the file functions of xmem.h: the flags saved and
// restored as one value, programs cleared from memory, and the directory of
// extended memory.
#pragma once

#include "state/commands.h"

namespace zelvan {

outcome recall_flags(const argument&);           // RCLFLAG
outcome store_flags(const argument&);            // STOFLAG
outcome clear_programs_below(const argument&);   // PCLPS
outcome list_directory(const argument&);         // EMDIR
outcome directory_entry(const argument&);        // EMDIRX
outcome extended_memory_room(const argument&);   // EMROOM
outcome file_size(const argument&);              // FLSIZE

}  // namespace zelvan
