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
  for (int i = 0; i < 4; ++i) {
    record_.push_back(static_cast<char>((narrow >> (8 * i)) & 0xff));
  }
}

void RecordViewer::number(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  for (int i = 0; i < 8; ++i) {
    record_.push_back(static_cast<char>((bits >> (8 * i)) & 0xff));
  }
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
  values_.clear();
  texts_.clear();
  ends_.clear();
  index_ = 1;
  stop_ = kNone;
  rising_ = true;
  rows_ = 0;
}

void RecordViewer::row_printed(const RowReport& report) {
  const double* const previous =
      rows_ > 0 ? values_.data() + (rows_ - 1) * std::size_t{kSeriesCount} : nullptr;
  if (previous != nullptr) {
    rising_ = rising_ && report.values[kAgeColumn] > previous[kAgeColumn];
    if (stop_ == kNone && previous[kYearlySavingsColumn] != 0 &&
        report.values[kYearlySavingsColumn] == 0) {
      stop_ = rows_;
    }
  }
  index_ *= report.inflation;
  values_.insert(values_.end(), std::begin(report.values), std::end(report.values));
  values_.push_back(report.inflation);
  values_.push_back(report.values[kSavingsColumn] / index_);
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
  for (std::size_t series = 0; series < kSeriesCount; ++series) {
    for (std::size_t row = 0; row < rows_; ++row) {
      number(values_[row * kSeriesCount + series]);
    }
  }
  align(4);
  count(texts_.size());
  count(0);
  for (const std::uint32_t cell_end : ends_) {
    count(cell_end);
  }
  record_.append(texts_);
}

void RecordViewer::verdict_printed(const VerdictReport& report) {
  write_rows();
  std::uint32_t broke_row = rows_;
  for (std::uint32_t row = 0; row < rows_; ++row) {
    if (values_[row * std::size_t{kSeriesCount} + kAgeColumn] == report.broke_at) {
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
