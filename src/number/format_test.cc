#include "number/format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "testing/test_util.h"

namespace planner {
namespace {

// What `format` prints with `values`, written into exactly the room it asks
// for: a sanitizer build catches a write past it.
template <std::size_t kConversions>
std::string print(const Format<kConversions>& format, const double (&values)[kConversions]) {
  const std::unique_ptr<char[]> room(new char[format.room()]);
  const char* const end = format.write(room.get(), values);
  return std::string(room.get(), static_cast<std::size_t>(end - room.get()));
}

std::string format_one(const char* format, double value) {
  return print(Format<1>(format), {value});
}

struct FormatCase {
  const char* format;
  double value;
  const char* printed;
};

void PrintTo(const FormatCase& c, std::ostream* out) {
  *out << '"' << c.format << "\" " << c.value;
}

const FormatCase kFormatCases[] = {
    {"%4.0f", 1988, "1988"},
    {"%2.0f", 32, "32"},
    {"%2.0f", 7, " 7"},
    {"%7.0f", 19936.4, "  19936"},
    {"%7.0f", -5936.6, "  -5937"},
    {"%7.0f", 0.5, "      0"},  // ties go to even
    {"%7.0f", 1.5, "      2"},
    {"%7.0f", 2.5, "      2"},
    {"%7.0f", -2.5, "     -2"},
    {"%5.2f", 3.41, " 3.41"},
    {"%5.2f", 0.125, " 0.12"},
    {"%5.2f", 0.375, " 0.38"},
    {"%5.2f", 2.625, " 2.62"},
    {"%5.2f", 10.5, "10.50"},
    {"%2.2f", 3.25, "3.25"},
    {"%2.2f", 0.1, "0.10"},
    {"%10.2f", 14000, "  14000.00"},
    {"%10.f", 55, "        55"},
    {"%10.f", 1000000, "   1000000"},
    {"%3.0f", 11.999999, " 12"},
    {"%3.0f", 5.9999995, "  6"},
    // A negative value keeps its sign when it rounds to zero.
    {"%2.0f", -0.4, "-0"},
    {"%2.0f", -0.0, "-0"},
    {"%5.2f", -0.001, "-0.00"},
    {"%7.0f", 0.0, "      0"},
    // Wider than the field: printed whole.
    {"%2.0f", 123456, "123456"},
    {"%3.0f", -1234, "-1234"},
    {"%7.0f", 0x1.fffffep+127, "340282346638528859811704183484516925440"},
    {"%5.2f", 1e20, "100000000000000000000.00"},
    {"%7.0f", 4503599627370497.0, "4503599627370497"},
    {"%5.2f", 0x1p-1074, " 0.00"},
    {"%f", 1.5, "1.500000"},
    {"%.3f", 2.0625, "2.062"},
    // Text around conversions, and the percent sign.
    {"(%3.0f)%% :", 12, "( 12)% :"},
    {"%%%4.0f%%", 1987, "%1987%"},
    {"How much would you spend for a house today? $(%4.0f) :", 90,
     "How much would you spend for a house today? $(  90) :"},
    // Rounding that carries into a new digit, and the digit counts around
    // powers of ten, where the field's length is worked out.
    {"%5.2f", 0x1.3ff8p+3, "10.00"},  // 9.99951171875
    {"%3.0f", 99.5, "100"},
    {"%4.0f", 999.5, "1000"},
    {"%2.0f", 9, " 9"},
    {"%2.0f", 10, "10"},
    {"%17.0f", 999999999999999.0, "  999999999999999"},
    {"%17.0f", 1000000000000000.0, " 1000000000000000"},
    {"%1.0f", 4503599627370495.0, "4503599627370495"},
    {"%.4f", 0x1.fffffep+31, "4294967040.0000"},
    {"%.1f", -0.25, "-0.2"},
    {"%.3f", 0.0625, "0.062"},
    {"%.4f", 0.00005, "0.0001"},  // just above the halfway point, in binary
    // A minus sign on the field's first character, and one past it.
    {"%3.0f", -12, "-12"},
    {"%5.2f", -3.25, "-3.25"},
    {"%2.0f", -12, "-12"},
    {"%5.2f", -13.25, "-13.25"},
    // Padding wider than a block of blanks, and none at all.
    {"%20.2f", -3.5, "               -3.50"},
    {"%0.0f", 5, "5"},
};

class FormatTest : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatTest, PrintsAsTheFormatSays) {
  const FormatCase& c = GetParam();
  EXPECT_EQ(format_one(c.format, c.value), c.printed)
      << "format \"" << c.format << "\" value " << c.value;
}

INSTANTIATE_TEST_SUITE_P(Cases, FormatTest, testing::ValuesIn(kFormatCases));

struct ExactCase {
  double value;
  int precision;
  const char* printed;
};

void PrintTo(const ExactCase& c, std::ostream* out) {
  *out << std::hexfloat << c.value << " at precision " << c.precision;
}

constexpr double kMaxDouble = std::numeric_limits<double>::max();
constexpr double kMinNormal = std::numeric_limits<double>::min();
constexpr double kInfinity = std::numeric_limits<double>::infinity();
const double kNan = std::numeric_limits<double>::quiet_NaN();

// Values off the quick path: every bit of the significand set, too many
// digits, halfway points of the binary value, the ends of the range. Each
// expected text is what glibc's printf prints.
const ExactCase kExactCases[] = {
    {0x1.0000000000001p+0, 16, "1.0000000000000002"},
    {0x1.0000000000001p+0, 17, "1.00000000000000022"},
    {0x1.0000000000001p+0, 52, "1.0000000000000002220446049250313080847263336181640625"},
    {0.1, 1, "0.1"},
    {0.1, 20, "0.10000000000000000555"},
    {0.1, 55, "0.1000000000000000055511151231257827021181583404541015625"},
    {0.1, 60, "0.100000000000000005551115123125782702118158340454101562500000"},
    {0x1p-10, 9, "0.000976562"},
    {0x3p-11, 10, "0.0014648438"},
    {0x1.0000000000001p-1, 0, "1"},
    {0x1.fffffffffffffp-2, 0, "0"},
    {4503599627370496.5, 0, "4503599627370496"},
    {4503599627370497.5, 0, "4503599627370498"},
    {0x1p60, 0, "1152921504606846976"},
    {1e22, 0, "10000000000000000000000"},
    {1e23, 0, "99999999999999991611392"},
    {1e23, 2, "99999999999999991611392.00"},
    {0.95, 1, "0.9"},
    {0.25, 1, "0.2"},
    {0.35, 1, "0.3"},
    {999.9999999999999, 2, "1000.00"},
    {1e-100, 100,
     "0."
     "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
     "0000001"},
    {kMaxDouble, 0,
     "179769313486231570814527423731704356798070567525844996598917476803157260780028538760589558632"
     "766878171540458953514382464234321326889464182768467546703537516986049910576551282076245490090"
     "389328944075868508455133942304583236903222948165808559332123348274797826204144723168738177180"
     "919299881250404026184124858368"},
    {-kMaxDouble, 2,
     "-17976931348623157081452742373170435679807056752584499659891747680315726078002853876058955863"
     "276687817154045895351438246423432132688946418276846754670353751698604991057655128207624549009"
     "038932894407586850845513394230458323690322294816580855933212334827479782620414472316873817718"
     "0919299881250404026184124858368.00"},
    {kMinNormal, 100,
     "0."
     "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
     "0000000"},
    {0x1p-1074, 100,
     "0."
     "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
     "0000000"},
    {-0x1p-1074, 2, "-0.00"},
    {-0.0, 5, "-0.00000"},
    {-0x1p-60, 0, "-0"},
    {123456.7890625, 6, "123456.789062"},
    {2.675, 2, "2.67"},
    {1.005, 2, "1.00"},
    {kInfinity, 2, "inf"},
    {-kInfinity, 0, "-inf"},
    {kNan, 2, "nan"},
};

class ExactFormatTest : public testing::TestWithParam<ExactCase> {};

TEST_P(ExactFormatTest, PrintsTheExactValueRounded) {
  const ExactCase& c = GetParam();
  std::string out;
  append_fixed_for_testing(out, c.value, 0, c.precision);
  EXPECT_EQ(out, c.printed);
}

INSTANTIATE_TEST_SUITE_P(Cases, ExactFormatTest, testing::ValuesIn(kExactCases));

TEST(FormatTest, PrecisionAboveTheLargestIsTheLargest) {
  std::string at100;
  std::string at150;
  append_fixed_for_testing(at100, 0.1, 0, 100);
  append_fixed_for_testing(at150, 0.1, 0, 150);
  EXPECT_EQ(at150, at100);
  EXPECT_EQ(at100.size(), 102u);
}

TEST(FormatTest, SeveralValuesInOrder) {
  static constexpr Format<4> kRowStart("%4.0f %2.0f %7.0f %7.0f ");
  EXPECT_EQ(print(kRowStart, {1988, 32, 19936, -5936}), "1988 32   19936   -5936 ");
}

TEST(FormatTest, LiteralTextLongerThanABlockBetweenAndAfterConversions) {
  static constexpr Format<2> kNotice(
      "The value has been reset to %10.f and then, after forty characters, %2.0f: end of line\n");
  EXPECT_EQ(print(kNotice, {55, 7}),
            "The value has been reset to         55 and then, after forty characters,  7: end of "
            "line\n");
}

// The widest text of a double, and the widest field: each fits the room.
TEST(FormatTest, TheWidestFieldsFitTheRoom) {
  static constexpr Format<2> kWidest("%.100f|%1000.100f");
  const std::string largest = format_one("%.0f", -kMaxDouble);  // checked among the exact cases
  EXPECT_EQ(print(kWidest, {-kMaxDouble, -0.5}), largest + "." + std::string(100, '0') + "|" +
                                                     std::string(897, ' ') + "-0.5" +
                                                     std::string(99, '0'));
}

// A format that does not say what its type says is refused: at compile time
// for the program's constants, with an exception here.
TEST(FormatTest, RefusesWhatIsNotAFormatOfItsType) {
  const char* const refused[] = {
      "no conversion",
      "%%",
      "x%dy",
      "%5.2d",
      "%5.2",
      "%f %f",
      "%1001f",
      "%.101f",
      "%f%",
      "%-5.0f",
      "%+5.0f",
      "% 5.0f",
      "%5.0F",
      ("a literal text of more than ninety-six characters, which is more text than a prepared "
       "format has room for: %f"),
  };
  for (const char* text : refused) {
    EXPECT_THROW(Format<1>{text}, std::logic_error) << text;
  }
  EXPECT_THROW(Format<2>{"%f"}, std::logic_error);
  EXPECT_THROW((Format<17>{"%1000f%1000f%1000f%1000f%1000f%1000f%1000f%1000f%1000f%1000f%1000f"
                           "%1000f%1000f%1000f%1000f%1000f%1000f"}),
               std::logic_error);  // more than kMaxFormatRoom
}

// The C library's printf is exact, with ties to even: the formatter must
// agree with it on every value, on the quick path and off it.
TEST(FormatTest, AgreesWithPrintfOnRandomValues) {
  std::mt19937_64 random(20261220);
  std::uniform_int_distribution<int> exponent(-30, 60);
  std::uniform_real_distribution<double> mantissa(-2.0, 2.0);
  const int precisions[] = {0, 1, 2, 3, 4, 6};
  char expected[512];
  for (int i = 0; i < 200000; ++i) {
    double value = std::ldexp(mantissa(random), exponent(random));
    if (i % 2 == 0) {
      value = static_cast<float>(value);  // most printed values are widened singles
    }
    if (i % 7 == 0) {
      value = std::round(value * 8) / 8;  // many exact halves
    }
    const int precision = precisions[i % std::size(precisions)];
    const int width = i % 12;
    std::snprintf(expected, sizeof expected, "%*.*f", width, precision, value);
    std::string out;
    append_fixed_for_testing(out, value, width, precision);
    ASSERT_EQ(out, expected) << std::hexfloat << value << " precision " << precision;
  }
}

// A field and the literal text after it are written as one word when they
// fit in it: every length of literal text after every width a word holds,
// against printf with the same format.
TEST(FormatTest, AFieldAndTheTextAfterItAgreeWithPrintf) {
  const double values[] = {7, 12345678, -1234567, 99999999.5, -0.001, 3.14159, 123456789};
  char expected[512];
  for (int width = 1; width <= 9; ++width) {
    for (const int precision : {0, 1, 2}) {
      for (std::size_t size = 0; size <= 9; ++size) {
        const std::string text = "%" + std::to_string(width) + "." + std::to_string(precision) +
                                 "f" + std::string("abcdefghi", size) + "%3.0f|";
        const Format<2> format(text);
        for (const double value : values) {
          std::snprintf(expected, sizeof expected, text.c_str(), value, -value);
          ASSERT_EQ(print(format, {value, -value}), expected) << text << " " << value;
        }
      }
    }
  }
}

#ifdef __GLIBC__
// The quick fields end where the rounded value no longer fits its width:
// just below and above 10^k - 0.5, scaled by each precision, of both signs,
// and on the halfway points between the integers the scaled values round
// to, in every width and precision two words hold and one beyond.
TEST(FormatTest, QuickFieldsAgreeWithGlibcAtTheirEdges) {
  std::vector<double> values = {0, 0x1p-1074, 0x1p-1022, 0.5, 1.5, 2.5};
  for (int digits = 0; digits <= 9; ++digits) {
    for (int precision = 0; precision <= 4; ++precision) {
      double edge = (std::pow(10.0, digits) - 0.5) / std::pow(10.0, precision);
      for (int i = 0; i < 4; ++i) {
        edge = std::nextafter(edge, 0.0);
      }
      for (int i = 0; i < 8; ++i, edge = std::nextafter(edge, kMaxDouble)) {
        values.push_back(edge);
        values.push_back(static_cast<float>(edge));
      }
    }
  }
  std::mt19937_64 random(20261223);
  std::uniform_int_distribution<std::uint32_t> whole(0, 100000000);
  const double fractions[] = {0, 0.5, 0.25, 0.75, 0.4999999999, 0.5000000001};
  for (int i = 0; i < 3000; ++i) {
    const double scale = std::pow(10.0, i % 5);
    const double scaled = whole(random) % static_cast<std::uint32_t>(std::pow(10.0, i % 9 + 1));
    values.push_back((scaled + fractions[i % std::size(fractions)]) / scale);
    values.push_back(static_cast<float>(values.back()));
  }
  for (const double magnitude : values) {
    for (const double value : {magnitude, -magnitude}) {
      for (int width = 0; width <= 17; ++width) {
        for (int precision = 0; precision <= 4; ++precision) {
          std::string out;
          append_fixed_for_testing(out, value, width, precision);
          ASSERT_EQ(out, glibc_fixed(value, width, precision))
              << std::hexfloat << value << " width " << width << " precision " << precision;
        }
      }
    }
  }
}

// Any double at all, by its bits, at every precision up to the largest.
TEST(FormatTest, AgreesWithGlibcOverTheWholeRange) {
  std::mt19937_64 random(20261221);
  const int precisions[] = {0, 1, 2, 3, 5, 6, 9, 10, 17, 20, 30, 52, 75, 100};
  for (int i = 0; i < 100000; ++i) {
    std::uint64_t bits = random();
    if (i % 3 == 0) {
      bits &= ~(std::uint64_t{0xfff} << 20);  // halfway points come with many zero bits
    }
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    if (!std::isfinite(value)) {
      continue;
    }
    const int precision = precisions[i % std::size(precisions)];
    const int width = i % 30;
    std::string out;
    append_fixed_for_testing(out, value, width, precision);
    ASSERT_EQ(out, glibc_fixed(value, width, precision))
        << std::hexfloat << value << " precision " << precision;
  }
}
#endif

}  // namespace
}  // namespace planner
