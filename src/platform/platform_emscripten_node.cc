// How the wasm program waits under node (see platform_emscripten.cc): node's
// host reads standard input and sleeps without giving up the thread, so every
// call returns with its answer and the program needs no Asyncify.
#include <emscripten.h>

#include <chrono>

#include "platform/platform.h"
#include "platform/platform_internal.h"

namespace planner {
namespace platform {
namespace {

EM_JS(int, host_read, (char* buffer, int size), {
  const got = Module["host"].read(size);
  if (typeof got == "string") {
    Module["host_failure"] = got;
    return -1;
  }
  HEAPU8.set(got, buffer);
  return got.length;
});

EM_JS(void, host_sleep, (int milliseconds), { Module["host"].sleep(milliseconds); });

}  // namespace

int read_from_host(char* buffer, int size) {
  return host_read(buffer, size);
}

void sleep(std::chrono::milliseconds duration) {
  host_sleep(static_cast<int>(duration.count()));
}

}  // namespace platform
}  // namespace planner
