// The alpha register functions, and the small helpers on the alpha register
// and the character table that the extended-memory and time functions share.
#pragma once

#include <string>
#include <string_view>

#include "state/commands.h"

namespace zelvan {

// The register and its four stack registers M to P emptied (CLA, and the
// composite clear).
void clear_alpha_register();

// The register as stored, without its trailing blanks (no-break spaces stay).
std::string alpha_text();
// The field as the store keeps it (up to 26 characters: the register and a
// prompt's cursor), and its writer.
const std::string& alpha_stored();
void set_alpha_stored(std::string_view s);
// The register's text with blanks at both ends removed.
std::string alpha_trimmed();
// The register filled out with blanks to its 24 characters.
std::string alpha_field();
// Writes the register, cut to 24 characters.
void set_alpha_text(const std::string& s);
// Appends to the register's trimmed text; past 24 characters the leftmost
// ones are pushed out.
void append_to_alpha(const std::string& s);
// The last 24 characters of a text for the register.
std::string rightmost_of_alpha(const std::string& s);
// Removes one trailing prompt underscore from the register's trimmed text.
void drop_alpha_cursor();

// The character table: the code of a character (32 for the no-break space),
// false when the table has no such character; the character of a code (the
// no-break space for 32), false when the table has no such code.
bool code_of_char(char c, int& code);
bool char_of_code(int code, char& c);

outcome clear_alpha(const argument&);               // CLA
outcome store_alpha(const argument&);               // ASTO: the first six characters into a register
outcome append_register_to_alpha(const argument&);  // ARCL
outcome shift_alpha(const argument&);               // ASHF: the first six characters dropped
outcome rotate_alpha(const argument&);              // AROT by X characters
outcome alpha_length(const argument&);              // ALENG into X
outcome view_alpha(const argument&);                // AVIEW
outcome alpha_char_to_x(const argument&);           // ATOX: the first character's code into X
outcome x_char_to_alpha(const argument&);           // XTOA: the character of code X appended
outcome position_in_alpha(const argument&);         // POSA
outcome alpha_number_to_x(const argument&);         // ANUM

}  // namespace zelvan
