// The clipboard of the calculator window: X out as the display shows it, and
// a number or a text in, as if it had been keyed.
#pragma once

#include <string>

namespace zelvan {

// X as the display shows it in run mode, whatever is on show now (a message,
// the alpha register, a program line): the formatted mantissa, and "E" with
// the exponent when the exponent box has one ("1.2340E-05"). While a number
// is being keyed, the number as typed. Alpha data in X comes as stored.
// Latin-1.
std::string copyx();

// The clipboard text (Latin-1) as a value text: blanks around it trimmed, a
// leading "+" dropped, thousands separators ("1,234,567.5", "1 234", with
// commas, blanks or apostrophes, in groups of three) removed, "e" read as
// "E". False when what is left is not a number the calculator reads.
bool pastednumber(const std::string& text, std::string& value);

// Pastes the clipboard text (Latin-1). In ALPHA mode the characters that a
// key types are appended to the alpha register (24 characters at most);
// letters without a lower-case form on the calculator go in as capitals,
// and the characters no key types are dropped with a message naming them
// (blanks such as a tab go silently). Otherwise, in run mode, the number goes into X as a
// completed entry, lifting the stack as a typed number does; a text that is
// not a number shows "DATA ERROR" and changes nothing. With the calculator
// off, in program mode, or while a prompt, GETKEY or ASN waits, nothing
// happens. Composes the display; does not redraw. True when something was
// pasted.
bool pastetext(const std::string& text);

}  // namespace zelvan
