// Fuzz target: the input's bytes as the bits of the values the program
// prints, to the formatter against glibc's printf, and as a plan's fields to
// a year of the projection, worked out the quick way and on the fields.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>

#include "driver/plan_state.h"
#include "fuzz_require.h"
#include "number/format.h"
#include "simulation/projection.h"
#include "testing/test_util.h"

namespace planner {
namespace {

#ifdef __GLIBC__
// The formatter agrees with glibc's printf: the input's first bytes are taken
// as a double's bits, a precision and a width.
void format_exactly(const std::uint8_t* data, std::size_t size) {
  double value = 0;
  if (size < sizeof value + 2) {
    return;
  }
  std::memcpy(&value, data, sizeof value);
  if (!std::isfinite(value)) {
    return;
  }
  const int precision = data[sizeof value] % 101;
  const int width = data[sizeof value + 1] % 40;
  std::string printed;
  append_fixed_for_testing(printed, value, width, precision);
  require(printed == glibc_fixed(value, width, precision), "a value printed inexactly");
}

// The quick fields agree with glibc's printf too: the input's first bytes
// are taken as a value of the sizes a table prints (a whole number of up to
// nine digits, a fraction, a power of ten, a sign), a width and a precision.
void format_quickly(const std::uint8_t* data, std::size_t size) {
  if (size < 8) {
    return;
  }
  std::uint32_t whole = 0;
  std::memcpy(&whole, data, sizeof whole);
  const double fractions[] = {0, 0.5, 0.25, 0.75, 0.125, 0.4999999, 0.5000001, 0.999};
  double value = whole % 1000000000 + fractions[data[4] % 8];
  value /= std::pow(10.0, data[5] % 6);
  if ((data[4] & 8) != 0) {
    value = static_cast<float>(value);
  }
  if ((data[4] & 16) != 0) {
    value = -value;
  }
  const int width = data[6] % 12;
  const int precision = data[7] % 5;
  std::string printed;
  append_fixed_for_testing(printed, value, width, precision);
  require(printed == glibc_fixed(value, width, precision), "a field printed inexactly");
}
#endif

// A year worked out the quick way is the year worked out on the plan's own
// fields: the input's bytes are taken as the plan's amounts, factors and
// damping, by their bits.
void project_exactly(const std::uint8_t* data, std::size_t size) {
  Single PlanState::*const fields[] = {
      &PlanState::amt,     &PlanState::annualsav, &PlanState::lunch,    &PlanState::house,
      &PlanState::car,     &PlanState::rent,      &PlanState::interest, &PlanState::interest2,
      &PlanState::cadjust, &PlanState::brokeat,   &PlanState::oldamt,   &PlanState::age,
  };
  constexpr std::size_t kCount = sizeof fields / sizeof fields[0];
  if (size < kCount * sizeof(float) + sizeof(std::uint32_t)) {
    return;
  }
  PlanState quick;
  PlanState exact;
  for (PlanState* state : {&quick, &exact}) {
    for (std::size_t i = 0; i < kCount; ++i) {
      float value = 0;
      std::memcpy(&value, data + i * sizeof value, sizeof value);
      state->*fields[i] = value;
    }
    std::memcpy(&state->seed, data + kCount * sizeof(float), sizeof state->seed);
    state->j = 1;
  }
  const double age = static_cast<double>(quick.age) + 1;
  project_year_for_testing(quick, age, true);
  project_year_for_testing(exact, age, false);
  const Single PlanState::*const changed[] = {
      &PlanState::amt,       &PlanState::annualsav, &PlanState::lunch,   &PlanState::house,
      &PlanState::car,       &PlanState::rent,      &PlanState::brokeat, &PlanState::oldamt,
      &PlanState::interest3, &PlanState::earnint,   &PlanState::yearexp, &PlanState::gsinc,
  };
  for (const auto field : changed) {
    const double a = quick.*field;
    const double b = exact.*field;
    require(std::memcmp(&a, &b, sizeof a) == 0, "a quick year differs from the exact one");
  }
  require(quick.seed == exact.seed, "a quick year drew otherwise");
}

}  // namespace
}  // namespace planner

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
#ifdef __GLIBC__
  planner::format_exactly(data, size);
  planner::format_quickly(data, size);
#endif
  planner::project_exactly(data, size);
  return 0;
}
