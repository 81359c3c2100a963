#include "number/format.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "number/wide.h"

namespace planner {

namespace {

constexpr int kMaxPrecision = 100;
constexpr int kMaxWidth = 1000;
constexpr int kDefaultPrecision = 6;
// Room for the 309 digits of the largest double, a sign, a point and the
// decimals, and in front of them for the blanks of the widest field.
constexpr std::size_t kDigitsRoom = 320 + kMaxPrecision;
constexpr std::size_t kFieldRoom = kMaxWidth + kDigitsRoom;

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
bool round_scaled(double magnitude, int precision, std::uint64_t* rounded) {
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
    const std::uint64_t free_bits = (std::uint64_t{1} << kBitsOfFivePower[precision]) - 1;
    if (exponent == 0 || (bits & free_bits) != 0) {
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
int parse_count(std::string_view text, std::size_t* at, int largest) {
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

// Writes `number` in decimal, with at least `least` digits (leading zeros),
// so that it ends just before `end`; returns where it begins. Two digits at
// a time: the table rows are mostly numbers of four to seven digits.
char* write_digits(std::uint64_t number, char* end, int least) {
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  char* begin = end;
  while (number >= 100) {
    const std::size_t pair = static_cast<std::size_t>(number % 100) * 2;
    number /= 100;
    *--begin = kPairs[pair + 1];
    *--begin = kPairs[pair];
  }
  if (number >= 10) {
    const std::size_t pair = static_cast<std::size_t>(number) * 2;
    *--begin = kPairs[pair + 1];
    *--begin = kPairs[pair];
  } else {
    *--begin = static_cast<char>('0' + number);
  }
  while (end - begin < least) {
    *--begin = '0';
  }
  return begin;
}

// Every value exactly: |value| is m × 2^e with m below 2^53, and the digits
// printed are m × 10^precision × 2^e rounded to an integer, ties to even,
// with the point `precision` digits from the right. The largest product,
// 2^53 × 10^100 × 2^971, needs 1410 bits.
using Exact = Wide<45>;

constexpr std::uint64_t kFractionMask = (std::uint64_t{1} << 52) - 1;
constexpr std::uint64_t kExponentField = 0x7ff;
constexpr int kExponentBias = 1075;  // a normal double is (2^52 + fraction) × 2^(field - 1075)
constexpr std::uint32_t kBillion = 1000000000;

// Writes `text` so that it ends just before `end`; returns where it begins.
char* write_text(std::string_view text, char* end) {
  char* begin = end - text.size();
  std::copy(text.begin(), text.end(), begin);
  return begin;
}

// Writes `value` (finite or not) as "%.Pf" prints it, ending just before
// `end`; returns where it begins.
char* write_exact(double value, int precision, char* end) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  const std::uint64_t field = (bits >> 52) & kExponentField;
  char* begin = end;
  if (field == kExponentField) {
    begin = write_text((bits & kFractionMask) != 0 ? "nan" : "inf", end);
  } else {
    std::uint64_t significand = bits & kFractionMask;
    int exponent = 1 - kExponentBias;
    if (field != 0) {
      significand |= kFractionMask + 1;
      exponent = static_cast<int>(field) - kExponentBias;
    }
    Exact scaled(significand);
    scaled.multiply_power_of_10(precision);
    if (exponent >= 0) {
      scaled.shift_left(exponent);
    } else {
      const int shift = -exponent;
      const bool up = scaled.bit(shift - 1) && (scaled.any_below(shift - 1) || scaled.bit(shift));
      scaled.shift_right(shift);
      if (up) {
        scaled.increment();
      }
    }
    // The digits, nine at a time from the lowest; then the point.
    char digits[kDigitsRoom];
    char* const digits_end = digits + sizeof digits;
    char* first = digits_end;
    do {
      const std::uint32_t chunk = scaled.divide(kBillion);
      first = write_digits(chunk, first, scaled.is_zero() ? 1 : 9);
    } while (!scaled.is_zero());
    while (digits_end - first < precision + 1) {
      *--first = '0';
    }
    const std::string_view all(first, static_cast<std::size_t>(digits_end - first));
    const std::size_t whole = all.size() - static_cast<std::size_t>(precision);
    if (precision > 0) {
      begin = write_text(all.substr(whole), begin);
      *--begin = '.';
    }
    begin = write_text(all.substr(0, whole), begin);
  }
  if ((bits >> 63) != 0) {
    *--begin = '-';
  }
  return begin;
}

// Formats `value` as "%W.Pf" does (see append_fixed) inside `field` and
// returns the text; `precision` is within 0..100, `width` within 0..1000.
std::string_view format_fixed(char (&field)[kFieldRoom], double value, int width, int precision) {
  char* const end = field + kFieldRoom;
  char* begin = end;
  std::uint64_t scaled = 0;
  if (round_scaled(std::fabs(value), precision, &scaled)) {
    if (precision > 0) {
      const auto unit = static_cast<std::uint64_t>(kPowersOfTen[precision]);
      begin = write_digits(scaled % unit, begin, precision);
      *--begin = '.';
      scaled /= unit;
    }
    begin = write_digits(scaled, begin, 1);
    if (std::signbit(value)) {
      *--begin = '-';
    }
  } else {
    begin = write_exact(value, precision, end);
  }
  while (end - begin < width) {
    *--begin = ' ';
  }
  return {begin, static_cast<std::size_t>(end - begin)};
}

// Gathers the pieces of one formatted text, so that the string grows once
// for the whole text, not once a piece.
class Batch {
 public:
  explicit Batch(std::string& out) : out_(out) {}
  Batch(const Batch&) = delete;
  Batch& operator=(const Batch&) = delete;
  ~Batch() { out_.append(data_, size_); }

  void add(char c) {
    if (size_ == sizeof data_) {
      spill();
    }
    data_[size_++] = c;
  }

  void add(std::string_view piece) {
    if (piece.size() > sizeof data_ - size_) {
      spill();
      if (piece.size() > sizeof data_) {
        out_.append(piece);
        return;
      }
    }
    for (const char c : piece) {
      data_[size_++] = c;
    }
  }

 private:
  void spill() {
    out_.append(data_, size_);
    size_ = 0;
  }

  std::string& out_;
  char data_[256];
  std::size_t size_ = 0;
};

}  // namespace

void append_fixed(std::string& out, double value, int width, int precision) {
  if (precision > kMaxPrecision) {
    precision = kMaxPrecision;
  }
  if (precision < 0) {
    precision = 0;
  }
  char field[kFieldRoom];
  const std::string_view text = format_fixed(field, value, std::min(width, kMaxWidth), precision);
  if (width > 0 && text.size() < static_cast<std::size_t>(width)) {
    out.append(static_cast<std::size_t>(width) - text.size(), ' ');  // wider than any format's
  }
  out.append(text);
}

void append_format(std::string& out, std::string_view format, const double* values,
                   std::size_t count) {
  Batch text(out);
  std::size_t used = 0;
  std::size_t at = 0;
  while (at < format.size()) {
    if (format[at] != '%') {
      text.add(format[at++]);
      continue;
    }
    const std::size_t percent = at++;
    if (at < format.size() && format[at] == '%') {
      text.add('%');
      ++at;
      continue;
    }
    const int width = parse_count(format, &at, kMaxWidth);
    int precision = kDefaultPrecision;
    if (at < format.size() && format[at] == '.') {
      ++at;
      precision = parse_count(format, &at, kMaxPrecision);
    }
    if (at < format.size() && format[at] == 'f') {
      ++at;
      if (used < count) {
        char field[kFieldRoom];
        text.add(format_fixed(field, values[used++], width, precision));
      }
    } else {
      text.add(format.substr(percent, at - percent));
    }
  }
}

}  // namespace planner
