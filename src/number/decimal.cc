#include "number/decimal.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <limits>

#include "number/single.h"
#include "number/wide.h"

namespace planner {
namespace {

// With n significant digits and decimal exponent e the value lies in
// [10^(n+e-1), 10^(n+e)): from n+e = 40 on it is above the largest single
// (3.4e38), and up to n+e = -45 below the smallest one (1.4e-45).
constexpr int kAboveRange = 39;
constexpr int kBelowRange = -45;
// Enough significant digits for a first guess far closer than a single's step.
constexpr int kGuessDigits = 19;
// Whole numbers of up to seven digits are below 2^24: every one is a single.
constexpr int kExactWholeDigits = 7;

constexpr std::uint32_t kMaxSingleBits = 0x7f7fffff;
constexpr std::uint32_t kSingleFractionBits = 23;
constexpr std::uint32_t kSingleFractionMask = (1u << kSingleFractionBits) - 1;
// A single with exponent field f > 0 is (2^23 + fraction) × 2^(f - 150); with
// f = 0 it is fraction × 2^-149.
constexpr int kSingleExponentOffset = 150;
constexpr int kSubnormalExponent = -149;

// Every comparison made below fits in 512 bits: at most about 2^390 (a
// 24-bit significand times 5^76 times 2^181).
using Comparand = Wide<16>;

// A double close to the value, within a few parts in 10^16.
double guess(const Decimal& number) {
  const int used = number.count < kGuessDigits ? number.count : kGuessDigits;
  std::uint64_t leading = 0;
  for (int i = 0; i < used; ++i) {
    leading = leading * 10 + number.digits[i];
  }
  int exponent = number.exponent + (number.count - used);
  double value = static_cast<double>(leading);
  for (; exponent > 0; --exponent) {
    value *= 10;
  }
  for (; exponent < 0; ++exponent) {
    value /= 10;
  }
  return value;
}

// Negative, zero or positive as the positive single with bit pattern `bits`
// is below, equal to or above the value `digits` × 10^`exponent`.
int compare_single(std::uint32_t bits, const Comparand& digits, int exponent) {
  if (bits == 0) {
    return -1;  // the value is not zero
  }
  const std::uint32_t field = bits >> kSingleFractionBits;
  std::uint32_t significand = bits & kSingleFractionMask;
  int power = kSubnormalExponent;
  if (field != 0) {
    significand |= 1u << kSingleFractionBits;
    power = static_cast<int>(field) - kSingleExponentOffset;
  }
  // significand × 2^power against digits × 5^exponent × 2^exponent.
  Comparand single(significand);
  Comparand value = digits;
  if (exponent >= 0) {
    value.multiply_power_of_5(exponent);
  } else {
    single.multiply_power_of_5(-exponent);
  }
  const int shift = power - exponent;
  if (shift >= 0) {
    single.shift_left(shift);
  } else {
    value.shift_left(-shift);
  }
  return compare(single, value);
}

float from_bits(std::uint32_t bits) {
  float value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

std::uint32_t to_bits(float value) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

}  // namespace

namespace detail {

float decimal_to_single_exactly(const Decimal& typed) {
  // Without its trailing zeros.
  Decimal number = typed;
  while (number.count > 0 && number.digits[number.count - 1] == 0) {
    --number.count;
    ++number.exponent;
  }
  float magnitude = 0;
  if (number.count == 0) {
    return number.negative && number.has_digit ? -0.0f : 0.0f;
  }
  if (number.exponent >= 0 && number.count + number.exponent <= kExactWholeDigits) {
    std::uint32_t whole = 0;
    for (int i = 0; i < number.count; ++i) {
      whole = whole * 10 + number.digits[i];
    }
    for (int i = 0; i < number.exponent; ++i) {
      whole *= 10;
    }
    magnitude = static_cast<float>(whole);
  } else if (number.count + number.exponent > kAboveRange) {
    magnitude = std::numeric_limits<float>::max();
  } else if (number.count + number.exponent > kBelowRange) {
    Comparand digits;
    for (int i = 0; i < number.count; ++i) {
      digits.multiply_add(10, number.digits[i]);
    }
    // Start next to the answer, then settle it exactly: the largest single
    // not above the value.
    std::uint32_t bits = to_bits(narrow(guess(number)));
    while (bits > 0 && compare_single(bits, digits, number.exponent) > 0) {
      --bits;
    }
    while (bits < kMaxSingleBits && compare_single(bits + 1, digits, number.exponent) <= 0) {
      ++bits;
    }
    magnitude = from_bits(bits);
  }
  return number.negative ? -magnitude : magnitude;
}

}  // namespace detail

float decimal_to_single_for_testing(std::string_view text) {
  DecimalScanner scanner;
  for (const char c : text) {
    if (!scanner.take(c)) {
      break;
    }
  }
  return decimal_to_single(scanner.decimal());
}

}  // namespace planner
