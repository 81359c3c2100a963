#include "simulation/salary.h"

namespace planner {

namespace {

constexpr double kFirstLoading = 1.06;
constexpr double kSecondLoading = 1.07;

struct Bracket {
  double above;  // the bracket holds the amounts above this one
  double factor;
};

// Highest first: an amount gets the factor of the first bracket it is above.
constexpr Bracket kBrackets[] = {
    {85000, 1.45}, {50000, 1.40}, {30000, 1.35}, {20000, 1.22}, {10000, 1.15},
};

}  // namespace

void calcsal(PlanState& state) {
  Single pay(state.yearexp - state.annualsav);
  pay = pay * kFirstLoading;
  pay = pay * kSecondLoading;
  for (const Bracket& bracket : kBrackets) {
    if (pay > bracket.above) {
      pay = pay * bracket.factor;
      break;
    }
  }
  pay = pay + state.annualsav;
  state.gsinc = pay / kThousand;
}

}  // namespace planner
