// Statistics: Σ+ and Σ− accumulate X and Y into six data registers from
// `statorigen` on (Σx, Σx², Σy, Σy², Σxy, n), CLΣ clears them, MEAN and
// SDEV evaluate them, SREG moves the block and SREG? tells where it starts.
//
// A block that reaches past the last register is refused with
// "NONEXISTENT"; MEAN of no point, SDEV of fewer than two, and sums beyond
// the calculator's range are refused with "DATA ERROR" and "OUT OF RANGE",
// leaving registers and stack as they were.
#pragma once

namespace zelvan {

void sigmamas();      // S+
void sigmamen();      // S-
void clsigma();       // CLS
void mean();          // MEAN
void sdev();          // SDEV
void psigmarg();      // SREG nn, the register number read from preslinea
void sregquestion();  // SREG?

}  // namespace zelvan
