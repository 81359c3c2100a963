#include "number/format.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "number/wide.h"

namespace planner {

namespace {

// Room for the 309 digits of the largest double, a sign, a point and the
// decimals.
constexpr std::size_t kDigitsRoom = 320 + kMaxPrecision;

// The quick path takes the precisions up to this one.
constexpr int kQuickPrecision = 4;
constexpr double kScales[] = {1, 10, 100, 1000, 10000};
constexpr std::uint32_t kUnits[] = {1, 10, 100, 1000, 10000};
// Multiplying by 10^p multiplies by 2^p (exact) and by 5^p, which needs this
// many bits: the low bits that must be free in a double's significand for the
// product to stay exact.
constexpr int kBitsOfFivePower[] = {0, 3, 5, 7, 10};
// Below this a double's integer and fraction parts are both exact doubles.
constexpr double kExactIntegers = 4503599627370496.0;  // 2^52
// A rounded value of k digits or fewer is below kFitting[k]; with no digit
// nothing fits. From 16 digits on everything below 2^52 fits.
constexpr std::uint64_t kFitting[] = {
    0,
    10,
    100,
    1000,
    10000,
    100000,
    1000000,
    10000000,
    100000000,
    1000000000,
    10000000000,
    100000000000,
    1000000000000,
    10000000000000,
    100000000000000,
    1000000000000000,
    10000000000000000,
};
constexpr std::uint32_t kTenThousand = 10000;
constexpr std::uint32_t kHundredMillion = 100000000;

constexpr char kBlanks[kBlock + 1] = "                ";
constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes the two digits of `pair`, below 100, at `at`.
[[gnu::always_inline]] inline void write_pair(char* at, std::uint32_t pair) {
  std::memcpy(at, kPairs + pair * 2, 2);
}

// Writes the four digits of `four`, below 10000, leading zeros included, at `at`.
[[gnu::always_inline]] inline void write_four(char* at, std::uint32_t four) {
  const std::uint32_t high = four / 100;
  write_pair(at, high);
  write_pair(at + 2, four - high * 100);
}

// Writes `number` in decimal so that it ends just before `end`; returns
// where it begins. Four digits at a time, in 32 bits wherever it fits: wasm
// has no quick 64-bit division.
[[gnu::always_inline]] inline char* write_whole(char* end, std::uint64_t number) {
  while (number >= kHundredMillion) {
    const auto low = static_cast<std::uint32_t>(number % kHundredMillion);
    number /= kHundredMillion;
    write_four(end - 4, low % kTenThousand);
    write_four(end - 8, low / kTenThousand);
    end -= 8;
  }
  auto rest = static_cast<std::uint32_t>(number);
  if (rest >= kTenThousand) {
    const std::uint32_t high = rest / kTenThousand;
    write_four(end - 4, rest - high * kTenThousand);
    end -= 4;
    rest = high;
  }
  if (rest >= 100) {
    const std::uint32_t high = rest / 100;
    write_pair(end - 2, rest - high * 100);
    end -= 2;
    rest = high;
  }
  if (rest >= 10) {
    write_pair(end - 2, rest);
    return end - 2;
  }
  end[-1] = static_cast<char>('0' + rest);
  return end - 1;
}

// Writes the `count` lowest digits of `number`, leading zeros included, so
// that they end just before `end`.
[[gnu::always_inline]] inline void write_padded(char* end, std::uint32_t number, int count) {
  for (; count >= 2; count -= 2) {
    end -= 2;
    write_pair(end, number % 100);
    number /= 100;
  }
  if (count == 1) {
    end[-1] = static_cast<char>('0' + number);
  }
}

// Writes `number` in decimal, one digit at a time, so that it ends just
// before `end`; returns where it begins.
char* write_digits(char* end, std::uint32_t number) {
  do {
    *--end = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number != 0);
  return end;
}

// Writes the `size` bytes at `text` so that they end just before `end`;
// returns where they begin.
char* write_text(char* end, const char* text, std::size_t size) {
  char* begin = end - size;
  std::memcpy(begin, text, size);
  return begin;
}

// Every value exactly: |value| is m × 2^e with m below 2^53, and the digits
// printed are m × 10^precision × 2^e rounded to an integer, ties to even,
// with the point `precision` digits from the right. The largest product,
// 2^53 × 10^100 × 2^971, needs 1410 bits.
using PrintedDigits = Wide<45>;

constexpr std::uint64_t kDoubleFractionMask = (std::uint64_t{1} << 52) - 1;
constexpr std::uint64_t kDoubleExponentField = 0x7ff;
constexpr int kDoubleExponentOffset =
    1075;  // a normal double is (2^52 + fraction) × 2^(field - 1075)
constexpr int kBillionDigits = 9;

// Writes `value` (finite or not) as "%.Pf" prints it, ending just before
// `end`; returns where it begins.
char* write_exact(char* end, double value, int precision) noexcept {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  const std::uint64_t field = (bits >> 52) & kDoubleExponentField;
  char* begin = end;
  if (field == kDoubleExponentField) {
    begin = write_text(end, (bits & kDoubleFractionMask) != 0 ? "nan" : "inf", 3);
  } else {
    std::uint64_t significand = bits & kDoubleFractionMask;
    int exponent = 1 - kDoubleExponentOffset;
    if (field != 0) {
      significand |= kDoubleFractionMask + 1;
      exponent = static_cast<int>(field) - kDoubleExponentOffset;
    }
    PrintedDigits scaled(significand);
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
      if (scaled.is_zero()) {
        first = write_digits(first, chunk);
      } else {
        write_padded(first, chunk, kBillionDigits);
        first -= kBillionDigits;
      }
    } while (!scaled.is_zero());
    while (digits_end - first < precision + 1) {
      *--first = '0';
    }
    const auto size = static_cast<std::size_t>(digits_end - first);
    const std::size_t whole = size - static_cast<std::size_t>(precision);
    if (precision > 0) {
      begin = write_text(begin, first + whole, size - whole);
      *--begin = '.';
    }
    begin = write_text(begin, first, whole);
  }
  if ((bits >> 63) != 0) {
    *--begin = '-';
  }
  return begin;
}

// write_field for the values off the quick path, exactly; right-aligned in
// `width` with blanks one at a time, since it seldom runs.
char* write_wide(char* out, double value, int width, int precision) noexcept {
  char text[kDigitsRoom];
  char* const end = text + sizeof text;
  const char* const begin = write_exact(end, value, precision);
  const auto size = static_cast<int>(end - begin);
  for (int blank = size; blank < width; ++blank) {
    *out++ = ' ';
  }
  std::memcpy(out, begin, static_cast<std::size_t>(size));
  return out + size;
}

// Whether magnitude × 10^kPrecision is exact in double: the low bits its
// product with 5^kPrecision needs are free, and it is no subnormal.
template <int kPrecision>
bool scales_exactly(double magnitude) {
  if constexpr (kPrecision == 0) {
    return true;
  } else {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &magnitude, sizeof bits);
    constexpr std::uint64_t kFree = (std::uint64_t{1} << kBitsOfFivePower[kPrecision]) - 1;
    return (bits & kFree) == 0 && ((bits >> 52) != 0 || bits == 0);
  }
}

// `scaled`, from 0 to below 2^52, rounded to an integer with ties to even,
// in any rounding mode: its whole part and the rest are exact.
std::uint64_t round_to_even(double scaled) {
  const auto whole = static_cast<std::uint64_t>(static_cast<std::int64_t>(scaled));
  const double rest = scaled - static_cast<double>(static_cast<std::int64_t>(whole));
  // Without branches: which way it goes depends on the digits.
  const auto up = static_cast<std::uint64_t>(rest > 0.5) |
                  (static_cast<std::uint64_t>(rest == 0.5) & whole & 1);
  return whole + up;
}

// The count of decimal digits of `number`, below 2^52.
int digit_count(std::uint64_t number) {
  int count = 1;
  while (count < 16 && number >= kFitting[count]) {
    ++count;
  }
  return count;
}

// Writes `value` at kPrecision, up to kQuickPrecision, as "%W.Pf" prints it
// at `out` (see Format); `out` has room for fixed_room(width, kPrecision)
// bytes. The values a table holds take the quick path: when |value| ×
// 10^kPrecision is exact in double and below 2^52, and the width is at most
// a block, the field is one block of blanks with the digits over its end.
// Anything else goes the wide way.
//
// This and the digit writers are always inline: in the loop over a
// format's pieces, one instance for each precision, the checks fold into
// constants, and a call would cost as much as a short field's digits.
template <int kPrecision>
[[gnu::always_inline]] inline char* write_quick(char* out, double value, int width) {
  // The point and the digits after it.
  constexpr int kDecimals = kPrecision > 0 ? 1 + kPrecision : 0;
  const double magnitude = std::fabs(value);
  const double scaled = magnitude * kScales[kPrecision];
  if (!(scaled < kExactIntegers) || width > static_cast<int>(kBlock) ||
      !scales_exactly<kPrecision>(magnitude)) {
    return write_wide(out, value, width, kPrecision);
  }
  const std::uint64_t rounded = round_to_even(scaled);
  const bool negative = std::signbit(value);
  const int room = width - (negative ? 1 : 0) - kDecimals;  // for the digits before the point
  // A value wider than its field is as wide as its text: it counts its digits.
  if (room <= 0 || rounded >= kFitting[room + kPrecision]) {
    width = width - room + digit_count(rounded / kUnits[kPrecision]);
  }
  std::memcpy(out, kBlanks, kBlock);
  char* const end = out + width;
  char* digits_end = end;
  std::uint64_t whole = rounded;
  if constexpr (kPrecision > 0) {
    constexpr std::uint32_t kUnit = kUnits[kPrecision];
    whole = rounded / kUnit;
    write_padded(end, static_cast<std::uint32_t>(rounded - whole * kUnit), kPrecision);
    digits_end -= kDecimals;
    *digits_end = '.';
  }
  char* const begin = write_whole(digits_end, whole);
  if (negative) {
    begin[-1] = '-';
  }
  return end;
}

// Writes `value` as "%W.Pf" prints it at `out` (see Format); `out` has room
// for fixed_room(width, precision) bytes.
[[gnu::always_inline]] inline char* write_field(char* out, double value, int width, int precision) {
  static_assert(kQuickPrecision == 4, "a case for every quick precision");
  // Most fields of a table are whole numbers: a branch that is taken is
  // cheaper than the jump through a table.
  if (precision == 0) {
    return write_quick<0>(out, value, width);
  }
  switch (precision) {
    case 1:
      return write_quick<1>(out, value, width);
    case 2:
      return write_quick<2>(out, value, width);
    case 3:
      return write_quick<3>(out, value, width);
    case 4:
      return write_quick<4>(out, value, width);
    default:
      return write_wide(out, value, width, precision);
  }
}

// Copies `size` bytes in whole blocks, one at least: most literal runs of a
// format are a blank or two. `from` and `to` have room for them.
char* copy_blocks(char* to, const char* from, std::size_t size) {
  std::memcpy(to, from, kBlock);
  for (std::size_t done = kBlock; done < size; done += kBlock) {
    std::memcpy(to + done, from + done, kBlock);
  }
  return to + size;
}

}  // namespace

namespace detail {

char* write_format(char* out, const char* literals, const FormatPiece* pieces,
                   std::size_t conversions, const double* values) noexcept {
  for (std::size_t i = 0; i < conversions; ++i) {
    const FormatPiece& piece = pieces[i];
    out = copy_blocks(out, literals + piece.literal_begin, piece.literal_size);
    out = write_field(out, values[i], piece.width, piece.precision);
  }
  const FormatPiece& last = pieces[conversions];
  return copy_blocks(out, literals + last.literal_begin, last.literal_size);
}

}  // namespace detail

char* detail::write_fixed(char* out, double value, int precision) noexcept {
  const detail::FormatPiece pieces[] = {
      {0, 0, 0, static_cast<std::int16_t>(std::clamp(precision, 0, kMaxPrecision))},
      {0, 0, 0, 0},
  };
  return detail::write_format(out, kBlanks, pieces, 1, &value);
}

void append_fixed_for_testing(std::string& out, double value, int width, int precision) {
  char field[kMaxFieldRoom];
  const auto size = static_cast<std::size_t>(detail::write_fixed(field, value, precision) - field);
  if (width > 0 && size < static_cast<std::size_t>(width)) {
    out.append(static_cast<std::size_t>(width) - size, ' ');
  }
  out.append(field, size);
}

}  // namespace planner
