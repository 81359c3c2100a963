// The platform layer on Linux and every other POSIX system.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "platform/host.h"
#include "platform/platform.h"
#include "platform/platform_internal.h"

namespace planner {
namespace platform {
namespace {

// Waits until `fd` is ready for `events` (a descriptor set non-blocking by
// whoever shares it with us).
void await(int fd, short events) {
  pollfd ready{fd, events, 0};
  while (::poll(&ready, 1, -1) < 0 && errno == EINTR) {
  }
}

// The host on a POSIX system: a person watches when standard output is a
// terminal.
class PosixHost : public Host {
 public:
  PosixHost() : watched_(::isatty(kOutput) != 0) {}

  bool output_is_watched() override { return watched_; }

  void sleep(std::chrono::milliseconds duration) override { std::this_thread::sleep_for(duration); }

  std::unique_ptr<ReadFile> open(const std::string& name) override {
    return open_regular_file(name);
  }

  void report_error(std::string_view line) override { write_diagnostic(line); }

 private:
  bool watched_;
};

}  // namespace

std::unique_ptr<Host> make_host() {
  return std::make_unique<PosixHost>();
}

void write_diagnostic(std::string_view line) {
  // One write, so that the line arrives whole.
  char end[] = "\n";
  iovec parts[] = {{const_cast<char*>(line.data()), line.size()}, {end, 1}};
  const ssize_t ignored = ::writev(kError, parts, 2);
  (void)ignored;
}

bool is_open(int fd) {
  return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF;
}

void fill_with_null(int fd) {
  const int null = ::open("/dev/null", O_RDWR);
  if (null >= 0 && null != fd) {
    ::dup2(null, fd);
    ::close(null);
  }
}

bool StandardInput::fill() {
  for (;;) {
    const ssize_t count = ::read(kInput, buffer_, sizeof buffer_);
    if (count > 0) {
      hold(buffer_, buffer_ + count);
      return true;
    }
    if (count == 0) {
      return false;
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      await(kInput, POLLIN);
    } else if (errno != EINTR) {
      fail_reading(reason(errno));
    }
  }
}

char* StandardOutput::room(std::size_t) {
  return nullptr;
}

std::size_t StandardOutput::write(const char* text, std::size_t size) {
  std::size_t left = size;
  while (left > 0) {
    const ssize_t written = ::write(kOutput, text, left);
    if (written > 0) {
      text += written;
      left -= static_cast<std::size_t>(written);
    } else if (written == 0) {
      fail_writing(reason(EIO));
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      await(kOutput, POLLOUT);
    } else if (errno != EINTR) {
      fail_writing(reason(errno));
    }
  }
  return size;
}

}  // namespace platform
}  // namespace planner
