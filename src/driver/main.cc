// The planner: its world, its viewer, its console and its state are made here
// and passed to the program.
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "base/compiler.h"
#include "console/console.h"
#include "driver/driver.h"
#include "driver/plan_state.h"
#include "platform/host.h"
#include "platform/platform.h"
#include "viewer/viewer.h"

namespace {

// The C++ runtime throws std::bad_alloc from memory of its own, which it
// takes as the program starts. When memory was short even for that, it can
// throw nothing (and its operator new(std::nothrow) throws inside): main
// makes sure first that this much can be had from malloc, and gives it back
// at once, or stops there.
constexpr std::size_t kRoomToFail = 16384;

// Whether kRoomToFail bytes can be had. The memory is held in a volatile:
// a compiler may otherwise take a malloc whose memory goes unused for one
// that succeeds, and leave it out. Out of line, as what follows: main is
// kept short for the page's program, where Asyncify instruments it.
PLANNER_NOINLINE bool room_to_fail() {
  void* volatile room = std::malloc(kRoomToFail);
  const bool had = room != nullptr;
  std::free(room);
  return had;
}

constexpr const char kMemoryExhausted[] = "planner: memory exhausted";

PLANNER_NOINLINE void say_failed(planner::Host& host, const planner::StreamError& error) {
  host.report_error(std::string("planner: ") + error.what());
}

}  // namespace

// A failure of a stream is said in one line, and is status 1; so is running
// out of memory, everything printed before it written out as the console
// goes. All in main: every function on the stack while the page's program
// waits for the page is one that Asyncify knows (CMakeLists.txt).
int main() {
  int status = 1;
  if (!room_to_fail()) {
    planner::platform::write_diagnostic(kMemoryExhausted);
    std::exit(status);
  }
  try {
    const std::unique_ptr<planner::Host> host = planner::platform::make_host();
    const std::unique_ptr<planner::Viewer> viewer = planner::make_viewer();
    try {
      planner::platform::prepare_standard_streams();
      planner::platform::StandardInput input;
      planner::platform::StandardOutput output;
      planner::Console console(input, output,
                               host->output_is_watched() ? planner::Console::kWatchedHold
                                                         : planner::Console::kUnwatchedHold);
      planner::PlanState state;
      status = planner::run(state, console, *host, *viewer);
    } catch (const planner::StreamError& error) {
      say_failed(*host, error);
    }
  } catch (const std::bad_alloc&) {
    planner::platform::write_diagnostic(kMemoryExhausted);
  }
  // The status goes to exit, not back from main: a wasm program whose main
  // has waited for its host (Asyncify) would lose a returned one.
  std::exit(status);
}
