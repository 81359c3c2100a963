#include "simulation/projection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "questionnaire/questionnaire.h"
#include "testing/test_util.h"

namespace planner {
namespace {

const char kHeader1[] = "     your  total  incre     ann  annual       *K  new mnth  exp  sal \n";
const char kHeader2[] = "year age   savngs  ase      int  savngs  lnch hse car rent  nse  ary \n";

// A table's rows, without its two header lines.
struct Table {
  std::vector<std::string> rows;

  // The printed columns of a row, split at the blanks.
  std::vector<std::string> columns(std::size_t row) const {
    std::istringstream line(rows.at(row));
    std::vector<std::string> columns;
    for (std::string column; line >> column;) {
      columns.push_back(column);
    }
    return columns;
  }
};

// The columns these tests read, by their ids.
constexpr int kYear = column_index("year");
constexpr int kAge = column_index("age");
constexpr int kSavings = column_index("savings");
constexpr int kIncrease = column_index("increase");
constexpr int kInterest = column_index("interest");
constexpr int kAnnualSavings = column_index("yearly_savings");
constexpr int kLunch = column_index("lunch");
constexpr int kExpenses = column_index("expenses");
constexpr int kSalary = column_index("salary");

class ProjectionTest : public testing::Test {
 protected:
  void SetUp() override {
    answer_suggested(state);
    state.cadjust = 1000;
  }

  // Nothing saved and nothing spent: the balance changes only by interest.
  void spend_nothing() {
    state.annualsav = 0;
    state.lunch = 0;
    state.house = 0;
    state.car = 0;
    state.rent = 0;
  }

  Table run() {
    FakeTerminal terminal;
    simulate(state, terminal.console, terminal.viewer);
    std::vector<std::string> lines = split_lines(terminal.printed());
    EXPECT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.at(0), kHeader1);
    EXPECT_EQ(lines.at(1), kHeader2);
    return Table{std::vector<std::string>(lines.begin() + 2, lines.end())};
  }

  PlanState state;
};

TEST_F(ProjectionTest, WorkedExampleWithTheModel) {
  const Table table = run();
  ASSERT_GE(table.rows.size(), 4u);
  EXPECT_EQ(table.rows[0],
            "1988 32   19936    5936    2136    3988  3.41  94 10  787  32671  48\n");
  EXPECT_EQ(table.rows[1],
            "1989 33   26795    6859    2871    4261  3.64 101 11  841  34908  51\n");
  EXPECT_EQ(table.rows[2],
            "1990 34   34782    7987    3727    4489  3.84 106 12  886  36781  54\n");
  // Rounding a store to nearest would print 4783 as this row's yearly savings.
  EXPECT_EQ(table.rows[3],
            "1991 35   43984    9202    4713    4782  4.09 113 13  944  39183  57\n");
}

TEST_F(ProjectionTest, WorkedExampleWithoutTheModel) {
  state.cadjust = 700;
  const Table table = run();
  ASSERT_GE(table.rows.size(), 1u);
  EXPECT_EQ(table.rows[0],
            "1988 32   19936    5936    2136    3970  3.40  94 10  784  32530  48\n");
}

TEST_F(ProjectionTest, OneRowForEveryAgeUpTo72) {
  const Table table = run();
  ASSERT_EQ(table.rows.size(), 41u);
  EXPECT_EQ(table.columns(0)[kAge], "32");
  EXPECT_EQ(table.columns(40)[kAge], "72");
  EXPECT_EQ(table.columns(40)[kYear], "2028");
}

TEST_F(ProjectionTest, OldestAcceptedAgeHasSeventeenRows) {
  state.age = 55;
  const Table table = run();
  ASSERT_EQ(table.rows.size(), 17u);
  EXPECT_EQ(table.columns(0)[kAge], "56");
}

TEST_F(ProjectionTest, RetirementYearsSaveNothingAndEarnNothing) {
  const Table table = run();
  ASSERT_EQ(table.rows.size(), 41u);
  for (std::size_t row = 0; row < 41; ++row) {
    const std::vector<std::string> columns = table.columns(row);
    const bool retired = row >= 29;  // ages 61 to 72
    EXPECT_EQ(columns[kAnnualSavings] == "0", retired) << table.rows[row];
    EXPECT_EQ(columns[kSalary] == "0", retired) << table.rows[row];
  }
}

TEST_F(ProjectionTest, RetirementYearPaysExpensesFromSavings) {
  state.age = 60;
  state.amt = 100000;
  state.interest = 1;
  const Table table = run();
  ASSERT_EQ(table.rows.size(), 12u);
  // With no interest the balance falls by exactly the year's expenses.
  const std::vector<std::string> first = table.columns(0);
  EXPECT_EQ(std::stod(first[kIncrease]), -std::stod(first[kExpenses]));
}

TEST_F(ProjectionTest, BalanceRunningOutRecordsTheFirstAge) {
  state.amt = 0;
  state.annualsav = 0;
  state.brokeat = 0;
  run();
  EXPECT_EQ(state.brokeat, 61.0);
  EXPECT_LT(state.amt, 0);
}

TEST_F(ProjectionTest, NegativeBalanceEarnsNegativeInterest) {
  state.amt = 0;
  state.annualsav = 0;
  const Table table = run();
  ASSERT_EQ(table.rows.size(), 41u);
  EXPECT_LT(std::stod(table.columns(30)[kInterest]), 0);
}

// A growth factor of -1 turns the balance's sign every year; with nothing
// to pay, the retirement years alternate between broke and not.
struct FlipCase {
  double age;
  double brokeat;  // after the table
};

void PrintTo(const FlipCase& c, std::ostream* out) {
  *out << "age " << c.age;
}

class BalanceFlipTest : public ProjectionTest, public testing::WithParamInterface<FlipCase> {};

TEST_P(BalanceFlipTest, BrokeatFollowsTheLatestStretch) {
  state.age = GetParam().age;
  state.amt = 100;
  state.interest = -1;
  spend_nothing();
  state.brokeat = 50;
  run();
  EXPECT_EQ(state.brokeat, GetParam().brokeat);
}

INSTANTIATE_TEST_SUITE_P(Ages, BalanceFlipTest,
                         testing::Values(FlipCase{59, 72},   // ends negative: set at 72
                                         FlipCase{60, 0}));  // ends positive: reset

TEST_F(ProjectionTest, ZeroBalanceChangesNothing) {
  state.amt = 0;
  spend_nothing();
  state.brokeat = 45;
  const Table table = run();
  EXPECT_EQ(state.brokeat, 45.0);
  EXPECT_EQ(table.columns(40)[kSavings], "0");
}

TEST_F(ProjectionTest, RetirementSavingsPrintAsPlainZeroUnderNegativeInflation) {
  state.age = 59;
  state.interest2 = -1;  // an inflation rate of -200 percent
  const Table table = run();
  ASSERT_EQ(table.rows.size(), 13u);
  EXPECT_EQ(table.columns(0)[kAnnualSavings].front(), '-');  // age 60 still works
  for (std::size_t row = 1; row < 13; ++row) {
    EXPECT_EQ(table.columns(row)[kAnnualSavings], "0") << table.rows[row];
  }
}

TEST_F(ProjectionTest, FractionalAgePrintsRoundedAges) {
  state.age = 31.75;
  const Table table = run();
  ASSERT_EQ(table.rows.size(), 41u);
  EXPECT_EQ(table.columns(0)[kAge], "33");
  EXPECT_EQ(table.columns(40)[kAge], "73");  // 72.75
}

TEST_F(ProjectionTest, VeryNegativeAgeStopsAtTheCountersLastYear) {
  state.age = -1e30;
  const Table table = run();
  EXPECT_EQ(table.rows.size(), 32767u);
  EXPECT_EQ(state.j, 32767);
}

TEST_F(ProjectionTest, EveryNewRunContinuesTheRandomSequence) {
  const Table first = run();
  answer_suggested(state);
  const Table second = run();
  EXPECT_EQ(first.rows[0],
            "1988 32   19936    5936    2136    3988  3.41  94 10  787  32671  48\n");
  // The 42nd draw of the generator, not the first again.
  EXPECT_EQ(second.rows[0],
            "1988 32   19936    5936    2136    3976  3.40  94 10  785  32572  48\n");
}

struct RowCase {
  const char* name;
  double year, age, amt, oldamt, earnint, annualsav, lunch, house, car, rent, yearexp, gsinc;
  const char* row;
};

void PrintTo(const RowCase& c, std::ostream* out) {
  *out << c.name;
}

const RowCase kRowCases[] = {
    {"WorkedExampleFirstRow", 1987, 32, 19936.5, 14000, 2136.3, 3988, 3.4140625, 94, 10, 787, 32671,
     48.2, "1988 32   19936    5936    2136    3988  3.41  94 10  787  32671  48\n"},
    // Wider values push the columns apart; nothing is cut.
    {"WiderThanItsColumns", 1987, 72, -12345678, 1000, -1234567, 0, 123.456, 1234, 567, 12345,
     -1234567, 0,
     "1988 72 -12345678 -12346678 -1234567       0 123.46 1234 567 12345-1234567   0\n"},
    {"NegativeZeroKeepsItsSign", 1987, 61, -0.4, 0, -0.2, 0, -0.001, -0.3, -0.2, -0.4, -0.4, -0.0,
     "1988 61      -0      -0      -0       0 -0.00  -0 -0   -0     -0  -0\n"},
    // Each field at the most it holds, and then one more: values that round
    // down, and halfway points that round to even.
    {"EachFieldFull", 9998, 99.25, 8388607.5, -1611391.75, 8388606.5, 9999999, 99.9949951171875,
     999.49993896484375, 99.25, 9999.25, 9999999, 999.25,
     "9999 99 8388608 9999999 8388606 9999999 99.99 999 99 99999999999 999\n"},
    {"EachFieldOneTooWide", 9999, 99.5, 10000000, 0, -999999.5, 10000000, 99.99500274658203125,
     999.5, 99.5, 9999.5, 16777216, 999.5,
     "10000 100 10000000 10000000 -1000000 10000000 100.00 1000 100 1000016777216 1000\n"},
    {"NegativeFieldsFull", 1987, -9.25, -999999.25, 0, -999999.5, -999999, -9.994140625, -99.25,
     -9.25, -999.25, -999999, -99,
     "1988 -9 -999999 -999999 -1000000 -999999 -9.99 -99 -9 -999-999999 -99\n"},
};

class PrintrowTest : public testing::TestWithParam<RowCase> {};

TEST_P(PrintrowTest, FourPiecesInTheirColumns) {
  const RowCase& c = GetParam();
  PlanState state;
  state.year = c.year;
  state.j = 1;
  state.amt = c.amt;
  state.oldamt = c.oldamt;
  state.earnint = c.earnint;
  state.annualsav = c.annualsav;
  state.lunch = c.lunch;
  state.house = c.house;
  state.car = c.car;
  state.rent = c.rent;
  state.yearexp = c.yearexp;
  state.gsinc = c.gsinc;
  FakeTerminal terminal;
  print_row(state, c.age, terminal.console);
  EXPECT_EQ(terminal.printed(), c.row);
}

INSTANTIATE_TEST_SUITE_P(Rows, PrintrowTest, testing::ValuesIn(kRowCases),
                         [](const testing::TestParamInfo<RowCase>& info) {
                           return std::string(info.param.name);
                         });

// ---- What a table tells a host that wants to know ----------------------------

// The widths of the row's fields and the text after each: the row as printed.
// The width of column `i`'s field, and what the row prints after it: as
// the columns' conversions declare them.
int width_of(int i) {
  const std::string_view conversion = kColumns[i].conversion;
  return std::stoi(std::string(conversion.substr(conversion.find('%') + 1)));
}

std::string_view after(int i) {
  if (i + 1 == kColumnCount) {
    return "\n";
  }
  const std::string_view next = kColumns[i + 1].conversion;
  return next.substr(0, next.find('%'));
}

struct RowReportCase {
  const char* name;
  std::string answers;  // from the year on
  bool runs_together;   // some row prints its expenses against its rent
};

void PrintTo(const RowReportCase& c, std::ostream* out) {
  *out << c.name;
}

const RowReportCase kRowReportCases[] = {
    {"TheWorkedExample", kSuggestedAnswers, false},
    // From about 2010 the expenses pass a million and run into the rent.
    {"RentAndExpensesRunTogether", "1987 31 14000 3800 12 15 20 400 2000 60\n", true},
    {"NegativeSavingsAndAnOverflowingLunch", "1987 31 -5000 0 12 6 -1e39 90 750 10\n", true},
    {"FractionsAndNegativeInflation", "1968 20.5 100.25 10.5 3.5 -9 0.1 1 5 1\n", false},
};

class RowReportTest : public testing::TestWithParam<RowReportCase> {};

TEST_P(RowReportTest, EachRowIsItsFieldsAsPrintedEachOnItsOwn) {
  FakeTerminal terminal(GetParam().answers);
  terminal.viewer.want_reports();
  PlanState state;
  state.cadjust = 1000;
  initval(state);
  ASSERT_TRUE(getvals(state, terminal.console, terminal.viewer));
  const std::size_t before = terminal.printed().size();
  simulate(state, terminal.console, terminal.viewer);
  const std::vector<std::string> lines = split_lines(terminal.printed().substr(before));
  const std::vector<RowReport>& rows = terminal.viewer.rows;
  ASSERT_EQ(rows.size() + 2, lines.size());
  bool ran_together = false;
  std::string room(row_room(), '\0');
  for (std::size_t row = 0; row < rows.size(); ++row) {
    // The row's text, made from the values told, with each value's text.
    const RowText told = row_text(rows[row].values, room.data());
    std::string printed;
    for (int i = 0; i < kColumnCount; ++i) {
      const std::string_view text = told.text(i);
      EXPECT_TRUE(!text.empty() && text[0] != ' ') << text;
      printed += std::string(std::max(0, width_of(i) - static_cast<int>(text.size())), ' ');
      printed += text;
      printed += after(i);
    }
    EXPECT_EQ(printed, lines[row + 2]);
    EXPECT_EQ(told.line, lines[row + 2]) << "the row as printed";
    ran_together = ran_together || told.text(kExpenses).size() > 7;
  }
  EXPECT_EQ(ran_together, GetParam().runs_together);

  // Told or not, the table is printed the same.
  FakeTerminal untold(GetParam().answers);
  PlanState same;
  same.cadjust = 1000;
  initval(same);
  ASSERT_TRUE(getvals(same, untold.console, untold.viewer));
  simulate(same, untold.console, untold.viewer);
  EXPECT_EQ(untold.printed(), terminal.printed());
}

INSTANTIATE_TEST_SUITE_P(Tables, RowReportTest, testing::ValuesIn(kRowReportCases),
                         [](const testing::TestParamInfo<RowReportCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(ProjectionTest, EachRowTellsTheFactorItsPricesGrewBy) {
  FakeTerminal terminal;
  terminal.viewer.want_reports();
  const double lunch = state.lunch;
  simulate(state, terminal.console, terminal.viewer);
  const std::vector<RowReport>& rows = terminal.viewer.rows;
  ASSERT_EQ(rows.size(), 41u);
  double price = lunch;
  for (const RowReport& row : rows) {
    EXPECT_EQ(static_cast<double>(narrow(price * row.inflation)), row.values[kLunch]);
    EXPECT_EQ(row.inflation, static_cast<double>(narrow(row.inflation)));  // a single's
    price = row.values[kLunch];
  }
  // The values are the row's own: savings and year.
  EXPECT_EQ(rows[0].values[kYear], 1988);
  EXPECT_EQ(rows[40].values[kSavings], static_cast<double>(state.amt));
}

TEST_F(ProjectionTest, TheColumnsAreTheHeadersAndTheirWords) {
  // Each heading is its words in the two header lines, top then bottom, in order.
  std::istringstream top(kHeader1);
  std::istringstream bottom(kHeader2);
  std::vector<std::string> words;
  for (std::string word; top >> word;) {
    words.push_back(word);
  }
  std::vector<std::string> lower;
  for (std::string word; bottom >> word;) {
    lower.push_back(word);
  }
  std::string headings;
  std::set<std::string_view> ids;
  for (const planner::Column& column : kColumns) {
    headings += heading(column) + " ";
    EXPECT_FALSE(heading(column).empty());
    EXPECT_FALSE(column.name.empty());
    EXPECT_FALSE(column.meaning.empty());
    EXPECT_FALSE(column.unit.empty());
    // An id is a name in a script: letters and underscores, each its own.
    EXPECT_EQ(column.id.find_first_not_of("abcdefghijklmnopqrstuvwxyz_"), std::string_view::npos);
    EXPECT_TRUE(ids.insert(column.id).second) << column.id;
  }
  EXPECT_EQ(heading(kColumns[kSavings]), "total savngs");
  EXPECT_EQ(kColumns[kSavings].name, "total savings");
  EXPECT_EQ(heading(kColumns[column_index("car")]), "*K car");
  // Every word of the header is in some heading, and only those ("*K" heads
  // the house and the car alike).
  std::set<std::string> all(words.begin(), words.end());
  all.insert(lower.begin(), lower.end());
  const std::vector<std::string> found = split_words(headings);
  EXPECT_EQ(std::set<std::string>(found.begin(), found.end()), all);
}

TEST_F(ProjectionTest, NoRowIsToldAHostThatDoesNotWantIt) {
  FakeTerminal terminal;
  simulate(state, terminal.console, terminal.viewer);
  EXPECT_TRUE(terminal.viewer.rows.empty());
}

std::uint64_t bits_of(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// The fields of a plan that the projection reads or writes, by their bits.
std::vector<std::uint64_t> projected_fields(const PlanState& state) {
  const Single PlanState::*const fields[] = {
      &PlanState::year,      &PlanState::age,       &PlanState::annualsav, &PlanState::interest,
      &PlanState::interest2, &PlanState::interest3, &PlanState::earnint,   &PlanState::amt,
      &PlanState::oldamt,    &PlanState::lunch,     &PlanState::house,     &PlanState::car,
      &PlanState::rent,      &PlanState::yearexp,   &PlanState::brokeat,   &PlanState::gsinc,
      &PlanState::cadjust,
  };
  std::vector<std::uint64_t> bits = {state.seed, static_cast<std::uint64_t>(state.j)};
  for (const auto field : fields) {
    bits.push_back(bits_of(state.*field));
  }
  return bits;
}

// Plans of every kind the answers can make, the quick years' edges among
// them: ordinary amounts, zeros, negatives, the largest singles and those
// around the smallest normal one, subnormals, growth factors that overflow
// or underflow within a few years, no damping at all.
class RoughPlans {
 public:
  explicit RoughPlans(std::uint64_t seed) : random_(seed) {}

  // Sets the fields of the next plan in `states`, the same in each; returns
  // whether every field is of a size answers give, when every year must be
  // the quick one.
  bool next(std::initializer_list<PlanState*> states) {
    PlanState plan;
    bool ordinary = true;
    fill(plan, &ordinary);
    for (PlanState* state : states) {
      const std::vector<Single PlanState::*> fields = {
          &PlanState::year,   &PlanState::age,     &PlanState::amt,      &PlanState::annualsav,
          &PlanState::lunch,  &PlanState::house,   &PlanState::car,      &PlanState::rent,
          &PlanState::oldamt, &PlanState::brokeat, &PlanState::interest, &PlanState::interest2,
          &PlanState::cadjust};
      for (const auto field : fields) {
        (*state).*field = plan.*field;
      }
      state->seed = plan.seed;
    }
    return ordinary;
  }

 private:
  void fill(PlanState& state, bool* ordinary) {
    state.year = 1987;
    state.age = kAges[random_() % std::size(kAges)];
    state.seed = static_cast<std::uint32_t>(random_());
    Single* const amounts[] = {&state.amt, &state.annualsav, &state.lunch, &state.house,
                               &state.car, &state.rent,      &state.oldamt};
    for (Single* amount : amounts) {
      *amount = value(ordinary);
    }
    if (random_() % 8 == 0) {
      state.annualsav = -state.amt;  // a balance that its savings cancel
    }
    state.brokeat = random_() % 2 == 0 ? 0.0 : 45.0;
    state.interest = factor(ordinary);
    state.interest2 = factor(ordinary);
    state.cadjust = random_() % 2 == 0 ? kFullDamping : kInternalModelDamping;
    if (random_() % 30 == 0) {
      const double rough[] = {0, 0x1p-140, 8, 1e30, 32, -32, 31.99};
      state.cadjust = rough[random_() % std::size(rough)];
      *ordinary = false;
    }
  }

  static constexpr double kAges[] = {31, 55, 59.5, 60, 61, 71, -3, 72.5};

  double value(bool* ordinary) {
    const double sign = random_() % 4 == 0 ? -1 : 1;
    std::uniform_real_distribution<double> mantissa(1, 2);
    switch (random_() % 11) {
      case 0:
        return sign * 0.0;
      case 10: {
        // Just within or beyond the bounds of the quick years.
        *ordinary = false;
        const double bounds[] = {0x1p-32, 0x1p64};
        return sign * bounds[random_() % 2] * (1 + (mantissa(random_) - 1.5) / 1000);
      }
      case 1:
        *ordinary = false;
        return sign * std::ldexp(mantissa(random_), static_cast<int>(random_() % 277) - 149);
      case 2:
        *ordinary = false;
        return sign * std::numeric_limits<float>::max() * (1 - mantissa(random_) / 4);
      case 3:
        *ordinary = false;
        return sign * std::ldexp(mantissa(random_), static_cast<int>(random_() % 20) - 135);
      default:
        return sign * std::uniform_real_distribution<double>(0.01, 1e6)(random_);
    }
  }

  double factor(bool* ordinary) {
    if (random_() % 10 == 0) {
      *ordinary = false;
      const double rough[] = {0,   -1,   1e-30,  1e30,         3e19,    -2e-12,
                              1,   16,   -16,    0x1p-4,       -0x1p-4, 0x1.000002p4,
                              -17, 0.06, 0.0625, 0x1.fffffep-5};
      return rough[random_() % std::size(rough)];
    }
    return 1 + std::uniform_real_distribution<double>(-0.9, 3)(random_);
  }

  std::mt19937_64 random_;
};

// Every year worked out the quick way is the year worked out on the plan's
// own fields, bit for bit, within the bounds of the quick years and at
// their edges; ordinary plans are always within them.
TEST(QuickYearTest, IsTheExactYear) {
  RoughPlans plans(20261225);
  for (int i = 0; i < 20000; ++i) {
    PlanState quick;
    PlanState exact;
    const bool ordinary = plans.next({&quick, &exact});
    const double age = quick.age + 1;
    const bool was_quick = project_year_for_testing(quick, age, true);
    project_year_for_testing(exact, age, false);
    ASSERT_EQ(projected_fields(quick), projected_fields(exact)) << "plan " << i;
    if (ordinary) {
      ASSERT_TRUE(was_quick) << "plan " << i;
    }
  }
}

// The bounds within which a year is worked out the quick way, which its
// exactness rests on: an amount, a growth factor or the damping at each.
struct BoundCase {
  const char* name;
  Single PlanState::*field;
  double value;
  bool quick;
};

void PrintTo(const BoundCase& c, std::ostream* out) {
  *out << c.name;
}

const BoundCase kBoundCases[] = {
    {"ZeroBalance", &PlanState::amt, 0, true},
    {"MinusZeroSavings", &PlanState::annualsav, -0.0, true},
    {"SmallestLunch", &PlanState::lunch, 0x1p-32, true},
    {"LunchBelowTheSmallest", &PlanState::lunch, 0x1.fffffep-33, false},
    {"LargestHouse", &PlanState::house, -0x1p64, true},
    {"HouseAboveTheLargest", &PlanState::house, 0x1.000002p64, false},
    {"SubnormalCar", &PlanState::car, 0x1p-140, false},
    {"NaNRent", &PlanState::rent, std::numeric_limits<double>::quiet_NaN(), false},
    {"SmallestInterest", &PlanState::interest, -0x1p-4, true},
    {"InterestBelowTheSmallest", &PlanState::interest, 0x1.fffffep-5, false},
    {"ZeroInterest", &PlanState::interest, 0, false},
    {"LargestInflation", &PlanState::interest2, 0x1p4, true},
    {"InflationAboveTheLargest", &PlanState::interest2, 0x1.000002p4, false},
    {"SmallestDamping", &PlanState::cadjust, -32, true},
    {"DampingBelowTheSmallest", &PlanState::cadjust, 0x1.fffffep4, false},
    {"NoDamping", &PlanState::cadjust, 0, false},
};

class QuickYearBoundTest : public testing::TestWithParam<BoundCase> {};

TEST_P(QuickYearBoundTest, IsQuickWithinThemAndExactEitherWay) {
  const BoundCase& c = GetParam();
  PlanState quick;
  PlanState exact;
  for (PlanState* state : {&quick, &exact}) {
    answer_suggested(*state);
    state->cadjust = kFullDamping;
    (*state).*c.field = c.value;
  }
  EXPECT_EQ(project_year_for_testing(quick, 32, true), c.quick);
  project_year_for_testing(exact, 32, false);
  EXPECT_EQ(projected_fields(quick), projected_fields(exact));
}

INSTANTIATE_TEST_SUITE_P(Bounds, QuickYearBoundTest, testing::ValuesIn(kBoundCases),
                         [](const testing::TestParamInfo<BoundCase>& info) {
                           return std::string(info.param.name);
                         });

// The bounds within which the savings and the prices are known to stay
// moderate for a few years, so that only the balance is tested before each:
// each amount at them and one step beyond.
const BoundCase kSteadyBoundCases[] = {
    {"ZeroSavings", &PlanState::annualsav, 0, true},
    {"SmallestLunch", &PlanState::lunch, -0x1p-2, true},
    {"LunchBelowTheSmallest", &PlanState::lunch, 0x1.fffffep-3, false},
    {"LargestHouse", &PlanState::house, 0x1p34, true},
    {"HouseAboveTheLargest", &PlanState::house, -0x1.000002p34, false},
    {"SmallestCar", &PlanState::car, 0x1p-2, true},
    {"LargestRent", &PlanState::rent, 0x1p34, true},
    {"RentAboveTheLargest", &PlanState::rent, 0x1.000002p34, false},
    {"SavingsBelowTheSmallest", &PlanState::annualsav, 0x1.fffffep-3, false},
    {"NaNCar", &PlanState::car, std::numeric_limits<double>::quiet_NaN(), false},
    // The balance is tested every year on its own.
    {"TinyBalance", &PlanState::amt, 0x1p-100, true},
};

class SteadyBoundTest : public testing::TestWithParam<BoundCase> {};

TEST_P(SteadyBoundTest, HoldOnlyWithinThem) {
  const BoundCase& c = GetParam();
  PlanState state;
  answer_suggested(state);
  state.*c.field = c.value;
  EXPECT_EQ(prices_stay_moderate_for_testing(state), c.quick);
}

INSTANTIATE_TEST_SUITE_P(Bounds, SteadyBoundTest, testing::ValuesIn(kSteadyBoundCases),
                         [](const testing::TestParamInfo<BoundCase>& info) {
                           return std::string(info.param.name);
                         });

// A plan whose savings or prices start at the bounds within which they are
// known to stay moderate and leave them as fast as a year allows: the
// largest or smallest inflation and the least damping, for a table of 75
// years.
struct SteadyCase {
  const char* name;
  Single PlanState::*field;
  double value;
  double inflation;
};

void PrintTo(const SteadyCase& c, std::ostream* out) {
  *out << c.name;
}

const SteadyCase kSteadyCases[] = {
    {"LunchShrinking", &PlanState::lunch, 0x1p-2, 0x1p-4},
    {"SavingsShrinkingAndTurning", &PlanState::annualsav, 0x1.8p-2, -0x1p-4},
    {"HouseGrowing", &PlanState::house, 0x1p34, 0x1p4},
    {"RentGrowingAndTurning", &PlanState::rent, 0x1.fffffep33, -0x1p4},
    {"CarSteady", &PlanState::car, 12, 1},
};

class SteadyTableTest : public testing::TestWithParam<SteadyCase> {};

TEST_P(SteadyTableTest, IsTheExactTable) {
  const SteadyCase& c = GetParam();
  PlanState quick;
  PlanState exact;
  for (PlanState* state : {&quick, &exact}) {
    answer_suggested(*state);
    state->age = -3;
    state->amt = state->startamt;
    state->interest = 1;
    state->interest2 = c.inflation;
    state->cadjust = 32;
    (*state).*c.field = c.value;
  }
  FakeTerminal quick_terminal;
  FakeTerminal exact_terminal;
  simulate(quick, quick_terminal.console, quick_terminal.viewer);
  simulate_exactly_for_testing(exact, exact_terminal.console, exact_terminal.viewer);
  EXPECT_EQ(quick_terminal.printed(), exact_terminal.printed());
  EXPECT_EQ(projected_fields(quick), projected_fields(exact));
}

INSTANTIATE_TEST_SUITE_P(Plans, SteadyTableTest, testing::ValuesIn(kSteadyCases),
                         [](const testing::TestParamInfo<SteadyCase>& info) {
                           return std::string(info.param.name);
                         });

// Whole tables of rough plans print and leave the same as tables worked
// out on the plan's fields alone.
TEST(QuickYearTest, TablesAreTheExactTables) {
  RoughPlans plans(20261226);
  for (int i = 0; i < 400; ++i) {
    PlanState quick;
    PlanState exact;
    plans.next({&quick, &exact});
    FakeTerminal quick_terminal;
    FakeTerminal exact_terminal;
    quick_terminal.viewer.want_reports();
    exact_terminal.viewer.want_reports();
    simulate(quick, quick_terminal.console, quick_terminal.viewer);
    simulate_exactly_for_testing(exact, exact_terminal.console, exact_terminal.viewer);
    ASSERT_EQ(quick_terminal.printed(), exact_terminal.printed()) << "plan " << i;
    ASSERT_EQ(projected_fields(quick), projected_fields(exact)) << "plan " << i;
    // What a host is told of the rows is theirs too.
    const std::vector<RowReport>& told = quick_terminal.viewer.rows;
    const std::vector<RowReport>& exactly = exact_terminal.viewer.rows;
    ASSERT_EQ(told.size(), exactly.size()) << "plan " << i;
    for (std::size_t row = 0; row < told.size(); ++row) {
      for (int column = 0; column < kColumnCount; ++column) {
        ASSERT_EQ(bits_of(told[row].values[column]), bits_of(exactly[row].values[column]))
            << "plan " << i;
      }
      // Bit for bit: a rough plan's inflation may be NaN.
      ASSERT_EQ(bits_of(told[row].inflation), bits_of(exactly[row].inflation)) << "plan " << i;
    }
  }
}

}  // namespace
}  // namespace planner
