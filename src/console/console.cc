#include "console/console.h"

#include "number/decimal.h"

namespace planner {

namespace {

using Traits = std::streambuf::traits_type;

bool iswhite(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool isdigit(int c) {
  return c >= '0' && c <= '9';
}

bool issign(int c) {
  return c == '+' || c == '-';
}

bool isexponent(int c) {
  return c == 'e' || c == 'E';
}

// The state of a number being read: how far it has got after the
// characters taken so far.
enum class NumberState {
  kStart,
  kSign,            // a sign, no digit yet
  kPoint,           // a point (after an optional sign), no digit yet
  kWhole,           // digits before any point
  kFraction,        // at least one digit and a point
  kExponent,        // the exponent letter
  kExponentSign,    // the exponent's sign
  kExponentDigits,  // digits of the exponent
};

// Extends the number in `state` by the character `c`; returns false, leaving
// `state` as it is, when `c` cannot continue the number.
bool extend(NumberState* state, int c) {
  switch (*state) {
    case NumberState::kStart:
      if (issign(c)) {
        *state = NumberState::kSign;
        return true;
      }
      [[fallthrough]];
    case NumberState::kSign:
      if (c == '.') {
        *state = NumberState::kPoint;
        return true;
      }
      [[fallthrough]];
    case NumberState::kPoint:
      if (isdigit(c)) {
        *state = *state == NumberState::kPoint ? NumberState::kFraction : NumberState::kWhole;
        return true;
      }
      return false;
    case NumberState::kWhole:
      if (c == '.') {
        *state = NumberState::kFraction;
        return true;
      }
      [[fallthrough]];
    case NumberState::kFraction:
      if (isexponent(c)) {
        *state = NumberState::kExponent;
        return true;
      }
      return isdigit(c);
    case NumberState::kExponent:
      if (issign(c)) {
        *state = NumberState::kExponentSign;
        return true;
      }
      [[fallthrough]];
    case NumberState::kExponentSign:
    case NumberState::kExponentDigits:
      if (isdigit(c)) {
        *state = NumberState::kExponentDigits;
        return true;
      }
      return false;
  }
  return false;
}

// The characters of the answers in a stream buffer. Before it waits for the
// system to deliver more, it has the console, if there is one, write out
// everything printed, so that a prompt is visible while the user types; as
// long as the answers are at hand, the text is held and written in large
// pieces.
class Characters {
 public:
  Characters(std::streambuf& in, Console* console) : in_(in), console_(console) {}

  int peek() {
    if (console_ != nullptr && in_.in_avail() <= 0) {
      console_->flush();
    }
    return in_.sgetc();
  }

  // Takes the character peeked at and peeks at the one after it.
  int next() {
    in_.sbumpc();
    return peek();
  }

 private:
  std::streambuf& in_;
  Console* console_;
};

Answer scan(Characters& in, double* value) {
  int c = in.peek();
  while (c != Traits::eof() && iswhite(c)) {
    c = in.next();
  }
  if (c == Traits::eof()) {
    return Answer::kEnd;
  }
  char text[kMaxAnswerLength];
  std::size_t length = 0;
  NumberState state = NumberState::kStart;
  while (length < kMaxAnswerLength && c != Traits::eof() && extend(&state, c)) {
    text[length++] = static_cast<char>(c);
    c = in.next();
  }
  if (length == 0) {
    return Answer::kNoNumber;
  }
  *value = decimaltosingle(std::string_view(text, length));
  return Answer::kNumber;
}

}  // namespace

Answer readnumber(std::streambuf& in, double* value) {
  Characters characters(in, nullptr);
  return scan(characters, value);
}

Console::Console(std::istream& in, std::ostream& out, std::chrono::milliseconds pause)
    : in_(in), out_(out), pause_(pause) {}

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

Answer Console::read(double* value) {
  if (failed_) {
    failwriting();
  }
  std::streambuf* buffer = in_.rdbuf();
  if (buffer == nullptr) {
    flush();
    return Answer::kEnd;
  }
  Characters characters(*buffer, this);
  const Answer answer = scan(characters, value);
  if (answer == Answer::kNoNumber) {
    int c = characters.peek();
    while (c != Traits::eof() && c != '\n') {
      c = characters.next();
    }
    if (c == '\n') {
      buffer->sbumpc();
    }
  }
  return answer;
}

void Console::flush() {
  drain();
  std::streambuf* buffer = out_.rdbuf();
  if (buffer == nullptr || buffer->pubsync() == -1) {
    failwriting();
  }
}

void Console::pause() {
  if (failed_) {
    failwriting();
  }
  if (pause_.count() > 0) {
    flush();
    platform::sleep(pause_);
  }
  ++pauses_;
}

void Console::drain() {
  if (held_.empty()) {
    return;
  }
  std::streambuf* buffer = out_.rdbuf();
  const auto size = static_cast<std::streamsize>(held_.size());
  try {
    if (buffer == nullptr || buffer->sputn(held_.data(), size) != size) {
      failwriting();
    }
  } catch (const StreamError&) {
    failed_ = true;
    throw;
  }
  held_.clear();
}

void Console::failwriting() {
  failed_ = true;
  // In the same words on every platform, whatever its C library calls it.
  throw StreamError("cannot write standard output: Input/output error");
}

}  // namespace planner
