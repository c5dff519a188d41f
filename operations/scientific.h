// The scientific and conversion functions: powers and roots, logarithms,
// trigonometry and the angle modes, polar/rectangular conversion,
// percentages, integer and fraction parts, rounding, factorial, octal and
// hours-minutes-seconds conversions, pi.
//
// Each works on the stack record like the arithmetic: X (and Y where it
// takes two operands) read as numbers, the result written back as one of the
// engine's number texts, LAST X and the lift flag set. A result beyond the
// calculator's range is refused with "OUT OF RANGE" and an argument outside
// a function's domain with "DATA ERROR"; the stack is then left as it was.
// Every routine is also in the command table (functions/routines.def) for
// the key handlers, XEQ and the program runner.
#pragma once

namespace zelvan {

// Powers, roots, logarithms.
void unsobrex();  // 1/X
void x2();        // X^2
void sqrroot();   // SQRT
void yalax();     // Y^X, drops the stack
void diezalax();  // 10^X
void ealax();     // E^X
void ealax_1();   // E^X-1
void logbasex();  // LOG
void logbasee();  // LN
void ln1masx();   // LN1+X

// Trigonometry and angles.
void seno();      // SIN
void coseno();    // COS
void tangente();  // TAN
void aseno();     // ASIN
void acoseno();   // ACOS
void atangent();  // ATAN
void ptor();      // P-R
void rtop();      // R-P
void prdtor();    // D-R
void prrtod();    // R-D
void deg();
void rad();
void grad();
void prpi();      // PI

// Percentages, parts, rounding, conversions.
void porcent();      // %
void porcench();     // %CH
void integerpart();  // INT
void frc();          // FRC
void prabs();        // ABS
void prsign();       // SIGN
void prmod();        // MOD, drops the stack
void rnd();          // RND
void fact();         // FACT
void oct();          // OCT
void dec();          // DEC
void hms();          // HMS
void hr();           // HR
void hmsmas();       // HMS+
void hmsmenos();     // HMS-

}  // namespace zelvan
