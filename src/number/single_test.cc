/*
 * Checks the narrowing of doubles to singles at three levels: narrow itself, Single, which narrows
 * on every store, and QuickSingle, which does it by masking bits. narrow is tested against a table
 * of hand-written results and then against its definition on random values. The Single tests cover
 * reads, which widen to double, and stores. The last test takes narrow as the reference for
 * QuickSingle, so a failure there means little until the narrow tests pass.
 */
#include "number/single.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace planner {
namespace {

struct NarrowCase {
  const char* name;
  double value;
  float stored;
};

// GoogleTest finds this overload by argument-dependent lookup and shows a failing case by its name
// instead of dumping the bytes of the struct.
void PrintTo(const NarrowCase& c, std::ostream* out) {
  *out << c.name;
}

constexpr float kMaxSingle = std::numeric_limits<float>::max();

// Expected values are hexadecimal so that each spells out one exact single. Between 1 and 2
// singles lie 2^-23 apart, so 1.12 falls between 0x1.1eb850p+0 and 0x1.1eb852p+0, and the lower
// one is expected.
const NarrowCase kNarrowCases[] = {
    {"OneTwelveGoesBelow", 1.12, 0x1.1eb85p+0f},  // nearest would be 0x1.1eb852p+0
    {"OneTenthGoesBelow", 0.1, 0x1.999998p-4f},   // nearest would be 0x1.99999ap-4
    {"OneOhSixGoesBelow", 1.06, 0x1.0f5c28p+0f},
    {"NegativeGoesTowardZero", -1.12, -0x1.1eb85p+0f},
    {"NegativeTenthTowardZero", -0.1, -0x1.999998p-4f},
    {"ExactValueKept", 3.25, 3.25f},
    {"ExactIntegerKept", 14000, 14000.0f},
    {"JustAboveOneGivesOne", 0x1.0000000000001p+0, 1.0f},
    {"JustBelowOneGivesTheSingleBelow", 0x1.fffffffffffffp-1, 0x1.fffffep-1f},
    {"JustAboveMinusOneGivesTheSingleAbove", -0x1.fffffffffffffp-1, -0x1.fffffep-1f},
    {"LargestSingleKept", 0x1.fffffep+127, kMaxSingle},
    {"BeyondRangeGivesLargest", 1e39, kMaxSingle},
    {"BeyondRangeNegativeGivesMinusLargest", -1e39, -kMaxSingle},
    {"InfinityGivesLargest", std::numeric_limits<double>::infinity(), kMaxSingle},
    {"TinyGivesZero", 1e-50, 0.0f},
    {"TinyNegativeGivesMinusZero", -1e-50, -0.0f},
    {"SubnormalTowardZero", 0x1.8p-149, 0x1p-149f},
    // Nearest is the smallest single; one step back is a zero of the same sign.
    {"BelowSmallestSingleGivesZero", 0x1.8p-150, 0.0f},
    {"AboveMinusSmallestSingleGivesMinusZero", -0x1.8p-150, -0.0f},
    {"JustBelowLargestGivesTheSingleBelow", 0x1.fffffdfffffffp+127, 0x1.fffffcp+127f},
};

class NarrowTest : public testing::TestWithParam<NarrowCase> {};

TEST_P(NarrowTest, StoresTheSingleTowardZero) {
  const NarrowCase& c = GetParam();
  const float stored = narrow(c.value);
  // Compares bytes, since == takes 0.0f and -0.0f as equal and would miss a lost sign in the cases
  // that end in minus zero.
  EXPECT_EQ(0, std::memcmp(&stored, &c.stored, sizeof stored))
      << std::hexfloat << "stored " << stored << ", expected " << c.stored;
}

INSTANTIATE_TEST_SUITE_P(Values, NarrowTest, testing::ValuesIn(kNarrowCases),
                         [](const testing::TestParamInfo<NarrowCase>& info) {
                           // GoogleTest makes this part of the test's name, so the names in the
                           // table must be unique and hold only letters, digits and underscores.
                           return std::string(info.param.name);
                         });

TEST(NarrowTest, NaNStaysNaN) {
  EXPECT_TRUE(std::isnan(narrow(std::numeric_limits<double>::quiet_NaN())));
}

// By definition: the result is not above the value in magnitude, and the
// next single away from zero is. libm's nextafterf is the oracle here.
TEST(NarrowTest, IsTheLargestSingleNotAboveTheValue) {
  std::mt19937_64 random(20261222);
  // With the mantissa below 2 in magnitude, the values run from under the smallest subnormal,
  // 2^-149, to past the largest single.
  std::uniform_int_distribution<int> exponent(-160, 128);
  std::uniform_real_distribution<double> mantissa(-2.0, 2.0);
  for (int i = 0; i < 100000; ++i) {
    const double value = std::ldexp(mantissa(random), exponent(random));
    // Out of range the result is the largest single, which has no finite neighbour above the value
    // to compare with.
    if (std::fabs(value) > kMaxSingle) {
      continue;
    }
    const float stored = narrow(value);
    // The direction comes from the sign of value because stored may be a zero, and -0.0f is not
    // below 0.
    const float away = std::nextafter(stored, value < 0 ? -kMaxSingle : kMaxSingle);
    ASSERT_LE(std::fabs(static_cast<double>(stored)), std::fabs(value)) << std::hexfloat << value;
    ASSERT_GT(std::fabs(static_cast<double>(away)), std::fabs(value)) << std::hexfloat << value;
    ASSERT_EQ(std::signbit(stored), std::signbit(value)) << std::hexfloat << value;
  }
}

TEST(SingleTest, ReadsWidenSoArithmeticIsDouble) {
  const Single three(3.0);
  // Stored as 0x1.555554p-2, the single below one third, so three times it is 2^-24 short of 1.
  const Single third(1.0 / 3.0);
  // In single precision the product would round to exactly 1.
  const double product = three * third;
  EXPECT_EQ(product, 3.0 * static_cast<double>(0x1.555554p-2f));
  EXPECT_LT(product, 1.0);
}

TEST(SingleTest, StoresNarrowTowardZero) {
  Single field;
  EXPECT_EQ(field, 0.0);
  field = 1.12;
  EXPECT_EQ(field, static_cast<double>(0x1.1eb85p+0f));
  Single scaled(1.0);
  scaled *= 1.12;
  EXPECT_EQ(static_cast<double>(scaled), static_cast<double>(0x1.1eb85p+0f));
}

std::uint32_t bits_of(float value) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// A quick store gives what Single's gives for every value whose single is
// zero or normal, and below 2^128: those a quick stretch stores.
TEST(QuickSingleTest, NarrowsAsSingleWithinTheRange) {
  // The edges of the quick range. 0x1.fffffffffffffp127 is above the largest single, yet dropping
  // its 29 low bits gives 0x1.fffffep127, the same value narrow saturates to.
  std::vector<double> values = {
      0.0,      -0.0,      0x1.fffffffffffffp127, -0x1.fffffffffffffp127, kMaxSingle,
      0x1p-126, -0x1p-126, 0x1.fffffffffffffp-126};
  std::mt19937_64 random(20261227);
  std::uniform_int_distribution<int> exponent(-125, 128);
  std::uniform_real_distribution<double> mantissa(-2.0, 2.0);
  for (int i = 0; i < 200000; ++i) {
    values.push_back(std::ldexp(mantissa(random), exponent(random)));
  }
  for (const double value : values) {
    // Below 2^-126 a single keeps fewer than 24 significant bits, and from 2^128 up the mask does
    // not saturate, so the two narrowings may differ there. Zeros stay in.
    if ((std::fabs(value) < 0x1p-126 && value != 0) || std::fabs(value) >= 0x1p128) {
      continue;
    }
    // Braces are needed: with parentheses this would declare a function.
    QuickSingle quick{Single()};
    quick = value;
    Single stored;
    quick.store(stored);
    // Equality here shows that the masked double was already a single, so store lost nothing in
    // its cast.
    ASSERT_EQ(static_cast<double>(quick), static_cast<double>(stored)) << std::hexfloat << value;
    ASSERT_EQ(bits_of(static_cast<float>(static_cast<double>(stored))), bits_of(narrow(value)))
        << std::hexfloat << value;
  }
}

}  // namespace
}  // namespace planner
