// The console the program talks to: answers in, text out.
#ifndef PLANNER_CONSOLE_CONSOLE_H_
#define PLANNER_CONSOLE_CONSOLE_H_

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "base/compiler.h"
#include "number/decimal.h"
#include "number/format.h"
#include "platform/platform.h"
#include "platform/stream.h"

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
Answer read_number(Input& in, double* value);

// What the console read of an answer, for a report of it.
struct AnswerText {
  // Bytes of the number or of the text dropped that are kept.
  static constexpr std::size_t kKept = 256;

  // The text kept: the number, or the start of a long dropped line.
  std::string_view kept() const { return std::string_view(text, size < kKept ? size : kKept); }

  void add(char c) {
    if (size < kKept) {
      text[size] = c;
    }
    ++size;
  }

  char text[kKept];
  std::size_t size = 0;   // bytes of the number, or dropped, all of them
  std::string_view left;  // what is left of the line at hand; valid until the next read
};

// Text out and answers in, over streams passed in. Output is held in the
// console and written out whenever the program is about to wait: before a
// read has to wait for the input, and at every flush (a pause flushes
// first), so a prompt is visible while the user types. Answers already at
// hand are read without writing out, so scripted use writes its text in
// large pieces: as large as the hold.
//
// When the output cannot take the text, or the input cannot be read, the
// console throws StreamError; it then writes nothing more.
class Console {
 public:
  // What the console holds before it hands it on, when a person watches the
  // output: some eighteen cycles of a scripted run (a terminal shows it as
  // it comes, and a pause writes it out anyway).
  static constexpr std::size_t kWatchedHold = 65536;
  // When nobody watches, a file or a pipe takes it in fewer, larger writes:
  // about three hundred cycles.
  static constexpr std::size_t kUnwatchedHold = 1 << 20;

  // A console that holds up to `hold` bytes, at least kMaxFormatRoom; when
  // memory is too short for a hold larger than kWatchedHold, kWatchedHold.
  // Throws std::bad_alloc when it is too short for that too.
  Console(Input& in, Output& out, std::size_t hold = kWatchedHold);
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;
  ~Console();

  // Prints `format` with `values`, one for each of its conversions, each
  // widened to double:
  //
  //   constexpr Format<2> kMoney("%7.0f %7.0f ");
  //   console.print(kMoney, state.earnint, state.annualsav);
  //
  // Inline, with the format's own writing: a constant format is then written
  // by code made for it alone.
  template <std::size_t kConversions, typename... Values>
  PLANNER_INLINE void print(const Format<kConversions>& format, Values... values) {
    static_assert(sizeof...(Values) == kConversions, "one value for each conversion of the format");
    const double list[] = {static_cast<double>(values)...};
    char* const at = room_for(format.room());
    held_ = static_cast<std::size_t>(format.write(at, list) - hold_);
  }

  // Prints `format` with the kConversions values at `values`.
  template <std::size_t kConversions>
  PLANNER_INLINE void print(const Format<kConversions>& format,
                            const double (&values)[kConversions]) {
    char* const at = room_for(format.room());
    held_ = static_cast<std::size_t>(format.write(at, values) - hold_);
  }

  // Prints `format` with the kConversions values at `values`, and returns
  // the text printed, with starts[i] and ends[i] where the text of
  // conversion i starts and ends in it (see Format::write_marking). The
  // text stays there until the next print.
  template <std::size_t kConversions>
  PLANNER_INLINE std::string_view print_marking(const Format<kConversions>& format,
                                                const double (&values)[kConversions],
                                                const char** starts, const char** ends) {
    char* const at = room_for(format.room());
    const char* const end = format.write_marking(at, values, starts, ends);
    held_ = static_cast<std::size_t>(end - hold_);
    return std::string_view(at, static_cast<std::size_t>(end - at));
  }

  // Prints `text` as it stands, a '%' as any other character. Inline, so
  // that a constant text is copied by code made for its size.
  PLANNER_INLINE void print(std::string_view text) {
    if (PLANNER_UNLIKELY(text.size() > hold_size_ - held_)) {
      print_beyond_hold(text);
      return;
    }
    std::memcpy(hold_ + held_, text.data(), text.size());
    held_ += text.size();
  }

  // Reads one answer (see read_number), writing out everything printed first
  // whenever it has to wait for the input. Unreadable text is dropped with
  // the rest of its line, or it would answer every later question. With
  // `text`, also notes there the characters of the number or the text
  // dropped, and what is left of the line. Throws StreamError when the input
  // cannot be read, or the output has failed.
  Answer read(double* value);
  Answer read(double* value, AnswerText* text);

  // Writes out everything printed and flushes the output stream. Throws
  // StreamError when the output fails, or has failed.
  void flush();

  // The bytes printed so far, handed on or held.
  std::uint64_t printed() const { return handed_ + held_; }

 private:
  static_assert(kWatchedHold >= kMaxFormatRoom, "every format fits in an empty hold");

  // Where `size` bytes can be written in the hold, handing on what it holds
  // first when they would not fit.
  char* room_for(std::size_t size) {
    if (hold_size_ - held_ < size) {
      drain();
    }
    return hold_ + held_;
  }

  // Prints `text`, which does not fit in what is left of the hold.
  void print_beyond_hold(std::string_view text);

  // Console::read character by character, for what is not a plain answer
  // at hand; kNoting, with its `text`.
  template <bool kNoting>
  PLANNER_NOINLINE Answer read_answer(double* value, AnswerText* text);

  // Hands the held text to the output stream without flushing it.
  void drain();
  // Hands `size` bytes at `text` to the output stream.
  void hand_on(const char* text, std::size_t size);
  [[noreturn]] void output_failed();

  Input& in_;
  Output& out_;
  bool failed_ = false;
  // The hold is had from malloc, which says when it cannot be had.
  struct FreeHold {
    void operator()(char* hold) const { std::free(hold); }
  };

  // Where the console holds its text next: the output's own room, where
  // it has one, else the console's own hold.
  void hold_next() {
    char* const room = out_.room(hold_size_);
    hold_ = room != nullptr ? room : own_.get();
  }

  std::size_t hold_size_;
  std::unique_ptr<char[], FreeHold> own_;
  char* hold_ = nullptr;  // own_, or the room the output gave
  std::size_t held_ = 0;  // bytes of hold_ in use
  // Bytes handed to the output stream.
  std::uint64_t handed_ = 0;
};

}  // namespace planner

#endif  // PLANNER_CONSOLE_CONSOLE_H_
