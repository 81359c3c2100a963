// The floor of scripted use, which bench/batch_benchmark.sh sets the planner
// against: the planner's own cycles, with its answers read whole before it
// starts and its output written from a 1 MB buffer, one write a megabyte.
// What the planner costs beyond it is what its streams cost: reading its
// input as it comes, and handing its output on in holds.
//
//   planner_floor < answers > tables
#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

#include "console/console.h"
#include "driver/driver.h"
#include "driver/plan_state.h"
#include "platform/host.h"
#include "platform/platform.h"
#include "testing/test_util.h"
#include "viewer/viewer.h"

namespace {

constexpr std::size_t kBuffer = 1 << 20;

// All of standard input.
std::string read_all() {
  std::string text;
  char block[1 << 16];
  std::size_t got = 0;
  while ((got = std::fread(block, 1, sizeof block, stdin)) > 0) {
    text.append(block, got);
  }
  return text;
}

}  // namespace

int main() {
  const std::unique_ptr<planner::Host> host = planner::platform::make_host();
  planner::Viewer viewer;
  planner::StringInput input(read_all());
  planner::platform::StandardOutput output;
  planner::Console console(input, output, kBuffer);
  planner::PlanState state;
  try {
    return planner::run(state, console, *host, viewer);
  } catch (const planner::StreamError& error) {
    std::fprintf(stderr, "planner_floor: %s\n", error.what());
    return 1;
  }
}
