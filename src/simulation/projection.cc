#include "simulation/projection.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

#include "simulation/random_source.h"
#include "simulation/salary.h"

namespace planner {

namespace {

constexpr double kEndAge = 73;         // the table stops before this age
constexpr double kRetirementAge = 60;  // the years after it are retirement years
constexpr std::int16_t kMaxYearCounter = std::numeric_limits<std::int16_t>::max();

constexpr double kLunchesPerYear = 1440;
constexpr double kRentMonths = 8;
constexpr double kCarYears = 2;
constexpr double kHouseYears = 21;
constexpr double kExpenseLoading = 1.31;
constexpr double kRetirementExpenses = 0.72;

// One year of the projection at the age `age`, all but its row.
void project_year(PlanState& state, double age) {
  const bool retired = age > kRetirementAge;
  if (retired) {
    state.annualsav = 0.0;
  }
  state.oldamt = state.amt;
  // The year's savings go in first and earn a full year's interest.
  state.amt = state.amt + state.annualsav;
  state.amt = state.amt * state.interest;
  state.earnint = (state.amt - state.oldamt) - state.annualsav;
  delta(state);
  if (!retired) {
    // A retired year's savings stay a plain 0, whatever the sign of the factor.
    state.annualsav *= state.interest3;
  }
  state.lunch *= state.interest3;
  state.house *= state.interest3;
  state.car *= state.interest3;
  state.rent *= state.interest3;
  state.yearexp = ((((state.lunch * kLunchesPerYear) + (state.rent * kRentMonths)) +
                    ((state.car * kThousand) / kCarYears)) +
                   ((state.house * kThousand) / kHouseYears)) +
                  state.annualsav;
  state.yearexp *= kExpenseLoading;
  if (retired) {
    // The expenses are paid out of the savings; a working year's salary pays them.
    state.yearexp *= kRetirementExpenses;
    state.amt = state.amt - state.yearexp;
    if (state.amt > 0) {
      state.brokeat = 0.0;
    }
    if (state.amt < 0 && state.brokeat == 0) {
      state.brokeat = age;
    }
  }
  calcsal(state);
  if (retired) {
    state.gsinc = 0.0;
  }
}

constexpr const char* kHeader[] = {
    "     your  total  incre     ann  annual       *K  new mnth  exp  sal \n",
    "year age   savngs  ase      int  savngs  lnch hse car rent  nse  ary \n",
};

// The columns as the header prints them, in words, and what each holds: for
// a host that shows the table otherwise than as text.
struct Column {
  std::string_view heading;
  std::string_view name;
  std::string_view meaning;
};
constexpr Column kColumns[RowReport::kColumns] = {
    {"year", "year", "calendar year of the row"},
    {"your age", "age", "age in that year"},
    {"total savngs", "total savings",
     "savings at the end of the year, dollars (negative once the money has run out)"},
    {"incre ase", "increase", "the year's change of the savings, dollars"},
    {"ann int", "interest", "interest earned in the year, dollars"},
    {"annual savngs", "yearly savings",
     "the year's savings after this year's inflation, dollars; 0 from age 61"},
    {"lnch", "lunch", "price of one lunch, dollars"},
    {"*K hse", "house", "price of a house, thousands of dollars"},
    {"*K car", "car", "price of a car, thousands of dollars"},
    {"new mnth rent", "rent", "monthly rent, dollars"},
    {"exp nse", "expenses",
     "the year's expenses with the year's savings, dollars; from 61 lower, and paid out of the "
     "savings"},
    {"sal ary", "salary",
     "the salary these expenses and savings call for, thousands of dollars a year; 0 from 61"},
};

[[gnu::noinline]] void report_table(Host& host) {
  TableReport table;
  for (int i = 0; i < RowReport::kColumns; ++i) {
    table.headings[i] = kColumns[i].heading;
    table.names[i] = kColumns[i].name;
    table.meanings[i] = kColumns[i].meaning;
  }
  host.table_begun(table);
}

constexpr Format<RowReport::kColumns> kRow(
    "%4.0f %2.0f %7.0f %7.0f "  // year, age, savings, their increase
    "%7.0f %7.0f "              // interest, yearly savings
    "%5.2f %3.0f %2.0f %4.0f"   // lunch, house, car, rent
    "%7.0f %3.0f\n");           // expenses, salary

// The values of the row of the year `state.j` at the age `age`, in the
// order of its columns.
struct RowValues {
  double values[RowReport::kColumns];
};

RowValues row_values(const PlanState& state, double age) {
  return {{state.year + state.j, age, state.amt, state.amt - state.oldamt, state.earnint,
           state.annualsav, state.lunch, state.house, state.car, state.rent, state.yearexp,
           state.gsinc}};
}

// Tells the host the row as print_row prints it, each value's text apart.
// Out of line: only the page wants it.
[[gnu::noinline]] void report_row(const PlanState& state, double age, Host& host) {
  char texts[RowReport::kColumns][kMaxFieldRoom];
  RowReport row;
  const RowValues values = row_values(state, age);
  for (int i = 0; i < RowReport::kColumns; ++i) {
    const std::size_t column = static_cast<std::size_t>(i);
    row.values[i] = values.values[i];
    const char* const end = kRow.write_field(texts[i], column, values.values[i]);
    row.texts[i] = std::string_view(texts[i], static_cast<std::size_t>(end - texts[i]));
  }
  row.inflation = state.interest3;
  host.row_printed(row);
}

}  // namespace

void print_row(const PlanState& state, double age, Console& console) {
  console.print(kRow, row_values(state, age).values);
}

void simulate(PlanState& state, Console& console, Host& host) {
  console.print(kHeader[0]);
  console.print(kHeader[1]);
  const bool reporting = host.wants_reports();
  if (reporting) {
    report_table(host);
  }
  for (state.j = 1; state.age + state.j < kEndAge; ++state.j) {
    const double age = state.age + state.j;
    project_year(state, age);
    print_row(state, age, console);
    if (reporting) {
      report_row(state, age, host);
    }
    if (state.j == kMaxYearCounter) {
      break;  // the counter cannot count further
    }
  }
}

}  // namespace planner
