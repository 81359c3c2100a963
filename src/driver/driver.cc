#include "driver/driver.h"

#include "driver/screens.h"
#include "modelfile/model_file.h"
#include "platform/platform.h"
#include "questionnaire/questionnaire.h"
#include "simulation/projection.h"

namespace planner {

bool cycle(PlanState& state, Console& console) {
  initval(state);
  if (!getvals(state, console)) {
    return false;
  }
  prtasum(state, console);
  simulate(state, console);
  evaluate(state, console);
  return true;
}

int run(PlanState& state, Console& console, const std::filesystem::path& model_file) {
  state.cadjust = kFullDamping;
  intro(state, console, model_file);
  wait1(state, console);
  help(console);
  while (cycle(state, console)) {
  }
  // The input has ended right after a prompt: end that line, and the program.
  console.print("\n");
  console.flush();
  return 0;
}

int run_standard(PlanState& state) {
  try {
    platform::prepare_standard_streams();
    platform::StandardInput input;
    platform::StandardOutput output;
    const auto pause = platform::output_is_terminal() ? kScreenPause : std::chrono::milliseconds(0);
    Console console(input, output, pause);
    return run(state, console, kModelFileName);
  } catch (const StreamError& error) {
    platform::report_error(std::string("planner: ") + error.what());
    return 1;
  }
}

}  // namespace planner
