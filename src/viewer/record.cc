#include "viewer/record.h"

#include <algorithm>
#include <cstring>

namespace planner {

namespace {

constexpr std::uint32_t kNone = UINT32_MAX;
constexpr std::size_t kSeries = static_cast<std::size_t>(kSeriesCount);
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
  values_.clear();
  texts_.clear();
  ends_.clear();
  index_ = 1;
  stop_ = kNone;
  rising_ = true;
  rows_ = 0;
}

// Each row is kept whole: its values, one after another, and its texts in
// one piece, each table's rows taking no more room once the first has.
void RecordViewer::row_printed(const RowReport& report) {
  if (rows_ > 0) {
    const double* const last = &values_[values_.size() - kSeries];
    rising_ = rising_ && report.values[kAgeColumn] > last[kAgeColumn];
    if (stop_ == kNone && last[kYearlySavingsColumn] != 0 &&
        report.values[kYearlySavingsColumn] == 0) {
      stop_ = rows_;
    }
  }
  index_ *= report.inflation;
  const std::size_t at = values_.size();
  values_.resize(at + kSeries);
  double* const row = &values_[at];
  std::copy(std::begin(report.values), std::end(report.values), row);
  row[kColumnCount] = report.inflation;
  row[kColumnCount + 1] = report.values[kSavingsColumn] / index_;

  std::size_t size = texts_.size();
  for (const std::string_view text : report.texts) {
    size += text.size();
  }
  std::size_t end = texts_.size();
  texts_.resize(size);
  const std::size_t first_end = ends_.size();
  ends_.resize(first_end + std::size(report.texts));
  std::uint32_t* ends = &ends_[first_end];
  for (const std::string_view text : report.texts) {
    std::memcpy(&texts_[end], text.data(), text.size());
    end += text.size();
    *ends++ = static_cast<std::uint32_t>(end);
  }
  ++rows_;
}

void RecordViewer::write_rows() {
  begin(EntryKind::kRows);
  count(rows_);
  count(stop_ == kNone ? rows_ : stop_);
  flag(rising_);
  align(8);
  // Series after series: the rows' values, kept row after row, turned.
  series_.resize(values_.size());
  double* out = series_.data();
  for (std::size_t series = 0; series < kSeries; ++series) {
    for (std::size_t value = series; value < values_.size(); value += kSeries) {
      *out++ = values_[value];
    }
  }
  append_words(record_, series_.data(), series_.size(), sizeof(double));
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
    if (values_[row * kSeries + kAgeColumn] == report.broke_at) {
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
