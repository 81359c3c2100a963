/*
 * Turns reports into the bytes of a record, and keeps the dialogue's record between takes. Each
 * put appends one field to a single growing buffer, so the order of the calls is the layout.
 * Fixed-size words pass through write_words, which settles the byte order. RecordViewer writes
 * each report by way of writer() and then written(), so old bytes are dropped before the entry and
 * fullness is tested after it.
 */
#include "viewer/record.h"

#include <cstring>

namespace planner {

namespace {

// Appends the `count` words of `size` bytes at `words` to `record`,
// little-endian: as they are where the machine is, byte by byte elsewhere.
// `count` words of `size` bytes at `words`, little-endian, at `out`.
void write_words(char* out, const void* words, std::size_t count, std::size_t size) {
  const auto* bytes = static_cast<const char*>(words);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  std::memcpy(out, bytes, count * size);
#else
  // Each word is written from its last byte to its first: a 4-byte word's bytes go out as 3, 2, 1,
  // 0.
  for (std::size_t word = 0; word < count; ++word, bytes += size) {
    for (std::size_t i = size; i-- > 0;) {
      *out++ = bytes[i];
    }
  }
#endif
}

// The test for 0 matters: an empty Pile's data() can be null, which memcpy must not be given.
void append_words(Pile<char>& record, const void* words, std::size_t count, std::size_t size) {
  if (count > 0) {
    write_words(record.room(count * size), words, count, size);
    record.added(count * size);
  }
}

// A value past 32 bits is written as 4294967295 instead of wrapping round.
void append_count(Pile<char>& record, std::uint64_t value) {
  const std::uint32_t narrow = value > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(value);
  append_words(record, &narrow, 1, sizeof narrow);
}

}  // namespace

void write_numbers(char* at, const double* values, std::size_t count) {
  write_words(at, values, count, sizeof(double));
}

double number_at(const char* at) {
  double value;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  // Copied, not read through a double pointer, since `at` need not be aligned.
  std::memcpy(&value, at, sizeof value);
#else
  char bytes[sizeof value];
  for (std::size_t i = 0; i < sizeof value; ++i) {
    bytes[i] = at[sizeof value - 1 - i];
  }
  std::memcpy(&value, bytes, sizeof value);
#endif
  return value;
}

void KeptTexts::add(std::string_view text) {
  append_count(bytes, text.size());
  bytes.append(text.data(), text.size());
  ++count;
}

void RecordWriter::put(Put<FieldType::kCount>, std::uint64_t value) {
  append_count(record_, value);
}

void RecordWriter::put(Put<FieldType::kNumber>, double value) {
  append_words(record_, &value, 1, sizeof value);
}

void RecordWriter::put(Put<FieldType::kFlag>, bool value) {
  record_.push_back(value ? 1 : 0);
}

void RecordWriter::put(Put<FieldType::kText>, std::string_view value) {
  append_count(record_, value.size());
  record_.append(value.data(), value.size());
}

void RecordWriter::put(Put<FieldType::kNumbers>, const Pile<double>& values) {
  append_count(record_, values.size());
  append_words(record_, values.data(), values.size(), sizeof(double));
}

// The bytes already hold each text's length before it (KeptTexts::add), so they are copied whole.
void RecordWriter::put(Put<FieldType::kTexts>, const KeptTexts& texts) {
  append_count(record_, texts.count);
  record_.append(texts.bytes.data(), texts.bytes.size());
}

void RecordWriter::align(std::size_t multiple) {
  const std::size_t at = record_.size() - start_;
  // With 13 bytes written and a multiple of 8, 3 blanks; with 16, the outer remainder turns 8 into
  // 0.
  const std::size_t blanks = (multiple - at % multiple) % multiple;
  if (blanks > 0) {
    std::memset(record_.room(blanks), ' ', blanks);
    record_.added(blanks);
  }
}

// The rows' values, row after row, as they were kept.
void RecordWriter::put(Put<FieldType::kSeries>, const Pile<double>& values) {
  align(8);
  // Taken after the blanks, and from the record's start, not the entry's.
  series_at_ = record_.size();
  append_words(record_, values.data(), values.size(), sizeof(double));
}

void RecordWriter::put(Put<FieldType::kCells>, const RowTexts& rows) {
  align(4);
  append_count(record_, rows.texts.size());
  append_words(record_, rows.cells.data(), rows.cells.size(), sizeof(std::uint32_t));
  record_.append(rows.texts.data(), rows.texts.size());
}

RecordWriter& RecordViewer::writer() {
  // take() leaves the bytes in place for its reader; they are cleared only here, or at the next
  // take.
  if (taken_) {
    writer_.clear();
    taken_ = false;
  }
  return writer_;
}

void RecordViewer::written() {
  if (writer_.size() > kFull) {
    filled();
  }
}

void RecordViewer::model_file_probed(const ModelFileReport& report) {
  writer().write(report);
  written();
}

void RecordViewer::question_asked(const QuestionReport& report) {
  trial_ = report.trial;
  writer().write(report);
  written();
}

void RecordViewer::answer_read(const AnswerReport& report) {
  // Dropped before written(), so filled() no longer finds the answered question's dry run.
  trial_ = nullptr;
  writer().write(report);
  written();
}

}  // namespace planner
