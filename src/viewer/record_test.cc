#include "viewer/record.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "driver/plan_state.h"
#include "driver/screens.h"
#include "modelfile/model_file.h"
#include "questionnaire/questionnaire.h"
#include "simulation/projection.h"
#include "testing/test_util.h"

namespace planner {
namespace {

// An entry as a reader of the record makes it, by the names of kEntries
// alone: what the page does.
struct Entry {
  std::string kind;
  std::map<std::string, double> numbers;  // counts, numbers and flags
  std::map<std::string, std::string> texts;
  std::map<std::string, std::vector<double>> series;  // by the columns' ids
  std::vector<std::string> cells;
};

class Reader {
 public:
  explicit Reader(std::string_view record) : record_(record) {}

  std::vector<Entry> entries() {
    std::vector<Entry> entries;
    while (at_ < record_.size()) {
      const auto kind = static_cast<std::uint8_t>(record_[at_++]);
      EXPECT_LT(kind, std::size(kEntries));
      if (kind >= std::size(kEntries)) {
        break;
      }
      const EntryLayout& layout = kEntries[kind];
      Entry entry;
      entry.kind = std::string(layout.name);
      for (std::size_t i = 0; i < layout.count; ++i) {
        read_field(layout.fields[i], entry);
      }
      entries.push_back(entry);
    }
    EXPECT_EQ(at_, record_.size());
    return entries;
  }

 private:
  std::uint32_t count() {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      value |= std::uint32_t{static_cast<unsigned char>(record_.at(at_++))} << (8 * i);
    }
    return value;
  }

  double number() {
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) {
      bits |= std::uint64_t{static_cast<unsigned char>(record_.at(at_++))} << (8 * i);
    }
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }

  std::string text() {
    const std::uint32_t size = count();
    std::string value(record_.substr(at_, size));
    at_ += size;
    return value;
  }

  void align(std::size_t multiple) { at_ = (at_ + multiple - 1) / multiple * multiple; }

  void read_field(const Field& field, Entry& entry) {
    const std::string name(field.name);
    switch (field.type) {
      case FieldType::kCount:
        entry.numbers[name] = count();
        break;
      case FieldType::kNumber:
        entry.numbers[name] = number();
        break;
      case FieldType::kFlag:
        entry.numbers[name] = static_cast<unsigned char>(record_.at(at_++));
        break;
      case FieldType::kText:
        entry.texts[name] = text();
        break;
      case FieldType::kSeries: {
        align(8);
        const auto rows = static_cast<std::size_t>(entry.numbers.at("rows"));
        std::vector<std::string> ids;
        for (const Column& column : kColumns) {
          ids.emplace_back(column.id);
        }
        ids.emplace_back(kInflationSeries);
        ids.emplace_back(kRealSeries);
        for (const std::string& id : ids) {
          std::vector<double>& values = entry.series[id];
          for (std::size_t row = 0; row < rows; ++row) {
            values.push_back(number());
          }
        }
        break;
      }
      case FieldType::kCells: {
        align(4);
        const auto rows = static_cast<std::size_t>(entry.numbers.at("rows"));
        const std::uint32_t size = count();
        const std::uint32_t text_size = count();
        std::vector<std::uint32_t> offsets;
        for (std::size_t i = 0; i < 2 * rows * kColumnCount; ++i) {
          offsets.push_back(count());
        }
        const std::string_view bytes = record_.substr(at_, size);
        std::size_t texts = 0;
        for (std::size_t i = 0; i < offsets.size(); i += 2) {
          EXPECT_LE(offsets[i], offsets[i + 1]);
          EXPECT_LE(offsets[i + 1], size);
          entry.cells.emplace_back(bytes.substr(offsets[i], offsets[i + 1] - offsets[i]));
          texts += entry.cells.back().size();
        }
        EXPECT_EQ(text_size, texts);
        at_ += size;
        break;
      }
    }
  }

  std::string_view record_;
  std::size_t at_ = 0;
};

TEST(RecordTest, ACycleIsItsReportsByName) {
  FakeTerminal plain(kSuggestedAnswers);
  plain.viewer.want_reports();
  FakeTerminal told(kSuggestedAnswers);
  RecordViewer viewer;
  for (FakeTerminal* terminal : {&plain, &told}) {
    Viewer& to = terminal == &told ? static_cast<Viewer&>(viewer) : terminal->viewer;
    PlanState state;
    initval(state);
    state.cadjust = kFullDamping;
    ASSERT_TRUE(getvals(state, terminal->console, to));
    prtasum(state, terminal->console, terminal->host, to);
    simulate(state, terminal->console, to);
    evaluate(state, terminal->console, to);
  }
  const std::vector<Entry> entries = Reader(viewer.take()).entries();
  ASSERT_EQ(entries.size(), 2 * kQuestionCount + 3u);
  for (int i = 0; i < kQuestionCount; ++i) {
    const Entry& question = entries[2 * i];
    const QuestionReport& asked = plain.viewer.questions[i];
    EXPECT_EQ(question.kind, "question");
    EXPECT_EQ(question.numbers.at("number"), i + 1);
    EXPECT_EQ(question.texts.at("id"), question_name(i).id);
    EXPECT_EQ(question.texts.at("name"), asked.name);
    EXPECT_EQ(question.texts.at("prompt"), asked.prompt);
    EXPECT_EQ(question.texts.at("suggestion"), asked.suggestion);
    EXPECT_EQ(question.texts.at("limit"), asked.limit);
    EXPECT_EQ(question.numbers.at("trial"), 1) << "each question has its dry run";
    const Entry& answer = entries[2 * i + 1];
    const AnswerReport& read = plain.viewer.answers[i];
    EXPECT_EQ(answer.kind, "answer");
    EXPECT_EQ(record::kOutcomes[static_cast<std::size_t>(answer.numbers.at("outcome"))], "number");
    EXPECT_EQ(answer.texts.at("text"), read.text);
    EXPECT_EQ(answer.texts.at("valueText"), read.value_text);
    EXPECT_EQ(answer.numbers.at("value"), read.value);
  }
  const Entry& summary = entries[2 * kQuestionCount];
  EXPECT_EQ(summary.kind, "summary");
  EXPECT_EQ(summary.texts.at("amount"), plain.viewer.summaries[0].amount);

  const Entry& rows = entries[2 * kQuestionCount + 1];
  ASSERT_EQ(rows.kind, "rows");
  const std::vector<RowReport>& printed = plain.viewer.rows;
  ASSERT_EQ(rows.numbers.at("rows"), printed.size());
  ASSERT_EQ(rows.cells.size(), printed.size() * kColumnCount);
  double index = 1;
  for (std::size_t row = 0; row < printed.size(); ++row) {
    for (int column = 0; column < kColumnCount; ++column) {
      const std::string id(kColumns[column].id);
      EXPECT_EQ(rows.series.at(id)[row], printed[row].values[column]) << id << " " << row;
      EXPECT_EQ(rows.cells[row * kColumnCount + column], printed[row].text(column));
    }
    index *= printed[row].inflation;
    EXPECT_EQ(rows.series.at("inflation")[row], printed[row].inflation);
    EXPECT_EQ(rows.series.at("real")[row], printed[row].values[column_index("savings")] / index);
  }
  // The suggested plan saves until 60: its yearly savings stop at 61.
  EXPECT_EQ(rows.series.at("age")[static_cast<std::size_t>(rows.numbers.at("stop"))], 61);
  EXPECT_EQ(rows.numbers.at("rising"), 1);

  const Entry& verdict = entries.back();
  EXPECT_EQ(verdict.kind, "verdict");
  EXPECT_EQ(verdict.texts.at("text"), plain.viewer.verdicts[0].text);
  EXPECT_EQ(verdict.numbers.at("ranOut"), plain.viewer.verdicts[0].ran_out);
  if (plain.viewer.verdicts[0].ran_out) {
    EXPECT_EQ(rows.series.at("age")[static_cast<std::size_t>(verdict.numbers.at("brokeRow"))],
              plain.viewer.verdicts[0].broke_at);
  } else {
    EXPECT_EQ(verdict.numbers.at("brokeRow"), rows.numbers.at("rows"));
  }
  // Where the table's text starts and ends in what was printed: from its
  // summary to the end of its verdict, the last of the cycle.
  const std::string output = told.printed();
  const auto before = static_cast<std::size_t>(summary.numbers.at("printedBefore"));
  EXPECT_EQ(output.substr(before, 20), "starting amount    =");
  EXPECT_EQ(before, plain.viewer.summaries[0].printed_before);
  EXPECT_EQ(verdict.numbers.at("printedAfter"), output.size());
}

TEST(RecordTest, EveryByteOfATextArrivesNulIncluded) {
  RecordViewer viewer;
  const std::string dropped("ab\0c\td\n", 7);
  AnswerReport answer;
  answer.number = 3;
  answer.outcome = AnswerReport::Outcome::kNoNumber;
  answer.text = dropped;
  answer.text_size = 100000;
  answer.notice = std::string_view("\0", 1);
  viewer.answer_read(answer);
  const std::vector<Entry> entries = Reader(viewer.take()).entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].texts.at("text"), dropped);
  EXPECT_EQ(entries[0].texts.at("notice"), std::string(1, '\0'));
  EXPECT_EQ(entries[0].numbers.at("textSize"), 100000);
  EXPECT_EQ(record::kOutcomes[static_cast<std::size_t>(entries[0].numbers.at("outcome"))], "none");
}

// The probe as the page reads it: a file there and unreadable says why.
TEST(RecordTest, TheModelFileIsToldWithWhyItCouldNotBeRead) {
  const FakeHost::File files[] = {{"12345C\n"}, {"12345C\n", 3}, {"x", 0, 0, "Permission denied"}};
  const char* const errors[] = {"", "cannot read MODEL.DAT: Input/output error",
                                "cannot read MODEL.DAT: Permission denied"};
  for (std::size_t i = 0; i < std::size(files); ++i) {
    FakeTerminal terminal;
    terminal.host.files["MODEL.DAT"] = files[i];
    RecordViewer viewer;
    PlanState state;
    probe_model(state, terminal.console, terminal.host, viewer);
    const std::vector<Entry> entries = Reader(viewer.take()).entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].kind, "modelFile");
    EXPECT_EQ(entries[0].numbers.at("opened"), i < 2);
    EXPECT_EQ(entries[0].numbers.at("marked"), i == 0);
    EXPECT_EQ(entries[0].numbers.at("bytesRead"), i == 0 ? 7 : i == 1 ? 3 : 0);
    EXPECT_EQ(entries[0].texts.at("error"), errors[i]);
  }
}

TEST(RecordTest, TakenOnceThenWhatFollows) {
  RecordViewer viewer;
  viewer.summary_printed({"1.00", "2", "3"});
  EXPECT_EQ(Reader(viewer.take()).entries().size(), 1u);
  EXPECT_TRUE(viewer.take().empty()) << "taken already";
  viewer.verdict_printed({false, 0, "note"});
  const std::vector<Entry> entries = Reader(viewer.take()).entries();
  ASSERT_EQ(entries.size(), 2u) << "a table of no rows, then its verdict";
  EXPECT_EQ(entries[0].numbers.at("rows"), 0);
  EXPECT_EQ(entries[1].texts.at("text"), "note");
}

// A trial that tries nothing: a question told with it has a dry run.
class NoTrial : public AnswerTrial {
 public:
  void try_line(std::string_view, Viewer&) const override {}
};

TEST(RecordTest, AQuestionAskedAgainWithItsSuggestionIsToldInShort) {
  const NoTrial trial;
  QuestionReport age;
  age.number = 2;
  age.id = "age";
  age.prompt = "age [31]";
  age.suggested = 31;
  QuestionReport older = age;
  older.prompt = "age [32]";
  older.suggested = 32;
  QuestionReport savings = age;
  savings.number = 3;
  savings.id = "savings";
  QuestionReport tried = savings;
  tried.trial = &trial;

  RecordViewer viewer;
  for (const QuestionReport* asked : {&age, &age, &older, &older, &savings, &tried}) {
    viewer.question_asked(*asked);
  }
  const std::vector<Entry> entries = Reader(viewer.take()).entries();
  struct Told {
    const char* kind;
    int number;
    bool trial;
  };
  const Told expected[] = {
      {"question", 2, false},    // the first time
      {"askedAgain", 2, false},  // with the same suggestion
      {"question", 2, false},    // with another
      {"askedAgain", 2, false},  //
      {"question", 3, false},    // another question, with the same suggestion
      {"askedAgain", 3, true},   // now with its dry run
  };
  ASSERT_EQ(entries.size(), std::size(expected));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].kind, expected[i].kind) << i;
    EXPECT_EQ(entries[i].numbers.at("number"), expected[i].number) << i;
    EXPECT_EQ(entries[i].numbers.at("trial"), expected[i].trial) << i;
  }
  EXPECT_EQ(entries[2].texts.at("prompt"), "age [32]");
  EXPECT_EQ(viewer.trial(), &trial) << "the dry run of the question asked last";
}

TEST(RecordTest, AnAnswerReadAsTheLastOneToItsQuestionIsToldInShort) {
  AnswerReport first;
  first.number = 2;
  first.outcome = AnswerReport::Outcome::kNumber;
  first.text = "31";
  first.text_size = 2;
  first.value = 31;
  first.value_text = "31";
  AnswerReport noticed = first;
  noticed.notice = "reset to 31";
  AnswerReport other = first;
  other.number = 3;
  const std::string dropped(200, 'x');
  AnswerReport long_one = first;
  long_one.number = 4;
  long_one.outcome = AnswerReport::Outcome::kNoNumber;
  long_one.text = dropped;

  RecordViewer viewer;
  for (const AnswerReport* read :
       {&first, &first, &noticed, &noticed, &first, &other, &other, &long_one, &long_one}) {
    viewer.answer_read(*read);
  }
  const std::vector<Entry> entries = Reader(viewer.take()).entries();
  const std::pair<const char*, int> expected[] = {
      {"answer", 2},         // the first time
      {"answeredAgain", 2},  // the same
      {"answer", 2},         // with a notice: another answer
      {"answeredAgain", 2},  //
      {"answer", 2},         // as the first again, but not as the last
      {"answer", 3},         // another question
      {"answeredAgain", 3},  //
      {"answer", 4},         // too long to be kept, each told whole
      {"answer", 4},         //
  };
  ASSERT_EQ(entries.size(), std::size(expected));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].kind, expected[i].first) << i;
    EXPECT_EQ(entries[i].numbers.at("number"), expected[i].second) << i;
  }
  EXPECT_EQ(entries[2].texts.at("notice"), "reset to 31");
  EXPECT_EQ(entries[8].texts.at("text"), dropped);

  // Once the record is taken, what it held is still known: the reader has it.
  viewer.answer_read(other);
  const std::vector<Entry> after = Reader(viewer.take()).entries();
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0].kind, "answeredAgain");
}

TEST(RecordTest, QuestionsAskedAndAnsweredAgainInTurnAreOneEntry) {
  const NoTrial trial;
  QuestionReport questions[5];
  AnswerReport answers[5];
  for (int number = 1; number <= 4; ++number) {
    questions[number].number = number;
    questions[number].id = "q";
    questions[number].suggested = number;
    questions[number].trial = &trial;
    answers[number].number = number;
    answers[number].outcome = AnswerReport::Outcome::kNumber;
    answers[number].text = "7";
    answers[number].value = 7;
  }
  AnswerReport other = answers[3];
  other.text = "8";
  other.value = 8;

  RecordViewer viewer;
  const auto cycle = [&](const AnswerReport& third) {
    for (int number = 1; number <= 4; ++number) {
      viewer.question_asked(questions[number]);
      viewer.answer_read(number == 3 ? third : answers[number]);
    }
  };
  cycle(answers[3]);
  cycle(answers[3]);  // as the first
  cycle(other);       // as the first but for the third answer
  viewer.question_asked(questions[1]);
  viewer.question_asked(questions[1]);  // asked twice: its answer follows the second
  viewer.answer_read(answers[1]);
  viewer.question_asked(questions[3]);  // out of turn
  viewer.answer_read(other);
  viewer.question_asked(questions[4]);  // its answer in the next record
  const std::vector<Entry> entries = Reader(viewer.take()).entries();
  struct Told {
    const char* kind;
    int number;  // or the first one in turn
    int count;   // of those in turn
  };
  const Told expected[] = {
      {"question", 1, 0},
      {"answer", 1, 0},
      {"question", 2, 0},
      {"answer", 2, 0},
      {"question", 3, 0},
      {"answer", 3, 0},
      {"question", 4, 0},
      {"answer", 4, 0},
      {"answeredAgainInTurn", 1, 4},  // the same cycle again
      {"answeredAgainInTurn", 1, 2},  //
      {"askedAgain", 3, 0},
      {"answer", 3, 0},               // another answer
      {"answeredAgainInTurn", 4, 1},  // the rest of the cycle
      {"askedAgain", 1, 0},
      {"answeredAgainInTurn", 1, 1},
      {"answeredAgainInTurn", 3, 1},  // not the one after 1
      {"askedAgain", 4, 0},
  };
  ASSERT_EQ(entries.size(), std::size(expected));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const Entry& entry = entries[i];
    EXPECT_EQ(entry.kind, expected[i].kind) << i;
    if (entry.kind == "answeredAgainInTurn") {
      EXPECT_EQ(entry.numbers.at("first"), expected[i].number) << i;
      EXPECT_EQ(entry.numbers.at("count"), expected[i].count) << i;
    } else {
      EXPECT_EQ(entry.numbers.at("number"), expected[i].number) << i;
    }
  }
  EXPECT_EQ(viewer.trial(), &trial) << "question 4 waits for its answer";

  // A record taken ends what it held in turn: the next one is whole.
  viewer.answer_read(answers[4]);
  viewer.question_asked(questions[1]);
  viewer.answer_read(answers[1]);
  const std::vector<Entry> after = Reader(viewer.take()).entries();
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[0].kind, "answeredAgain");
  EXPECT_EQ(after[1].kind, "answeredAgainInTurn");
  EXPECT_EQ(after[1].numbers.at("first"), 1);
  EXPECT_EQ(after[1].numbers.at("count"), 1);
}

// A row of `age`, `savings` and `yearly` savings whose prices grew by
// `inflation`; each text says its column and row.
RowReport row_of(double age, double savings, double yearly, double inflation,
                 std::vector<std::string>& texts) {
  RowReport row;
  for (int column = 0; column < kColumnCount; ++column) {
    row.values[column] = column * 1000 + age;
  }
  row.values[column_index("age")] = age;
  row.values[column_index("savings")] = savings;
  row.values[column_index("yearly_savings")] = yearly;
  row.inflation = inflation;
  // As a row is printed: each text after blanks, and a line end.
  std::string line;
  for (int column = 0; column < kColumnCount; ++column) {
    line += "  ";
    row.starts[column] = static_cast<std::uint16_t>(line.size());
    line += std::to_string(column) + "@" + std::to_string(static_cast<int>(age));
    row.ends[column] = static_cast<std::uint16_t>(line.size());
  }
  texts.push_back(line + "\n");
  row.line = texts.back();
  return row;
}

TEST(RecordTest, EachTableHasItsOwnRowsSeriesBySeries) {
  RecordViewer viewer;
  std::vector<std::string> texts;
  texts.reserve(5 * kColumnCount);
  viewer.summary_printed({"1", "2", "3"});
  for (const double age : {30, 31, 32}) {
    viewer.row_printed(row_of(age, 100, 10, 2, texts));
  }
  viewer.verdict_printed({false, 0, "first"});
  viewer.summary_printed({"4", "5", "6"});
  viewer.row_printed(row_of(40, 300, 5, 1.5, texts));
  viewer.row_printed(row_of(39, 600, 0, 2, texts));
  viewer.verdict_printed({true, 39, "second"});

  const std::vector<Entry> entries = Reader(viewer.take()).entries();
  ASSERT_EQ(entries.size(), 6u);
  const Entry& first = entries[1];
  EXPECT_EQ(first.numbers.at("rows"), 3);
  EXPECT_EQ(first.numbers.at("rising"), 1);
  EXPECT_EQ(first.series.at("real"), (std::vector<double>{50, 25, 12.5}));
  const Entry& second = entries[4];
  ASSERT_EQ(second.numbers.at("rows"), 2);
  EXPECT_EQ(second.numbers.at("rising"), 0) << "the ages fall";
  EXPECT_EQ(second.numbers.at("stop"), 1);
  EXPECT_EQ(second.series.at("age"), (std::vector<double>{40, 39}));
  EXPECT_EQ(second.series.at("savings"), (std::vector<double>{300, 600}));
  EXPECT_EQ(second.series.at("inflation"), (std::vector<double>{1.5, 2}));
  EXPECT_EQ(second.series.at("real"), (std::vector<double>{200, 200}));
  for (int column = 0; column < kColumnCount; ++column) {
    const std::size_t at = static_cast<std::size_t>(column);
    if (kColumns[at].id != "age" && kColumns[at].id != "savings" &&
        kColumns[at].id != "yearly_savings") {
      EXPECT_EQ(second.series.at(std::string(kColumns[at].id))[1], column * 1000 + 39);
    }
    EXPECT_EQ(second.cells[at], std::to_string(column) + "@40");
    EXPECT_EQ(second.cells[kColumnCount + at], std::to_string(column) + "@39");
  }
  EXPECT_EQ(entries[5].numbers.at("brokeRow"), 1);
}

// A viewer that takes the record whenever it is full, as the page's does.
class Filling : public RecordViewer {
 public:
  std::vector<std::size_t> sizes;

 protected:
  void filled() override { sizes.push_back(take().size()); }
};

TEST(RecordTest, AFullRecordIsHandedOverAndANewOneBegun) {
  Filling viewer;
  const std::string line(4096, 'x');
  AnswerReport answer;
  answer.text = line;
  for (int i = 0; i < 1000; ++i) {
    answer.value = i;  // each another answer, told whole
    viewer.answer_read(answer);
  }
  ASSERT_EQ(viewer.sizes.size(), 3u);
  for (const std::size_t size : viewer.sizes) {
    EXPECT_GT(size, RecordViewer::kFull);
    EXPECT_LT(size, RecordViewer::kFull + 2 * line.size());
  }
  const std::size_t entries = Reader(viewer.take()).entries().size();
  EXPECT_GT(entries, 0u);
  EXPECT_LT(entries, 1000u);
}

}  // namespace
}  // namespace planner
