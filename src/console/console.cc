#include "console/console.h"

#include <cstring>

#include "number/decimal.h"
#include "platform/platform.h"

namespace planner {

namespace {

using Traits = std::streambuf::traits_type;

bool is_white(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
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
  while (c != Traits::eof() && is_white(c)) {
    c = in.next();
  }
  if (c == Traits::eof()) {
    return Answer::kEnd;
  }
  DecimalScanner scanner;
  while (c != Traits::eof() && scanner.take(Traits::to_char_type(c))) {
    c = in.next();
  }
  if (scanner.empty()) {
    return Answer::kNoNumber;
  }
  *value = decimal_to_single(scanner.decimal());
  return Answer::kNumber;
}

}  // namespace

Answer read_number(std::streambuf& in, double* value) {
  Characters characters(in, nullptr);
  return scan(characters, value);
}

Console::Console(std::istream& in, std::ostream& out, std::chrono::milliseconds pause)
    : in_(in), out_(out), pause_(pause), hold_(new char[kHoldSize]) {}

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

void Console::print(std::string_view text) {
  if (text.size() > kHoldSize - held_) {
    drain();
    if (text.size() > kHoldSize) {
      hand_on(text.data(), text.size());
      return;
    }
  }
  std::memcpy(hold_.get() + held_, text.data(), text.size());
  held_ += text.size();
}

Answer Console::read(double* value) {
  if (failed_) {
    output_failed();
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
    output_failed();
  }
}

void Console::pause() {
  if (failed_) {
    output_failed();
  }
  if (pause_.count() > 0) {
    flush();
    platform::sleep(pause_);
  }
  ++pauses_;
}

void Console::drain() {
  if (held_ > 0) {
    hand_on(hold_.get(), held_);
    held_ = 0;
  }
}

void Console::hand_on(const char* text, std::size_t size) {
  std::streambuf* buffer = out_.rdbuf();
  const auto count = static_cast<std::streamsize>(size);
  try {
    if (buffer == nullptr || buffer->sputn(text, count) != count) {
      output_failed();
    }
  } catch (const StreamError&) {
    failed_ = true;
    throw;
  }
}

void Console::output_failed() {
  failed_ = true;
  // In the same words on every platform, whatever its C library calls it.
  throw StreamError("cannot write standard output: Input/output error");
}

}  // namespace planner
