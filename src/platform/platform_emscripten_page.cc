// How the wasm program waits in the page (see platform_emscripten.cc): the
// page answers a read once the user has typed a line, so the program waits
// for the page's promise through Asyncify, and pauses with emscripten_sleep;
// meanwhile the page stays alive.
#include <emscripten.h>

#include <chrono>

#include "platform/platform.h"
#include "platform/platform_internal.h"

namespace planner {
namespace platform {
namespace {

EM_ASYNC_JS(int, host_read, (char* buffer, int size), {
  const got = await Module["host"].read(size);
  if (typeof got == "string") {
    Module["host_failure"] = got;
    return -1;
  }
  HEAPU8.set(got, buffer);
  return got.length;
});

}  // namespace

int read_from_host(char* buffer, int size) {
  return host_read(buffer, size);
}

void sleep(std::chrono::milliseconds duration) {
  emscripten_sleep(static_cast<unsigned>(duration.count()));
}

}  // namespace platform
}  // namespace planner
