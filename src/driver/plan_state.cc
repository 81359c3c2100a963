/*
 * Restores the ten suggested answers for a new cycle; rates are growth factors, so 12% is 1.12.
 */
#include "driver/plan_state.h"

namespace planner {

void initval(PlanState& state) {
  state.year = 1987;
  state.age = 31;
  state.startamt = 14000;
  state.annualsav = 3800;
  state.interest = 1.12;
  state.interest2 = 1.06;
  state.lunch = 3.25;
  state.house = 90;
  state.car = 10;
  state.rent = 700;
}

}  // namespace planner
