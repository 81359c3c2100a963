// The two streams the program talks over, answers in and text out. The
// platform layer implements them for the standard streams (platform.h), the
// tests over strings. They are the program's own and not the standard
// library's stream buffers: those carry a locale, and with it the library's
// whole number formatting and parsing, which the program does not use.
#ifndef PLANNER_PLATFORM_STREAM_H_
#define PLANNER_PLATFORM_STREAM_H_

#include <cstddef>
#include <string_view>

namespace planner {

// The bytes the program reads, taken one at a time from a buffer that the
// stream refills when it is empty.
class Input {
 public:
  // What peek returns at the end of the input.
  static constexpr int kEnd = -1;

  Input() = default;
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;
  virtual ~Input() = default;

  // How many bytes can be taken without waiting for more.
  std::size_t at_hand() const { return static_cast<std::size_t>(end_ - next_); }

  // The bytes that can be taken without waiting for more, left in the stream.
  std::string_view bytes_at_hand() const { return std::string_view(next_, at_hand()); }

  // The next byte, 0 to 255, left in the stream; when none is at hand it
  // waits for more, and at the end of the input returns kEnd. Throws
  // StreamError when the input cannot be read.
  int peek() { return next_ != end_ ? static_cast<unsigned char>(*next_) : refill(); }

  // Takes the byte that peek has returned.
  void take() { ++next_; }

  // Takes `count` bytes at hand, at most at_hand().
  void take(std::size_t count) { next_ += count; }

 protected:
  // Reads more of the input, waiting for it if need be, and hands it over
  // with hold; returns false, holding nothing, at the end of the input.
  // Throws StreamError when the input cannot be read.
  virtual bool fill() = 0;

  // Makes the bytes from `begin` to `end`, at least one, the ones at hand.
  void hold(const char* begin, const char* end) {
    next_ = begin;
    end_ = end;
  }

 private:
  int refill() { return fill() ? static_cast<unsigned char>(*next_) : kEnd; }

  const char* next_ = nullptr;
  const char* end_ = nullptr;
};

// Where the program's text goes.
class Output {
 public:
  Output() = default;
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;
  virtual ~Output() = default;

  // Writes the `size` bytes at `text`; returns how many were taken, fewer
  // only when the output failed. May throw StreamError instead.
  virtual std::size_t write(const char* text, std::size_t size) = 0;

  // Room for the next `size` bytes written, in memory of the output's own
  // where it keeps what it is given: text written from there is taken
  // without a copy. Null where the output has none. Good until the next
  // write.
  virtual char* room(std::size_t size) {
    static_cast<void>(size);
    return nullptr;
  }

  // Hands on whatever the stream itself holds back; returns false when that
  // failed. May throw StreamError instead.
  virtual bool flush() { return true; }
};

}  // namespace planner

#endif  // PLANNER_PLATFORM_STREAM_H_
