#include "viewer/record.h"

#include <cstring>

namespace planner {

namespace {

constexpr std::uint32_t kNone = UINT32_MAX;
constexpr std::size_t kAgeColumn = 1;
constexpr std::size_t kSavingsColumn = 2;
constexpr std::size_t kYearlySavingsColumn = 5;
static_assert(kColumns[kAgeColumn].id == "age" && kColumns[kSavingsColumn].id == "savings" &&
                  kColumns[kYearlySavingsColumn].id == "yearly_savings",
              "the columns the record reads");

// Appends the `count` words of `size` bytes at `words` to `record`,
// little-endian: as they are where the machine is, byte by byte elsewhere.
void append_words(std::string& record, const void* words, std::size_t count, std::size_t size) {
  const auto* bytes = static_cast<const char*>(words);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  record.append(bytes, count * size);
#else
  for (std::size_t word = 0; word < count; ++word, bytes += size) {
    for (std::size_t i = size; i-- > 0;) {
      record.push_back(bytes[i]);
    }
  }
#endif
}

}  // namespace

void RecordViewer::begin(EntryKind kind) {
  if (taken_) {
    record_.clear();
    taken_ = false;
  }
  record_.push_back(static_cast<char>(kind));
}

void RecordViewer::end() {
  if (record_.size() > kFull) {
    filled();
  }
}

void RecordViewer::count(std::uint64_t value) {
  const std::uint32_t narrow = value > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(value);
  append_words(record_, &narrow, 1, sizeof narrow);
}

void RecordViewer::number(double value) {
  append_words(record_, &value, 1, sizeof value);
}

void RecordViewer::flag(bool value) {
  record_.push_back(value ? 1 : 0);
}

void RecordViewer::text(std::string_view value) {
  count(value.size());
  record_.append(value);
}

void RecordViewer::align(std::size_t multiple) {
  record_.resize((record_.size() + multiple - 1) / multiple * multiple, ' ');
}

void RecordViewer::model_file_probed(const ModelFileReport& report) {
  begin(EntryKind::kModelFile);
  flag(report.opened);
  flag(report.marked);
  number(static_cast<double>(report.bytes_read));
  text(report.notice);
  end();
}

void RecordViewer::question_asked(const QuestionReport& report) {
  begin(EntryKind::kQuestion);
  count(static_cast<std::uint64_t>(report.number));
  for (const std::string_view field : {report.id, report.name, report.title, report.prompt,
                                       report.suggestion, report.hint, report.limit}) {
    text(field);
  }
  flag(report.trial != nullptr);
  trial_ = report.trial;
  end();
}

void RecordViewer::answer_read(const AnswerReport& report) {
  trial_ = nullptr;
  begin(EntryKind::kAnswer);
  count(static_cast<std::uint64_t>(report.number));
  count(static_cast<std::uint64_t>(report.outcome));
  text(report.text);
  number(static_cast<double>(report.text_size));
  text(report.left);
  number(report.value);
  text(report.value_text);
  flag(report.kept);
  flag(report.suggested);
  text(report.notice);
  end();
}

void RecordViewer::summary_printed(const SummaryReport& report) {
  begin(EntryKind::kSummary);
  text(report.amount);
  text(report.interest);
  text(report.inflation);
  end();
  start_table();
}

void RecordViewer::start_table() {
  for (std::vector<double>& values : series_) {
    values.clear();
  }
  texts_.clear();
  ends_.clear();
  index_ = 1;
  stop_ = kNone;
  rising_ = true;
  rows_ = 0;
}

void RecordViewer::row_printed(const RowReport& report) {
  if (rows_ > 0) {
    rising_ = rising_ && report.values[kAgeColumn] > series_[kAgeColumn].back();
    if (stop_ == kNone && series_[kYearlySavingsColumn].back() != 0 &&
        report.values[kYearlySavingsColumn] == 0) {
      stop_ = rows_;
    }
  }
  index_ *= report.inflation;
  for (std::size_t column = 0; column < kColumnCount; ++column) {
    series_[column].push_back(report.values[column]);
  }
  series_[kColumnCount].push_back(report.inflation);
  series_[kColumnCount + 1].push_back(report.values[kSavingsColumn] / index_);
  for (const std::string_view text : report.texts) {
    texts_.append(text);
    ends_.push_back(static_cast<std::uint32_t>(texts_.size()));
  }
  ++rows_;
}

void RecordViewer::write_rows() {
  begin(EntryKind::kRows);
  count(rows_);
  count(stop_ == kNone ? rows_ : stop_);
  flag(rising_);
  align(8);
  for (const std::vector<double>& values : series_) {
    append_words(record_, values.data(), values.size(), sizeof(double));
  }
  align(4);
  count(texts_.size());
  count(0);
  append_words(record_, ends_.data(), ends_.size(), sizeof(std::uint32_t));
  record_.append(texts_);
}

void RecordViewer::verdict_printed(const VerdictReport& report) {
  write_rows();
  std::uint32_t broke_row = rows_;
  for (std::uint32_t row = 0; row < rows_; ++row) {
    if (series_[kAgeColumn][row] == report.broke_at) {
      broke_row = row;
      break;
    }
  }
  begin(EntryKind::kVerdict);
  flag(report.ran_out);
  number(report.broke_at);
  count(broke_row);
  text(report.text);
  end();
  start_table();
}

}  // namespace planner
