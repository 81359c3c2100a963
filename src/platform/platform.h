// Everything the planner asks of the system it runs on: the standard
// streams, the model file, terminals and sleeping. The rest of the program
// sees only the standard library and these few names. Each platform has its
// own files, chosen by the build: platform_posix.cc and file_posix.cc,
// platform_win32.cc and file_win32.cc, and for wasm platform_emscripten.cc
// (whose host, a page or node, does the talking) with the host's way of
// waiting and of reading files: platform_emscripten_node.cc with
// file_posix.cc, or platform_emscripten_page.cc.
#ifndef PLANNER_PLATFORM_PLATFORM_H_
#define PLANNER_PLATFORM_PLATFORM_H_

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>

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

// True when standard output is a terminal, where a person watches the text.
bool output_is_terminal();

// Writes one line of diagnostic to standard error, ignoring any failure.
void report_error(const std::string& line);

// Waits for `duration` without using the processor.
void sleep(std::chrono::milliseconds duration);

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
};

// A file opened for reading and kept open until the object goes.
class File {
 public:
  File() = default;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File();

  // Opens `path` for reading without ever blocking. Only a regular file is
  // kept open; a folder, a device, a pipe or a socket of that name counts as
  // a file that cannot be opened. Returns whether the file is open.
  bool open(const std::filesystem::path& path);
  bool is_open() const { return descriptor_ >= 0; }

  // Reads up to `size` bytes into `data`; returns how many, 0 only at the
  // end of the file. Throws StreamError when the file cannot be read.
  std::size_t read(char* data, std::size_t size);

 private:
  int descriptor_ = -1;
  std::string name_;  // for the diagnostic
};

}  // namespace platform
}  // namespace planner

#endif  // PLANNER_PLATFORM_PLATFORM_H_
