#include "driver/driver.h"

#include "driver/screens.h"
#include "questionnaire/questionnaire.h"
#include "simulation/projection.h"

namespace planner {

bool cycle(PlanState& state, Console& console, Host& host) {
  initval(state);
  if (!getvals(state, console, host)) {
    return false;
  }
  prtasum(state, console, host);
  simulate(state, console, host);
  evaluate(state, console, host);
  return true;
}

int run(PlanState& state, Console& console, Host& host) {
  state.cadjust = kFullDamping;
  intro(state, console, host);
  wait1(state, console, host);
  help(console);
  while (cycle(state, console, host)) {
  }
  // The input has ended right after a prompt: end that line, and the program.
  console.print("\n");
  console.flush();
  return 0;
}

}  // namespace planner
