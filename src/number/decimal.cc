#include "number/decimal.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <limits>

#include "number/single.h"
#include "number/wide.h"

namespace planner {
namespace {

// The console takes at most this many characters for one answer.
constexpr std::size_t kLongestText = 32;
// Exponents beyond this are all far outside the single range.
constexpr int kLargestExponent = 100000;
// With n significant digits and decimal exponent e the value lies in
// [10^(n+e-1), 10^(n+e)): from n+e = 40 on it is above the largest single
// (3.4e38), and up to n+e = -45 below the smallest one (1.4e-45).
constexpr int kAboveRange = 39;
constexpr int kBelowRange = -45;
// Enough significant digits for a first guess far closer than a single's step.
constexpr int kGuessDigits = 19;
// Whole numbers of up to seven digits are below 2^24: every one is a single.
constexpr int kExactWholeDigits = 7;

constexpr std::uint32_t kLargestSingleBits = 0x7f7fffff;
constexpr std::uint32_t kFractionBits = 23;
constexpr std::uint32_t kFractionMask = (1u << kFractionBits) - 1;
// A single with exponent field f > 0 is (2^23 + fraction) × 2^(f - 150); with
// f = 0 it is fraction × 2^-149.
constexpr int kExponentBias = 150;
constexpr int kSubnormalExponent = -149;

// Every comparison made below fits in 512 bits: at most about 2^390 (a
// 24-bit significand times 5^76 times 2^181).
using Exact = Wide<16>;

// A number's text taken apart: value = digits × 10^exponent.
struct Decimal {
  bool negative = false;
  bool anydigit = false;
  std::array<std::uint8_t, kLongestText> digits{};  // significant, no leading or trailing zeros
  int count = 0;
  int exponent = 0;
};

bool isdigit(char c) {
  return c >= '0' && c <= '9';
}

Decimal parse(std::string_view text) {
  Decimal number;
  std::size_t at = 0;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    number.negative = text[at] == '-';
    ++at;
  }
  bool afterpoint = false;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '.') {
      afterpoint = true;
      continue;
    }
    if (!isdigit(c)) {
      break;
    }
    number.anydigit = true;
    if (afterpoint) {
      --number.exponent;
    }
    if (number.count > 0 || c != '0') {
      number.digits[number.count++] = static_cast<std::uint8_t>(c - '0');
    }
  }
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
      negative = text[at] == '-';
      ++at;
    }
    int exponent = 0;
    for (; at < text.size() && isdigit(text[at]); ++at) {
      exponent = exponent * 10 + (text[at] - '0');
      if (exponent > kLargestExponent) {
        exponent = kLargestExponent;
      }
    }
    number.exponent += negative ? -exponent : exponent;
  }
  while (number.count > 0 && number.digits[number.count - 1] == 0) {
    --number.count;
    ++number.exponent;
  }
  return number;
}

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
int comparesingle(std::uint32_t bits, const Exact& digits, int exponent) {
  if (bits == 0) {
    return -1;  // the value is not zero
  }
  const std::uint32_t field = bits >> kFractionBits;
  std::uint32_t significand = bits & kFractionMask;
  int power = kSubnormalExponent;
  if (field != 0) {
    significand |= 1u << kFractionBits;
    power = static_cast<int>(field) - kExponentBias;
  }
  // significand × 2^power against digits × 5^exponent × 2^exponent.
  Exact single(significand);
  Exact value = digits;
  if (exponent >= 0) {
    value.multiplypowerof5(exponent);
  } else {
    single.multiplypowerof5(-exponent);
  }
  const int shift = power - exponent;
  if (shift >= 0) {
    single.shiftleft(shift);
  } else {
    value.shiftleft(-shift);
  }
  return compare(single, value);
}

float frombits(std::uint32_t bits) {
  float value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

std::uint32_t tobits(float value) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

}  // namespace

float decimaltosingle(std::string_view text) {
  const Decimal number = parse(text.substr(0, kLongestText));
  float magnitude = 0;
  if (number.count == 0) {
    return number.negative && number.anydigit ? -0.0f : 0.0f;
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
    Exact digits;
    for (int i = 0; i < number.count; ++i) {
      digits.multiplyadd(10, number.digits[i]);
    }
    // Start next to the answer, then settle it exactly: the largest single
    // not above the value.
    std::uint32_t bits = tobits(narrow(guess(number)));
    while (bits > 0 && comparesingle(bits, digits, number.exponent) > 0) {
      --bits;
    }
    while (bits < kLargestSingleBits && comparesingle(bits + 1, digits, number.exponent) <= 0) {
      ++bits;
    }
    magnitude = frombits(bits);
  }
  return number.negative ? -magnitude : magnitude;
}

}  // namespace planner
