// Extended-memory files: named data (.dat) and ASCII (.asc) files in the
// folder extendedmem, each a store whose first record holds the file
// pointer; one of them is the current file (configuration record 33).
#pragma once

#include <string>
#include <vector>

#include "state/commands.h"

namespace zelvan {

// Opens the current file named by `current_xmem_file` at start-up; a name that
// does not lead to a valid file in extendedmem leaves no current file.
void reopen_current_file();

// Whether `name` may name a file of extendedmem: not empty, no path
// separator, no "..", no leading point, no control character.
bool is_valid_file_name(const std::string& name);

outcome create_ascii_file(const argument&);       // CRFLAS
outcome create_data_file(const argument&);        // CRFLD
outcome purge_file(const argument&);              // PURFL
outcome resize_file(const argument&);             // RESZFL
outcome clear_file(const argument&);              // CLFL
outcome seek_pointer(const argument&);            // SEEKPT
outcome seek_pointer_by_name(const argument&);    // SEEKPTA
outcome recall_pointer(const argument&);          // RCLPT
outcome recall_pointer_by_name(const argument&);  // RCLPTA
outcome get_file_register(const argument&);       // GETX
outcome save_x_to_file(const argument&);          // SAVEX
outcome get_all_registers(const argument&);       // GETR
outcome save_all_registers(const argument&);      // SAVER
outcome get_register_block(const argument&);      // GETRX
outcome save_register_block(const argument&);     // SAVERX
outcome append_record(const argument&);           // APPREC
outcome insert_record(const argument&);           // INSREC
outcome delete_record(const argument&);           // DELREC
outcome append_characters(const argument&);       // APPCHR
outcome insert_characters(const argument&);       // INSCHR
outcome delete_characters(const argument&);       // DELCHR
outcome append_record_to_alpha(const argument&);  // ARCLREC
outcome get_record_into_alpha(const argument&);   // GETREC
outcome find_in_file(const argument&);            // POSFL
outcome load_file_as_program(const argument&);    // GETSUB
outcome pack_program_memory(const argument&);     // PACK
// The room left in the current ASCII file, and its copies to and from a
// text file of extendedmem (one record a line), the HP-41's mass storage.
outcome ascii_room(const argument&);              // ASROOM
outcome save_ascii_file(const argument&);         // SAVEAS
outcome get_ascii_file(const argument&);          // GETAS

// ED's file: the ASCII file named in alpha (empty alpha: the current file)
// made current, and its records' texts. The editor writes each change
// through: one record's new text, or the whole list after a record came or
// went (the pointer is kept).
outcome open_ascii_file_for_editing(std::vector<std::string>& records);
void write_ascii_record(int index, const std::string& text);
void rewrite_ascii_file(const std::vector<std::string>& records);

}  // namespace zelvan
