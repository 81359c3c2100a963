// Formatting of the program's output texts.
#ifndef PLANNER_NUMBER_FORMAT_H_
#define PLANNER_NUMBER_FORMAT_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace planner {

// Appends `value` as "%W.Pf" prints it: fixed notation, at least one digit
// before the point, `precision` digits after it (no point at precision 0),
// rounded to nearest with ties to even, a minus sign whenever the sign bit is
// set (so -0.4 at precision 0 gives "-0"), right-aligned with blanks in at
// least `width` characters. Precisions above 100 are taken as 100.
void append_fixed(std::string& out, double value, int width, int precision);

// Appends `format` with every "%W.Pf" (width and precision optional; "%W.f"
// has precision 0, a missing precision means 6) replaced by the next of the
// `count` values, and every "%%" by one percent sign. A conversion without a
// value left prints nothing; any other '%' is copied as it stands.
void append_format(std::string& out, std::string_view format, const double* values,
                   std::size_t count);

}  // namespace planner

#endif  // PLANNER_NUMBER_FORMAT_H_
