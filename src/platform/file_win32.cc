// The model file on Windows, through the C runtime's descriptors.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/platform.h"
#include "platform/platform_internal.h"

namespace planner {
namespace platform {

File::~File() {
  if (descriptor_ >= 0) {
    _close(descriptor_);
  }
}

bool File::open(const std::filesystem::path& path) {
  // Only a regular file is read: its kind is checked on the name before it
  // is opened, and again on the descriptor.
  struct _stat64 info;
  if (_wstat64(path.c_str(), &info) != 0 || (info.st_mode & _S_IFMT) != _S_IFREG) {
    return false;
  }
  const int fd = _wopen(path.c_str(), _O_RDONLY | _O_BINARY);
  if (fd < 0) {
    return false;
  }
  if (_fstat64(fd, &info) != 0 || (info.st_mode & _S_IFMT) != _S_IFREG) {
    _close(fd);
    return false;
  }
  descriptor_ = fd;
  name_ = path.string();
  return true;
}

std::size_t File::read(char* data, std::size_t size) {
  const int count = _read(descriptor_, data, static_cast<unsigned>(size));
  if (count < 0) {
    fail_reading_file(name_, reason(errno));
  }
  return static_cast<std::size_t>(count);
}

}  // namespace platform
}  // namespace planner
