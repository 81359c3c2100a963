#include "driver/driver.h"
#include "driver/plan_state.h"

int main() {
  planner::PlanState state;
  return planner::runstandard(state);
}
