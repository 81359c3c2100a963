// The record: entries of named fields, in bytes, for a reader in another
// program's memory (the page) to decode by the layout below, which the page
// reads from the program (web/page_constants.cc prints it), so that nothing
// of an entry is known to the page by its place.
//
// Each kind of entry is declared once, as a list of its fields (the
// PLANNER_*_FIELDS lists below): a field's name, its type, and what of the
// report it holds. The layout the page reads and the writer that writes an
// entry are both made from that list.
//
// An entry is its kind's index in kEntries (one byte), then its fields in
// the order of its list, each as its type writes it, little-endian:
//
//   count    4 bytes, unsigned
//   number   8 bytes, a double
//   flag     1 byte, 0 or 1
//   text     its length in bytes (a count), then its bytes, any byte, NUL
//            included
//   numbers  a count, then as many numbers
//   texts    a count, then as many texts
//   series   a table's numbers: blanks to a multiple of 8 from the entry's
//            start, then its rows' values, row after row, kSeriesCount a
//            row: the row's kColumns in their order, then the year's
//            inflation and the savings in the starting year's dollars (the
//            row count is the entry's field "rows", before it)
//   cells    a table's texts: blanks to a multiple of 4 from the entry's
//            start, then the count of bytes, and for each cell where its
//            text starts and where it ends (a count each), from the first
//            byte, a row's kColumns
//            in their order, row after row; then the bytes: the rows as
//            printed, one after another, blanks and line ends included
//
// A RecordViewer writes the dialogue (the model file, each question and
// what became of each answer) into one record, which a reader takes as it
// comes; a TableKeeper keeps each table whole, as an entry of its own, for a
// reader to ask for when it shows it (table_keeper.h).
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

// A field's type, by the word the layout names it with and the bytes it
// takes (0: as many as it holds).
#define PLANNER_FIELD_TYPES(X) \
  X(kCount, "count", 4)        \
  X(kNumber, "number", 8)      \
  X(kFlag, "flag", 1)          \
  X(kText, "text", 0)          \
  X(kNumbers, "numbers", 0)    \
  X(kTexts, "texts", 0)        \
  X(kSeries, "series", 0)      \
  X(kCells, "cells", 0)

enum class FieldType {
#define PLANNER_FIELD_TYPE_ENUM(type, word, size) type,
  PLANNER_FIELD_TYPES(PLANNER_FIELD_TYPE_ENUM)
#undef PLANNER_FIELD_TYPE_ENUM
};

struct FieldTypeName {
  FieldType type;
  std::string_view word;
  std::size_t size;
};
inline constexpr FieldTypeName kFieldTypes[] = {
#define PLANNER_FIELD_TYPE_NAME(type, word, size) {FieldType::type, word, size},
    PLANNER_FIELD_TYPES(PLANNER_FIELD_TYPE_NAME)
#undef PLANNER_FIELD_TYPE_NAME
};

struct Field {
  std::string_view name;
  FieldType type;
};

struct EntryLayout {
  std::string_view name;
  const Field* fields;
  std::size_t count;
};

// What the probe of the model file found (ModelFileReport `r`).
#define PLANNER_MODEL_FILE_FIELDS(X, r) \
  X(opened, kFlag, r.opened)            \
  X(marked, kFlag, r.marked)            \
  X(bytesRead, kNumber, r.bytes_read)   \
  X(notice, kText, r.notice)            \
  X(error, kText, r.error)

// A question as it is asked (QuestionReport `r`); "trial", whether it has a
// dry run (RecordViewer::trial) until its answer.
#define PLANNER_QUESTION_FIELDS(X, r) \
  X(number, kCount, r.number)         \
  X(id, kText, r.id)                  \
  X(name, kText, r.name)              \
  X(title, kText, r.title)            \
  X(prompt, kText, r.prompt)          \
  X(suggestion, kText, r.suggestion)  \
  X(hint, kText, r.hint)              \
  X(limit, kText, r.limit)            \
  X(trial, kFlag, r.trial != nullptr)

// What became of an answer (AnswerReport `r`); "outcome" is its index in
// kOutcomes.
#define PLANNER_ANSWER_FIELDS(X, r)                         \
  X(number, kCount, r.number)                               \
  X(outcome, kCount, static_cast<std::uint64_t>(r.outcome)) \
  X(text, kText, r.text)                                    \
  X(textSize, kNumber, r.text_size)                         \
  X(left, kText, r.left)                                    \
  X(value, kNumber, r.value)                                \
  X(valueText, kText, r.value_text)                         \
  X(kept, kFlag, r.kept)                                    \
  X(suggested, kFlag, r.suggested)                          \
  X(notice, kText, r.notice)

// A table, from its cycle's answers to its verdict (KeptTable `r`, below):
// its number, from 1; its summary's figures as printed;
// where its text starts and ends in the program's output ("printedBefore",
// "printedAfter": bytes from the first); the values its answers stored, a
// number for each question, in the unit asked (NaN for one not answered),
// and the notices printed for them; its rows, with "stop", the first row
// whose yearly savings are 0 after one whose were not ("rows" when none
// is), and "rising", whether each row's age is above the one before; its
// verdict, and "brokeRow", the row of the age at which the money ran out
// ("rows" when no row is). Its rows' texts are an entry of their own
// ("rowTexts"), made from its values when they are asked for.
#define PLANNER_TABLE_FIELDS(X, r)                    \
  X(number, kCount, r.number)                         \
  X(amount, kText, r.summary.amount)                  \
  X(interest, kText, r.summary.interest)              \
  X(inflation, kText, r.summary.inflation)            \
  X(printedBefore, kNumber, r.summary.printed_before) \
  X(answers, kNumbers, r.answers)                     \
  X(notices, kTexts, r.notices)                       \
  X(rows, kCount, r.rows)                             \
  X(stop, kCount, r.stop)                             \
  X(rising, kFlag, r.rising)                          \
  X(ranOut, kFlag, r.verdict.ran_out)                 \
  X(brokeAt, kNumber, r.verdict.broke_at)             \
  X(brokeRow, kCount, r.broke_row)                    \
  X(verdict, kText, r.verdict.text)                   \
  X(printedAfter, kNumber, r.verdict.printed_after)   \
  X(values, kSeries, r.values)

// The texts of a table's rows as printed (RowTexts `r`, below): the
// table's number and its rows, then their cells.
#define PLANNER_ROW_TEXTS_FIELDS(X, r) \
  X(number, kCount, r.number)          \
  X(rows, kCount, r.rows)              \
  X(texts, kCells, r)

// The kinds of entries: each one's kind, name, report and fields.
#define PLANNER_ENTRIES(X)                                               \
  X(kModelFile, "modelFile", ModelFileReport, PLANNER_MODEL_FILE_FIELDS) \
  X(kQuestion, "question", QuestionReport, PLANNER_QUESTION_FIELDS)      \
  X(kAnswer, "answer", AnswerReport, PLANNER_ANSWER_FIELDS)              \
  X(kTable, "table", KeptTable, PLANNER_TABLE_FIELDS)                    \
  X(kRowTexts, "rowTexts", RowTexts, PLANNER_ROW_TEXTS_FIELDS)

// The kinds of entries, by the index that starts each.
enum class EntryKind : std::uint8_t {
#define PLANNER_ENTRY_KIND(kind, name, Report, FIELDS) kind,
  PLANNER_ENTRIES(PLANNER_ENTRY_KIND)
#undef PLANNER_ENTRY_KIND
};

namespace record {

#define PLANNER_LAYOUT_FIELD(name, type, value) {#name, FieldType::type},
#define PLANNER_LAYOUT_FIELDS(kind, name, Report, FIELDS) \
  inline constexpr Field kind[] = {FIELDS(PLANNER_LAYOUT_FIELD, _)};
PLANNER_ENTRIES(PLANNER_LAYOUT_FIELDS)
#undef PLANNER_LAYOUT_FIELDS
#undef PLANNER_LAYOUT_FIELD

// The outcomes of an answer, by their count in "outcome".
inline constexpr std::string_view kOutcomes[] = {"number", "none", "end"};

}  // namespace record

inline constexpr EntryLayout kEntries[] = {
#define PLANNER_ENTRY_LAYOUT(kind, name, Report, FIELDS) \
  {name, record::kind, std::size(record::kind)},
    PLANNER_ENTRIES(PLANNER_ENTRY_LAYOUT)
#undef PLANNER_ENTRY_LAYOUT
};

// The numbers of a table's rows in "values", row after row: the columns by
// their ids, then the year's inflation factor and the savings in the
// starting year's dollars (divided by how much prices have grown since the
// starting year, the product of the inflation factors up to that row).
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
  T* data() { return data_.get(); }
  void clear() { size_ = 0; }

  // Room for `count` more at the end, which added(count) then takes.
  T* room(std::size_t count) {
    if (PLANNER_UNLIKELY(capacity_ - size_ < count)) {
      grow(count);
    }
    return data_.get() + size_;
  }
  void added(std::size_t count) { size_ += count; }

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

// The texts of a table's rows, a row after another: the rows as printed,
// and where each cell's text starts and ends in them.
struct RowTexts {
  std::uint32_t number = 0;
  std::uint32_t rows = 0;
  Pile<char> texts;
  Pile<std::uint32_t> cells;

  void clear() {
    texts.clear();
    cells.clear();
    rows = 0;
  }
};

// Texts kept one after another, each as the record writes a text (its
// length, then its bytes): what a "texts" field writes after their count.
struct KeptTexts {
  void add(std::string_view text);
  void clear() {
    bytes.clear();
    count = 0;
  }

  Pile<char> bytes;
  std::uint32_t count = 0;
};

// A table as it is kept while it is printed (TableKeeper): the entry
// "table" is written from it.
struct KeptTable {
  std::uint32_t number = 0;
  SummaryReport summary;  // its texts in `figures`
  char figures[3][32];
  Pile<double> answers;  // one a question, NaN for one not answered
  KeptTexts notices;
  std::uint32_t rows = 0;
  std::uint32_t stop = 0;
  bool rising = true;
  Pile<double> values;    // kSeriesCount a row
  VerdictReport verdict;  // its text is the program's own
  std::uint32_t broke_row = 0;
};

// The number the record holds at `at`: little-endian, as it writes it.
double number_at(const char* at);
// Writes `count` numbers at `at` as the record holds them.
void write_numbers(char* at, const double* values, std::size_t count);

// Writes entries, each from its report, into one growing record of bytes.
class RecordWriter {
 public:
  std::string_view bytes() const { return std::string_view(record_.data(), record_.size()); }
  std::size_t size() const { return record_.size(); }
  void clear() { record_.clear(); }
  // Where the values of the last "series" written start in the record.
  std::size_t series_at() const { return series_at_; }

#define PLANNER_WRITE_FIELD(name, type, value) put(Put<FieldType::type>(), value);
#define PLANNER_WRITE_ENTRY(kind, name, Report, FIELDS) \
  void write(const Report& r) {                         \
    begin(EntryKind::kind);                             \
    FIELDS(PLANNER_WRITE_FIELD, r)                      \
  }
  PLANNER_ENTRIES(PLANNER_WRITE_ENTRY)
#undef PLANNER_WRITE_ENTRY
#undef PLANNER_WRITE_FIELD

 private:
  template <FieldType>
  struct Put {};

  void begin(EntryKind kind) {
    start_ = record_.size();
    record_.push_back(static_cast<char>(kind));
  }
  // Out of line, each once: the page's wasm stays small.
  PLANNER_NOINLINE void put(Put<FieldType::kCount>, std::uint64_t value);
  PLANNER_NOINLINE void put(Put<FieldType::kNumber>, double value);
  PLANNER_NOINLINE void put(Put<FieldType::kFlag>, bool value);
  PLANNER_NOINLINE void put(Put<FieldType::kText>, std::string_view value);
  void put(Put<FieldType::kNumbers>, const Pile<double>& values);
  void put(Put<FieldType::kTexts>, const KeptTexts& texts);
  void put(Put<FieldType::kSeries>, const Pile<double>& values);
  void put(Put<FieldType::kCells>, const RowTexts& rows);
  // Blanks to a multiple of `multiple` from the entry's start.
  void align(std::size_t multiple);

  Pile<char> record_;
  std::size_t start_ = 0;  // of the entry being written
  std::size_t series_at_ = 0;
};

// Writes the dialogue into one record, which the reader takes whenever the
// program is about to wait for input: the model file, each question as it
// is asked and what became of each answer. Tables it leaves to a
// TableKeeper.
class RecordViewer : public Viewer {
 public:
  RecordViewer() { dialogue_ = true; }

  // What was told since the last take, as one record, empty when nothing
  // was; it stays as it is until the next report.
  std::string_view take() {
    if (taken_) {
      writer_.clear();
    }
    taken_ = true;
    return writer_.bytes();
  }

  void question_asked(const QuestionReport& report) override;
  void answer_read(const AnswerReport& report) override;
  void model_file_probed(const ModelFileReport& report) override;

  // The dry run of the question asked last, until its answer is read.
  const AnswerTrial* trial() const { return trial_; }

  // The record's size past which the viewer is told it is full.
  static constexpr std::size_t kFull = 1 << 20;

 protected:
  // The record has grown past kFull: a viewer takes it then.
  virtual void filled() {}

 private:
  // The writer, with what was taken let go of.
  RecordWriter& writer();
  void written();

  RecordWriter writer_;
  bool taken_ = false;
  const AnswerTrial* trial_ = nullptr;
};

}  // namespace planner

#endif  // PLANNER_VIEWER_RECORD_H_
