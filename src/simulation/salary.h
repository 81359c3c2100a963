// The salary the model derives from what the user spends and saves.
#ifndef PLANNER_SIMULATION_SALARY_H_
#define PLANNER_SIMULATION_SALARY_H_

#include "base/compiler.h"
#include "driver/plan_state.h"

namespace planner {

// Sets `state.gsinc`, in thousands, from this year's `yearexp` and
// `annualsav`: the expenses less the savings, loaded twice and by the factor
// of the one bracket they fall in, plus the savings again.
void calcsal(PlanState& state);

// calcsal for any record with the fields it uses, the plan's or a year's
// held the quick way (see QuickSingle), inline in the year.
namespace detail {

inline constexpr double kFirstLoading = 1.06;
inline constexpr double kSecondLoading = 1.07;

struct Bracket {
  double above;  // the bracket holds the amounts above this one
  double factor;
};

// Highest first: an amount gets the factor of the first bracket it is above.
inline constexpr Bracket kBrackets[] = {
    {85000, 1.45}, {50000, 1.40}, {30000, 1.35}, {20000, 1.22}, {10000, 1.15},
};

template <typename Fields>
PLANNER_INLINE void calcsal(Fields& state) {
  // The pay is worked out in dollars in the salary's own field, narrowed as
  // every field is, and left there in thousands.
  auto& pay = state.gsinc;
  pay = state.yearexp - state.annualsav;
  pay = pay * kFirstLoading;
  pay = pay * kSecondLoading;
  for (const Bracket& bracket : kBrackets) {
    if (pay > bracket.above) {
      pay = pay * bracket.factor;
      break;
    }
  }
  pay = pay + state.annualsav;
  pay = pay / kThousand;
}

}  // namespace detail

}  // namespace planner

#endif  // PLANNER_SIMULATION_SALARY_H_
