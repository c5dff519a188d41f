// Parameter prompts ("STO __", "FIX _", "RCL IND __", "ST _").
#pragma once

#include <string>

namespace zelvan {

// Opens a prompt for the function `name` with a parameter of `width` digits.
void begincommand(const std::string& name, int width);
// The same without touching the key mask or the display (program mode,
// a function keyed by name that takes a parameter).
void contcommand(const std::string& name, int width);
void entrapar(int width);
// Completes a prompt that ends in a stack register letter.
void endwithstack();
// The parameter branch of the end of number entry: the prompt is complete.
void endparameter();

}  // namespace zelvan
