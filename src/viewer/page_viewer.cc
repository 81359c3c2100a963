// The page's viewer (the wasm program in the page only): while a person
// answers, it hands the page the dialogue, one record whenever the program
// is about to wait for input (planner_hand_over, which the page calls), when
// it is full and when the program has told all; and it keeps every table
// (TableKeeper), which the page asks for as it shows it (planner_table*).
// An answers file, which nobody answers, is told nothing but the model
// file.
#include <emscripten.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/platform_emscripten.h"
#include "platform/platform_emscripten_page.h"
#include "simulation/projection.h"
#include "viewer/record.h"
#include "viewer/table_keeper.h"
#include "viewer/viewer.h"

namespace planner {
namespace {

class PageViewer : public RecordViewer {
 public:
  // The tables outlive the viewer: the page shows them once the program
  // has ended too, and the page's next run is a program of its own.
  PageViewer() : tables_kept(*new TableKeeper) {
    dialogue_ = platform::script_is_watched();
    tables_ = true;
    platform::viewer_made(this);
    platform::tables_made(&tables_kept);
  }

  void hand_over() {
    const std::string_view record = take();
    if (!record.empty()) {
      platform::hand_record(record);
    }
  }

  void answer_stored(int number, double value, std::string_view notice) override {
    tables_kept.answer_stored(number, value, notice);
  }
  void summary_printed(const SummaryReport& report) override {
    tables_kept.summary_printed(report);
  }
  void row_printed(const RowReport& report) override { tables_kept.row_printed(report); }
  void verdict_printed(const VerdictReport& report) override {
    tables_kept.verdict_printed(report);
  }
  void finished() override { hand_over(); }

  TableKeeper& tables_kept;

 protected:
  void filled() override { hand_over(); }
};

// Where the texts of a table's rows are written for the page to read
// (planner_row_texts).
RecordWriter& row_texts_writer() {
  static RecordWriter& writer = *new RecordWriter;
  return writer;
}

// The texts of the rows of the table `number`, whose `values` are kept, in
// `texts`: each row's as the program printed it.
void texts_of(const TableKeeper::Values& values, std::uint32_t number, RowTexts& texts) {
  static std::string& room = *new std::string(row_room(), '\0');
  texts.clear();
  texts.number = number;
  texts.rows = values.rows;
  for (std::uint32_t i = 0; i < values.rows; ++i) {
    double row[kColumnCount];
    values.row(i, row);
    const RowText text = row_text(row, room.data());
    const auto first = static_cast<std::uint32_t>(texts.texts.size());
    texts.texts.append(text.line.data(), text.line.size());
    std::uint32_t* const cells = texts.cells.room(2 * kColumnCount);
    for (int cell = 0; cell < kColumnCount; ++cell) {
      cells[2 * cell] = first + text.starts[cell];
      cells[2 * cell + 1] = first + text.ends[cell];
    }
    texts.cells.added(2 * kColumnCount);
  }
}

}  // namespace

// The page's calls. As the program waits for input: what it told since.
extern "C" EMSCRIPTEN_KEEPALIVE void planner_hand_over(PageViewer* viewer) {
  viewer->hand_over();
}

// The dry run of the question the program waits for, with the `size` bytes
// of the line the page holds: what it told goes back to the page as a record
// (hand_tried), empty when the question has no dry run.
extern "C" EMSCRIPTEN_KEEPALIVE void planner_try_answers(const PageViewer* viewer, int size) {
  const std::string line = platform::trial_line(size);
  RecordViewer tried;
  if (viewer->trial() != nullptr) {
    viewer->trial()->try_line(line, tried);
  }
  platform::hand_tried(tried.take());
}

// The tables kept (the keeper the page was told of): the first and the
// last, by their numbers (the last 0 before any, the first the last + 1 when
// none is kept).
extern "C" EMSCRIPTEN_KEEPALIVE std::uint32_t planner_first_table(const TableKeeper* tables) {
  return tables->first();
}
extern "C" EMSCRIPTEN_KEEPALIVE std::uint32_t planner_last_table(const TableKeeper* tables) {
  return tables->last();
}

// The entry of the table `number` (record.h), in the program's memory until
// it goes on, and its size; 0 bytes when it is not kept.
extern "C" EMSCRIPTEN_KEEPALIVE const char* planner_table(const TableKeeper* tables,
                                                          std::uint32_t number) {
  return tables->table(number).data();
}
extern "C" EMSCRIPTEN_KEEPALIVE int planner_table_size(const TableKeeper* tables,
                                                       std::uint32_t number) {
  return static_cast<int>(tables->table(number).size());
}

// The entry "rowTexts" of the table `number`, its rows' texts as the
// program printed them, made from their values: in the program's memory
// until the next call, and its size (planner_row_texts_size); 0 bytes when
// the table is not kept.
extern "C" EMSCRIPTEN_KEEPALIVE const char* planner_row_texts(const TableKeeper* tables,
                                                              std::uint32_t number) {
  RecordWriter& writer = row_texts_writer();
  writer.clear();
  const TableKeeper::Values values = tables->values(number);
  if (values.at != nullptr) {
    static RowTexts& texts = *new RowTexts;
    texts_of(values, number, texts);
    writer.write(texts);
  }
  return writer.bytes().data();
}
extern "C" EMSCRIPTEN_KEEPALIVE int planner_row_texts_size() {
  return static_cast<int>(row_texts_writer().size());
}

// The first table whose text starts at the byte `from` of the output or
// after it (TableKeeper::first_printed_from).
extern "C" EMSCRIPTEN_KEEPALIVE std::uint32_t planner_first_printed_from(const TableKeeper* tables,
                                                                         double from) {
  return tables->first_printed_from(from);
}

// Where the text of the table `number` starts and ends in the output, one
// of the latest TableKeeper::kStartsKept; NaN for others.
extern "C" EMSCRIPTEN_KEEPALIVE double planner_printed_before(const TableKeeper* tables,
                                                              std::uint32_t number) {
  return tables->printed_before(number);
}
extern "C" EMSCRIPTEN_KEEPALIVE double planner_printed_after(const TableKeeper* tables,
                                                             std::uint32_t number) {
  return tables->printed_after(number);
}

std::unique_ptr<Viewer> make_viewer() {
  return std::make_unique<PageViewer>();
}

}  // namespace planner
