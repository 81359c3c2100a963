// The standard streams on the system the program runs on, and how their
// failures are told. The rest of what the program asks of the system is its
// host (host.h). Each platform has its own file, chosen by the build:
// platform_posix.cc, platform_win32.cc, and for wasm platform_emscripten.cc,
// whose script host, a page or node, does the talking.
#ifndef PLANNER_PLATFORM_PLATFORM_H_
#define PLANNER_PLATFORM_PLATFORM_H_

#include <cstddef>
#include <stdexcept>
#include <string_view>

#include "platform/stream.h"

namespace planner {

// A failure of the world outside: a standard stream, or a file, that cannot
// be used. Every failure of the platform layer is reported this way. what()
// is the whole diagnostic, such as "cannot write standard output: No space
// left on device".
class StreamError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

namespace platform {

// Makes the standard descriptors safe to use before anything is opened: each
// closed one is opened on the null device, so that no file opened later
// takes its place. Then throws StreamError ("standard input is closed",
// "standard output is closed") if standard input or output was closed.
void prepare_standard_streams();

// Writes `line` and a line break to standard error, ignoring any failure,
// and takes no memory: it also says that memory has run out. Each host's
// report_error writes with it.
void write_diagnostic(std::string_view line);

// Standard input, read with the system's own calls: an interrupted read is
// retried, a non-blocking one that has nothing yet is waited on, the end is
// the end, and any other failure throws StreamError.
class StandardInput : public Input {
 protected:
  bool fill() override;

 private:
  char buffer_[4096];
};

// Standard output, written with the system's own calls, in text mode where
// the system has one: an interrupted or partial write is continued, a
// non-blocking one that is full is waited on, and any failure throws
// StreamError, so nothing is ever dropped unnoticed. It holds nothing back.
class StandardOutput : public Output {
 public:
  std::size_t write(const char* text, std::size_t size) override;
  // The page's output keeps what it is given: the console holds its text
  // there. Elsewhere there is no such room.
  char* room(std::size_t size) override;
};

}  // namespace platform
}  // namespace planner

#endif  // PLANNER_PLATFORM_PLATFORM_H_
