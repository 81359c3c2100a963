#include "driver/driver.h"

#include "driver/screens.h"
#include "questionnaire/questionnaire.h"
#include "simulation/projection.h"

namespace planner {

namespace {

constexpr double kFullDamping = 1000;

}  // namespace

int run(PlanState& state, Console& console, const std::filesystem::path& modelfile) {
  state.cadjust = kFullDamping;
  intro(state, console, modelfile);
  wait1(state, console);
  help(console);
  for (;;) {
    initval(state);
    if (!getvals(state, console)) {
      break;
    }
    prtasum(state, console);
    simulate(state, console);
    evaluate(state, console);
  }
  // The input has ended right after a prompt: end that line, and the program.
  console.print("\n");
  console.flush();
  return 0;
}

}  // namespace planner
