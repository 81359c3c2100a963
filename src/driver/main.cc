#include <cstdlib>

#include "driver/driver.h"
#include "driver/plan_state.h"

int main() {
  planner::PlanState state;
  // The status goes to exit, not back from main: a wasm program whose main
  // has waited for its host (Asyncify) would lose a returned one.
  std::exit(planner::run_standard(state));
}
