// The platform layer on Windows, through the C runtime's descriptors.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "platform/host.h"
#include "platform/platform.h"
#include "platform/platform_internal.h"

namespace planner {
namespace platform {
namespace {

// The host on Windows: a person watches when standard output is a console.
class WindowsHost : public Host {
 public:
  WindowsHost() : watched_(_isatty(kOutput) != 0) {}

  bool output_is_watched() override { return watched_; }

  void sleep(std::chrono::milliseconds duration) override {
    Sleep(static_cast<DWORD>(duration.count()));
  }

  std::unique_ptr<ReadFile> open(const std::string& name) override {
    return open_regular_file(name);
  }

  void report_error(std::string_view line) override { write_diagnostic(line); }

 private:
  bool watched_;
};

}  // namespace

std::unique_ptr<Host> make_host() {
  return std::make_unique<WindowsHost>();
}

// The results of both writes are dropped, so a diagnostic that cannot be written goes unreported.
void write_diagnostic(std::string_view line) {
  (void)_write(kError, line.data(), static_cast<unsigned>(line.size()));
  (void)_write(kError, "\n", 1);
}

bool is_open(int fd) {
  return _get_osfhandle(fd) != -1;
}

void fill_with_null(int fd) {
  const int null = _open("NUL", _O_RDWR | _O_BINARY);
  // The C runtime gives out the lowest free descriptor, which can be `fd` itself; closing it then
  // would undo the work. With 0 and 1 closed and `fd` 1, the null device opens as 0, is copied to
  // 1, and 0 is closed.
  if (null >= 0 && null != fd) {
    _dup2(null, fd);
    _close(null);
  }
}

bool StandardInput::fill() {
  for (;;) {
    const int count = _read(kInput, buffer_, sizeof buffer_);
    if (count > 0) {
      // The held bytes stay in `buffer_`, so the next fill overwrites them.
      hold(buffer_, buffer_ + count);
      return true;
    }
    if (count == 0) {
      return false;
    }
    // fail_reading throws, so only an interrupted read goes round again.
    if (errno != EINTR) {
      fail_reading(reason(errno));
    }
  }
}

char* StandardOutput::room(std::size_t) {
  return nullptr;
}

// Returns `size` or throws, never a smaller count; a `size` of 0 writes nothing.
std::size_t StandardOutput::write(const char* text, std::size_t size) {
  std::size_t left = size;
  while (left > 0) {
    // The C runtime's text mode turns every line break into CR LF.
    const int written = _write(kOutput, text, static_cast<unsigned>(left));
    if (written > 0) {
      // The count leaves out the added CRs, so it steps through `text` exactly: 4 taken of 10
      // leaves 6.
      text += written;
      left -= static_cast<std::size_t>(written);
    } else if (written == 0) {
      // A count of 0 sets no errno, so EIO stands in for the reason.
      fail_writing(reason(EIO));
    } else if (errno != EINTR) {
      fail_writing(reason(errno));
    }
  }
  return size;
}

}  // namespace platform
}  // namespace planner
