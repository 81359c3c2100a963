// The yearly variation of inflation and the random numbers behind it.
#ifndef PLANNER_SIMULATION_RANDOM_SOURCE_H_
#define PLANNER_SIMULATION_RANDOM_SOURCE_H_

#include <cstdint>

#include "base/compiler.h"
#include "driver/plan_state.h"

namespace planner {

// Advances the planner's own linear congruential generator, `state.seed`, by
// one step and returns a number from 0 to 32767. The sequence is the same in
// every process: the generator is never seeded.
int rand(PlanState& state);

// Sets `state.interest3` to this year's inflation factor: `state.interest2`
// varied by a random step of 1/`state.cadjust`, from -16 to +16 steps.
void delta(PlanState& state);

// rand and delta for any record with the fields they use, the plan's or a
// year's held the quick way (see QuickSingle), inline in the year.
namespace detail {

inline constexpr std::uint32_t kMultiplier = 1664525;
inline constexpr std::uint32_t kIncrement = 907633387;
inline constexpr int kDrawShift = 17;
inline constexpr int kDrawMask = 32767;
inline constexpr int kDrawsPerStep = 1000;
inline constexpr int kCentre = 16;

template <typename Fields>
PLANNER_INLINE int rand(Fields& state) {
  // Unsigned arithmetic wraps: the product and sum are taken modulo 2^32.
  state.seed = state.seed * kMultiplier + kIncrement;
  return static_cast<int>((state.seed >> kDrawShift) & kDrawMask);
}

template <typename Fields>
PLANNER_INLINE void delta(Fields& state) {
  const int steps = detail::rand(state) / kDrawsPerStep - kCentre;
  double variation = steps / state.cadjust;
  variation = 1 + variation;
  state.interest3 = state.interest2 * variation;
}

}  // namespace detail

}  // namespace planner

#endif  // PLANNER_SIMULATION_RANDOM_SOURCE_H_
