#include "driver/driver.h"

#include "driver/screens.h"
#include "questionnaire/questionnaire.h"
#include "simulation/projection.h"

namespace planner {

bool cycle(PlanState& state, Console& console, Host& host, Viewer& viewer) {
  initval(state);
  if (!getvals(state, console, viewer)) {
    return false;
  }
  prtasum(state, console, host, viewer);
  simulate(state, console, viewer);
  evaluate(state, console, viewer);
  return true;
}

int run(PlanState& state, Console& console, Host& host, Viewer& viewer) {
  state.cadjust = kFullDamping;
  const bool model_read = intro(state, console, host, viewer);
  wait1(state, console, host);
  help(console);
  while (cycle(state, console, host, viewer)) {
  }
  // The input has ended right after a prompt: end that line, and the program.
  console.print("\n");
  console.flush();
  viewer.finished();
  return model_read ? 0 : 1;
}

}  // namespace planner
