// Parameter prompts ("STO __", "FIX _", "RCL IND __", "ST _").
#pragma once

#include <string>

namespace zelvan {

// The key masks a prompt sets (one character per key, "0" ignores it).
inline constexpr const char* key_mask_sto = "100000000000001000000011111111111111110";
// The label prompts take the top-row keys too: local labels A to J, a to e.
inline constexpr const char* key_mask_label = "100111111111111000000010111011101110110";
inline constexpr const char* key_mask_other = "100000000000001000000010111011101110110";

// Opens a prompt for the function `name` with a parameter of `width` digits.
void open_prompt(const std::string& name, int width);
// The same without touching the key mask or the display (program mode,
// a function keyed by name that takes a parameter).
void continue_prompt(const std::string& name, int width);
// The entry state of a prompt waiting for `width` digits.
void start_parameter_digits(int width);
// Completes a prompt that ends in a stack register letter.
void complete_stack_prompt();
// The prompt is complete (its last digit typed, or ended by hand): recorded
// as a step in program mode, run in run mode.
void complete_prompt();

// What the keys do to an open prompt. Each returns true when the key was
// taken by the prompt and the handler has nothing more to do.
//
// Shift (key 31): with nothing typed, a one-digit prompt becomes two digits
// and, unless the prompt is a LBL prompt or IND is on already, turns
// indirect («STO IND __»). False when the key must toggle the shift as usual
// (also while an XEQ, GTO, LBL or ASN name is typed in alpha mode).
bool prompt_takes_shift();
// Point (key 83) with nothing typed: "ST _" for a stack register, or the
// GTO. prompt from a GTO prompt without IND. False when the point is an
// ordinary key here (digits typed, no prompt, alpha name entry).
bool prompt_takes_point();
// −, +, ×, ÷ (op '-', '+', '*', '/') in a STO prompt with nothing typed:
// the prompt becomes ST−, ST+, ST* or ST/. False when the key is not a
// prompt key now.
bool prompt_takes_arithmetic(char op);
// A register-letter key while "ST _" waits (STO L, RCL M, ENTER N, CHS O,
// EEX P, 9 T, 6 X, × Y, 1 Z): the letter completes the command.
bool prompt_takes_stack_letter(char letter);
// A prompt that takes only an alpha name (ASN, CLP): digits and the shift
// have no part in it until ALPHA is pressed.
bool name_only_prompt();
// A top-row key (11 to 15, 21 to 25) in a LBL, GTO or XEQ prompt with
// nothing typed: the local label of its letter, A to J, or a to e when
// shifted (after shift, or IND in GTO and XEQ), completes the prompt; a
// shifted key of the second row names no label and is taken without effect.
// False when the key is not a prompt key now.
bool prompt_takes_label_key(int code);
// Back-arrow with nothing typed: the prompt is abandoned without effect.
void cancel_prompt();
// Back-arrow while the name of an XEQ, GTO, LBL or ASN prompt is typed in
// alpha mode: deletes the last character of the name, or with none typed
// cancels the prompt. False when no alpha name is being typed.
bool prompt_takes_back_arrow();

}  // namespace zelvan
