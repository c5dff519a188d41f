// The scientific and conversion functions: powers and roots, logarithms,
// trigonometry and the angle modes, polar/rectangular conversion,
// percentages, integer and fraction parts, rounding, factorial, octal and
// hours-minutes-seconds conversions, pi.
//
// Each works on the stack record like the arithmetic: X (and Y where it
// takes two operands) read as numbers, the result written back as one of the
// engine's number texts, LAST X saved. A result beyond the calculator's
// range is refused with "OUT OF RANGE" and an argument outside a function's
// domain with "DATA ERROR"; the stack is then left as it was. Every function
// is a routine of the command table (state/commands.def) for the key
// handlers, XEQ and the program runner.
#pragma once

#include "state/commands.h"

namespace zelvan {

// Powers, roots, logarithms.
outcome reciprocal(const argument&);          // 1/X
outcome square(const argument&);              // X^2
outcome square_root(const argument&);         // SQRT
outcome power(const argument&);               // Y^X, drops the stack
outcome ten_to_the_x(const argument&);        // 10^X
outcome e_to_the_x(const argument&);          // E^X
outcome e_to_the_x_minus_1(const argument&);  // E^X-1
outcome common_log(const argument&);          // LOG
outcome natural_log(const argument&);         // LN
outcome ln_1_plus_x(const argument&);         // LN1+X

// Trigonometry and angles.
outcome sine(const argument&);                  // SIN
outcome cosine(const argument&);                // COS
outcome tangent(const argument&);               // TAN
outcome arcsine(const argument&);               // ASIN
outcome arccosine(const argument&);             // ACOS
outcome arctangent(const argument&);            // ATAN
outcome polar_to_rectangular(const argument&);  // P-R
outcome rectangular_to_polar(const argument&);  // R-P
outcome degrees_to_radians(const argument&);    // D-R
outcome radians_to_degrees(const argument&);    // R-D
outcome set_degrees(const argument&);           // DEG
outcome set_radians(const argument&);           // RAD
outcome set_grads(const argument&);             // GRAD
outcome recall_pi(const argument&);             // PI

// Percentages, parts, rounding, conversions.
outcome percent(const argument&);         // %
outcome percent_change(const argument&);  // %CH
outcome integer_part(const argument&);    // INT
outcome fraction_part(const argument&);   // FRC
outcome absolute_value(const argument&);  // ABS
outcome sign_of_x(const argument&);       // SIGN
outcome modulo(const argument&);          // MOD, drops the stack
outcome round_x(const argument&);         // RND
outcome factorial(const argument&);       // FACT
outcome to_octal(const argument&);        // OCT
outcome to_decimal(const argument&);      // DEC
outcome to_hms(const argument&);          // HMS
outcome to_hours(const argument&);        // HR
outcome hms_add(const argument&);         // HMS+
outcome hms_subtract(const argument&);    // HMS-

}  // namespace zelvan
