// The tests' reader of the record (viewer/record.h): entries decoded by the
// names of kEntries alone, as the page decodes them, for the unit tests.
#ifndef PLANNER_TESTING_RECORD_READER_H_
#define PLANNER_TESTING_RECORD_READER_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "viewer/record.h"
#include "viewer/viewer.h"

namespace planner {

// An entry of a record as a reader of it makes it, by the names of kEntries
// alone: what the page does.
struct DecodedEntry {
  std::string kind;
  std::map<std::string, double> numbers;  // counts, numbers and flags
  std::map<std::string, std::string> texts;
  std::map<std::string, std::vector<double>> lists;       // numbers
  std::map<std::string, std::vector<std::string>> words;  // texts
  std::map<std::string, std::vector<double>> series;      // by the columns' ids
  std::vector<std::string> cells;
};

namespace detail {

// Reads an entry's fields, by its layout, from `record` at `at`.
class EntryReader {
 public:
  EntryReader(std::string_view record, std::size_t at) : record_(record), start_(at), at_(at) {}

  std::size_t at() const { return at_; }
  void skip(std::size_t bytes) { at_ += bytes; }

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
    EXPECT_EQ(value.size(), size) << "a text past the record's end";
    at_ += size;
    return value;
  }

  void align(std::size_t multiple) {
    at_ = start_ + (at_ - start_ + multiple - 1) / multiple * multiple;
  }

  void read(const Field& field, DecodedEntry& entry) {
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
      case FieldType::kNumbers: {
        std::vector<double>& list = entry.lists[name];
        for (std::uint32_t i = count(); i > 0; --i) {
          list.push_back(number());
        }
        break;
      }
      case FieldType::kTexts: {
        std::vector<std::string>& list = entry.words[name];
        for (std::uint32_t i = count(); i > 0; --i) {
          list.push_back(text());
        }
        break;
      }
      case FieldType::kSeries: {
        align(8);
        const auto rows = static_cast<std::size_t>(entry.numbers.at("rows"));
        std::vector<std::string> ids;
        for (const Column& column : kColumns) {
          ids.emplace_back(column.id);
        }
        ids.emplace_back(kInflationSeries);
        ids.emplace_back(kRealSeries);
        // Row after row.
        for (std::size_t row = 0; row < rows; ++row) {
          for (const std::string& id : ids) {
            entry.series[id].push_back(number());
          }
        }
        break;
      }
      case FieldType::kCells: {
        align(4);
        const auto rows = static_cast<std::size_t>(entry.numbers.at("rows"));
        const std::uint32_t size = count();
        std::vector<std::uint32_t> offsets;
        for (std::size_t i = 0; i < 2 * rows * kColumnCount; ++i) {
          offsets.push_back(count());
        }
        const std::string_view bytes = record_.substr(at_, size);
        for (std::size_t i = 0; i < offsets.size(); i += 2) {
          EXPECT_LE(offsets[i], offsets[i + 1]);
          EXPECT_LE(offsets[i + 1], size);
          entry.cells.emplace_back(bytes.substr(offsets[i], offsets[i + 1] - offsets[i]));
        }
        at_ += size;
        break;
      }
    }
  }

 private:
  std::string_view record_;
  std::size_t start_;
  std::size_t at_;
};

}  // namespace detail

// The entries of `record`, one after another, each aligned from its own
// start; a failure of the test where the record does not end with the last.
inline std::vector<DecodedEntry> decode_record(std::string_view record) {
  std::vector<DecodedEntry> entries;
  std::size_t at = 0;
  while (at < record.size()) {
    const auto kind = static_cast<std::uint8_t>(record[at]);
    EXPECT_LT(kind, std::size(kEntries));
    if (kind >= std::size(kEntries)) {
      break;
    }
    const EntryLayout& layout = kEntries[kind];
    DecodedEntry entry;
    entry.kind = std::string(layout.name);
    // Its kind's byte, then its fields, aligned from the entry's start.
    detail::EntryReader read(record, at);
    read.skip(1);
    for (std::size_t i = 0; i < layout.count; ++i) {
      read.read(layout.fields[i], entry);
    }
    at = read.at();
    entries.push_back(entry);
  }
  EXPECT_EQ(at, record.size());
  return entries;
}

}  // namespace planner

#endif  // PLANNER_TESTING_RECORD_READER_H_
