#include "base/console.h"

#include <cfenv>
#include <cstdlib>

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

// How far a number has got, after the characters taken so far.
enum class Part {
  kStart,
  kSign,            // a sign, no digit yet
  kPoint,           // a point (after an optional sign), no digit yet
  kWhole,           // digits before any point
  kFraction,        // at least one digit and a point
  kExponent,        // the exponent letter
  kExponentSign,    // the exponent's sign
  kExponentDigits,  // digits of the exponent
};

// Moves `part` on by the character `c`; returns false, leaving `part` as it
// is, when `c` cannot continue the number.
bool advance(Part* part, int c) {
  switch (*part) {
    case Part::kStart:
      if (issign(c)) {
        *part = Part::kSign;
        return true;
      }
      [[fallthrough]];
    case Part::kSign:
      if (c == '.') {
        *part = Part::kPoint;
        return true;
      }
      [[fallthrough]];
    case Part::kPoint:
      if (isdigit(c)) {
        *part = *part == Part::kPoint ? Part::kFraction : Part::kWhole;
        return true;
      }
      return false;
    case Part::kWhole:
      if (c == '.') {
        *part = Part::kFraction;
        return true;
      }
      [[fallthrough]];
    case Part::kFraction:
      if (isexponent(c)) {
        *part = Part::kExponent;
        return true;
      }
      return isdigit(c);
    case Part::kExponent:
      if (issign(c)) {
        *part = Part::kExponentSign;
        return true;
      }
      [[fallthrough]];
    case Part::kExponentSign:
    case Part::kExponentDigits:
      if (isdigit(c)) {
        *part = Part::kExponentDigits;
        return true;
      }
      return false;
  }
  return false;
}

// The decimal value of a number's text rounded toward zero. The C library's
// conversion rounds in the current rounding mode, so every digit counts, not
// only the first seventeen.
double todouble(const char* text) {
  const int mode = std::fegetround();
  std::fesetround(FE_TOWARDZERO);
  const double value = std::strtod(text, nullptr);
  std::fesetround(mode);
  return value;
}

}  // namespace

Answer readnumber(std::streambuf& in, double* value) {
  int c = in.sgetc();
  while (c != Traits::eof() && iswhite(c)) {
    c = in.snextc();
  }
  if (c == Traits::eof()) {
    return Answer::kEnd;
  }
  char text[kMaxAnswerLength + 1];
  std::size_t length = 0;
  Part part = Part::kStart;
  while (length < kMaxAnswerLength && c != Traits::eof() && advance(&part, c)) {
    text[length++] = static_cast<char>(c);
    c = in.snextc();
  }
  if (length == 0) {
    // Unreadable text: drop its line, or it would answer every later question.
    while (c != Traits::eof() && c != '\n') {
      c = in.snextc();
    }
    if (c == '\n') {
      in.sbumpc();
    }
    return Answer::kNoNumber;
  }
  text[length] = '\0';
  *value = todouble(text);
  return Answer::kNumber;
}

Console::Console(std::istream& in, std::ostream& out, std::chrono::milliseconds pause)
    : in_(in), out_(out), pause_(pause) {}

Console::~Console() {
  flush();
}

Answer Console::read(double* value) {
  flush();
  std::streambuf* buffer = in_.rdbuf();
  if (buffer == nullptr) {
    return Answer::kEnd;
  }
  return readnumber(*buffer, value);
}

void Console::flush() {
  drain();
  out_.flush();
}

void Console::drain() {
  out_.write(held_.data(), static_cast<std::streamsize>(held_.size()));
  held_.clear();
}

}  // namespace planner
