/*
 * Instantiates the inline detail templates for PlanState behind ordinary functions.
 */
#include "simulation/random_source.h"

namespace planner {

int rand(PlanState& state) {
  return detail::rand(state);
}

void delta(PlanState& state) {
  detail::delta(state);
}

}  // namespace planner
