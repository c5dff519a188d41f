// Calculator bytes where people read them. A text step may hold any byte,
// and so may a file name or a line of a file: none of them may reach a
// terminal, a listing or a message box as a raw control byte.
#pragma once

#include <string>
#include <string_view>

namespace zelvan {

// UTF-8 text with its control characters (C0, DEL, the C1 controls U+0080
// to U+009F) and the bytes that are not UTF-8 written as \xNN, so that no
// input can steer a terminal.
std::string printable_utf8(std::string_view utf8);
// Calculator text (one Latin-1 byte a character) as UTF-8, its control
// bytes (00-1F, 7F, 80-9F) written as \xNN.
std::string printable_latin1(std::string_view latin1);

// The characters of a text step or label name as a listing writes them
// (ASCII only): the calculator's blank (160) as a blank, every byte outside
// printable ASCII as \HH, and the double quote, and a backslash that two
// hex digits follow, as \22 and \5C so that the text reads back the same.
std::string listing_escape(std::string_view latin1);
// The reverse, for the text between the quotes of a listing (UTF-8): \HH is
// the byte HH, a backslash without two hex digits after it stays, blanks
// become the calculator's blank.
std::string listing_unescape(std::string_view utf8);

}  // namespace zelvan
