// The salary the model derives from what the user spends and saves.
#ifndef PLANNER_SIMULATION_SALARY_H_
#define PLANNER_SIMULATION_SALARY_H_

#include "driver/plan_state.h"

namespace planner {

// Sets `state.gsinc`, in thousands, from this year's `yearexp` and
// `annualsav`: the expenses less the savings, loaded twice and by the factor
// of the one bracket they fall in, plus the savings again.
void calcsal(PlanState& state);

}  // namespace planner

#endif  // PLANNER_SIMULATION_SALARY_H_
