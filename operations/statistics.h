// Statistics: Σ+ and Σ− accumulate X and Y into six data registers from
// `stats_origin` on (Σx, Σx², Σy, Σy², Σxy, n), CLΣ clears them, MEAN and
// SDEV evaluate them, SREG moves the block and SREG? tells where it starts.
//
// A block that reaches past the last register is refused with
// "NONEXISTENT"; MEAN of no point, SDEV of fewer than two, and sums beyond
// the calculator's range are refused with "DATA ERROR" and "OUT OF RANGE",
// leaving registers and stack as they were.
#pragma once

#include "state/commands.h"

namespace zelvan {

outcome sigma_plus(const argument&);            // S+
outcome sigma_minus(const argument&);           // S-
outcome clear_sigma(const argument&);           // CLS
outcome mean(const argument&);                  // MEAN
outcome standard_deviation(const argument&);    // SDEV
outcome set_sigma_register(const argument&);    // SREG nn, IND nn, IND ST X
outcome sigma_register_query(const argument&);  // SREG?

}  // namespace zelvan
