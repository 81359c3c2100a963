// The console the program talks to: answers in, text out.
#ifndef PLANNER_CONSOLE_CONSOLE_H_
#define PLANNER_CONSOLE_CONSOLE_H_

#include <chrono>
#include <cstddef>
#include <istream>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

#include "number/decimal.h"
#include "number/format.h"
#include "platform/platform.h"

namespace planner {

// What reading an answer found.
enum class Answer {
  kNumber,    // a number, now consumed
  kNoNumber,  // text that does not begin a number, left unread
  kEnd,       // the end of the input, before any number
};

// Reads one answer from `in`. Skips white space (blanks, tabs, line breaks,
// carriage returns, form feeds), then takes the longest run of characters
// that forms or begins a number, as DecimalScanner reads it (at most
// kMaxAnswerLength of them). The first character that cannot continue the
// number stays unread. On kNumber stores in `value` the answer's value
// rounded toward zero to single precision (see decimal_to_single). On
// kNoNumber nothing but the white space has been consumed.
Answer read_number(std::streambuf& in, double* value);

// Text out and answers in, over streams passed in. Output is held in the
// console and written out whenever the program is about to wait: before a
// read has to wait for the input, at every flush and at every pause, so a
// prompt is visible while the user types. Answers already at hand are read
// without writing out, so scripted use writes its text in large pieces.
//
// When the output cannot take the text, or the input cannot be read, the
// console throws StreamError; it then writes nothing more.
class Console {
 public:
  // `pause` is how long each pause lasts: with zero, pauses only count.
  Console(std::istream& in, std::ostream& out,
          std::chrono::milliseconds pause = std::chrono::milliseconds(0));
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;
  ~Console();

  // Prints `format` (see append_format) with the values, widened to double.
  template <typename... Values>
  void print(std::string_view format, Values... values) {
    const double list[] = {static_cast<double>(values)..., 0.0};
    append_format(held_, format, list, sizeof...(values));
    if (held_.size() >= kHoldLimit) {
      drain();
    }
  }

  // Reads one answer (see read_number), writing out everything printed first
  // whenever it has to wait for the input. Unreadable text is dropped with
  // the rest of its line, or it would answer every later question. Throws
  // StreamError when the input cannot be read, or the output has failed.
  Answer read(double* value);

  // Writes out everything printed and flushes the output stream.
  void flush();

  // Writes out everything printed, then waits for the pause, so that the
  // text appears in stages. With a zero pause, only counts.
  void pause();

  // How many pauses there have been.
  int pauses() const { return pauses_; }

 private:
  static constexpr std::size_t kHoldLimit = 16384;

  // Hands the held text to the output stream without flushing it.
  void drain();
  [[noreturn]] void output_failed();

  std::istream& in_;
  std::ostream& out_;
  std::chrono::milliseconds pause_;
  int pauses_ = 0;
  bool failed_ = false;
  std::string held_;
};

}  // namespace planner

#endif  // PLANNER_CONSOLE_CONSOLE_H_
