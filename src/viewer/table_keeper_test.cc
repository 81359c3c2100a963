#include "viewer/table_keeper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "driver/plan_state.h"
#include "driver/screens.h"
#include "questionnaire/questionnaire.h"
#include "simulation/projection.h"
#include "testing/record_reader.h"
#include "testing/test_util.h"

namespace planner {
namespace {

// The entry of the table `number` kept by `keeper`, decoded.
DecodedEntry table_of(const TableKeeper& keeper, std::uint32_t number) {
  const std::string_view entry = keeper.table(number);
  EXPECT_FALSE(entry.empty()) << "table " << number << " is not kept";
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(entry.data()) % 8, 0u) << "aligned";
  const std::vector<DecodedEntry> entries = decode_record(entry);
  EXPECT_EQ(entries.size(), 1u);
  return entries.empty() ? DecodedEntry() : entries[0];
}

// Runs the cycles of `answers` with `viewer`: what the program prints.
std::string run_cycles(const std::string& answers, Viewer& viewer) {
  FakeTerminal terminal(answers);
  PlanState state;
  state.cadjust = kFullDamping;
  for (;;) {
    initval(state);
    if (!getvals(state, terminal.console, viewer)) {
      break;
    }
    prtasum(state, terminal.console, terminal.host, viewer);
    simulate(state, terminal.console, viewer);
    evaluate(state, terminal.console, viewer);
  }
  return terminal.printed();
}

// A table as the keeper keeps it: what the program told of it, by name, as
// a viewer told each report sees it.
TEST(TableKeeperTest, ATableIsItsCycleByName) {
  FakeViewer plain;
  plain.want_reports();
  TableKeeper keeper;
  const std::string printed = run_cycles(kSuggestedAnswers, plain);
  EXPECT_EQ(run_cycles(kSuggestedAnswers, keeper), printed) << "the keeper changes nothing";
  ASSERT_EQ(keeper.last(), 1u);
  EXPECT_EQ(keeper.first(), 1u);
  const DecodedEntry table = table_of(keeper, 1);
  EXPECT_EQ(table.kind, "table");
  EXPECT_EQ(table.numbers.at("number"), 1);
  EXPECT_EQ(table.texts.at("amount"), plain.summaries[0].amount);
  EXPECT_EQ(table.texts.at("interest"), plain.summaries[0].interest);
  EXPECT_EQ(table.texts.at("inflation"), plain.summaries[0].inflation);
  // The answers as their questions stored them, in the units asked.
  ASSERT_EQ(table.lists.at("answers").size(), static_cast<std::size_t>(kQuestionCount));
  for (int i = 0; i < kQuestionCount; ++i) {
    EXPECT_EQ(table.lists.at("answers")[i], plain.answers[i].value) << "question " << i + 1;
  }
  EXPECT_TRUE(table.words.at("notices").empty());

  const std::vector<RowReport>& rows = plain.rows;
  ASSERT_EQ(table.numbers.at("rows"), rows.size());
  // Each row's text, made from the values kept, is the row as printed.
  const TableKeeper::Values values = keeper.values(1);
  ASSERT_EQ(values.rows, rows.size());
  std::string room(row_room(), '\0');
  const std::size_t header = printed.find("year age");
  ASSERT_NE(header, std::string::npos);
  std::size_t line = printed.find('\n', header) + 1;
  double index = 1;
  for (std::size_t row = 0; row < rows.size(); ++row) {
    for (int column = 0; column < kColumnCount; ++column) {
      const std::string id(kColumns[column].id);
      EXPECT_EQ(table.series.at(id)[row], rows[row].values[column]) << id << " " << row;
    }
    double kept[kColumnCount];
    values.row(static_cast<std::uint32_t>(row), kept);
    const RowText text = row_text(kept, room.data());
    EXPECT_EQ(text.line, printed.substr(line, text.line.size())) << "row " << row;
    EXPECT_EQ(text.line.back(), '\n');
    line += text.line.size();
    index *= rows[row].inflation;
    EXPECT_EQ(table.series.at("inflation")[row], rows[row].inflation);
    EXPECT_EQ(table.series.at("real")[row], rows[row].values[column_index("savings")] / index);
  }
  // The suggested plan saves until 60: its yearly savings stop at 61.
  EXPECT_EQ(table.series.at("age")[static_cast<std::size_t>(table.numbers.at("stop"))], 61);
  EXPECT_EQ(table.numbers.at("rising"), 1);

  EXPECT_EQ(table.texts.at("verdict"), plain.verdicts[0].text);
  EXPECT_EQ(table.numbers.at("ranOut"), plain.verdicts[0].ran_out);
  EXPECT_EQ(table.numbers.at("brokeRow"), table.numbers.at("rows")) << "the money lasts";
  // Where its text starts and ends in what was printed: from its summary
  // to the end of its verdict, the last of the cycle.
  const auto before = static_cast<std::size_t>(table.numbers.at("printedBefore"));
  EXPECT_EQ(printed.substr(before, 20), "starting amount    =");
  const auto after = static_cast<std::size_t>(table.numbers.at("printedAfter"));
  const std::string verdict(plain.verdicts[0].text);
  ASSERT_GE(after, verdict.size());
  EXPECT_EQ(printed.substr(after - verdict.size(), verdict.size()), verdict);
}

// Answers above their limits: the notices go with their table, and the
// next cycle's answers and notices are its own.
TEST(TableKeeperTest, EachTableHasItsCyclesAnswersAndNotices) {
  TableKeeper keeper;
  run_cycles("1999 60 14000 3800 12 6 3.25 90 750 10\n" + std::string(kSuggestedAnswers), keeper);
  ASSERT_EQ(keeper.last(), 2u);
  const DecodedEntry first = table_of(keeper, 1);
  const std::vector<std::string>& notices = first.words.at("notices");
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_EQ(notices[0].substr(0, 35), "This model is not valid after 1987\n");
  EXPECT_EQ(notices[1],
            "This model is not valid for that value \n"
            "The value has been reset to         55 \n");
  EXPECT_EQ(first.lists.at("answers")[0], 1987);
  EXPECT_EQ(first.lists.at("answers")[1], 55);
  const DecodedEntry second = table_of(keeper, 2);
  EXPECT_TRUE(second.words.at("notices").empty());
  EXPECT_EQ(second.lists.at("answers")[1], 31);
  EXPECT_EQ(second.numbers.at("number"), 2);
}

// A row of the given age, savings, yearly savings and inflation; its other
// values its column's place and its age.
RowReport row_of(double age, double savings, double yearly, double inflation) {
  RowReport row;
  for (int column = 0; column < kColumnCount; ++column) {
    row.values[column] = column * 1000 + age;
  }
  row.values[column_index("age")] = age;
  row.values[column_index("savings")] = savings;
  row.values[column_index("yearly_savings")] = yearly;
  row.inflation = inflation;
  return row;
}

TEST(TableKeeperTest, EachTableHasItsOwnRowsSeriesBySeries) {
  TableKeeper keeper;
  keeper.summary_printed({"1", "2", "3", 10});
  for (const double age : {30, 31, 32}) {
    keeper.row_printed(row_of(age, 100, 10, 2));
  }
  keeper.verdict_printed({false, 0, "first", 20});
  keeper.summary_printed({"4", "5", "6", 30});
  keeper.row_printed(row_of(40, 300, 5, 1.5));
  keeper.row_printed(row_of(39, 600, 0, 2));
  keeper.verdict_printed({true, 39, "second", 40});

  const DecodedEntry first = table_of(keeper, 1);
  EXPECT_EQ(first.numbers.at("rows"), 3);
  EXPECT_EQ(first.numbers.at("rising"), 1);
  EXPECT_EQ(first.numbers.at("stop"), 3) << "none: the rows";
  EXPECT_EQ(first.series.at("real"), (std::vector<double>{50, 25, 12.5}));
  EXPECT_TRUE(first.lists.at("answers").empty()) << "none was told";
  const DecodedEntry second = table_of(keeper, 2);
  ASSERT_EQ(second.numbers.at("rows"), 2);
  EXPECT_EQ(second.numbers.at("rising"), 0) << "the ages fall";
  EXPECT_EQ(second.numbers.at("stop"), 1);
  EXPECT_EQ(second.series.at("age"), (std::vector<double>{40, 39}));
  EXPECT_EQ(second.series.at("savings"), (std::vector<double>{300, 600}));
  EXPECT_EQ(second.series.at("inflation"), (std::vector<double>{1.5, 2}));
  EXPECT_EQ(second.series.at("real"), (std::vector<double>{200, 200}));
  double kept[kColumnCount];
  keeper.values(2).row(1, kept);
  for (int column = 0; column < kColumnCount; ++column) {
    const std::string_view id = kColumns[column].id;
    if (id != "age" && id != "savings" && id != "yearly_savings") {
      EXPECT_EQ(second.series.at(std::string(id))[1], column * 1000 + 39);
      EXPECT_EQ(kept[column], column * 1000 + 39);
    }
  }
  EXPECT_EQ(keeper.values(3).at, nullptr) << "none: not made";
  EXPECT_EQ(second.numbers.at("brokeRow"), 1);
  EXPECT_EQ(second.texts.at("verdict"), "second");
  EXPECT_EQ(second.numbers.at("printedBefore"), 30);
  EXPECT_EQ(second.numbers.at("printedAfter"), 40);
}

// Tables of `rows` rows each, made and kept in turn.
void make_tables(TableKeeper& keeper, int tables, int rows) {
  for (int table = 0; table < tables; ++table) {
    const double start = static_cast<double>(keeper.last()) * 1000;
    keeper.summary_printed({"1", "2", "3", static_cast<std::uint64_t>(start)});
    for (int row = 0; row < rows; ++row) {
      keeper.row_printed(row_of(30 + row, 100, 10, 1));
    }
    keeper.verdict_printed({false, 0, "note", static_cast<std::uint64_t>(start) + 500});
  }
}

// The ring keeps the latest tables that fit in it, each whole, and lets
// the oldest go; one larger than the ring is kept alone.
TEST(TableKeeperTest, TheRingKeepsTheLatestThatFit) {
  TableKeeper probe;
  make_tables(probe, 1, 10);
  const std::size_t size = probe.table(1).size();
  // Room for three tables and a half: three are kept, whatever the wrap.
  TableKeeper keeper(size * 7 / 2);
  for (int round = 1; round <= 10; ++round) {
    make_tables(keeper, 1, 10);
    EXPECT_EQ(keeper.last(), static_cast<std::uint32_t>(round));
    EXPECT_EQ(keeper.first(), round <= 3 ? 1u : static_cast<std::uint32_t>(round) - 2);
    for (std::uint32_t number = keeper.first(); number <= keeper.last(); ++number) {
      EXPECT_EQ(table_of(keeper, number).numbers.at("number"), number);
    }
    EXPECT_TRUE(keeper.table(keeper.first() - 1).empty());
    EXPECT_TRUE(keeper.table(keeper.last() + 1).empty());
  }
  // A table of many rows, larger than the ring, is the one kept.
  make_tables(keeper, 1, 100);
  EXPECT_EQ(keeper.first(), 11u);
  EXPECT_EQ(table_of(keeper, 11).numbers.at("rows"), 100);
  // And after it, the ring keeps the latest that fit again.
  make_tables(keeper, 5, 10);
  EXPECT_EQ(keeper.last(), 16u);
  EXPECT_EQ(table_of(keeper, 16).numbers.at("rows"), 10);
}

// The first table printed from a byte of the output on, as Save session
// needs it: the tables' starts go up with their numbers.
TEST(TableKeeperTest, TheFirstTablePrintedFromAByte) {
  TableKeeper keeper;
  EXPECT_EQ(keeper.first_printed_from(0), 1u) << "none yet: the next";
  make_tables(keeper, 5, 1);  // from 0, 1000, 2000, 3000, 4000
  EXPECT_EQ(keeper.first_printed_from(0), 1u);
  EXPECT_EQ(keeper.first_printed_from(1), 2u);
  EXPECT_EQ(keeper.first_printed_from(2000), 3u);
  EXPECT_EQ(keeper.first_printed_from(3999), 5u);
  EXPECT_EQ(keeper.first_printed_from(4001), 6u) << "none: the next";
  EXPECT_EQ(keeper.printed_before(3), 2000);
  EXPECT_EQ(keeper.printed_after(3), 2500);
  EXPECT_TRUE(std::isnan(keeper.printed_before(6)));
  EXPECT_TRUE(std::isnan(keeper.printed_after(0)));
}

}  // namespace
}  // namespace planner
