#include "driver/driver.h"

#include <istream>
#include <ostream>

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

int run(PlanState& state, Console& console, const std::filesystem::path& modelfile) {
  state.cadjust = kFullDamping;
  intro(state, console, modelfile);
  wait1(state, console);
  help(console);
  while (cycle(state, console)) {
  }
  // The input has ended right after a prompt: end that line, and the program.
  console.print("\n");
  console.flush();
  return 0;
}

int runstandard(PlanState& state) {
  const std::string closed = platform::preparestandardstreams();
  if (!closed.empty()) {
    platform::reporterror("planner: " + closed);
    return 1;
  }
  platform::StandardInput input;
  platform::StandardOutput output;
  std::istream in(&input);
  std::ostream out(&output);
  const auto pause = platform::outputisterminal() ? kScreenPause : std::chrono::milliseconds(0);
  try {
    Console console(in, out, pause);
    return run(state, console, kModelFileName);
  } catch (const StreamError& error) {
    platform::reporterror(std::string("planner: ") + error.what());
    return 1;
  }
}

}  // namespace planner
