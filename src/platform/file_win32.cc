// The model file on Windows, through the C runtime's descriptors.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <utility>

#include "platform/platform.h"
#include "platform/platform_internal.h"

namespace planner {
namespace platform {
namespace {

class WindowsFile : public ReadFile {
 public:
  WindowsFile(int descriptor, std::string name) : descriptor_(descriptor), name_(std::move(name)) {}
  ~WindowsFile() override { _close(descriptor_); }

  std::size_t read(char* data, std::size_t size) override {
    const int count = _read(descriptor_, data, static_cast<unsigned>(size));
    if (count < 0) {
      fail_reading_file(name_, reason(errno));
    }
    return static_cast<std::size_t>(count);
  }

 private:
  int descriptor_;
  std::string name_;  // for the diagnostic
};

}  // namespace

std::unique_ptr<ReadFile> open_regular_file(const std::string& name) {
  // Only a regular file is read: its kind is checked on the name before it
  // is opened, and again on the descriptor. No file of the name is none; one
  // that is there and cannot be opened is said so. Names go to the system in
  // UTF-16.
  const std::filesystem::path path(name);
  struct _stat64 info;
  if (_wstat64(path.c_str(), &info) != 0) {
    if (errno == ENOENT) {
      return nullptr;
    }
    fail_reading_file(name, reason(errno));
  }
  if ((info.st_mode & _S_IFMT) != _S_IFREG) {
    return nullptr;
  }
  const int fd = _wopen(path.c_str(), _O_RDONLY | _O_BINARY);
  if (fd < 0) {
    if (errno == ENOENT) {
      return nullptr;  // gone in between
    }
    fail_reading_file(name, reason(errno));
  }
  if (_fstat64(fd, &info) != 0) {
    const int error = errno;
    _close(fd);
    fail_reading_file(name, reason(error));
  }
  if ((info.st_mode & _S_IFMT) != _S_IFREG) {
    _close(fd);
    return nullptr;
  }
  return std::make_unique<WindowsFile>(fd, name);
}

}  // namespace platform
}  // namespace planner
