// The platform layer of the wasm program. Its standard streams belong to the
// JavaScript host that runs it, which sets Module.host: under node the real
// standard streams (web/node_host.js), in the browser the page's terminal
// (web/page.js). How the program waits for the host is the host's own:
// platform_emscripten_node.cc, where node answers at once, and
// platform_emscripten_page.cc, where the page answers when the user has typed
// a line and the program waits through Asyncify. The model file is on the
// real file system under node (file_posix.cc); the page hands over the one it
// holds (platform_emscripten_page.cc).
//
// The host's functions:
//   read(size)      at most `size` bytes as a Uint8Array, empty at the end of
//                   the input, or a text saying why it failed; the page
//                   returns a promise of them;
//   write(bytes)    writes all of them; returns "" or a text saying why not;
//   isterminal()    whether a person watches the output;
//   error(line)     writes a line of diagnostic;
//   sleep(ms)       under node only: waits `ms` milliseconds;
//   open(name)      in the page only: the bytes of its file `name` as a
//                   Uint8Array, or null when it has none.
#include <emscripten.h>

#include <string>

#include "platform/platform.h"
#include "platform/platform_internal.h"

namespace planner {
namespace platform {
namespace {

// The host's words for its last failure, kept until asked for.
EM_JS(int, host_failure, (char* text, int size),
      { return stringToUTF8(String(Module["host_failure"] || "unknown error"), text, size); });

// Returns 0 when every byte was written, -1 on failure.
EM_JS(int, host_write, (const char* text, int size), {
  const failure = Module["host"].write(HEAPU8.slice(text, text + size));
  if (failure) {
    Module["host_failure"] = failure;
    return -1;
  }
  return 0;
});

EM_JS(int, host_is_terminal, (), { return Module["host"].isterminal() ? 1 : 0; });

EM_JS(void, host_error, (const char* text, int size),
      { Module["host"].error(UTF8ToString(text, size)); });

std::string last_failure() {
  char text[256];
  host_failure(text, sizeof text);
  return text;
}

}  // namespace

// The host's streams are always there; it reports a failure when it has one.
bool is_open(int) {
  return true;
}

void fill_with_null(int) {}

bool output_is_terminal() {
  return host_is_terminal() != 0;
}

void report_error(const std::string& line) {
  host_error(line.data(), static_cast<int>(line.size()));
}

bool StandardInput::fill() {
  const int count = read_from_host(buffer_, sizeof buffer_);
  if (count < 0) {
    fail_reading(last_failure());
  }
  if (count == 0) {
    return false;
  }
  hold(buffer_, buffer_ + count);
  return true;
}

std::size_t StandardOutput::write(const char* text, std::size_t size) {
  if (host_write(text, static_cast<int>(size)) != 0) {
    fail_writing(last_failure());
  }
  return size;
}

}  // namespace platform
}  // namespace planner
