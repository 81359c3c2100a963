// What every platform shares; each platform's own calls are in its file:
// platform_posix.cc, platform_win32.cc, platform_emscripten.cc.
#include "platform/platform.h"

#include <system_error>

#include "platform/platform_internal.h"

namespace planner {
namespace platform {

std::string reason(int error) {
  return std::generic_category().message(error);
}

void fail_writing(const std::string& reason) {
  throw StreamError("cannot write standard output: " + reason);
}

void fail_reading(const std::string& reason) {
  throw StreamError("cannot read standard input: " + reason);
}

void fail_reading_file(const std::string& name, const std::string& reason) {
  throw StreamError("cannot read " + name + ": " + reason);
}

void prepare_standard_streams() {
  const bool input_open = is_open(kInput);
  const bool output_open = is_open(kOutput);
  // Every closed one gets the null device, so that no file opened later can
  // become a standard stream. In this order each open takes the lowest free
  // descriptor, which is the one to fill.
  for (const int fd : {kInput, kOutput, kError}) {
    if (!is_open(fd)) {
      fill_with_null(fd);
    }
  }
  if (!input_open) {
    throw StreamError("standard input is closed");
  }
  if (!output_open) {
    throw StreamError("standard output is closed");
  }
}

}  // namespace platform
}  // namespace planner
