#include "viewer/table_keeper.h"

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <utility>

#include "base/compiler.h"

namespace planner {

namespace {

constexpr std::uint32_t kNone = UINT32_MAX;
constexpr std::size_t kSeries = static_cast<std::size_t>(kSeriesCount);
constexpr std::size_t kAgeColumn = column_index("age");
constexpr std::size_t kYearlySavingsColumn = column_index("yearly_savings");
// The column whose values the real savings hold in the starting year's dollars.
constexpr std::size_t kSavingsColumn = column_index(kRealColumn.after);
constexpr double kNoAnswer = std::numeric_limits<double>::quiet_NaN();

// `size` rounded up to a multiple of 8: each entry starts 8-byte aligned.
constexpr std::size_t aligned(std::size_t size) {
  return (size + 7) / 8 * 8;
}

// `text`, at most the room of `to`, in it: the summary's figures outlive
// the program's own text of them.
std::string_view kept_in(char (&to)[32], std::string_view text) {
  const std::size_t size = text.size() < sizeof to ? text.size() : sizeof to;
  std::memcpy(to, text.data(), size);
  return std::string_view(to, size);
}

}  // namespace

TableKeeper::TableKeeper(std::size_t bytes) : bytes_(bytes) {
  tables_ = true;
  start_table();
}

void TableKeeper::start_table() {
  table_.answers.clear();
  table_.notices.clear();
  table_.values.clear();
  table_.rows = 0;
  table_.stop = kNone;
  table_.rising = true;
  index_ = 1;
}

void TableKeeper::answer_stored(int number, double value, std::string_view notice) {
  if (number < 1) {
    return;
  }
  Pile<double>& answers = table_.answers;
  while (answers.size() < static_cast<std::size_t>(number)) {
    answers.push_back(kNoAnswer);
  }
  answers.data()[number - 1] = value;
  if (!notice.empty() && table_.notices.count < kNoticesKept) {
    table_.notices.add(notice);
  }
}

void TableKeeper::summary_printed(const SummaryReport& report) {
  table_.summary = {kept_in(table_.figures[0], report.amount),
                    kept_in(table_.figures[1], report.interest),
                    kept_in(table_.figures[2], report.inflation), report.printed_before};
}

// Each row is kept as its values, one after another, each table's rows
// taking no more room once the first has; its text is made from them when
// it is asked for (row_texts).
void TableKeeper::row_printed(const RowReport& report) {
  Pile<double>& values = table_.values;
  double* const row = values.room(kSeries);
  if (table_.rows > 0) {
    const double* const last = row - kSeries;
    table_.rising = table_.rising && report.values[kAgeColumn] > last[kAgeColumn];
    if (table_.stop == kNone && last[kYearlySavingsColumn] != 0 &&
        report.values[kYearlySavingsColumn] == 0) {
      table_.stop = table_.rows;
    }
  }
  index_ *= report.inflation;
  std::memcpy(row, report.values, sizeof report.values);
  row[kColumnCount] = report.inflation;
  row[kColumnCount + 1] = report.values[kSavingsColumn] / index_;
  values.added(kSeries);
  ++table_.rows;
}

void TableKeeper::verdict_printed(const VerdictReport& report) {
  table_.number = last_ + 1;
  table_.verdict = report;
  if (table_.stop == kNone) {
    table_.stop = table_.rows;
  }
  table_.broke_row = table_.rows;
  for (std::uint32_t row = 0; row < table_.rows; ++row) {
    if (table_.values.data()[row * kSeries + kAgeColumn] == report.broke_at) {
      table_.broke_row = row;
      break;
    }
  }
  // The values, the entry's last field, go into the ring straight from the
  // table: the writer writes the rest.
  Pile<double> values;
  std::swap(values, table_.values);
  writer_.clear();
  writer_.write(table_);
  std::swap(values, table_.values);
  keep(writer_.bytes(), table_.values);
  if (!spans_) {
    spans_.reset(new double[2 * kStartsKept]);
  }
  double* const span = &spans_[2 * (table_.number % kStartsKept)];
  span[0] = static_cast<double>(table_.summary.printed_before);
  span[1] = static_cast<double>(report.printed_after);
  last_ = table_.number;
  start_table();
}

// Writes the entry after the latest in the ring, or from its start where it
// does not fit before the end; the oldest it would overlap go. One larger
// than the ring is kept alone, in a ring as large as it.
void TableKeeper::keep(std::string_view head, const Pile<double>& values) {
  const std::size_t size = head.size() + values.size() * sizeof(double);
  if (!ring_ || size > ring_size_) {
    ring_size_ = size > bytes_ ? size : bytes_;
    ring_.reset(new char[ring_size_]);
    count_ = 0;
    head_ = 0;
  }
  std::size_t at = 0;
  if (count_ > 0) {
    const Slot& latest = slots_[(head_ + count_ - 1) % slot_count_];
    at = aligned(latest.at + latest.size);
    if (at + size > ring_size_) {
      at = 0;
    }
  }
  while (count_ > 0) {
    const Slot& oldest = slots_[head_];
    if (oldest.at >= at + size || oldest.at + oldest.size <= at) {
      break;
    }
    head_ = (head_ + 1) % slot_count_;
    --count_;
  }
  if (count_ == slot_count_) {
    // The slots' own ring, twice as large, the oldest first.
    const std::size_t larger = slot_count_ < 64 ? 64 : 2 * slot_count_;
    std::unique_ptr<Slot[]> slots(new Slot[larger]);
    for (std::size_t i = 0; i < count_; ++i) {
      slots[i] = slots_[(head_ + i) % slot_count_];
    }
    slots_ = std::move(slots);
    slot_count_ = larger;
    head_ = 0;
  }
  std::memcpy(ring_.get() + at, head.data(), head.size());
  write_numbers(ring_.get() + at + head.size(), values.data(), values.size());
  slots_[(head_ + count_) % slot_count_] = {at, size, head.size(), table_.rows};
  ++count_;
}

const TableKeeper::Slot* TableKeeper::slot(std::uint32_t number) const {
  if (number < first() || number > last_) {
    return nullptr;
  }
  return &slots_[(head_ + (number - first())) % slot_count_];
}

std::string_view TableKeeper::table(std::uint32_t number) const {
  const Slot* const kept = slot(number);
  return kept ? std::string_view(ring_.get() + kept->at, kept->size) : std::string_view();
}

TableKeeper::Values TableKeeper::values(std::uint32_t number) const {
  const Slot* const kept = slot(number);
  if (!kept) {
    return {};
  }
  return {ring_.get() + kept->at + kept->values_at, kept->rows};
}

void TableKeeper::Values::row(std::uint32_t i, double (&to)[kColumnCount]) const {
  const char* const row = at + i * kSeries * sizeof(double);
  for (std::size_t column = 0; column < std::size(to); ++column) {
    to[column] = number_at(row + column * sizeof(double));
  }
}

std::uint32_t TableKeeper::first_printed_from(double from) const {
  if (last_ == 0) {
    return 1;
  }
  // The starts grow with the tables' numbers: the first at or after `from`.
  std::uint32_t low = last_ > kStartsKept ? last_ - kStartsKept + 1 : 1;
  std::uint32_t high = last_ + 1;
  while (low < high) {
    const std::uint32_t middle = low + (high - low) / 2;
    if (spans_[2 * (middle % kStartsKept)] >= from) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  return low;
}

double TableKeeper::printed_before(std::uint32_t number) const {
  return spanned(number) ? spans_[2 * (number % kStartsKept)] : kNoAnswer;
}

double TableKeeper::printed_after(std::uint32_t number) const {
  return spanned(number) ? spans_[2 * (number % kStartsKept) + 1] : kNoAnswer;
}

}  // namespace planner
