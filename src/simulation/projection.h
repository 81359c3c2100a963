// The yearly projection and its table.
#ifndef PLANNER_SIMULATION_PROJECTION_H_
#define PLANNER_SIMULATION_PROJECTION_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/console.h"
#include "driver/plan_state.h"
#include "viewer/columns.h"
#include "viewer/viewer.h"

namespace planner {

// Runs one projection from `state`: prints the table header, then one row
// per year of age from the next one up to 72, updating the balance, prices,
// expenses, salary and `brokeat` year by year, and tells `viewer` each row if
// it wants to know. A table never goes past the year counter's last value,
// 32767 years.
void simulate(PlanState& state, Console& console, Viewer& viewer);

// simulate with every year worked out on the plan's own fields, never the
// quick way: for the tests that hold the quick years to it.
void simulate_exactly_for_testing(PlanState& state, Console& console, Viewer& viewer);

// One year of the projection at `age`, all but its row: with `quick`, the
// quick way when the plan's amounts and factors allow it, and then returns
// true; otherwise on the plan's own fields, and returns false. For the
// tests.
bool project_year_for_testing(PlanState& state, double age, bool quick);

// Whether the yearly savings and the four prices of `state` are each zero
// or within the bounds that keep them moderate for the next few years,
// whatever those years' inflation factors, so that only the balance is
// tested before each of them. For the tests.
bool prices_stay_moderate_for_testing(const PlanState& state);

// Prints the table row of the year `state.j` at the age `age` from the
// fields as that year has left them.
void print_row(const PlanState& state, double age, Console& console);

// A table's row as printed, and where the text of each value starts in it,
// after the blanks before it, and where it ends: a field the program
// prints against the one before it is here on its own.
struct RowText {
  std::string_view line;
  std::uint16_t starts[kColumnCount] = {};
  std::uint16_t ends[kColumnCount] = {};

  std::string_view text(int column) const {
    return line.substr(starts[column], ends[column] - starts[column]);
  }
};

// The bytes a row's text takes at most.
std::size_t row_room();

// The row of `values` (a RowReport's) as the projection prints it, written
// at `room`, which has row_room() bytes.
RowText row_text(const double (&values)[kColumnCount], char* room);

}  // namespace planner

#endif  // PLANNER_SIMULATION_PROJECTION_H_
