// Formatting of the program's output texts: every number exactly as "%W.Pf"
// prints it, and formats prepared once, so that printing a line only writes.
#ifndef PLANNER_NUMBER_FORMAT_H_
#define PLANNER_NUMBER_FORMAT_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "base/compiler.h"

namespace planner {

// The widest field and the most decimals a conversion may ask for.
inline constexpr int kMaxWidth = 1000;
inline constexpr int kMaxPrecision = 100;

// Blocks of this many bytes are written at once, whole: a field's blanks and
// a format's literal text. What they write past the end of a piece is
// overwritten by the next piece or lies beyond the end of the text.
inline constexpr std::size_t kBlock = 16;

// The most bytes a conversion at `width` and `precision` may write: the
// widest text of a double (a sign, its 309 digits, a point and the
// decimals) or the width, and a block beyond it.
constexpr std::size_t fixed_room(int width, int precision) {
  const int widest = 1 + 309 + 1 + precision;
  return static_cast<std::size_t>(width > widest ? width : widest) + kBlock;
}

// Appends `value` as "%W.Pf" prints it: fixed notation, at least one digit
// before the point, `precision` digits after it (no point at precision 0),
// rounded to nearest with ties to even, a minus sign whenever the sign bit
// is set (so -0.4 at precision 0 gives "-0"), right-aligned with blanks in
// at least `width` characters, any width. Precisions above kMaxPrecision are
// taken as kMaxPrecision, below 0 as 0. For the tests of the formatter,
// which hold it to the C library's printf at any width and precision; the
// program prints through Format.
void append_fixed_for_testing(std::string& out, double value, int width, int precision);

// The internals of Format, which the compiler must see to inline it.
namespace detail {

// One conversion of a prepared format and the literal text before it; the
// last piece of a format holds only the literal text after its last
// conversion.
struct FormatPiece {
  std::uint16_t literal_begin = 0;  // where the literal text starts in the format's literals
  std::uint16_t literal_size = 0;
  std::int16_t width = 0;
  std::int16_t precision = 0;
};

// The text of every whole number below 10000, right-aligned in four
// characters with blanks before it ("  42"), each as a word whose lowest
// byte is its first character; and the same number as the leading digits
// of a wider field, whose four last digits follow it: zero as four blanks,
// and in the four bytes after its text the bits that turn the blanks
// before the last digits into zeros, when the number is not zero. They are
// made as the program is compiled, a constant that costs nothing at
// start-up; in wasm they are filled while the program starts instead,
// since as a constant their 120 KB would be most of the page's wasm. No
// format is printed before main.
#if defined(__EMSCRIPTEN__)
#define PLANNER_FOUR_DIGITS_CONSTEXPR
#else
#define PLANNER_FOUR_DIGITS_CONSTEXPR constexpr
#endif
class FourDigitTexts {
 public:
  static constexpr std::uint32_t kSize = 10000;

  PLANNER_FOUR_DIGITS_CONSTEXPR FourDigitTexts() noexcept {
    std::uint32_t number = 0;
    for (std::uint32_t thousands = 0; thousands < 10; ++thousands) {
      for (std::uint32_t hundreds = 0; hundreds < 10; ++hundreds) {
        for (std::uint32_t tens = 0; tens < 10; ++tens) {
          for (std::uint32_t units = 0; units < 10; ++units) {
            // The leading zeros are blanks; the units digit is always there.
            const std::uint32_t digits[] = {thousands, hundreds, tens, units};
            std::uint32_t text = 0;
            bool leading = true;
            for (int i = 0; i < 4; ++i) {
              leading = leading && digits[i] == 0 && i < 3;
              const std::uint32_t c = leading ? ' ' : '0' + digits[i];
              text |= c << (8 * i);
            }
            texts_[number] = text;
            leading_[number] = number == 0 ? kBlanks : text | (kZeros << 32);
            ++number;
          }
        }
      }
    }
  }

  std::uint32_t operator[](std::uint32_t number) const { return texts_[number]; }

  // `number` as leading digits, with the bits for the four digits after it.
  std::uint64_t leading(std::uint32_t number) const { return leading_[number]; }

 private:
  static constexpr std::uint64_t kBlanks = 0x20202020;
  // A blank with these bits added is a '0'; the digits have them already.
  static constexpr std::uint64_t kZeros = 0x10101010;

  std::uint32_t texts_[kSize] = {};
  std::uint64_t leading_[kSize] = {};
};
#undef PLANNER_FOUR_DIGITS_CONSTEXPR

extern const FourDigitTexts kFourDigitTexts;

// A quick field is one word wide at most, and its precision is at most
// kMaxQuickPrecision.
inline constexpr int kMaxQuickWidth = 8;
inline constexpr int kMaxQuickPrecision = 3;

// A field up to twice as wide is quick when its text fits in a word.
inline constexpr int kMaxWideQuickWidth = 2 * kMaxQuickWidth;

inline constexpr std::uint64_t kBlankWord = 0x2020202020202020;
inline constexpr std::uint64_t kSignBit = std::uint64_t{1} << 63;
// A blank with this added is a '0'; the digits have the bit already.
inline constexpr std::uint64_t kZeroBits = 0x1010101010101010;

// The bits of the double 10^digits - 0.5, which is exact: a value of one
// sign whose bits are below these rounds to at most `digits` digits, since
// the doubles of one sign order as their bits do. No bits are below those of
// zero digits.
constexpr std::uint64_t rounding_limit_bits(int digits) {
  if (digits == 0) {
    return 0;
  }
  std::uint64_t twice = 1;  // 2 × 10^digits - 1, odd and below 2^28
  for (int i = 0; i < digits; ++i) {
    twice *= 10;
  }
  twice = 2 * twice - 1;
  int top = 0;
  while ((twice >> (top + 1)) != 0) {
    ++top;
  }
  // twice / 2 = 1.f × 2^(top - 1); 1023 is the double's exponent bias.
  constexpr std::uint64_t kFractionMask = (std::uint64_t{1} << 52) - 1;
  return (static_cast<std::uint64_t>(top - 1 + 1023) << 52) |
         ((twice << (52 - top)) & kFractionMask);
}

inline constexpr std::uint64_t kRoundingLimits[] = {
    rounding_limit_bits(0), rounding_limit_bits(1), rounding_limit_bits(2),
    rounding_limit_bits(3), rounding_limit_bits(4), rounding_limit_bits(5),
    rounding_limit_bits(6), rounding_limit_bits(7), rounding_limit_bits(8),
};
static_assert(kRoundingLimits[1] == 0x4023000000000000, "9.5");
static_assert(kRoundingLimits[4] == 0x40c387c000000000, "9999.5");
static_assert(kRoundingLimits[8] == 0x4197d783fe000000, "99999999.5");

inline constexpr double kScales[] = {1, 10, 100, 1000};
// Multiplying by 10^p multiplies by 2^p (exact) and by 5^p, which needs
// this many bits: when as many low bits of a double's significand are
// zero, its product with 10^p is exact.
inline constexpr std::uint64_t kFreeForScale[] = {0, (1 << 3) - 1, (1 << 5) - 1, (1 << 7) - 1};

inline std::uint64_t bits_of(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// `magnitude`, from 0 to below 2^31, rounded to an integer with ties to
// even: added to 2^52 it is rounded to the double's last bit, which is the
// unit, and its low bits are the integer. The program runs in the default
// rounding mode, to nearest, and never leaves it.
PLANNER_INLINE std::uint32_t round_to_integer(double magnitude) {
  return static_cast<std::uint32_t>(bits_of(magnitude + 0x1p52));
}

// Stores the eight bytes of `word` at `at`, its lowest byte first on every
// machine: byte-reversed on a big-endian one.
PLANNER_INLINE void store_word(char* at, std::uint64_t word) {
  if constexpr (__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__) {
    word = __builtin_bswap64(word);
  }
  std::memcpy(at, &word, sizeof word);
}

// The eight bytes at `at` as a word, the first the lowest.
PLANNER_INLINE std::uint64_t load_word(const char* at) {
  std::uint64_t word = 0;
  std::memcpy(&word, at, sizeof word);
  if constexpr (__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__) {
    word = __builtin_bswap64(word);
  }
  return word;
}

// `number`, below 10^width, right-aligned in `width` characters, 1 to
// kMaxQuickWidth, as a word: the rest of the word is zero.
PLANNER_INLINE std::uint64_t whole_text(std::uint32_t number, int width) {
  if (width <= 4) {
    return kFourDigitTexts[number] >> (8 * (4 - width));
  }
  // The leading digits in their width - 4 characters, then what turns the
  // last four's blanks into zeros after them.
  const std::uint32_t high = number / FourDigitTexts::kSize;
  const std::uint32_t low = number - high * FourDigitTexts::kSize;
  const int high_width = width - 4;
  const std::uint64_t leading = kFourDigitTexts.leading(high) >> (8 * (4 - high_width));
  return leading | (std::uint64_t{kFourDigitTexts[low]} << (8 * high_width));
}

// `number`, below 10^(width - 1), with a point before its last `precision`
// digits and at least one digit before the point, right-aligned in `width`
// characters, precision + 2 to kMaxQuickWidth.
PLANNER_INLINE std::uint64_t fixed_text(std::uint32_t number, int width, int precision) {
  const int digits = width - 1;
  const int whole_digits = digits - precision;
  // The last precision + 1 characters are digits, zeros included.
  const std::uint64_t zeros = (kZeroBits >> (8 * (7 - precision))) << (8 * (whole_digits - 1));
  const std::uint64_t text = whole_text(number, digits) | zeros;
  const std::uint64_t whole_mask = (std::uint64_t{1} << (8 * whole_digits)) - 1;
  return (text & whole_mask) | (std::uint64_t{'.'} << (8 * whole_digits)) |
         ((text & ~whole_mask) << 8);
}

// Sets `text` to `value` as "%W.Pf" prints it, as a word, and returns true,
// when the field is a quick one of a value whose sign bit is clear:
// `width` from 1 to kMaxQuickWidth, `value` a whole number that fits it or,
// with a precision of 1 to kMaxQuickPrecision, a value whose scaled digits
// are exact in double and fit it with at least one digit before the point.
// Returns false for every other field; negative values, and the fields
// wider or narrower than their text, are dealt with out of line, as they
// are few.
PLANNER_INLINE bool quick_text(double value, int width, int precision, std::uint64_t* text) {
  if (width < 1 || width > kMaxQuickWidth) {
    return false;
  }
  if (precision == 0) {
    if (PLANNER_UNLIKELY(bits_of(value) >= kRoundingLimits[width])) {
      return false;
    }
    *text = whole_text(round_to_integer(value), width);
    return true;
  }
  if (precision > kMaxQuickPrecision || width < precision + 2 ||
      (bits_of(value) & kFreeForScale[precision]) != 0) {
    return false;
  }
  const double scaled = value * kScales[precision];
  if (PLANNER_UNLIKELY(bits_of(scaled) >= kRoundingLimits[width - 1])) {
    return false;
  }
  *text = fixed_text(round_to_integer(scaled), width, precision);
  return true;
}

// Writes `value` as "%W.Pf" prints it at `out` (see Format): every field
// that quick_text does not give, exactly, out of line. `out` has room for
// fixed_room(width, precision) bytes. Returns the end of the field.
char* write_other_field(char* out, double value, int width, int precision) noexcept;

// Copies the `size` bytes of literal text at `text` to `out`, in whole
// blocks; `text` and `out` have a block of room after them. Returns the end.
PLANNER_INLINE char* copy_literal(char* out, const char* text, std::size_t size) {
  for (std::size_t done = 0; done < size; done += kBlock) {
    std::memcpy(out + done, text + done, kBlock);
  }
  return out + size;
}

// Writes `value` as "%W.Pf" prints it (see Format), then the `literal_size`
// bytes of literal text at `literal`, at `out`, which has room for
// fixed_room(width, precision) bytes and the literal's blocks. A quick
// field and the literal after it are one word when they fit in it; a quick
// text in a field of up to two words, or wider than a field narrower than
// its one digit, point and decimals, is written inline too. Returns the end
// of the text.
PLANNER_INLINE char* write_field(char* out, double value, int width, int precision,
                                 const char* literal, std::size_t literal_size) {
  std::uint64_t text = 0;
  if (PLANNER_LIKELY(quick_text(value, width, precision, &text))) {
    if (static_cast<std::size_t>(width) + literal_size <= sizeof text) {
      if (literal_size > 0) {
        // The literal text has a block of room after it; a word of it is read.
        const std::uint64_t mask = (std::uint64_t{1} << (8 * literal_size)) - 1;
        text |= (load_word(literal) & mask) << (8 * width);
      }
      store_word(out, text);
      return out + width + literal_size;
    }
    store_word(out, text);
    out += width;
  } else if (width > kMaxQuickWidth && width <= kMaxWideQuickWidth &&
             quick_text(value, kMaxQuickWidth, precision, &text)) {
    // Blanks, then the text of the widest quick field.
    store_word(out, kBlankWord);
    store_word(out + width - kMaxQuickWidth, text);
    out += width;
  } else if (precision > 0 && width < precision + 2 &&
             quick_text(value, precision + 2, precision, &text)) {
    // One digit, the point and the decimals, with no blank before them.
    store_word(out, text);
    out += precision + 2;
  } else {
    out = write_other_field(out, value, width, precision);
  }
  return copy_literal(out, literal, literal_size);
}

// The first byte at `field` that is no blank: where the text of a field
// written by write_field starts, which holds a digit. It reads whole words,
// within the block of room the field has after it.
PLANNER_INLINE const char* past_blanks(const char* field) {
  while (load_word(field) == kBlankWord) {
    field += sizeof(std::uint64_t);
  }
  return field + __builtin_ctzll(load_word(field) ^ kBlankWord) / 8;
}

// Writes `value` as "%.Pf" prints it with `precision` (0..kMaxPrecision),
// in no wider a field, at `out`, which has kMaxFieldRoom bytes; returns the
// end of the text.
char* write_fixed(char* out, double value, int precision) noexcept;

}  // namespace detail

// The most bytes detail::write_fixed and Format::write_field may write, as a
// format of one conversion and no literal text would ask for.
inline constexpr std::size_t kMaxFieldRoom = fixed_room(0, kMaxPrecision) + 2 * kBlock;

// The most literal text a prepared format holds, and the most room it may
// ask for (see Format::room).
inline constexpr std::size_t kMaxFormatText = 96;
inline constexpr std::size_t kMaxFormatRoom = 16384;

// A format of the program's, read once into its pieces: literal runs, and
// the width and precision of each of its kConversions conversions, so that
// printing it only writes. A conversion is "%W.Pf" with width and precision
// optional ("%W.f" has precision 0, a missing precision means 6), width at
// most kMaxWidth and precision at most kMaxPrecision; "%%" is one percent
// sign. A format is a constant, prepared when the program is compiled:
//
//   constexpr Format<2> kInterest("%7.0f %7.0f ");
//
// Any other '%', another number of conversions, literal text of more than
// kMaxFormatText characters or a room above kMaxFormatRoom is a fault of
// the program: the constant does not compile (prepared while the program
// runs, it throws std::logic_error).
template <std::size_t kConversions>
class Format {
  static_assert(kConversions > 0, "a text without conversions is printed as it stands");

 public:
  constexpr explicit Format(std::string_view text) {
    std::size_t used = 0;  // of literals_
    std::size_t piece = 0;
    std::size_t at = 0;
    while (at < text.size()) {
      const char c = text[at++];
      if (c == '%' && (at == text.size() || text[at] != '%')) {
        if (piece == kConversions) {
          throw std::logic_error("the format has more conversions than its type says");
        }
        detail::FormatPiece& conversion = pieces_[piece];
        conversion.literal_size = static_cast<std::uint16_t>(used - conversion.literal_begin);
        conversion.width = static_cast<std::int16_t>(read_count(text, &at, kMaxWidth));
        conversion.precision = kDefaultPrecision;
        if (at < text.size() && text[at] == '.') {
          ++at;
          conversion.precision = static_cast<std::int16_t>(read_count(text, &at, kMaxPrecision));
        }
        if (at == text.size() || text[at] != 'f') {
          throw std::logic_error("a conversion of a format is %W.Pf");
        }
        ++at;
        room_ += fixed_room(conversion.width, conversion.precision);
        pieces_[++piece].literal_begin = static_cast<std::uint16_t>(used);
        continue;
      }
      if (c == '%') {
        ++at;  // "%%"
      }
      if (used == kMaxFormatText) {
        throw std::logic_error("the format's literal text is longer than kMaxFormatText");
      }
      literals_[used++] = c;
    }
    if (piece != kConversions) {
      throw std::logic_error("the format has fewer conversions than its type says");
    }
    pieces_[piece].literal_size = static_cast<std::uint16_t>(used - pieces_[piece].literal_begin);
    room_ += used + (kConversions + 1) * kBlock;
    if (room_ > kMaxFormatRoom) {
      throw std::logic_error("the format may print more than kMaxFormatRoom bytes");
    }
  }

  // The most bytes write may write, blocks past the end included.
  constexpr std::size_t room() const { return room_; }

  // Writes the format with `values`, one for each conversion, at `out`,
  // which has room() bytes; returns the end of the text. Inline, so that a
  // constant format's widths, precisions and literal text are constants in
  // the code that prints it, and each field is as short as it can be.
  PLANNER_INLINE char* write(char* out, const double* values) const noexcept {
    return write_pieces(out, values, nullptr, nullptr, std::make_index_sequence<kConversions>());
  }

  // As write, and sets starts[i] and ends[i] to where the text of conversion
  // i starts, after the blanks that fill its field, and where it ends,
  // before the literal text after it.
  PLANNER_INLINE char* write_marking(char* out, const double* values, const char** starts,
                                     const char** ends) const noexcept {
    return write_pieces(out, values, starts, ends, std::make_index_sequence<kConversions>());
  }

  // The literal text the format prints before conversion `i`.
  constexpr std::string_view literal_before(std::size_t i) const {
    return std::string_view(literals_ + pieces_[i].literal_begin, pieces_[i].literal_size);
  }

  // Writes what conversion `i` prints for `value`, without the blanks that
  // fill its field, at `out`, which has kMaxFieldRoom bytes; returns the end
  // of the text.
  char* write_field(char* out, std::size_t i, double value) const noexcept {
    return detail::write_fixed(out, value, pieces_[i].precision);
  }

 private:
  static constexpr std::int16_t kDefaultPrecision = 6;

  template <std::size_t... kIndex>
  PLANNER_INLINE char* write_pieces(char* out, const double* values, const char** starts,
                                    const char** ends,
                                    std::index_sequence<kIndex...>) const noexcept {
    out = detail::copy_literal(out, literals_ + pieces_[0].literal_begin, pieces_[0].literal_size);
    ((out = write_piece(out, values[kIndex], kIndex, starts, ends)), ...);
    return out;
  }

  // Writes conversion `i` of `value` and the literal text after it.
  PLANNER_INLINE char* write_piece(char* out, double value, std::size_t i, const char** starts,
                                   const char** ends) const noexcept {
    char* const field = out;
    out =
        detail::write_field(out, value, pieces_[i].width, pieces_[i].precision,
                            literals_ + pieces_[i + 1].literal_begin, pieces_[i + 1].literal_size);
    if (starts != nullptr) {
      starts[i] = detail::past_blanks(field);
      ends[i] = out - pieces_[i + 1].literal_size;
    }
    return out;
  }

  // Reads the decimal count at `at`, leaving `at` after it.
  static constexpr int read_count(std::string_view text, std::size_t* at, int max) {
    int count = 0;
    while (*at < text.size() && text[*at] >= '0' && text[*at] <= '9') {
      count = count * 10 + (text[(*at)++] - '0');
      if (count > max) {
        throw std::logic_error("a width or a precision of a format is too large");
      }
    }
    return count;
  }

  char literals_[kMaxFormatText + kBlock] = {};
  detail::FormatPiece pieces_[kConversions + 1] = {};
  std::size_t room_ = 0;
};

}  // namespace planner

#endif  // PLANNER_NUMBER_FORMAT_H_
