#include "base/format.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace planner {

namespace {

constexpr int kMaxPrecision = 100;
constexpr int kMaxWidth = 1000;
constexpr int kDefaultPrecision = 6;
// Room for the 309 digits of the largest double, a sign, a point and the decimals.
constexpr std::size_t kBufferSize = 320 + kMaxPrecision;

constexpr double kPowersOfTen[] = {1, 10, 100, 1000, 10000};
// Multiplying by 10^p multiplies by 2^p (exact) and by 5^p, which needs this
// many bits: the low bits that must be free in a double's significand for the
// product to stay exact.
constexpr int kBitsOfFivePower[] = {0, 3, 5, 7, 10};
// Below this a double's integer and fraction parts are both exact doubles.
constexpr double kExactIntegers = 4503599627370496.0;  // 2^52

// The cheap path for the values a table holds: when |value| × 10^precision is
// exact in double and small, stores it rounded to an integer (ties to even)
// in `rounded` and returns true. Otherwise returns false.
bool roundscaled(double magnitude, int precision, std::uint64_t* rounded) {
  if (precision >= static_cast<int>(std::size(kPowersOfTen))) {
    return false;
  }
  const double scaled = magnitude * kPowersOfTen[precision];
  if (!(scaled < kExactIntegers)) {
    return false;
  }
  if (precision > 0 && magnitude != 0) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &magnitude, sizeof bits);
    const std::uint64_t exponent = bits >> 52;
    const std::uint64_t freebits = (std::uint64_t{1} << kBitsOfFivePower[precision]) - 1;
    if (exponent == 0 || (bits & freebits) != 0) {
      return false;
    }
  }
  std::uint64_t whole = static_cast<std::uint64_t>(scaled);
  const double rest = scaled - static_cast<double>(whole);
  if (rest > 0.5 || (rest == 0.5 && (whole & 1) != 0)) {
    ++whole;
  }
  *rounded = whole;
  return true;
}

// Parses a decimal count at `at`, leaving `at` after it; large counts saturate.
int parsecount(std::string_view text, std::size_t* at, int largest) {
  int count = 0;
  while (*at < text.size() && text[*at] >= '0' && text[*at] <= '9') {
    count = count * 10 + (text[*at] - '0');
    if (count > largest) {
      count = largest;
    }
    ++*at;
  }
  return count;
}

}  // namespace

void appendfixed(std::string& out, double value, int width, int precision) {
  if (precision > kMaxPrecision) {
    precision = kMaxPrecision;
  }
  if (precision < 0) {
    precision = 0;
  }
  char buffer[kBufferSize];
  char* begin = buffer;
  char* end = buffer + kBufferSize;
  std::uint64_t scaled = 0;
  if (roundscaled(std::fabs(value), precision, &scaled)) {
    begin = end;
    for (int i = 0; i < precision; ++i) {
      *--begin = static_cast<char>('0' + scaled % 10);
      scaled /= 10;
    }
    if (precision > 0) {
      *--begin = '.';
    }
    do {
      *--begin = static_cast<char>('0' + scaled % 10);
      scaled /= 10;
    } while (scaled != 0);
    if (std::signbit(value)) {
      *--begin = '-';
    }
  } else {
    end = std::to_chars(buffer, end, value, std::chars_format::fixed, precision).ptr;
  }
  const std::size_t length = static_cast<std::size_t>(end - begin);
  if (width > 0 && length < static_cast<std::size_t>(width)) {
    out.append(static_cast<std::size_t>(width) - length, ' ');
  }
  out.append(begin, length);
}

void appendformat(std::string& out, std::string_view format, const double* values,
                  std::size_t count) {
  std::size_t used = 0;
  std::size_t at = 0;
  while (at < format.size()) {
    const std::size_t percent = format.find('%', at);
    if (percent == std::string_view::npos) {
      out.append(format.substr(at));
      return;
    }
    out.append(format.substr(at, percent - at));
    at = percent + 1;
    if (at < format.size() && format[at] == '%') {
      out.push_back('%');
      ++at;
      continue;
    }
    const int width = parsecount(format, &at, kMaxWidth);
    int precision = kDefaultPrecision;
    if (at < format.size() && format[at] == '.') {
      ++at;
      precision = parsecount(format, &at, kMaxPrecision);
    }
    if (at < format.size() && format[at] == 'f') {
      ++at;
      if (used < count) {
        appendfixed(out, values[used++], width, precision);
      }
    } else {
      out.append(format.substr(percent, at - percent));
    }
  }
}

}  // namespace planner
