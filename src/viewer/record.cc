#include "viewer/record.h"

#include <algorithm>
#include <cstring>

#include "base/compiler.h"

namespace planner {

namespace {

constexpr std::uint32_t kNone = UINT32_MAX;
constexpr std::size_t kSeries = static_cast<std::size_t>(kSeriesCount);
constexpr std::size_t kCells = static_cast<std::size_t>(kColumnCount);
// An askedAgain entry's bytes: its kind, its number and its flag.
constexpr std::size_t kAskedAgainSize = 1 + 4 + 1;
constexpr std::size_t kAgeColumn = column_index("age");
constexpr std::size_t kYearlySavingsColumn = column_index("yearly_savings");
// The column whose values the real savings hold in the starting year's dollars.
constexpr std::size_t kSavingsColumn = column_index(kRealColumn.after);

// Appends the `count` words of `size` bytes at `words` to `record`,
// little-endian: as they are where the machine is, byte by byte elsewhere.
void append_words(Pile<char>& record, const void* words, std::size_t count, std::size_t size) {
  const auto* bytes = static_cast<const char*>(words);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  record.append(bytes, count * size);
#else
  char* out = record.room(count * size);
  for (std::size_t word = 0; word < count; ++word, bytes += size) {
    for (std::size_t i = size; i-- > 0;) {
      *out++ = bytes[i];
    }
  }
  record.added(count * size);
#endif
}

}  // namespace

void RecordViewer::begin(EntryKind kind) {
  if (taken_) {
    record_.clear();
    taken_ = false;
    asked_again_end_ = in_turn_end_ = kNoEntry;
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
  record_.append(value.data(), value.size());
}

void RecordViewer::align(std::size_t multiple) {
  const std::size_t blanks = (multiple - record_.size() % multiple) % multiple;
  if (blanks > 0) {
    std::memset(record_.room(blanks), ' ', blanks);
    record_.added(blanks);
  }
}

void RecordViewer::model_file_probed(const ModelFileReport& report) {
  begin(EntryKind::kModelFile);
  flag(report.opened);
  flag(report.marked);
  number(static_cast<double>(report.bytes_read));
  text(report.notice);
  text(report.error);
  end();
}

void RecordViewer::question_asked(const QuestionReport& report) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &report.suggested, sizeof bits);
  trial_ = report.trial;
  if (report.number >= 0 && report.number < kQuestionsKept) {
    const std::uint32_t told = std::uint32_t{1} << report.number;
    if ((told_ & told) != 0 && suggested_[report.number] == bits) {
      begin(EntryKind::kAskedAgain);
      count(static_cast<std::uint64_t>(report.number));
      flag(report.trial != nullptr);
      asked_again_end_ = record_.size();
      end();
      return;
    }
    told_ |= told;
    suggested_[report.number] = bits;
  }
  begin(EntryKind::kQuestion);
  count(static_cast<std::uint64_t>(report.number));
  for (const std::string_view field : {report.id, report.name, report.title, report.prompt,
                                       report.suggestion, report.hint, report.limit}) {
    text(field);
  }
  flag(report.trial != nullptr);
  end();
}

void RecordViewer::answer_read(const AnswerReport& report) {
  trial_ = nullptr;
  begin(EntryKind::kAnswer);
  const std::size_t start = record_.size() - 1;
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
  if (report.number >= 0 && report.number < kQuestionsKept) {
    // The entry as written, from its kind on, against the last one.
    const auto number = static_cast<std::size_t>(report.number);
    const std::size_t size = record_.size() - start;
    const char* const entry = record_.data() + start;
    if (answered_sizes_[number] == size && std::memcmp(answered_[number], entry, size) == 0) {
      record_.cut(start);
      if (!answered_again_in_turn(static_cast<std::uint32_t>(number), start)) {
        begin(EntryKind::kAnsweredAgain);
        count(number);
      }
    } else if (size <= kAnswerKept) {
      std::memcpy(answered_[number], entry, size);
      answered_sizes_[number] = static_cast<std::uint8_t>(size);
    } else {
      answered_sizes_[number] = 0;
    }
  }
  end();
}

// The answer to question `number`, whose entry would start at `start`, is
// the last one to it again: when the question's askedAgain entry is right
// before it, both go into an answeredAgainInTurn entry, the one right
// before them when it ends with the question before. False when they do not.
bool RecordViewer::answered_again_in_turn(std::uint32_t number, std::size_t start) {
  if (asked_again_end_ != start) {
    return false;
  }
  const std::size_t asked_again_at = start - kAskedAgainSize;
  record_.cut(asked_again_at);
  if (in_turn_end_ == asked_again_at && in_turn_next_ == number) {
    record_.cut(asked_again_at - 8);  // its two counts, written again
  } else {
    begin(EntryKind::kAnsweredAgainInTurn);
    first_in_turn_ = number;
  }
  count(first_in_turn_);
  count(number + 1 - first_in_turn_);
  in_turn_end_ = record_.size();
  in_turn_next_ = number + 1;
  asked_again_end_ = kNoEntry;
  return true;
}

void RecordViewer::summary_printed(const SummaryReport& report) {
  begin(EntryKind::kSummary);
  text(report.amount);
  text(report.interest);
  text(report.inflation);
  number(static_cast<double>(report.printed_before));
  end();
  start_table();
}

void RecordViewer::start_table() {
  values_.clear();
  texts_.clear();
  cells_.clear();
  text_size_ = 0;
  index_ = 1;
  stop_ = kNone;
  rising_ = true;
  rows_ = 0;
}

// Each row is kept whole: its values, one after another, and its texts in
// one piece, each table's rows taking no more room once the first has.
void RecordViewer::row_printed(const RowReport& report) {
  double* const row = values_.room(kSeries);
  if (rows_ > 0) {
    const double* const last = row - kSeries;
    rising_ = rising_ && report.values[kAgeColumn] > last[kAgeColumn];
    if (stop_ == kNone && last[kYearlySavingsColumn] != 0 &&
        report.values[kYearlySavingsColumn] == 0) {
      stop_ = rows_;
    }
  }
  index_ *= report.inflation;
  std::memcpy(row, report.values, sizeof report.values);
  row[kColumnCount] = report.inflation;
  row[kColumnCount + 1] = report.values[kSavingsColumn] / index_;
  values_.added(kSeries);

  const auto first = static_cast<std::uint32_t>(texts_.size());
  texts_.append(report.line.data(), report.line.size());
  std::uint32_t* const cells = cells_.room(2 * kCells);
  // Not unrolled: a loop is smaller in the page's wasm.
  PLANNER_NO_UNROLL
  for (std::size_t i = 0; i < kCells; ++i) {
    cells[2 * i] = first + report.starts[i];
    cells[2 * i + 1] = first + report.ends[i];
    text_size_ += report.ends[i] - report.starts[i];
  }
  cells_.added(2 * kCells);
  ++rows_;
}

void RecordViewer::write_rows() {
  begin(EntryKind::kRows);
  count(rows_);
  count(stop_ == kNone ? rows_ : stop_);
  flag(rising_);
  align(8);
  // Series after series: the rows' values, kept row after row, turned.
  const std::size_t values = values_.size();
  const double* const rows = values_.data();
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  char* const room = record_.room(values * sizeof(double));
  std::size_t at = 0;
  for (std::size_t series = 0; series < kSeries; ++series) {
    for (std::size_t value = series; value < values; value += kSeries) {
      std::memcpy(room + at, &rows[value], sizeof(double));
      at += sizeof(double);
    }
  }
  record_.added(at);
#else
  for (std::size_t series = 0; series < kSeries; ++series) {
    for (std::size_t value = series; value < values; value += kSeries) {
      number(rows[value]);
    }
  }
#endif
  align(4);
  count(texts_.size());
  count(text_size_);
  append_words(record_, cells_.data(), cells_.size(), sizeof(std::uint32_t));
  record_.append(texts_.data(), texts_.size());
}

void RecordViewer::verdict_printed(const VerdictReport& report) {
  write_rows();
  std::uint32_t broke_row = rows_;
  for (std::uint32_t row = 0; row < rows_; ++row) {
    if (values_.data()[row * kSeries + kAgeColumn] == report.broke_at) {
      broke_row = row;
      break;
    }
  }
  begin(EntryKind::kVerdict);
  flag(report.ran_out);
  number(report.broke_at);
  count(broke_row);
  text(report.text);
  number(static_cast<double>(report.printed_after));
  end();
  start_table();
}

}  // namespace planner
