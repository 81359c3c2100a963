#include <iostream>

#include "driver/driver.h"
#include "driver/plan_state.h"
#include "modelfile/model_file.h"

int main() {
  // The console buffers its output itself; the standard streams need not
  // keep in step with C's.
  std::ios::sync_with_stdio(false);
  planner::PlanState state;
  planner::Console console(std::cin, std::cout, planner::kScreenPause);
  return planner::run(state, console, planner::kModelFileName);
}
