// The model file on POSIX file systems: those of Linux and the other POSIX
// systems, and the real one a wasm program sees under node.

// A file of any size opens, on a 32-bit system too, where one of 2 GB or
// more would otherwise fail to (EOVERFLOW).
#define _FILE_OFFSET_BITS 64

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/platform.h"
#include "platform/platform_internal.h"

namespace planner {
namespace platform {
namespace {

class PosixFile : public ReadFile {
 public:
  PosixFile(int descriptor, std::string name) : descriptor_(descriptor), name_(std::move(name)) {}
  ~PosixFile() override { ::close(descriptor_); }

  std::size_t read(char* data, std::size_t size) override {
    for (;;) {
      const ssize_t count = ::read(descriptor_, data, size);
      if (count >= 0) {
        return static_cast<std::size_t>(count);
      }
      if (errno != EINTR) {
        fail_reading_file(name_, reason(errno));
      }
    }
  }

 private:
  int descriptor_;
  std::string name_;  // for the diagnostic
};

}  // namespace

std::unique_ptr<ReadFile> open_regular_file(const std::string& name) {
  // Only a regular file is read, and what the name is shows before it is
  // opened: opening a pipe without a writer would wait for one, and the file
  // system of a wasm program under node waits whatever the flags say. It is
  // opened without blocking all the same, and its kind checked again on the
  // descriptor, in case the name was given to something else in between.
  // No file of the name is none; one that is there and cannot be opened is
  // said so.
  struct stat info;
  if (::stat(name.c_str(), &info) != 0) {
    if (errno == ENOENT) {
      return nullptr;
    }
    fail_reading_file(name, reason(errno));
  }
  if (!S_ISREG(info.st_mode)) {
    return nullptr;
  }
  const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) {
      return nullptr;  // gone in between
    }
    fail_reading_file(name, reason(errno));
  }
  if (::fstat(fd, &info) != 0) {
    const int error = errno;
    ::close(fd);
    fail_reading_file(name, reason(error));
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<PosixFile>(fd, name);
}

}  // namespace platform
}  // namespace planner
