#include "number/format.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "base/compiler.h"
#include "number/wide.h"

namespace planner {

namespace {

// Room for the 309 digits of the largest double, a sign, a point and the
// decimals.
constexpr std::size_t kDigitsRoom = 320 + kMaxPrecision;

// A field of at most a block is written in it up to this precision.
constexpr int kMaxBlockPrecision = 4;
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
PLANNER_INLINE void write_pair(char* at, std::uint32_t pair) {
  std::memcpy(at, kPairs + pair * 2, 2);
}

// Writes the four digits of `four`, below 10000, leading zeros included, at `at`.
PLANNER_INLINE void write_four(char* at, std::uint32_t four) {
  const std::uint32_t high = four / 100;
  write_pair(at, high);
  write_pair(at + 2, four - high * 100);
}

// Writes `number` in decimal so that it ends just before `end`; returns
// where it begins. Four digits at a time, in 32 bits wherever it fits: wasm
// has no quick 64-bit division.
PLANNER_INLINE char* write_whole(char* end, std::uint64_t number) {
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
PLANNER_INLINE void write_padded(char* end, std::uint32_t number, int count) {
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

// A field of any other value or width, exactly; right-aligned in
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

// Whether magnitude × 10^precision, precision up to kMaxBlockPrecision, is
// exact in double: the low bits its product with 5^precision needs are
// free, and it is no subnormal.
bool scales_exactly(double magnitude, int precision) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &magnitude, sizeof bits);
  const std::uint64_t free = (std::uint64_t{1} << kBitsOfFivePower[precision]) - 1;
  return (bits & free) == 0 && ((bits >> 52) != 0 || bits == 0);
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

// Writes `value` at `precision`, up to kMaxBlockPrecision, as "%W.Pf" prints it
// at `out` (see Format); `out` has room for fixed_room(width, precision)
// bytes. The fields too wide or too long for a word, but of a value whose
// |value| × 10^precision is exact in double and below 2^52 in a width of
// at most a block, are one block of blanks with the digits over its end.
// Anything else goes the wide way.
char* write_in_block(char* out, double value, int width, int precision) {
  // The point and the digits after it.
  const int decimals = precision > 0 ? 1 + precision : 0;
  const double magnitude = std::fabs(value);
  const double scaled = magnitude * kScales[precision];
  if (!(scaled < kExactIntegers) || width > static_cast<int>(kBlock) ||
      !scales_exactly(magnitude, precision)) {
    return write_wide(out, value, width, precision);
  }
  const std::uint64_t rounded = round_to_even(scaled);
  const bool negative = std::signbit(value);
  const int room = width - (negative ? 1 : 0) - decimals;  // for the digits before the point
  // A value wider than its field is as wide as its text: it counts its digits.
  if (room <= 0 || rounded >= kFitting[room + precision]) {
    width = width - room + digit_count(rounded / kUnits[precision]);
  }
  std::memcpy(out, kBlanks, kBlock);
  char* const end = out + width;
  char* digits_end = end;
  std::uint64_t whole = rounded;
  if (precision > 0) {
    const std::uint32_t unit = kUnits[precision];
    whole = rounded / unit;
    write_padded(end, static_cast<std::uint32_t>(rounded - whole * unit), precision);
    digits_end -= decimals;
    *digits_end = '.';
  }
  char* const begin = write_whole(digits_end, whole);
  if (negative) {
    begin[-1] = '-';
  }
  return end;
}

}  // namespace

namespace detail {

#if defined(__EMSCRIPTEN__)
const FourDigitTexts kFourDigitTexts;
#else
constexpr FourDigitTexts kFourDigitTexts;
#endif

char* write_other_field(char* out, double value, int width, int precision) noexcept {
  // A value whose text fits a word is written from its quick text at the
  // widest, a negative one when that leaves a blank for the minus sign: the
  // field is as wide as the text, or blanks before it fill its width.
  std::uint64_t text = 0;
  const bool negative = std::signbit(value);
  if (precision <= kMaxQuickPrecision &&
      quick_text(negative ? -value : value, kMaxQuickWidth, precision, &text) &&
      (!negative || (text & 0xff) == ' ')) {
    int first_digit = __builtin_ctzll(text ^ kBlankWord) / 8;
    if (negative) {
      --first_digit;
      text ^= std::uint64_t{' ' ^ '-'} << (8 * first_digit);
    }
    const int size = kMaxQuickWidth - first_digit;
    if (width <= kMaxQuickWidth) {
      const int shown = std::max(width, size);
      store_word(out, text >> (8 * (kMaxQuickWidth - shown)));
      return out + shown;
    }
    for (int done = 0; done < width - kMaxQuickWidth; done += static_cast<int>(kBlock)) {
      std::memcpy(out + done, kBlanks, kBlock);
    }
    store_word(out + width - kMaxQuickWidth, text);
    return out + width;
  }
  if (precision <= kMaxBlockPrecision) {
    return write_in_block(out, value, width, precision);
  }
  return write_wide(out, value, width, precision);
}

}  // namespace detail

char* detail::write_fixed(char* out, double value, int precision) noexcept {
  return detail::write_other_field(out, value, 0, std::clamp(precision, 0, kMaxPrecision));
}

void append_fixed_for_testing(std::string& out, double value, int width, int precision) {
  // As a format's conversion prints it, quick or not, in a field no wider
  // than a format may ask for; the blanks beyond it are added here.
  const int field_width = std::clamp(width, 0, kMaxWidth);
  char field[fixed_room(kMaxWidth, kMaxPrecision)];
  const char* const end = detail::write_field(field, value, field_width,
                                              std::clamp(precision, 0, kMaxPrecision), nullptr, 0);
  const auto size = static_cast<std::size_t>(end - field);
  if (width > 0 && size < static_cast<std::size_t>(width)) {
    out.append(static_cast<std::size_t>(width) - size, ' ');
  }
  out.append(field, size);
}

}  // namespace planner
