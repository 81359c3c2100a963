// How the wasm program waits in the page, and what files it sees there (see
// platform_emscripten.cc). The page answers a read once the user has typed a
// line, so the program waits for the page's promise through Asyncify, and
// pauses with emscripten_sleep; meanwhile the page stays alive. The page has
// no file system: the one file there can be is the MODEL.DAT the user chose,
// whose bytes the page keeps and hands over (host.open).
#include <emscripten.h>

#include <chrono>
#include <string>

#include "platform/platform.h"
#include "platform/platform_internal.h"

namespace planner {
namespace platform {
namespace {

// Waits for the page's promise of at most `size` bytes. The program goes on
// inside Emscripten's callUserCallback (there for emscripten_sleep), as it
// does after a pause's timer: when it then ends, the ExitStatus that exit()
// throws to unwind the wasm is taken there as the end. Resumed straight from
// the promise, as EM_ASYNC_JS resumes it, that throw would reject a promise
// no one holds, which browsers report as an uncaught error. Asyncify knows
// host_read as an import that waits (ASYNCIFY_IMPORTS in CMakeLists.txt).
EM_JS(int, host_read, (char* buffer, int size), {
  return Asyncify.handleSleep(function(wake) {
    Module["host"].read(size).then(function(got) {
      let length = -1;
      if (typeof got == "string") {
        Module["host_failure"] = got;
      } else {
        HEAPU8.set(got, buffer);
        length = got.length;
      }
      callUserCallback(function() { wake(length); });
    });
  });
});

// Opens the page's file `name`: 0 when the page has it, -1 when not. The
// program keeps one file open at a time, read from its start.
EM_JS(int, host_open, (const char* name, int size), {
  const bytes = Module["host"].open(UTF8ToString(name, size));
  if (!bytes) {
    return -1;
  }
  Module["host_file"] = bytes;
  Module["host_file_at"] = 0;
  return 0;
});

EM_JS(int, host_read_file, (char* buffer, int size), {
  const at = Module["host_file_at"];
  const part = Module["host_file"].subarray(at, at + size);
  HEAPU8.set(part, buffer);
  Module["host_file_at"] = at + part.length;
  return part.length;
});

EM_JS(void, host_close, (), { Module["host_file"] = null; });

}  // namespace

File::~File() {
  if (descriptor_ >= 0) {
    host_close();
  }
}

bool File::open(const std::filesystem::path& path) {
  const std::string name = path.string();
  if (host_open(name.data(), static_cast<int>(name.size())) != 0) {
    return false;
  }
  descriptor_ = 0;
  name_ = name;
  return true;
}

std::size_t File::read(char* data, std::size_t size) {
  return static_cast<std::size_t>(host_read_file(data, static_cast<int>(size)));
}

int read_from_host(char* buffer, int size) {
  return host_read(buffer, size);
}

void sleep(std::chrono::milliseconds duration) {
  emscripten_sleep(static_cast<unsigned>(duration.count()));
}

}  // namespace platform
}  // namespace planner
