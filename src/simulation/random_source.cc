#include "simulation/random_source.h"

namespace planner {

namespace {

constexpr std::uint32_t kMultiplier = 1664525;
constexpr std::uint32_t kIncrement = 907633387;
constexpr int kDrawShift = 17;
constexpr int kDrawMask = 32767;
constexpr int kDrawsPerStep = 1000;
constexpr int kCentre = 16;

}  // namespace

int rand(PlanState& state) {
  // Unsigned arithmetic wraps: the product and sum are taken modulo 2^32.
  state.seed = state.seed * kMultiplier + kIncrement;
  return static_cast<int>((state.seed >> kDrawShift) & kDrawMask);
}

void delta(PlanState& state) {
  const int steps = rand(state) / kDrawsPerStep - kCentre;
  double variation = steps / state.cadjust;
  variation = 1 + variation;
  state.interest3 = state.interest2 * variation;
}

}  // namespace planner
