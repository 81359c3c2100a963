#include "number/decimal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "number/single.h"
#include "testing/test_util.h"

namespace planner {
namespace {

std::uint32_t bits_of(float value) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

struct DecimalCase {
  const char* text;
  float single;
};

void PrintTo(const DecimalCase& c, std::ostream* out) {
  *out << '"' << c.text << '"';
}

constexpr float kMaxSingle = std::numeric_limits<float>::max();

// Each expected value is the largest single not above the decimal, worked
// out with exact rational arithmetic.
const DecimalCase kDecimalCases[] = {
    {"0.1", 0x1.999998p-4f},
    {"1", 1.0f},
    {"16777217", 0x1p+24f},  // 2^24 + 1 lies between two singles
    {"16777219", 0x1.000002p+24f},
    {"16777217.0000000000000000000001", 0x1p+24f},
    {"8388607.5", 0x1.fffffep+22f},
    {"8388608.5", 0x1p+23f},
    {"8388607.99999999999999999999999", 0x1.fffffep+22f},
    // On a single, just below it, on the halfway point and just above.
    {"1.00000011920928955078125", 0x1.000002p+0f},
    {"1.00000011920928955078124", 1.0f},
    {"1.000000059604644775390625", 1.0f},
    {"1.000000059604644775390626", 1.0f},
    {"1967.99999999999999999", 0x1.ebfffep+10f},
    {"0.99999999999999999999", 0x1.fffffep-1f},
    {"-0.99999999999999999999", -0x1.fffffep-1f},
    {"3.2499999999999999", 0x1.9ffffep+1f},
    // The top of the range, and beyond it.
    {"3.40282346638528859811704183e38", 0x1.fffffcp+127f},
    {"3.402823466385288598117041835e38", kMaxSingle},
    {"1e39", kMaxSingle},
    {"-1e39", -kMaxSingle},
    {"1e99999999999999999999999999999", kMaxSingle},
    // The bottom: the smallest single, the smallest normal one, and below.
    {"1.40129846432481707092372958e-45", 0.0f},
    {"1.40129846432481707092372959e-45", 0x1p-149f},
    {"7.00649232162408535461864791e-46", 0.0f},
    {"2.10194769648722560638559437e-45", 0x1p-149f},
    {"1.17549435082228750796873653e-38", 0x1.fffffcp-127f},
    {"1.17549435082228750796873654e-38", 0x1p-126f},
    {"1e-46", 0.0f},
    {"-1e-46", -0.0f},
    {"1e-9999999999999999999999999999", 0.0f},
    // Signs, points and exponents on their own.
    {"-0", -0.0f},
    {"-0.000", -0.0f},
    {"-", 0.0f},
    {"-.", 0.0f},
    {".", 0.0f},
    {"+", 0.0f},
    {"12e", 12.0f},
    {"12e-", 12.0f},
    {".5e1", 5.0f},
    {"25e-1", 2.5f},
    {"000000000000000000000000000001", 1.0f},
    {"1e000000000000000000000000000001", 10.0f},
    {"1000000", 1000000.0f},
    {"0.72", 0x1.70a3d6p-1f},
    // Around the ends of the quick conversion: 15 digits and 16, 6 decimals
    // and 7, an exponent that keeps a whole number within 15 digits.
    {"999999999999999", 0x1.c6bf52p+49f},
    {"9999999999999999", 0x1.1c3792p+53f},
    {"0.000001", 0x1.0c6f7ap-20f},
    {"0.0000001", 0x1.ad7f28p-24f},
    {"123456789.123456", 0x1.d6f344p+26f},
    {"1e14", 0x1.6bcc4p+46f},
    {"100000000000000", 0x1.6bcc4p+46f},
    {"16777219.5", 0x1.000002p+24f},
    {"33554431.5", 0x1.fffffep+24f},
    {"0.1000000", 0x1.999998p-4f},
    {"1654.000001", 0x1.9d8p+10f},
    {"71329.32", 0x1.16a15p+16f},
    {"-9933.57", -0x1.366c8ep+13f},
};

class DecimalTest : public testing::TestWithParam<DecimalCase> {};

TEST_P(DecimalTest, GivesTheSingleTowardZero) {
  const float single = decimal_to_single_for_testing(GetParam().text);
  EXPECT_EQ(bits_of(single), bits_of(GetParam().single))
      << std::hexfloat << single << " instead of " << GetParam().single;
}

INSTANTIATE_TEST_SUITE_P(Decimals, DecimalTest, testing::ValuesIn(kDecimalCases));

TEST(DecimalTest, TakesAtMost32Characters) {
  EXPECT_EQ(decimal_to_single_for_testing("111111111111111111111111111111112"),
            decimal_to_single_for_testing("11111111111111111111111111111111"));
}

#ifdef __GLIBC__
TEST(DecimalTest, AgreesWithAnExactOracleNearRandomSingles) {
  std::mt19937 random(20261220);
  std::uniform_int_distribution<std::uint32_t> any_bits(0, 0x7f7fffff);
  std::uniform_int_distribution<int> digits(1, 25);
  std::uniform_int_distribution<int> nudge(0, 2);
  for (int i = 0; i < 100000; ++i) {
    float single = 0;
    const std::uint32_t bits = any_bits(random);
    std::memcpy(&single, &bits, sizeof single);
    // The single itself, or its halfway point to the next, written with a
    // random number of digits, then its last digit moved down or up.
    double value = single;
    if (i % 2 == 1) {
      value = (value + static_cast<double>(std::nextafter(single, kMaxSingle))) / 2;
    }
    char text[40];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific,
                                   digits(random))
                         .ptr;
    std::string decimal(text, end);
    const std::size_t last = decimal.find('e') - 1;
    if (nudge(random) == 0 && decimal[last] > '0') {
      --decimal[last];
    } else if (nudge(random) == 1 && decimal[last] < '9') {
      ++decimal[last];
    }
    if (i % 3 == 0) {
      decimal.insert(0, "-");
    }
    ASSERT_EQ(bits_of(decimal_to_single_for_testing(decimal)), bits_of(glibc_toward_zero(decimal)))
        << decimal;
  }
}
#endif

#ifdef __GLIBC__
// The number `text` begins, as an answer is scanned.
Decimal scanned(const std::string& text) {
  DecimalScanner scanner;
  for (const char c : text) {
    if (!scanner.take(c)) {
      break;
    }
  }
  return scanner.decimal();
}

// Answers as people type them, of up to 15 digits with up to 6 decimals,
// take one division: written near singles (on them, on their halfway
// points, one in the last digit below and above) and at random, the
// quick conversion agrees with the exact one and with glibc.
TEST(DecimalTest, QuickConversionAgreesWithTheExactOneAndGlibc) {
  std::mt19937 random(20261224);
  std::uniform_int_distribution<std::uint32_t> any_bits(0x30000000, 0x4e6e6b28);  // 5e-10 to 1e9
  std::uniform_int_distribution<int> nudge(-1, 1);
  std::uniform_int_distribution<int> digit(0, 9);
  for (int i = 0; i < 200000; ++i) {
    const int decimals = i % 10;
    std::string text;
    if (i % 4 == 3) {
      for (int n = 1 + i % 15; n > 0; --n) {
        text += static_cast<char>('0' + digit(random));
      }
      text.insert(text.size() - std::min<std::size_t>(decimals, text.size() - 1), ".");
    } else {
      float single = 0;
      const std::uint32_t bits = any_bits(random);
      std::memcpy(&single, &bits, sizeof single);
      double value = single;
      if (i % 4 == 1) {
        value = (value + static_cast<double>(std::nextafter(single, kMaxSingle))) / 2;
      }
      char written[64];
      std::snprintf(written, sizeof written, "%.*f", decimals, value);
      text = written;
      char& last = text.back();
      const int moved = last - '0' + nudge(random);
      if (moved >= 0 && moved <= 9) {
        last = static_cast<char>('0' + moved);
      }
    }
    if (i % 3 == 0) {
      text.insert(0, "-");
    }
    const float read = decimal_to_single_for_testing(text);
    ASSERT_EQ(bits_of(read), bits_of(detail::decimal_to_single_exactly(scanned(text)))) << text;
    ASSERT_EQ(bits_of(read), bits_of(glibc_toward_zero(text))) << text;
  }
}
#endif

}  // namespace
}  // namespace planner
