// A viewer that writes what it is told into one record of bytes, for a viewer
// in another program's memory (the page) to read at once: what was told since
// it last read. Each entry is named, and so is each of its fields, by the
// layout below, which the page reads from the program (web/page_constants.cc
// prints it) and decodes by, so that nothing of the record is known to the
// page by its place.
//
// An entry is its kind's index in kEntries (one byte), then its fields in the
// order its layout gives, each as its type writes it, little-endian:
//
//   count    4 bytes, unsigned
//   number   8 bytes, a double
//   flag     1 byte, 0 or 1
//   text     its length in bytes (4), then its bytes, any byte, NUL included
//   series   a table's numbers: blanks to a multiple of 8 from the record's
//            start, then for each of kSeries, the table's rows' values, one
//            double a row (the row count is the entry's first field)
//   cells    a table's texts: blanks to a multiple of 4 from the record's
//            start, then the count of bytes (4), the count of the bytes of
//            the cells' texts (4), and for each cell where its text starts
//            and where it ends (4 each), from the first byte, a row's
//            kColumns in their order, row after row; then the bytes: the
//            rows as printed, one after another, blanks and line ends
//            included
//
// A table's rows are kept in the viewer's memory as they are printed and go
// into the record as one entry, right before its verdict and in the same
// record: a reader may view the rows until it has read the verdict.
#ifndef PLANNER_VIEWER_RECORD_H_
#define PLANNER_VIEWER_RECORD_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <string_view>
#include <utility>

#include "base/compiler.h"
#include "viewer/viewer.h"

namespace planner {

enum class FieldType { kCount, kNumber, kFlag, kText, kSeries, kCells };

struct Field {
  std::string_view name;
  FieldType type;
};

struct EntryLayout {
  std::string_view name;
  const Field* fields;
  std::size_t count;
};

namespace record {

inline constexpr Field kModelFile[] = {
    {"opened", FieldType::kFlag},
    {"marked", FieldType::kFlag},
    {"bytesRead", FieldType::kNumber},
    {"notice", FieldType::kText},
    // Why the file, there, could not be opened or read; empty when it was
    // read or is not there.
    {"error", FieldType::kText},
};
inline constexpr Field kQuestion[] = {
    {"number", FieldType::kCount},
    {"id", FieldType::kText},
    {"name", FieldType::kText},
    {"title", FieldType::kText},
    {"prompt", FieldType::kText},
    {"suggestion", FieldType::kText},
    {"hint", FieldType::kText},
    {"limit", FieldType::kText},
    // Whether it has a dry run (RecordViewer::trial) until its answer.
    {"trial", FieldType::kFlag},
};
// A question asked again as it was asked the last time, with the same
// suggestion: its report is that one's, but for whether it has a dry run.
inline constexpr Field kAskedAgain[] = {
    {"number", FieldType::kCount},
    {"trial", FieldType::kFlag},
};
// An answer read as the last answer to the same question was, in every
// field: its report is that one's.
inline constexpr Field kAnsweredAgain[] = {
    {"number", FieldType::kCount},
};
// Questions "first" to "first" + "count" - 1, in turn, each asked again as it
// was asked the last time and answered again as it was answered the last
// time: an answers file's cycle as the one before it, in one entry.
inline constexpr Field kAnsweredAgainInTurn[] = {
    {"first", FieldType::kCount},
    {"count", FieldType::kCount},
};
// The outcomes of an answer, by their count in "outcome".
inline constexpr std::string_view kOutcomes[] = {"number", "none", "end"};
inline constexpr Field kAnswer[] = {
    {"number", FieldType::kCount},   {"outcome", FieldType::kCount},
    {"text", FieldType::kText},      {"textSize", FieldType::kNumber},
    {"left", FieldType::kText},      {"value", FieldType::kNumber},
    {"valueText", FieldType::kText}, {"kept", FieldType::kFlag},
    {"suggested", FieldType::kFlag}, {"notice", FieldType::kText},
};
// "printedBefore" and the verdict's "printedAfter" are where the table's
// text starts and ends in the program's output, counted in bytes from its
// first.
inline constexpr Field kSummary[] = {
    {"amount", FieldType::kText},
    {"interest", FieldType::kText},
    {"inflation", FieldType::kText},
    {"printedBefore", FieldType::kNumber},
};
// A table's rows. "stop" is the first row whose yearly savings are 0 after
// one whose were not, "rows" when there is none; "rising", whether each
// row's age is above the one before.
inline constexpr Field kRows[] = {
    {"rows", FieldType::kCount},    {"stop", FieldType::kCount},  {"rising", FieldType::kFlag},
    {"values", FieldType::kSeries}, {"texts", FieldType::kCells},
};
// "brokeRow" is the row of the age at which the money ran out, the table's
// row count when no row is.
inline constexpr Field kVerdict[] = {
    {"ranOut", FieldType::kFlag},         {"brokeAt", FieldType::kNumber},
    {"brokeRow", FieldType::kCount},      {"text", FieldType::kText},
    {"printedAfter", FieldType::kNumber},
};

}  // namespace record

// The kinds of entries, by the index that starts each.
enum class EntryKind : std::uint8_t {
  kModelFile,
  kQuestion,
  kAnswer,
  kSummary,
  kRows,
  kVerdict,
  kAskedAgain,
  kAnsweredAgain,
  kAnsweredAgainInTurn,
};
inline constexpr EntryLayout kEntries[] = {
    {"modelFile", record::kModelFile, std::size(record::kModelFile)},
    {"question", record::kQuestion, std::size(record::kQuestion)},
    {"answer", record::kAnswer, std::size(record::kAnswer)},
    {"summary", record::kSummary, std::size(record::kSummary)},
    {"rows", record::kRows, std::size(record::kRows)},
    {"verdict", record::kVerdict, std::size(record::kVerdict)},
    {"askedAgain", record::kAskedAgain, std::size(record::kAskedAgain)},
    {"answeredAgain", record::kAnsweredAgain, std::size(record::kAnsweredAgain)},
    {"answeredAgainInTurn", record::kAnsweredAgainInTurn, std::size(record::kAnsweredAgainInTurn)},
};

// The numbers of a table's rows in "values": the columns by their ids, then
// the year's inflation factor and the savings in the starting year's
// dollars (divided by how much prices have grown since the starting year,
// the product of the inflation factors up to that row).
inline constexpr int kSeriesCount = kColumnCount + 2;
inline constexpr std::string_view kInflationSeries = "inflation";
inline constexpr std::string_view kRealSeries = kRealColumn.id;

// A growing run of T, made room for and then written through a pointer,
// and not filled as it grows: the record and a table's rows are written a
// few bytes or a row at a time, many times a cycle.
template <typename T>
class Pile {
 public:
  std::size_t size() const { return size_; }
  const T* data() const { return data_.get(); }
  void clear() { size_ = 0; }

  // Room for `count` more at the end, which added(count) then takes.
  T* room(std::size_t count) {
    if (PLANNER_UNLIKELY(capacity_ - size_ < count)) {
      grow(count);
    }
    return data_.get() + size_;
  }
  void added(std::size_t count) { size_ += count; }
  // Drops what follows the first `size`.
  void cut(std::size_t size) { size_ = size; }

  void push_back(T item) {
    *room(1) = item;
    ++size_;
  }

  void append(const T* items, std::size_t count) {
    if (count > 0) {
      std::memcpy(room(count), items, count * sizeof(T));
      size_ += count;
    }
  }

 private:
  PLANNER_NOINLINE void grow(std::size_t count) {
    std::size_t capacity = capacity_ < 64 ? 64 : 2 * capacity_;
    if (capacity - size_ < count) {
      capacity = size_ + count;
    }
    std::unique_ptr<T[]> data(new T[capacity]);
    if (size_ > 0) {
      std::memcpy(data.get(), data_.get(), size_ * sizeof(T));
    }
    data_ = std::move(data);
    capacity_ = capacity;
  }

  std::unique_ptr<T[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

class RecordViewer : public Viewer {
 public:
  RecordViewer() { wanted_ = true; }

  // What was told since the last take, as one record, empty when nothing
  // was; it stays as it is until the next report.
  std::string_view take() {
    if (taken_) {
      record_.clear();
    }
    taken_ = true;
    return record_.size() == 0 ? std::string_view()
                               : std::string_view(record_.data(), record_.size());
  }

  void question_asked(const QuestionReport& report) override;
  void answer_read(const AnswerReport& report) override;
  void summary_printed(const SummaryReport& report) override;
  void row_printed(const RowReport& report) override;
  void verdict_printed(const VerdictReport& report) override;
  void model_file_probed(const ModelFileReport& report) override;

  // The dry run of the question asked last, until its answer is read.
  const AnswerTrial* trial() const { return trial_; }

  // The record's size past which the viewer is told it is full.
  static constexpr std::size_t kFull = 1 << 20;

 protected:
  // The record has grown past kFull: a viewer takes it then.
  virtual void filled() {}

 private:
  PLANNER_NOINLINE void begin(EntryKind kind);
  void end();
  // Out of line, each once: the page's wasm stays small.
  PLANNER_NOINLINE void count(std::uint64_t value);
  PLANNER_NOINLINE void number(double value);
  PLANNER_NOINLINE void flag(bool value);
  PLANNER_NOINLINE void text(std::string_view value);
  PLANNER_NOINLINE void align(std::size_t multiple);
  void write_rows();
  void start_table();
  bool answered_again_in_turn(std::uint32_t number, std::size_t start);

  Pile<char> record_;
  bool taken_ = false;
  // The suggestion each question was last told with, by its number, while
  // there is room: a question asked again with it is told in short. Its
  // bit in told_ says whether it has been told.
  static constexpr int kQuestionsKept = 32;
  std::uint32_t told_ = 0;
  std::uint64_t suggested_[kQuestionsKept];
  // The entry of the last answer to each question, by its number, while it
  // fits, and its size (0 when there is none): an answer whose entry is the
  // same is told in short.
  static constexpr std::size_t kAnswerKept = 128;
  static_assert(kAnswerKept <= UINT8_MAX, "an answer's size is kept in a byte");
  char answered_[kQuestionsKept][kAnswerKept];
  std::uint8_t answered_sizes_[kQuestionsKept] = {};
  const AnswerTrial* trial_ = nullptr;
  // Where the last askedAgain entry ends, and the last answeredAgainInTurn
  // one, which the next question asked and answered again joins when it
  // follows in turn. kNoEntry once a record is taken, as the next may begin
  // with an answer; 0 before, where neither can start the record: each
  // follows a question and an answer told in it.
  static constexpr std::size_t kNoEntry = SIZE_MAX;
  std::size_t asked_again_end_ = 0;
  std::size_t in_turn_end_ = 0;
  std::uint32_t first_in_turn_ = 0;
  std::uint32_t in_turn_next_ = 0;
  // The rows of the table being printed, a row after another: their values
  // (kSeriesCount a row: the columns', the inflation factor, the real
  // savings), the rows as printed, and where each cell's text starts and
  // ends in them, with the count of those texts' bytes.
  Pile<double> values_;
  Pile<char> texts_;
  Pile<std::uint32_t> cells_;
  std::uint32_t text_size_ = 0;
  double index_ = 1;                 // how much prices have grown
  std::uint32_t stop_ = UINT32_MAX;  // as "stop", UINT32_MAX until there is one
  bool rising_ = true;               // as "rising"
  std::uint32_t rows_ = 0;           // of the table being printed
};

}  // namespace planner

#endif  // PLANNER_VIEWER_RECORD_H_
