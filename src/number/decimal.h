// Typed decimal numbers: the grammar of an answer, and the exact conversion
// of what it read to single precision.
#ifndef PLANNER_NUMBER_DECIMAL_H_
#define PLANNER_NUMBER_DECIMAL_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace planner {

// The longest answer taken: the scanner stops after this many characters,
// and what follows is left for the next answer.
inline constexpr std::size_t kMaxAnswerLength = 32;

// A number as typed, taken apart: its value is ±digits × 10^exponent.
struct Decimal {
  bool negative = false;
  bool has_digit = false;  // any digit at all, zeros included
  // The significant digits, 0 to 9, without leading or trailing zeros.
  std::array<std::uint8_t, kMaxAnswerLength> digits{};
  int count = 0;
  int exponent = 0;
};

// Reads a number one character at a time, filling a Decimal as it goes. The
// grammar: an optional sign, digits with at most one point (a number may
// begin or end with it), and after at least one digit an optional exponent
// (e or E, an optional sign, digits); at most kMaxAnswerLength characters.
class DecimalScanner {
 public:
  // Takes `c` if it continues the number and returns true; returns false,
  // taking nothing, if it cannot or if kMaxAnswerLength characters have
  // been taken.
  bool take(char c);

  // Whether no character has been taken: the text does not begin a number.
  bool empty() const { return length_ == 0; }

  // The number taken so far. A sign or a point without any digit is +0;
  // zero digits after a minus sign are -0; an exponent without digits
  // counts as none.
  Decimal decimal() const;

 private:
  // How far the number has got after the characters taken so far.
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

  void take_digit(char c, bool after_point);

  State state_ = State::kStart;
  std::size_t length_ = 0;
  Decimal number_;
  bool exponent_negative_ = false;
  int exponent_ = 0;  // the typed exponent's magnitude, saturated
};

// Returns the single-precision value of `number` rounded toward zero: of the
// same sign, the largest magnitude not above the exact decimal value. Values
// beyond the single range give the largest finite single of their sign,
// values below the smallest one a zero of their sign.
//
// The work is done on integers from the digits alone, so the result is the
// same whatever the C library, the locale or the rounding mode.
float decimal_to_single(const Decimal& number);

// The value, as above, of the number that begins `text`, scanned as an
// answer is: the scanner stops where the number ends, after at most
// kMaxAnswerLength characters, and the rest of `text` is ignored. For the
// tests, which write their decimals as text.
float decimal_to_single_for_testing(std::string_view text);

}  // namespace planner

#endif  // PLANNER_NUMBER_DECIMAL_H_
