// The modes of the calculator are HP-41 flags of the flags store, and only
// flags: 27 user mode, 48 alpha mode, 52 program mode, 36 to 39 the digits of
// the display format (8, 4, 2, 1), 40 FIX and 41 ENG (SCI when neither is
// set), 42 GRAD and 43 RAD (DEG when neither is set). Everything that asks
// for a mode reads it here, and everything that changes one goes through its
// setter, so no copy of a mode can disagree with the flags (the flags window
// and another instance on the same folder change them too).
//
// Flag n is record n+1 of the flags store. The writers leave the store the
// caller works on, and its record, as they were.
#pragma once

#include <string_view>

namespace zelvan {

enum class number_format { fix, sci, eng };
enum class angle_unit { deg, rad, grad };

inline constexpr int kflagerrorignore = 25;
inline constexpr int kflaguser = 27;
inline constexpr int kflagdigits = 36;  // 36 to 39
inline constexpr int kflagfix = 40;
inline constexpr int kflageng = 41;
inline constexpr int kflaggrad = 42;
inline constexpr int kflagrad = 43;
inline constexpr int kflagalpha = 48;
inline constexpr int kflagprgm = 52;

// Set or clear flag n; a flag the store has no record for is left alone.
void setflag(int n);
void clearflag(int n);
// True when flag n exists and is set.
bool flagset(int n);

// The flags that are modes. SF and CF change user and alpha mode through
// theirs; the others change only through the functions of their mode (PRGM,
// FIX, DEG ...), so clearing every flag or loading a flag set ends no mode.
bool ismodeflag(int n);

bool program_mode();
void set_program_mode(bool on);
bool alpha_mode();
void set_alpha_mode(bool on);
bool user_mode();
void set_user_mode(bool on);

number_format display_format();
// 0 to 9; a flag pattern above 9 counts as 9.
int display_digits();
void set_display_format(number_format f);
// Also writes the stack record's `decimals`, the copy the stores keep.
void set_display_digits(int digits);
angle_unit angle_mode();
void set_angle_mode(angle_unit u);

// The words of the configuration records and of the state by name: "FIX",
// "SCI", "ENG"; "DEG", "RAD", "GRAD".
const char* formatword(number_format f);
const char* angleword(angle_unit u);
// The first of the three words that the upper-cased text begins with;
// false when it begins with none.
bool formatofword(std::string_view upper, number_format& f);
bool angleofword(std::string_view upper, angle_unit& u);

}  // namespace zelvan
