// The tables the program prints, kept whole by the program for a reader in
// another program's memory (the page) to ask for as it shows them: each as
// one entry "table" of the record (record.h), in a bounded ring that keeps
// the latest that fit in it. What the page shows of the tables, and its
// CSV, are the tables kept here.
#ifndef PLANNER_VIEWER_TABLE_KEEPER_H_
#define PLANNER_VIEWER_TABLE_KEEPER_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "viewer/record.h"
#include "viewer/viewer.h"

namespace planner {

class TableKeeper : public Viewer {
 public:
  // The bytes of the ring: the tables' entries, the latest that fit.
  static constexpr std::size_t kTableBytes = 16 * 1024 * 1024;
  // Tables whose starts in the output are kept, for first_printed_from.
  static constexpr std::size_t kStartsKept = std::size_t{1} << 18;
  // Notices kept with a table: a cycle of rough answers may print many.
  static constexpr std::uint32_t kNoticesKept = 50;

  explicit TableKeeper(std::size_t bytes = kTableBytes);

  void answer_stored(int number, double value, std::string_view notice) override;
  void summary_printed(const SummaryReport& report) override;
  void row_printed(const RowReport& report) override;
  void verdict_printed(const VerdictReport& report) override;

  // The last table made, 0 before the first.
  std::uint32_t last() const { return last_; }
  // The first table kept, last() + 1 when none is.
  std::uint32_t first() const { return last_ + 1 - static_cast<std::uint32_t>(count_); }
  // The entry of the table `number`, 8-byte aligned; empty when it is not
  // kept.
  std::string_view table(std::uint32_t number) const;
  // The values of the rows of the table `number`, as its entry holds them:
  // none when it is not kept.
  struct Values {
    const char* at = nullptr;
    std::uint32_t rows = 0;
    // The values of kColumns of the row `i`.
    void row(std::uint32_t i, double (&to)[kColumnCount]) const;
  };
  Values values(std::uint32_t number) const;
  // The first table of the latest kStartsKept whose text starts at the byte
  // `from` of the output or after it; last() + 1 when none does.
  std::uint32_t first_printed_from(double from) const;
  // Where the text of the table `number`, one of the latest kStartsKept,
  // starts and ends in the output, in bytes from its first; NaN for others.
  double printed_before(std::uint32_t number) const;
  double printed_after(std::uint32_t number) const;

 private:
  // Where an entry lies in the ring, and its rows' values in it.
  struct Slot {
    std::size_t at = 0;
    std::size_t size = 0;
    std::size_t values_at = 0;
    std::uint32_t rows = 0;
  };

  // Keeps the table: its entry's `head`, then its `values`, the entry's last
  // field.
  void keep(std::string_view head, const Pile<double>& values);
  const Slot* slot(std::uint32_t number) const;
  void start_table();

  std::size_t bytes_;
  std::unique_ptr<char[]> ring_;
  std::size_t ring_size_ = 0;
  // The slots of the tables kept, oldest first, a ring of their own.
  std::unique_ptr<Slot[]> slots_;
  std::size_t slot_count_ = 0;
  std::size_t head_ = 0;   // of the oldest
  std::size_t count_ = 0;  // tables kept
  std::uint32_t last_ = 0;
  // Where table n's text starts and ends, at 2 * (n % kStartsKept).
  std::unique_ptr<double[]> spans_;
  bool spanned(std::uint32_t number) const {
    return number >= 1 && number <= last_ && last_ - number < kStartsKept;
  }

  KeptTable table_;   // the one being printed
  double index_ = 1;  // how much prices have grown in it
  RecordWriter writer_;
};

}  // namespace planner

#endif  // PLANNER_VIEWER_TABLE_KEEPER_H_
