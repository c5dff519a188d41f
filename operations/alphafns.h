// The alpha register functions, and the small helpers on the alpha register
// and the character table that the extended-memory and time functions share.
#pragma once

#include <string>

namespace zelvan {

// CLA
void cla();

// The register as stored, without its trailing blanks (no-break spaces stay).
std::string alphatext();
// The register's text with blanks at both ends removed.
std::string alphatrimmed();
// The register filled out with blanks to its 24 characters.
std::string alphafield();
// Writes the register, cut to 24 characters.
void setalphatext(const std::string& s);
// Appends to the register's trimmed text, cut to 24 characters.
void alphaappendtext(const std::string& s);
// Removes one trailing prompt underscore from the register's trimmed text.
void alphadropcursor();

// The character table: the code of a character (32 for the no-break space),
// false when the table has no such character; the character of a code (the
// no-break space for 32), false when the table has no such code.
bool codeofchar(char c, int& code);
bool charofcode(int code, char& c);

void prasto();
void prarcl();
void ashf();
void arot();
void aleng();
void aview();
void atox();
void xtoa();
void posa();
void anum();

}  // namespace zelvan
