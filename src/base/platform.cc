/*
 * Wraps the system calls behind the standard streams, file reading and pauses, with one set of
 * definitions for Windows and one for POSIX; the start-up check and single-byte output at the end
 * serve both. The stream buffers retry interrupted calls and turn lasting failures into a thrown
 * StreamError, while File answers failure with false or 0. preparestandardstreams has to run
 * before other files are opened, or one of them could land on a closed standard descriptor.
 */
#include "base/platform.h"

#include <cerrno>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>
#endif

namespace planner {
namespace platform {
namespace {

constexpr int kInput = 0;
constexpr int kOutput = 1;
constexpr int kError = 2;

// The system's own words for an error number.
std::string reason(int error) {
  // errno values belong to the generic category on both platforms; on Windows the system category
  // would take them for Win32 codes.
  return std::generic_category().message(error);
}

[[noreturn]] void failwriting(int error) {
  throw StreamError("cannot write standard output: " + reason(error));
}

[[noreturn]] void failreading(int error) {
  throw StreamError("cannot read standard input: " + reason(error));
}

}  // namespace

#ifdef _WIN32

const char* const kName = "Windows";

namespace {

bool isopen(int fd) {
  return _get_osfhandle(fd) != -1;
}

void fillwithnull(int fd) {
  const int null = _open("NUL", _O_RDWR | _O_BINARY);
  // When `fd` is the lowest free descriptor, _open returns `fd` itself; closing it then would undo
  // the fill.
  if (null >= 0 && null != fd) {
    _dup2(null, fd);
    _close(null);
  }
}

}  // namespace

bool outputisterminal() {
  return _isatty(kOutput) != 0;
}

void reporterror(const std::string& line) {
  const std::string text = line + "\n";
  (void)_write(kError, text.data(), static_cast<unsigned>(text.size()));
}

void sleep(std::chrono::milliseconds duration) {
  Sleep(static_cast<DWORD>(duration.count()));
}

StandardInput::int_type StandardInput::underflow() {
  for (;;) {
    const int count = _read(kInput, buffer_, sizeof buffer_);
    if (count > 0) {
      // underflow must leave the character unread, so the read position starts at the first byte.
      // to_int_type keeps a 0xFF byte apart from eof.
      setg(buffer_, buffer_, buffer_ + count);
      return traits_type::to_int_type(buffer_[0]);
    }
    if (count == 0) {
      return traits_type::eof();
    }
    if (errno != EINTR) {
      failreading(errno);
    }
  }
}

std::streamsize StandardOutput::xsputn(const char* text, std::streamsize count) {
  std::streamsize left = count;
  while (left > 0) {
    // The C runtime's text mode turns every line break into CR LF.
    const int written = _write(kOutput, text, static_cast<unsigned>(left));
    if (written > 0) {
      text += written;
      left -= written;
    } else if (written == 0) {
      failwriting(EIO);
    } else if (errno != EINTR) {
      failwriting(errno);
    }
  }
  return count;
}

File::~File() {
  if (descriptor_ >= 0) {
    _close(descriptor_);
  }
}

bool File::open(const std::filesystem::path& path) {
  const int fd = _wopen(path.c_str(), _O_RDONLY | _O_BINARY);
  if (fd < 0) {
    return false;
  }
  struct _stat64 info;
  if (_fstat64(fd, &info) != 0 || (info.st_mode & _S_IFMT) != _S_IFREG) {
    _close(fd);
    return false;
  }
  descriptor_ = fd;
  return true;
}

std::size_t File::read(char* data, std::size_t size) {
  const int count = _read(descriptor_, data, static_cast<unsigned>(size));
  return count > 0 ? static_cast<std::size_t>(count) : 0;
}

#else  // POSIX

const char* const kName = "POSIX";

namespace {

bool isopen(int fd) {
  return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF;
}

// Puts the null device on the closed descriptor `fd`.
void fillwithnull(int fd) {
  const int null = ::open("/dev/null", O_RDWR);
  if (null >= 0 && null != fd) {
    ::dup2(null, fd);
    ::close(null);
  }
}

// Waits until `fd` is ready for `events` (a descriptor set non-blocking by
// whoever shares it with us).
void await(int fd, short events) {
  // A timeout of -1 waits without limit. A poll error other than an interruption ends the wait,
  // and the caller then tries its own call again.
  pollfd ready{fd, events, 0};
  while (::poll(&ready, 1, -1) < 0 && errno == EINTR) {
  }
}

}  // namespace

bool outputisterminal() {
  return ::isatty(kOutput) != 0;
}

void reporterror(const std::string& line) {
  // Text and line break go out in one write; its result is dropped because there is no further
  // place to report to.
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
      failreading(errno);
    }
  }
}

std::streamsize StandardOutput::xsputn(const char* text, std::streamsize count) {
  std::size_t left = static_cast<std::size_t>(count);
  while (left > 0) {
    // A pipe may take only a part: of 100 bytes with 60 written, `text` moves on by 60 and 40 are
    // left. The loop ends only with everything written, so the caller gets the full `count` or an
    // exception.
    const ssize_t written = ::write(kOutput, text, left);
    if (written > 0) {
      text += written;
      left -= static_cast<std::size_t>(written);
    } else if (written == 0) {
      // A zero return sets no errno, so a fixed error is named; going round again could loop
      // forever.
      failwriting(EIO);
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      await(kOutput, POLLOUT);
    } else if (errno != EINTR) {
      failwriting(errno);
    }
  }
  return count;
}

File::~File() {
  if (descriptor_ >= 0) {
    ::close(descriptor_);
  }
}

bool File::open(const std::filesystem::path& path) {
  // Opening a pipe without a writer would wait for one; without blocking it
  // opens at once, and what it is shows on the opened descriptor.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    return false;
  }
  struct stat info;
  // Asked of the open descriptor, not the path, so the answer holds for the very file that will be
  // read; directories, pipes and devices are turned away.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return false;
  }
  descriptor_ = fd;
  return true;
}

std::size_t File::read(char* data, std::size_t size) {
  for (;;) {
    const ssize_t count = ::read(descriptor_, data, size);
    if (count >= 0) {
      return static_cast<std::size_t>(count);
    }
    if (errno != EINTR) {
      return 0;
    }
  }
}

#endif

// Returns an empty string when input and output were both open, otherwise a message, input first.
// A closed standard error is filled without one.
std::string preparestandardstreams() {
  // Both are noted before the loop; after it isopen would find the null device, and a closed
  // stream would go unreported.
  const bool inputopen = isopen(kInput);
  const bool outputopen = isopen(kOutput);
  // Every closed one gets the null device, so that no file opened later can
  // become a standard stream. In this order each open takes the lowest free
  // descriptor, which is the one to fill.
  for (const int fd : {kInput, kOutput, kError}) {
    if (!isopen(fd)) {
      fillwithnull(fd);
    }
  }
  if (!inputopen) {
    return "standard input is closed";
  }
  if (!outputopen) {
    return "standard output is closed";
  }
  return "";
}

StandardOutput::int_type StandardOutput::overflow(int_type c) {
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    const char byte = traits_type::to_char_type(c);
    xsputn(&byte, 1);
  }
  // eof would mean failure, so a call with eof, which writes nothing, still returns another value.
  return traits_type::not_eof(c);
}

}  // namespace platform
}  // namespace planner
