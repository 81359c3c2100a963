// The platform layer of the wasm program: its standard streams and what its
// two hosts share (platform_emscripten.h). The script's functions, in
// Module.host, which the page (web/program/program.js) and node
// (web/node_host.js) each define:
//   read(size)      at most `size` bytes of standard input as a Uint8Array,
//                   empty at the end of the input, or the failure: an error
//                   code ("EIO") or a text; the page returns a promise;
//   write(bytes)    writes all of them, a view of the program's memory,
//                   which the script copies if it keeps it; returns "" or
//                   the failure;
//   isterminal()    whether a person watches the output, asked once;
//   error(line)     writes a line of diagnostic;
//   sleep(ms)       node only: waits `ms` milliseconds;
//   open(name)      the page only: its file `name` as an object whose
//                   read(size) gives the next bytes of it (a Uint8Array,
//                   empty at its end, or a promise of one, or the failure),
//                   or null when it has none;
//   record(bytes)   the page only: what the program told its viewer, as one
//                   record (PageViewer in platform_emscripten_page.cc).
#include "platform/platform_emscripten.h"

#include <emscripten.h>

#include <string>

#include "platform/platform.h"
#include "platform/platform_internal.h"

namespace planner {
namespace platform {
namespace {

EM_JS(void, host_failure, (char* text, int size),
      { stringToUTF8(String(Module["host_failure"] || "unknown error"), text, size); });

// Returns 0 when every byte was written, -1 on failure.
EM_JS(int, host_write, (const char* text, int size), {
  // A view of the program's memory, which the script copies if it keeps it.
  const failure = Module["host"].write(HEAPU8.subarray(text, text + size));
  if (failure) {
    Module["host_failure"] = failure;
    return -1;
  }
  return 0;
});

EM_JS(int, host_is_terminal, (), { return Module["host"].isterminal() ? 1 : 0; });

EM_JS(void, host_error, (const char* text, int size),
      { Module["host"].error(UTF8ToString(text, size)); });

}  // namespace

int write_through_script(const char* text, int size) {
  return host_write(text, size);
}

bool script_is_watched() {
  // Asked once: a terminal does not come and go under a running program.
  static const bool watched = host_is_terminal() != 0;
  return watched;
}

std::string last_failure() {
  char text[256] = {};
  host_failure(text, sizeof text);
  return text;
}

ScriptHost::ScriptHost() : watched_(script_is_watched()) {}

void ScriptHost::report_error(std::string_view line) {
  write_diagnostic(line);
}

// The script ends the line.
void write_diagnostic(std::string_view line) {
  host_error(line.data(), static_cast<int>(line.size()));
}

// The script's streams are always there; it reports a failure when it has one.
bool is_open(int) {
  return true;
}

void fill_with_null(int) {}

bool StandardInput::fill() {
  const int count = read_from_host(buffer_, sizeof buffer_);
  if (count < 0) {
    fail_reading(failure_reason());
  }
  if (count == 0) {
    return false;
  }
  hold(buffer_, buffer_ + count);
  return true;
}

char* StandardOutput::room(std::size_t size) {
  return room_in_host(size);
}

std::size_t StandardOutput::write(const char* text, std::size_t size) {
  if (write_to_host(text, static_cast<int>(size)) != 0) {
    fail_writing(failure_reason());
  }
  return size;
}

}  // namespace platform
}  // namespace planner
