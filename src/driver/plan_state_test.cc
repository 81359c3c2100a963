/*
 * Pins the state's two starting points: a new record is all zero, and initval then writes the ten
 * suggestions while leaving the values that outlive a cycle alone.
 */
#include "driver/plan_state.h"

#include <gtest/gtest.h>

namespace planner {
namespace {

TEST(PlanStateTest, StartsAllZero) {
  const PlanState state;
  for (const Single* field :
       {&state.year, &state.age, &state.startamt, &state.annualsav, &state.interest,
        &state.interest2, &state.interest3, &state.earnint, &state.amt, &state.oldamt, &state.lunch,
        &state.house, &state.car, &state.rent, &state.yearexp, &state.brokeat, &state.gsinc,
        &state.temp, &state.cadjust}) {
    EXPECT_EQ(static_cast<double>(*field), 0.0);
  }
  EXPECT_EQ(state.card[0], '\0');
  EXPECT_FALSE(state.ck);
  EXPECT_EQ(state.j, 0);
  EXPECT_EQ(state.seed, 0u);
}

TEST(InitvalTest, LoadsTheSuggestionsOnly) {
  PlanState state;
  // Each value here is neither zero nor a suggestion, so a stray write by initval would show.
  state.brokeat = 61;
  state.cadjust = 700;
  state.seed = 12345;
  state.temp = 8;
  state.amt = -5;
  initval(state);
  EXPECT_EQ(state.year, 1987.0);
  EXPECT_EQ(state.age, 31.0);
  EXPECT_EQ(state.startamt, 14000.0);
  EXPECT_EQ(state.annualsav, 3800.0);
  // The float nearest to 1.12 is 0x1.1eb852p+0, one step higher, so storing into Single must cut
  // the extra bits off, not round. For 1.06 both ways give the same float.
  EXPECT_EQ(state.interest, static_cast<double>(0x1.1eb85p+0f));  // below 1.12
  EXPECT_EQ(state.interest2, static_cast<double>(0x1.0f5c28p+0f));
  EXPECT_EQ(state.lunch, 3.25);
  EXPECT_EQ(state.house, 90.0);
  EXPECT_EQ(state.car, 10.0);
  EXPECT_EQ(state.rent, 700.0);
  // What carries over from one cycle to the next is left alone.
  EXPECT_EQ(state.brokeat, 61.0);
  EXPECT_EQ(state.cadjust, 700.0);
  EXPECT_EQ(state.seed, 12345u);
  EXPECT_EQ(state.temp, 8.0);
  EXPECT_EQ(state.amt, -5.0);
}

}  // namespace
}  // namespace planner
