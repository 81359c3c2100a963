// The yearly variation of inflation and the random numbers behind it.
#ifndef PLANNER_SIMULATION_RANDOM_SOURCE_H_
#define PLANNER_SIMULATION_RANDOM_SOURCE_H_

#include "driver/plan_state.h"

namespace planner {

// Advances the planner's own linear congruential generator, `state.seed`, by
// one step and returns a number from 0 to 32767. The sequence is the same in
// every process: the generator is never seeded.
int rand(PlanState& state);

// Sets `state.interest3` to this year's inflation factor: `state.interest2`
// varied by a random step of 1/`state.cadjust`, from -16 to +16 steps.
void delta(PlanState& state);

}  // namespace planner

#endif  // PLANNER_SIMULATION_RANDOM_SOURCE_H_
