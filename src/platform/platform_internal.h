// What the platform files share behind platform.h: the standard descriptors
// and the diagnostics of a failing stream. Each platform's file defines the
// two descriptor functions; platform.cc defines the rest.
#ifndef PLANNER_PLATFORM_PLATFORM_INTERNAL_H_
#define PLANNER_PLATFORM_PLATFORM_INTERNAL_H_

#include <string>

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

// The wasm program only: reads at most `size` bytes from the host into
// `buffer`, waiting for them as the host does (platform_emscripten_node.cc,
// platform_emscripten_page.cc). Returns the count, 0 at the end of the
// input, or -1 when the read failed and Module.host_failure says why.
int read_from_host(char* buffer, int size);

}  // namespace platform
}  // namespace planner

#endif  // PLANNER_PLATFORM_PLATFORM_INTERNAL_H_
