/*
 * Instantiates the inline salary calculation for PlanState behind an ordinary function.
 */
#include "simulation/salary.h"

namespace planner {

void calcsal(PlanState& state) {
  detail::calcsal(state);
}

}  // namespace planner
