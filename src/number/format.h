// Formatting of the program's output texts: every number exactly as "%W.Pf"
// prints it, and formats prepared once, so that printing a line only writes.
#ifndef PLANNER_NUMBER_FORMAT_H_
#define PLANNER_NUMBER_FORMAT_H_

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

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

// Writes `conversions` pieces, each its literal text and then the next of
// `values` in its field as append_fixed_for_testing prints it (width within
// 0..kMaxWidth, precision within 0..kMaxPrecision), and then the literal
// text of the piece after them. `literals` has a block of room after every
// literal text, `out` room for what the format may print (see Format::room).
// Returns the end of the text.
char* write_format(char* out, const char* literals, const FormatPiece* pieces,
                   std::size_t conversions, const double* values) noexcept;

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
  // which has room() bytes; returns the end of the text.
  char* write(char* out, const double* values) const noexcept {
    return detail::write_format(out, literals_, pieces_, kConversions, values);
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
