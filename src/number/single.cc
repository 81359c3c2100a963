#include "number/single.h"

#include <cmath>
#include <limits>

namespace planner {

float narrow(double value) {
  constexpr float kLargest = std::numeric_limits<float>::max();
  if (std::isnan(value)) {
    return std::numeric_limits<float>::quiet_NaN();
  }
  if (value > kLargest) {
    return kLargest;
  }
  if (value < -kLargest) {
    return -kLargest;
  }
  // The conversion rounds to nearest; step back toward zero when it went past.
  float stored = static_cast<float>(value);
  if (std::fabs(static_cast<double>(stored)) > std::fabs(value)) {
    stored = std::nextafter(stored, 0.0f);
  }
  return stored;
}

}  // namespace planner
