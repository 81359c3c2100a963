/*
 * Pins the random draws and the inflation factors to exact values, so a change in the arithmetic
 * or its rounding fails here. A new PlanState starts from a fixed seed, which makes the draws
 * repeatable; a test that needs another draw sets the seed before it calls rand or delta.
 */
#include "simulation/random_source.h"

#include <gtest/gtest.h>

#include <vector>

namespace planner {
namespace {

TEST(RandTest, FirstTenDrawsAfterStartUp) {
  PlanState state;
  std::vector<int> draws;
  for (int i = 0; i < 10; ++i) {
    draws.push_back(rand(state));
  }
  EXPECT_EQ(draws,
            (std::vector<int>{6924, 24032, 10555, 21390, 7145, 2524, 28422, 12993, 3653, 22007}));
}

TEST(RandTest, StateWrapsModuloTwoToThe32) {
  PlanState state;
  state.seed = 0xffffffffu;
  const int draw = rand(state);
  // The old seed is -1 modulo 2^32, so the new one is 907633387 - 1664525 = 905968862.
  EXPECT_EQ(state.seed, 0xffffffffu * 1664525u + 907633387u);
  EXPECT_EQ(state.seed, 905968862u);
  EXPECT_EQ(draw, 6911);
}

struct DampingCase {
  double cadjust;
  float factor;  // the first year's inflation factor for 6 percent
};

void PrintTo(const DampingCase& c, std::ostream* out) {
  *out << "cadjust " << c.cadjust;
}

class FirstYearTest : public testing::TestWithParam<DampingCase> {};

// The first draw, 6924, is ten steps below the centre: 1.06 × (1 - 10/cadjust).
TEST_P(FirstYearTest, FirstDrawIsTenStepsDown) {
  PlanState state;
  state.cadjust = GetParam().cadjust;
  state.interest2 = 1.06;
  delta(state);
  EXPECT_EQ(state.interest3, GetParam().factor) << std::hexfloat << state.interest3;
}

INSTANTIATE_TEST_SUITE_P(Damping, FirstYearTest,
                         testing::Values(DampingCase{1000, 0x1.0ca578p+0f},  // with the model
                                         DampingCase{700, 0x1.0b7bcp+0f}));  // without it

TEST(DeltaTest, ZeroInflationStillVaries) {
  PlanState state;
  state.cadjust = 1000;
  state.interest2 = 1.0;
  std::vector<double> factors;
  for (int i = 0; i < 4; ++i) {
    delta(state);
    factors.push_back(state.interest3);
  }
  // The draws 6924, 24032, 10555 and 21390 give -10, +8, -6 and +5 steps: 0.99, 1.008, 0.994 and
  // 1.005, rounded to single precision.
  EXPECT_EQ(factors,
            (std::vector<double>{0x1.fae146p-1, 0x1.020c48p+0, 0x1.fced9p-1, 0x1.0147aep+0}));
}

TEST(DeltaTest, TopDrawGivesSixteenSteps) {
  PlanState state;
  state.cadjust = 1000;
  state.interest2 = 1.0;
  // Find a state whose next draw is 32000 or more.
  PlanState probe;
  for (;;) {
    // Saved first because rand overwrites it: delta then repeats the draw, and 32000 / 1000 - 16 =
    // 16.
    const std::uint32_t before = probe.seed;
    if (rand(probe) >= 32000) {
      state.seed = before;
      break;
    }
  }
  delta(state);
  EXPECT_EQ(state.interest3, static_cast<double>(0x1.041892p+0f));
}

}  // namespace
}  // namespace planner
