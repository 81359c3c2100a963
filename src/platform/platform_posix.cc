// The platform layer on Linux and every other POSIX system.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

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

}  // namespace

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

bool output_is_terminal() {
  return ::isatty(kOutput) != 0;
}

void report_error(const std::string& line) {
  const std::string text = line + "\n";
  const ssize_t ignored = ::write(kError, text.data(), text.size());
  (void)ignored;
}

void sleep(std::chrono::milliseconds duration) {
  std::this_thread::sleep_for(duration);
}

StandardInput::int_type StandardInput::underflow() {
  for (;;) {
    const ssize_t count = ::read(kInput, buffer_, sizeof buffer_);
    if (count > 0) {
      setg(buffer_, buffer_, buffer_ + count);
      return traits_type::to_int_type(buffer_[0]);
    }
    if (count == 0) {
      return traits_type::eof();
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      await(kInput, POLLIN);
    } else if (errno != EINTR) {
      fail_reading(reason(errno));
    }
  }
}

std::streamsize StandardOutput::xsputn(const char* text, std::streamsize count) {
  std::size_t left = static_cast<std::size_t>(count);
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
  return count;
}

}  // namespace platform
}  // namespace planner
