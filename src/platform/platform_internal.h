// What the platform files share behind platform.h and host.h: the standard
// descriptors, the diagnostics of a failing stream and the opening of a
// regular file. Each platform's file defines the two descriptor functions,
// file_posix.cc or file_win32.cc the file; platform.cc defines the rest.
#ifndef PLANNER_PLATFORM_PLATFORM_INTERNAL_H_
#define PLANNER_PLATFORM_PLATFORM_INTERNAL_H_

#include <memory>
#include <string>

#include "platform/host.h"

namespace planner {
namespace platform {

inline constexpr int kInput = 0;
inline constexpr int kOutput = 1;
inline constexpr int kError = 2;

// Whether the standard descriptor `fd` is open.
bool is_open(int fd);

// Puts the null device on the closed descriptor `fd`.
void fill_with_null(int fd);

// Throw StreamError: "cannot write standard output: ", "cannot read
// standard input: " or "cannot read NAME: " followed by `reason`, the
// system's words for the error.
[[noreturn]] void fail_writing(const std::string& reason);
[[noreturn]] void fail_reading(const std::string& reason);
[[noreturn]] void fail_reading_file(const std::string& name, const std::string& reason);

// The system's own words for the error number `error`.
std::string reason(int error);

// Opens the regular file `name` for reading, as Host::open does: null when
// there is none, StreamError when it is there and cannot be opened. Its read
// failures name it.
std::unique_ptr<ReadFile> open_regular_file(const std::string& name);

}  // namespace platform
}  // namespace planner

#endif  // PLANNER_PLATFORM_PLATFORM_INTERNAL_H_
