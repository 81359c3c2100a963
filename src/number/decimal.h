// The exact conversion of a typed decimal number to single precision.
#ifndef PLANNER_NUMBER_DECIMAL_H_
#define PLANNER_NUMBER_DECIMAL_H_

#include <string_view>

namespace planner {

// Returns the single-precision value of `text` rounded toward zero: of the
// same sign, the largest magnitude not above the exact decimal value. `text`
// is a number as the console reads it: an optional sign, digits with at most
// one point, an optional exponent (e or E, an optional sign, digits); an
// exponent without digits counts as none. A sign or a point without any digit
// gives +0; zero digits after a minus sign give -0. Values beyond the single
// range give the largest finite single of their sign, values below the
// smallest one a zero of their sign.
//
// The work is done on integers from the digits alone, so the result is the
// same whatever the C library, the locale or the rounding mode.
float decimaltosingle(std::string_view text);

}  // namespace planner

#endif  // PLANNER_NUMBER_DECIMAL_H_
