// The planner: its world, its viewer, its console and its state are made here
// and passed to the program.
#include <cstdlib>
#include <memory>
#include <string>

#include "console/console.h"
#include "driver/driver.h"
#include "driver/plan_state.h"
#include "platform/host.h"
#include "platform/platform.h"
#include "viewer/viewer.h"

int main() {
  const std::unique_ptr<planner::Host> host = planner::platform::make_host();
  const std::unique_ptr<planner::Viewer> viewer = planner::platform::make_viewer();
  int status = 1;
  try {
    planner::platform::prepare_standard_streams();
    planner::platform::StandardInput input;
    planner::platform::StandardOutput output;
    planner::Console console(input, output);
    planner::PlanState state;
    status = planner::run(state, console, *host, *viewer);
  } catch (const planner::StreamError& error) {
    host->report_error(std::string("planner: ") + error.what());
  }
  // The status goes to exit, not back from main: a wasm program whose main
  // has waited for its host (Asyncify) would lose a returned one.
  std::exit(status);
}
