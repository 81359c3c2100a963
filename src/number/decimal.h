// Typed decimal numbers: the grammar of an answer, and the exact conversion
// of what it read to single precision.
#ifndef PLANNER_NUMBER_DECIMAL_H_
#define PLANNER_NUMBER_DECIMAL_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "number/single.h"

namespace planner {

// The longest answer taken: the scanner stops after this many characters,
// and what follows is left for the next answer.
inline constexpr std::size_t kMaxAnswerLength = 32;

// A number as typed, taken apart: its value is ±digits × 10^exponent.
struct Decimal {
  bool negative = false;
  bool has_digit = false;  // any digit at all, zeros included
  // The significant digits, 0 to 9, from the first that is not zero, and
  // the power of ten of the last one.
  std::array<std::uint8_t, kMaxAnswerLength> digits{};
  int count = 0;
  int exponent = 0;
  // The same digits as one integer, exact while there are at most 19.
  std::uint64_t significand = 0;
};

// Reads a number one character at a time, filling a Decimal as it goes. The
// grammar: an optional sign, digits with at most one point (a number may
// begin or end with it), and after at least one digit an optional exponent
// (e or E, an optional sign, digits); at most kMaxAnswerLength characters.
class DecimalScanner {
 public:
  // Takes `c` if it continues the number and returns true; returns false,
  // taking nothing, if it cannot or if kMaxAnswerLength characters have
  // been taken. Inline for the digits of the number itself, most of what an
  // answer is.
  bool take(char c) {
    const auto digit = static_cast<unsigned>(static_cast<unsigned char>(c) - '0');
    if (digit > 9 || state_ > State::kFraction || length_ == kMaxAnswerLength) {
      return take_other(c);
    }
    const bool after_point = state_ == State::kPoint || state_ == State::kFraction;
    take_digit(digit, after_point);
    state_ = after_point ? State::kFraction : State::kWhole;
    ++length_;
    return true;
  }

  // Whether no character has been taken: the text does not begin a number.
  bool empty() const { return length_ == 0; }

  // The number taken so far. A sign or a point without any digit is +0;
  // zero digits after a minus sign are -0; an exponent without digits
  // counts as none.
  Decimal decimal() const {
    Decimal number = number_;
    number.exponent += exponent_negative_ ? -exponent_ : exponent_;
    return number;
  }

 private:
  // How far the number has got after the characters taken so far. A digit
  // of the number itself can follow the states up to kFraction.
  enum class State {
    kStart,
    kSign,            // a sign, no digit yet
    kPoint,           // a point (after an optional sign), no digit yet
    kWhole,           // digits before any point
    kFraction,        // at least one digit and a point
    kExponent,        // the exponent letter
    kExponentSign,    // the exponent's sign
    kExponentDigits,  // digits of the exponent
  };

  // take for every character but a digit of the number itself.
  inline bool take_other(char c);

  void take_digit(unsigned digit, bool after_point) {
    number_.has_digit = true;
    number_.exponent -= after_point ? 1 : 0;
    if (number_.count > 0 || digit != 0) {
      number_.digits[number_.count++] = static_cast<std::uint8_t>(digit);
      // Past 19 digits it wraps, and is not used.
      number_.significand = number_.significand * 10 + digit;
    }
  }

  State state_ = State::kStart;
  std::size_t length_ = 0;
  Decimal number_;
  bool exponent_negative_ = false;
  int exponent_ = 0;  // the typed exponent's magnitude, saturated
};

namespace detail {

// Exponents beyond this are all far outside the single range.
inline constexpr int kMaxExponent = 100000;

inline bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

inline bool is_sign(char c) {
  return c == '+' || c == '-';
}

inline bool is_exponent(char c) {
  return c == 'e' || c == 'E';
}

}  // namespace detail

// Inline with take: a number is scanned in one function.
inline bool DecimalScanner::take_other(char c) {
  if (length_ == kMaxAnswerLength) {
    return false;
  }
  switch (state_) {
    case State::kStart:
      if (detail::is_sign(c)) {
        number_.negative = c == '-';
        state_ = State::kSign;
        break;
      }
      [[fallthrough]];
    case State::kSign:
      if (c == '.') {
        state_ = State::kPoint;
        break;
      }
      [[fallthrough]];
    case State::kPoint:
      if (!detail::is_digit(c)) {
        return false;
      }
      take_digit(static_cast<unsigned>(c - '0'), state_ == State::kPoint);
      state_ = state_ == State::kPoint ? State::kFraction : State::kWhole;
      break;
    case State::kWhole:
      if (c == '.') {
        state_ = State::kFraction;
        break;
      }
      [[fallthrough]];
    case State::kFraction:
      if (detail::is_exponent(c)) {
        state_ = State::kExponent;
        break;
      }
      if (!detail::is_digit(c)) {
        return false;
      }
      take_digit(static_cast<unsigned>(c - '0'), state_ == State::kFraction);
      break;
    case State::kExponent:
      if (detail::is_sign(c)) {
        exponent_negative_ = c == '-';
        state_ = State::kExponentSign;
        break;
      }
      [[fallthrough]];
    case State::kExponentSign:
    case State::kExponentDigits:
      if (!detail::is_digit(c)) {
        return false;
      }
      exponent_ = exponent_ * 10 + (c - '0');
      if (exponent_ > detail::kMaxExponent) {
        exponent_ = detail::kMaxExponent;
      }
      state_ = State::kExponentDigits;
      break;
  }
  ++length_;
  return true;
}

namespace detail {

// decimal_to_single for every number, worked out on integers from the digits
// alone, so that the result is the same whatever the C library, the locale
// or the rounding mode.
float decimal_to_single_exactly(const Decimal& number);

// The quick conversion takes numbers of up to kMaxQuickDigits significant
// digits, trailing zeros included, with at most kMaxQuickDecimals of them
// after the point.
inline constexpr int kMaxQuickDigits = 15;
inline constexpr int kMaxQuickDecimals = 6;
inline constexpr double kPowersOfTen[] = {1,   1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                          1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

}  // namespace detail

// Returns the single-precision value of `number` rounded toward zero: of the
// same sign, the largest magnitude not above the exact decimal value. Values
// beyond the single range give the largest finite single of their sign,
// values below the smallest one a zero of their sign.
//
// An answer as people type them, N × 10^-k with N of at most 15 digits and
// k up to 6, is one division in double and a narrowing: the quotient is N /
// 10^k within half a unit of its last place, 2^-53 of it, while a single
// that is not N / 10^k itself lies further from it, by at least
// 1 / (10^k 2^25) of it (N 2^f - M 10^k is a whole number for the single
// M / 2^f, M below 2^24) or, for a whole single, by 10^-k, which is more
// than 10^15 × 2^-53 / 10^k. No single lies between the two: narrowed
// toward zero, both give the same. Whole numbers of up to 15 digits are
// exact doubles. Every other number is worked out exactly, on integers.
inline float decimal_to_single(const Decimal& number) {
  const int exponent = number.exponent;
  if (number.count == 0 || number.count > detail::kMaxQuickDigits ||
      exponent < -detail::kMaxQuickDecimals || exponent > detail::kMaxQuickDigits - number.count) {
    return detail::decimal_to_single_exactly(number);
  }
  double value = static_cast<double>(number.significand);
  if (exponent < 0) {
    value /= detail::kPowersOfTen[-exponent];
  } else {
    value *= detail::kPowersOfTen[exponent];
  }
  const float magnitude = narrow(value);
  return number.negative ? -magnitude : magnitude;
}

// The value, as above, of the number that begins `text`, scanned as an
// answer is: the scanner stops where the number ends, after at most
// kMaxAnswerLength characters, and the rest of `text` is ignored. For the
// tests, which write their decimals as text.
float decimal_to_single_for_testing(std::string_view text);

}  // namespace planner

#endif  // PLANNER_NUMBER_DECIMAL_H_
