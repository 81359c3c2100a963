#include "base/format.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <random>
#include <string>

namespace planner {
namespace {

std::string format1(const char* format, double value) {
  std::string out;
  appendformat(out, format, &value, 1);
  return out;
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
    {"%%", 1, "%"},
    {"x%dy", 1, "x%dy"},
    {"no conversion", 1, "no conversion"},
};

class FormatTest : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatTest, PrintsAsTheFormatSays) {
  const FormatCase& c = GetParam();
  EXPECT_EQ(format1(c.format, c.value), c.printed)
      << "format \"" << c.format << "\" value " << c.value;
}

INSTANTIATE_TEST_SUITE_P(Cases, FormatTest, testing::ValuesIn(kFormatCases));

TEST(FormatTest, SeveralValuesInOrder) {
  const double row[] = {1988, 32, 19936, 5936};
  std::string out;
  appendformat(out, "%4.0f %2.0f %7.0f %7.0f ", row, 4);
  EXPECT_EQ(out, "1988 32   19936    5936 ");
}

TEST(FormatTest, ConversionWithoutValuePrintsNothing) {
  std::string out;
  appendformat(out, "a%4.0fb", nullptr, 0);
  EXPECT_EQ(out, "ab");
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
    appendfixed(out, value, width, precision);
    ASSERT_EQ(out, expected) << std::hexfloat << value << " precision " << precision;
  }
}

}  // namespace
}  // namespace planner
