#include "simulation/projection.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>

#include "base/compiler.h"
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

// One year of the projection at the age `age`, all but its row, on the
// plan's fields or on a year held the quick way (QuickYear): the same
// arithmetic, narrowed the same way.
template <typename Fields>
PLANNER_INLINE void project_year(Fields& state, double age) {
  const bool retired = age > kRetirementAge;
  if (retired) {
    state.annualsav = 0.0;
  }
  state.oldamt = state.amt;
  // The year's savings go in first and earn a full year's interest.
  state.amt = state.amt + state.annualsav;
  state.amt = state.amt * state.interest;
  state.earnint = (state.amt - state.oldamt) - state.annualsav;
  detail::delta(state);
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
  detail::calcsal(state);
  if (retired) {
    state.gsinc = 0.0;
  }
}

// The bounds within which a year is worked out the quick way (QuickYear).
constexpr double kMinModerateAmount = 0x1p-32;
constexpr double kMaxModerateAmount = 0x1p64;
constexpr double kMinModerateFactor = 0x1p-4;
constexpr double kMaxModerateFactor = 0x1p4;
constexpr double kMinModerateDamping = 32;

// Whether `value` is within [min, max] in magnitude (never for NaN).
bool is_within(double value, double min, double max) {
  const double magnitude = std::fabs(value);
  return magnitude >= min && magnitude <= max;
}

// Whether every year of a projection of the growth factors and the damping
// of `state` may be worked out the quick way, as far as they go (see
// QuickYear).
bool factors_are_moderate(const PlanState& state) {
  return is_within(state.interest, kMinModerateFactor, kMaxModerateFactor) &&
         is_within(state.interest2, kMinModerateFactor, kMaxModerateFactor) &&
         is_within(state.cadjust, kMinModerateDamping, std::numeric_limits<double>::max());
}

// Whether every one of `amounts` is zero or from 2^kMinExponent to
// 2^kMaxExponent in magnitude (never for NaN). On the doubles' bits without
// their sign, which order as the magnitudes do: the largest is at most the
// upper bound and the smallest but zero at least the lower one, zero
// becoming the largest of all when one is taken off.
template <int kMinExponent, int kMaxExponent, std::size_t kCount>
bool are_zero_or_within(const double (&amounts)[kCount]) {
  static_assert(-1022 <= kMinExponent && kMinExponent <= kMaxExponent && kMaxExponent <= 1023,
                "normal bounds");
  constexpr std::uint64_t kMaxBits = std::uint64_t{1023 + kMaxExponent} << 53;
  constexpr std::uint64_t kMinBits = std::uint64_t{1023 + kMinExponent} << 53;
  std::uint64_t largest = 0;
  std::uint64_t smallest = ~std::uint64_t{0};
  for (const double amount : amounts) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &amount, sizeof bits);
    bits <<= 1;
    largest = bits > largest ? bits : largest;
    smallest = bits - 1 < smallest ? bits - 1 : smallest;
  }
  return largest <= kMaxBits && smallest >= kMinBits - 1;
}

constexpr int kMinModerateExponent = -32;
constexpr int kMaxModerateExponent = 64;
static_assert(kMinModerateAmount == 0x1p-32 && kMaxModerateAmount == 0x1p64, "the exponents");

// Whether the next year may be worked out the quick way, the factors being
// moderate: every amount it starts from, the plan's or a quick year's, is
// zero or moderate (see QuickYear).
template <typename Fields>
bool amounts_are_moderate(const Fields& state) {
  return are_zero_or_within<kMinModerateExponent, kMaxModerateExponent>(
      {state.amt, state.annualsav, state.lunch, state.house, state.car, state.rent});
}

// The balance alone: the one amount a year does more with than multiply it
// by the year's inflation factor.
template <typename Fields>
bool balance_is_moderate(const Fields& state) {
  return are_zero_or_within<kMinModerateExponent, kMaxModerateExponent>({state.amt});
}

// The years for which one test of the steady amounts holds, the year of
// the test among them (see prices_stay_moderate).
constexpr int kSteadyYears = 6;
// A year multiplies each steady amount by less than 2^5 in magnitude, and
// by at least 2^-5.
constexpr int kSteadyGrowthExponent = 5;

// Whether the yearly savings and the four prices, the steady amounts, stay
// zero or moderate at the start of this year and the kSteadyYears - 1
// after it, the factors being moderate: each is zero or within the moderate
// bounds narrowed by kSteadyGrowthExponent × kSteadyYears. A year only
// multiplies them by its inflation factor, the savings until they become
// zero in retirement, and that factor is the inflation, from 2^-4 to 2^4 in
// magnitude, times a variation from 1/2 to 3/2 (steps of at most 16 over a
// damping of at least 32): from 2^-5 to 24, both ends exact in double and
// in single. Every rounding and narrowing moves a value no further than to
// the nearest double or single beyond it, so an amount a grows to at most
// 24|a| and shrinks to no less than |a| × 2^-5, itself a single; zero stays
// zero. Whichever way the years are worked out, their values are the same.
template <typename Fields>
bool prices_stay_moderate(const Fields& state) {
  constexpr int kMargin = kSteadyGrowthExponent * kSteadyYears;
  return are_zero_or_within<kMinModerateExponent + kMargin, kMaxModerateExponent - kMargin>(
      {state.annualsav, state.lunch, state.house, state.car, state.rent});
}

// The fields a year of the projection uses, held the quick way; those the
// year only reads are constants. A year is worked out on them when the
// plan's amounts (the balance, the yearly savings and the four prices) are
// each zero or from 2^-32 to 2^64 in magnitude, both growth factors from
// 2^-4 to 2^4, and the damping at least 32 in magnitude. Every value the
// year stores is then zero or a normal single, so that keeping its leading
// bits narrows it as Single does:
// - none exceeds 2^90: the amounts grow by the factors, at most 2^4, or by
//   the year's inflation factor, at most 2^4 × 1.5 as a step is at most
//   half, and the expenses and the salary add them up and load them by
//   constants below 2^12;
// - none but zero is below 2^-126. The amounts are whole multiples of 2^-55
//   (singles of 2^-32 or more), the factors of 2^-27, the inflation factor,
//   at least 2^-5, of 2^-28. Sums and differences of multiples of a power of
//   two are multiples of it, also when rounded, products are multiples of
//   the product, and the one quotient, the house's share, is at least
//   2^-32, a multiple of 2^-84. So the balance and the interest are zero or
//   at least 2^-82, the prices and savings at least 2^-37, the expenses
//   before their loading zero or at least 2^-84, after it at least 2^-85 and
//   multiples of 2^-108, as are then the retired balance and the expenses
//   less the savings, the pay, which its loadings leave at least 2^-108.
//   Plus the savings it is at least half the savings, or, when it nearly
//   cancels them, a multiple of 2^-83 as large as they are; its thousandth
//   is at least 2^-118. The age, a single and a count of years, is zero or
//   at least 2^-24.
// Every other year is worked out on the plan's own fields.
// The plan's single-precision fields that a year changes, each named once:
// the quick year's members, and what it takes from the plan and gives back
// to it, are made from this list, so that none is left out of one of them.
// clang-format off
#define PLANNER_QUICK_YEAR_FIELDS(FIELD) \
  FIELD(annualsav) FIELD(interest3) FIELD(earnint) FIELD(amt) FIELD(oldamt) FIELD(lunch) \
  FIELD(house) FIELD(car) FIELD(rent) FIELD(yearexp) FIELD(brokeat) FIELD(gsinc)
// clang-format on

struct QuickYear {
#define PLANNER_TAKE(name) name(state.name),
  explicit QuickYear(const PlanState& state)
      : PLANNER_QUICK_YEAR_FIELDS(PLANNER_TAKE) interest(state.interest),
        interest2(state.interest2),
        cadjust(state.cadjust),
        seed(state.seed) {}
#undef PLANNER_TAKE

  // Takes the fields again from `state`, after a year worked out there.
  void load(const PlanState& state) {
#define PLANNER_LOAD(name) name = state.name;
    PLANNER_QUICK_YEAR_FIELDS(PLANNER_LOAD)
#undef PLANNER_LOAD
    seed = state.seed;
  }

  void store(PlanState& state) const {
#define PLANNER_STORE(name) name.store(state.name);
    PLANNER_QUICK_YEAR_FIELDS(PLANNER_STORE)
#undef PLANNER_STORE
    state.seed = seed;
  }

#define PLANNER_MEMBER(name) QuickSingle name;
  PLANNER_QUICK_YEAR_FIELDS(PLANNER_MEMBER)
#undef PLANNER_MEMBER
  const double interest;
  const double interest2;
  const double cadjust;
  std::uint32_t seed;
};

#undef PLANNER_QUICK_YEAR_FIELDS

// Stores the fields held in `quick` in the plan and works out the year at
// `age` there. Out of line, and given a copy: the quick years keep their
// fields in registers.
PLANNER_NOINLINE void project_exactly(PlanState& state, const QuickYear quick, double age) {
  quick.store(state);
  project_year(state, age);
}

// The values of a table row, in the order its format prints them: a member
// for each column, by its id.
struct Row {
#define PLANNER_ROW_MEMBER(id, ...) double id;
  PLANNER_COLUMNS(PLANNER_ROW_MEMBER)
#undef PLANNER_ROW_MEMBER
};

// The row of the year `year` at the age `age` from the fields as that year
// has left them, the plan's or a quick year's: each column's value.
template <typename Fields>
Row row_of(const Fields& state, double year, double age) {
#define PLANNER_ROW_VALUE(id, value, ...) value,
  return {PLANNER_COLUMNS(PLANNER_ROW_VALUE)};
#undef PLANNER_ROW_VALUE
}

// A row's format: each column's conversion, then the line's end.
#define PLANNER_CONVERSION(id, value, conversion, ...) conversion
constexpr Format<kColumnCount> kRow(PLANNER_COLUMNS(PLANNER_CONVERSION) "\n");
#undef PLANNER_CONVERSION

// What ends each header line.
constexpr std::string_view kHeaderEnd = " \n";

// The bytes of a header line: each column's piece of it (Column::top or
// Column::bottom) that it prints, then kHeaderEnd.
constexpr std::size_t header_line_size(std::string_view Column::*piece) {
  std::size_t size = kHeaderEnd.size();
  for (int i = 0; i < kColumnCount; ++i) {
    size += prints_piece(i, piece) ? (kColumns[i].*piece).size() : 0;
  }
  return size;
}

// The two header lines, top then bottom, as one text.
struct Header {
  static constexpr std::size_t kSize =
      header_line_size(&Column::top) + header_line_size(&Column::bottom);
  char text[kSize] = {};

  constexpr Header() {
    for (std::string_view Column::*piece : {&Column::top, &Column::bottom}) {
      for (int i = 0; i < kColumnCount; ++i) {
        if (prints_piece(i, piece)) {
          append(kColumns[i].*piece);
        }
      }
      append(kHeaderEnd);
    }
  }

  constexpr std::string_view view() const { return std::string_view(text, kSize); }

 private:
  constexpr void append(std::string_view piece) {
    for (const char c : piece) {
      text[end_++] = c;
    }
  }

  std::size_t end_ = 0;  // where the next piece goes
};

constexpr Header kHeader;

static_assert(sizeof(Row) == kColumnCount * sizeof(double), "a row is its values");
static_assert(kRow.room() <= UINT16_MAX, "a row's texts are within reach of its starts");

// Prints `row`. Inline, so that a row of the projection is printed from the
// doubles its year was worked out in.
PLANNER_INLINE void write_row(const Row& row, Console& console) {
#define PLANNER_ROW_ARGUMENT(id, ...) , row.id
  console.print(kRow PLANNER_COLUMNS(PLANNER_ROW_ARGUMENT));
#undef PLANNER_ROW_ARGUMENT
}

// Prints `row` and tells `viewer` of it, in a year whose prices grew by
// `inflation`. Out of line: only a viewer that keeps the tables wants it,
// and the projection's loop stays as it is without one.
PLANNER_NOINLINE void report_row(const Row& row, double inflation, Viewer& viewer) {
  RowReport report;
  std::memcpy(report.values, &row, sizeof report.values);
  report.inflation = inflation;
  viewer.row_printed(report);
}

// The projection, its years worked out the quick way where that is exact
// (kQuick) or always on the plan's own fields.
template <bool kQuick>
void project(PlanState& state, Console& console, Viewer& viewer) {
  console.print(kHeader.view());
  const bool reporting = viewer.wants_tables();
  // The quick years are held in `quick` from one year to the next, and the
  // plan's fields are brought up to date before a year worked out on them
  // and after the last.
  const bool moderate = kQuick && factors_are_moderate(state);
  QuickYear quick(state);
  // The years left for which the steady amounts are known to be moderate.
  int steady_years = 0;
  // The year counter, counted in a register and left in the plan at the end.
  const double first_age = state.age;
  const double first_year = state.year;
  int j = 1;
  for (; first_age + j < kEndAge; ++j) {
    const double age = first_age + j;
    const double year = first_year + j;
    bool quick_year = false;
    if (moderate) {
      if (steady_years == 0 && prices_stay_moderate(quick)) {
        steady_years = kSteadyYears;
      }
      if (steady_years > 0) {
        --steady_years;
        quick_year = balance_is_moderate(quick);
      } else {
        quick_year = amounts_are_moderate(quick);
      }
    }
    if (quick_year) {
      project_year(quick, age);
    } else {
      project_exactly(state, quick, age);
      quick.load(state);
    }
    if (PLANNER_UNLIKELY(reporting)) {
      const Row row = row_of(quick, year, age);
      write_row(row, console);
      report_row(row, quick.interest3, viewer);
    } else {
      write_row(row_of(quick, year, age), console);
    }
    if (j == kMaxYearCounter) {
      break;  // the counter cannot count further
    }
  }
  state.j = static_cast<std::int16_t>(j);
  quick.store(state);
}

}  // namespace

void print_row(const PlanState& state, double age, Console& console) {
  write_row(row_of(state, state.year + state.j, age), console);
}

std::size_t row_room() {
  return kRow.room();
}

RowText row_text(const double (&values)[kColumnCount], char* room) {
  const char* starts[kColumnCount];
  const char* ends[kColumnCount];
  const char* const end = kRow.write_marking(room, values, starts, ends);
  RowText text;
  text.line = std::string_view(room, static_cast<std::size_t>(end - room));
  // Not unrolled: smaller in the page's wasm.
  PLANNER_NO_UNROLL
  for (int i = 0; i < kColumnCount; ++i) {
    text.starts[i] = static_cast<std::uint16_t>(starts[i] - room);
    text.ends[i] = static_cast<std::uint16_t>(ends[i] - room);
  }
  return text;
}

void simulate(PlanState& state, Console& console, Viewer& viewer) {
  project<true>(state, console, viewer);
}

void simulate_exactly_for_testing(PlanState& state, Console& console, Viewer& viewer) {
  project<false>(state, console, viewer);
}

bool project_year_for_testing(PlanState& state, double age, bool quick) {
  if (quick && factors_are_moderate(state) && amounts_are_moderate(state)) {
    QuickYear year(state);
    project_year(year, age);
    year.store(state);
    return true;
  }
  project_year(state, age);
  return false;
}

bool prices_stay_moderate_for_testing(const PlanState& state) {
  return prices_stay_moderate(state);
}

}  // namespace planner
