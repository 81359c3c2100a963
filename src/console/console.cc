#include "console/console.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "base/compiler.h"
#include "number/decimal.h"
#include "platform/platform.h"

namespace planner {

namespace {

// A blank: a space, or one of \t \n \v \f \r, which follow each other.
bool is_white(int c) {
  static_assert('\n' == '\t' + 1 && '\v' == '\t' + 2 && '\f' == '\t' + 3 && '\r' == '\t' + 4);
  return c == ' ' || static_cast<unsigned>(c - '\t') <= '\r' - '\t';
}

// The characters of the answers in an input stream. Before it waits for
// the system to deliver more, it has the console, if there is one, write out
// everything printed, so that a prompt is visible while the user types; as
// long as the answers are at hand, the text is held and written in large
// pieces.
class Characters {
 public:
  Characters(Input& in, Console* console) : in_(in), console_(console) {}

  int peek() {
    if (console_ != nullptr && in_.at_hand() == 0) {
      console_->flush();
    }
    return in_.peek();
  }

  // Takes the character peeked at and peeks at the one after it.
  int next() {
    in_.take();
    return peek();
  }

 private:
  Input& in_;
  Console* console_;
};

// An answer as most are typed: blanks, then digits with at most one point
// and few enough of them for the quick conversion, then a blank, all of it
// at hand. Reads it straight from the bytes at hand into `value` and
// returns true; false, taking nothing, for anything else, which scan then
// reads character by character. Either way the value is the same.
PLANNER_INLINE bool scan_plain(Input& in, double* value) {
  const std::string_view bytes = in.bytes_at_hand();
  const char* const first = bytes.data();
  const char* const last = first + bytes.size();
  const char* at = first;
  while (at != last && is_white(static_cast<unsigned char>(*at))) {
    ++at;
  }
  const char* const begin = at;
  // The digits and the point, no further than the scanner would take them.
  const char* const limit =
      static_cast<std::size_t>(last - at) > kMaxAnswerLength ? at + kMaxAnswerLength : last;
  const auto digit = [](char c) {
    return static_cast<unsigned>(static_cast<unsigned char>(c) - '0');
  };
  std::uint64_t significand = 0;
  while (at != limit && digit(*at) <= 9) {
    significand = significand * 10 + digit(*at++);
  }
  const char* const point = at;
  int decimals = 0;
  if (at != limit && *at == '.') {
    ++at;
    while (at != limit && digit(*at) <= 9) {
      significand = significand * 10 + digit(*at++);
    }
    decimals = static_cast<int>(at - point - 1);
  }
  const auto length = static_cast<std::size_t>(at - begin);
  const auto digits = length - (at != point ? 1 : 0);  // leading zeros too
  // Ended by a blank the scanner stops at; at most 19 digits, so that the
  // significand is exact, and below 10^15, so that the quick conversion
  // takes it (it counts the digits from the first that is not zero).
  if (at == limit || length == kMaxAnswerLength || !is_white(static_cast<unsigned char>(*at)) ||
      digits == 0 || digits > 19 || significand >= 1000000000000000 ||
      decimals > detail::kMaxQuickDecimals) {
    return false;
  }
  // As decimal_to_single's quick conversion: the significand over a power
  // of ten, exact in double, then narrowed. It is zero or from 10^-6 to
  // below 10^15, within the normal singles, where keeping the leading bits
  // is the narrowing.
  double number = static_cast<double>(significand);
  if (decimals > 0) {
    number /= detail::kPowersOfTen[decimals];
  }
  *value = keep_single_bits(number);
  static_assert(detail::kMaxQuickDecimals < 38,
                "the smallest plain answer but zero, 10^-kMaxQuickDecimals, is a normal single");
  in.take(static_cast<std::size_t>(at - first));
  return true;
}

// Reads one answer from `in` character by character; kNoting, also notes
// its characters in `text`.
template <bool kNoting>
Answer scan(Characters& in, double* value, AnswerText* text) {
  int c = in.peek();
  while (c != Input::kEnd && is_white(c)) {
    c = in.next();
  }
  if (c == Input::kEnd) {
    return Answer::kEnd;
  }
  DecimalScanner scanner;
  while (c != Input::kEnd && scanner.take(static_cast<char>(c))) {
    if constexpr (kNoting) {
      text->add(static_cast<char>(c));
    }
    c = in.next();
  }
  if (scanner.empty()) {
    return Answer::kNoNumber;
  }
  *value = decimal_to_single(scanner.decimal());
  return Answer::kNumber;
}

}  // namespace

Answer read_number(Input& in, double* value) {
  if (scan_plain(in, value)) {
    return Answer::kNumber;
  }
  Characters characters(in, nullptr);
  return scan<false>(characters, value, nullptr);
}

Console::Console(Input& in, Output& out, std::size_t hold)
    : in_(in), out_(out), hold_size_(std::max(hold, kMaxFormatRoom)) {
  own_.reset(static_cast<char*>(std::malloc(hold_size_)));
  // A large hold only saves writes: without the memory for it, the program
  // runs all the same.
  if (!own_ && hold_size_ > kWatchedHold) {
    hold_size_ = kWatchedHold;
    own_.reset(static_cast<char*>(std::malloc(hold_size_)));
  }
  if (!own_) {
    throw std::bad_alloc();
  }
  hold_next();
}

Console::~Console() {
  // The end of a run flushes on its own and reports a failure; a destructor
  // can only try.
  if (!failed_) {
    try {
      flush();
    } catch (const StreamError&) {
    }
  }
}

void Console::print_beyond_hold(std::string_view text) {
  drain();
  if (text.size() > hold_size_) {
    hand_on(text.data(), text.size());
    return;
  }
  std::memcpy(hold_, text.data(), text.size());
  held_ = text.size();
}

Answer Console::read(double* value) {
  if (failed_) {
    output_failed();
  }
  if (scan_plain(in_, value)) {
    return Answer::kNumber;
  }
  return read_answer<false>(value, nullptr);
}

Answer Console::read(double* value, AnswerText* text) {
  return read_answer<true>(value, text);
}

template <bool kNoting>
Answer Console::read_answer(double* value, AnswerText* text) {
  if (failed_) {
    output_failed();
  }
  Characters characters(in_, this);
  const Answer answer = scan<kNoting>(characters, value, text);
  if (answer == Answer::kNoNumber) {
    int c = characters.peek();
    while (c != Input::kEnd && c != '\n') {
      if constexpr (kNoting) {
        text->add(static_cast<char>(c));
      }
      c = characters.next();
    }
    if (c == '\n') {
      in_.take();
    }
  }
  if constexpr (kNoting) {
    if (answer == Answer::kNumber) {
      const std::string_view rest = in_.bytes_at_hand();
      text->left = rest.substr(0, rest.find('\n'));
    }
  }
  return answer;
}

void Console::flush() {
  if (failed_) {
    output_failed();
  }
  drain();
  bool flushed = false;
  try {
    flushed = out_.flush();
  } catch (const StreamError&) {
    failed_ = true;
    throw;
  }
  if (!flushed) {
    output_failed();
  }
}

void Console::drain() {
  if (held_ > 0) {
    hand_on(hold_, held_);
    held_ = 0;
  }
}

void Console::hand_on(const char* text, std::size_t size) {
  std::size_t written = 0;
  try {
    written = out_.write(text, size);
  } catch (const StreamError&) {
    failed_ = true;
    throw;
  }
  if (written != size) {
    output_failed();
  }
  handed_ += size;
  // A write ends the room the output gave.
  hold_next();
}

void Console::output_failed() {
  failed_ = true;
  // In the same words on every platform, whatever its C library calls it.
  throw StreamError("cannot write standard output: Input/output error");
}

}  // namespace planner
