// The host of the wasm program under node (see platform_emscripten.h): node's
// script reads standard input and sleeps without giving up the thread, so
// every call returns with its answer and the program needs no Asyncify; the
// model file is on the real file system (file_posix.cc).
#include <emscripten.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>

#include "platform/platform_emscripten.h"
#include "platform/platform_internal.h"

namespace planner {
namespace platform {
namespace {

EM_JS(int, host_read, (char* buffer, int size), {
  const got = Module["host"].read(size);
  if (!(got instanceof Uint8Array)) {
    Module["host_failure"] = got;
    return -1;
  }
  HEAPU8.set(got, buffer);
  return got.length;
});

EM_JS(void, host_sleep, (int milliseconds), { Module["host"].sleep(milliseconds); });

// The C library's number for the error code `code`, or -1 when it is none.
// The program under node has Emscripten's file system, and with it the
// table of the codes.
EM_JS(int, error_number, (const char* code), {
  const number = ERRNO_CODES[UTF8ToString(code)];
  return typeof number == "number" ? number : -1;
});

class NodeHost : public ScriptHost {
 public:
  void sleep(std::chrono::milliseconds duration) override {
    host_sleep(static_cast<int>(duration.count()));
  }

  std::unique_ptr<ReadFile> open(const std::string& name) override {
    return open_regular_file(name);
  }
};

}  // namespace

std::unique_ptr<Host> make_host() {
  return std::make_unique<NodeHost>();
}

std::string failure_reason() {
  const std::string failure = last_failure();
  const int number = error_number(failure.c_str());
  return number >= 0 ? std::strerror(number) : failure;
}

int read_from_host(char* buffer, int size) {
  return host_read(buffer, size);
}

int write_to_host(const char* text, int size) {
  return write_through_script(text, size);
}

char* room_in_host(std::size_t) {
  return nullptr;
}

}  // namespace platform
}  // namespace planner
