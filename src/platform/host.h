// The world the program runs in, beyond its two streams: whether a person
// watches the output, waiting, the model file and the diagnostic line. It is
// an interface passed in, so that the tests can put a fake in its place
// (src/testing/test_util.h): each platform's own file implements it
// (platform_posix.cc, platform_win32.cc, platform_emscripten_node.cc for
// node, platform_emscripten_page.cc for the page), and main makes that one
// with make_host.
//
// What the program tells a viewer of what it prints is not the host's: see
// viewer/viewer.h.
#ifndef PLANNER_PLATFORM_HOST_H_
#define PLANNER_PLATFORM_HOST_H_

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace planner {

// A file opened for reading, kept open until the object goes.
class ReadFile {
 public:
  ReadFile() = default;
  ReadFile(const ReadFile&) = delete;
  ReadFile& operator=(const ReadFile&) = delete;
  virtual ~ReadFile() = default;

  // Reads up to `size` bytes into `data`; returns how many, 0 only at the end
  // of the file. Throws StreamError when the file cannot be read.
  virtual std::size_t read(char* data, std::size_t size) = 0;
};

class Host {
 public:
  Host() = default;
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;
  virtual ~Host() = default;

  // Whether a person watches the output, as on a terminal: then the screens
  // appear in stages.
  virtual bool output_is_watched() = 0;

  // Waits for `duration` without using the processor.
  virtual void sleep(std::chrono::milliseconds duration) = 0;

  // Opens the file `name`, relative to the current folder, for reading,
  // without ever blocking. Only a regular file opens: returns null when
  // there is none of that name, or it is a folder, a device, a pipe or a
  // socket. Throws StreamError ("cannot read NAME: " and the reason) when
  // there is one that cannot be opened: without permission, behind a loop of
  // symbolic links, with no descriptor left.
  virtual std::unique_ptr<ReadFile> open(const std::string& name) = 0;

  // Writes one line of diagnostic where the user sees it (standard error),
  // ignoring any failure.
  virtual void report_error(std::string_view line) = 0;
};

namespace platform {

// The host of the platform the program is built for.
std::unique_ptr<Host> make_host();

}  // namespace platform
}  // namespace planner

#endif  // PLANNER_PLATFORM_HOST_H_
