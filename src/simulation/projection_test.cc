#include "simulation/projection.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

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

enum Column {
  kYear,
  kAge,
  kSavings,
  kIncrease,
  kInterest,
  kAnnualSavings,
  kLunch,
  kHouse,
  kCar,
  kRent,
  kExpenses,
  kSalary
};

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
    simulate(state, terminal.console);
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

}  // namespace
}  // namespace planner
