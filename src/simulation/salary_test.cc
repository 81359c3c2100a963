/*
 * Checks the derived salary bit for bit against a table, each row a test of its own on a new
 * PlanState. Rows come in pairs around each bracket's edge, the second using the next
 * single-precision value up, because an amount on the edge belongs to the bracket below.
 */
#include "simulation/salary.h"

#include <gtest/gtest.h>

namespace planner {
namespace {

struct SalaryCase {
  const char* name;
  double yearexp;
  double annualsav;
  float gsinc;  // thousands
};

void PrintTo(const SalaryCase& c, std::ostream* out) {
  *out << c.name;
}

// The yearly expenses 0x1.13864ep+13 and its multiples by powers of two come to
// exactly 10000 (20000) after the two loadings: they sit on a bracket's edge.
const SalaryCase kSalaryCases[] = {
    {"ExactlyTenThousandGetsNoFactor", 0x1.13864ep+13, 0, 10.0f},
    {"JustAboveTenThousandGets115", 0x1.138650p+13, 0, 0x1.700002p+3f},
    {"ExactlyTwentyThousandGets115", 0x1.13864ep+14, 0, 23.0f},
    {"JustAboveTwentyThousandGets122", 0x1.138650p+14, 0, 0x1.866668p+4f},
    {"ExactlyThirtyThousandGets122", 0x1.9d4974p+14, 0, 0x1.24ccccp+5f},
    {"JustAboveThirtyThousandGets135", 0x1.9d4976p+14, 0, 40.5f},
    {"ExactlyFiftyThousandGets135", 0x1.5867e0p+15, 0, 67.5f},
    {"JustAboveFiftyThousandGets140", 0x1.5867e2p+15, 0, 70.0f},
    {"ExactlyEightyFiveThousandGets140", 0x1.24beb4p+16, 0, 0x1.dbfffcp+6f},
    {"JustAboveEightyFiveThousandGets145", 0x1.24beb6p+16, 0, 0x1.ed0004p+6f},
    {"FarAboveGetsOneFactorOnly", 200000, 0, 0x1.48eb02p+8f},
    {"SavingsAreTakenOutThenAddedBack", 12000, 2000, 0x1.e162b6p+3f},
    {"FirstRowOfTheWorkedExample", 32671.5, 3988, 0x1.7f422cp+5f},
    {"SavingsAboveExpensesGetNoFactor", 1000, 3000, 0x1.769448p-1f},
};

class SalaryTest : public testing::TestWithParam<SalaryCase> {};

TEST_P(SalaryTest, DerivesTheSalary) {
  const SalaryCase& c = GetParam();
  PlanState state;
  state.yearexp = c.yearexp;
  state.annualsav = c.annualsav;
  // Spending 12000 and saving 2000 gives 10000 × 1.06 × 1.07 = 11342, then × 1.15 + 2000 =
  // 15043.3, or 15.0433 thousand. Spending 1000 and saving 3000 gives -2268.4, which is above no
  // bracket, and so 0.7316.
  calcsal(state);
  EXPECT_EQ(state.gsinc, c.gsinc) << std::hexfloat << state.gsinc;
}

INSTANTIATE_TEST_SUITE_P(Brackets, SalaryTest, testing::ValuesIn(kSalaryCases),
                         [](const testing::TestParamInfo<SalaryCase>& info) {
                           // This becomes part of the test's name, so it must be unique and free
                           // of spaces and punctuation.
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace planner
