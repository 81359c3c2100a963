// Fuzz target: any bytes as the user's input to whole runs of the planner on
// in-memory streams with no pause, with a marked MODEL.DAT when the first
// byte is odd. A run's output is bounded: one answer (a very negative age)
// makes a table of up to 32,767 rows, each of huge amounts printed digit by
// digit, and a fuzzer that spent its time on such runs would try little
// else. The viewer, which is told of every row, stops the run after
// kMaxRows rows, and its output is checked as far as it got. Wanting the
// dialogue and the tables, it has the program note what it reads and
// report its rows, as for the page, and makes each row's text from its
// values as the page has it made; fuzz_reader.cc reads answers as the
// plain console does.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "console/console.h"
#include "driver/driver.h"
#include "driver/plan_state.h"
#include "fuzz_require.h"
#include "simulation/projection.h"
#include "testing/test_util.h"
#include "viewer/viewer.h"

namespace planner {
namespace {

// The rows a run may print: some six tables of the suggested age's 41 rows.
constexpr int kMaxRows = 250;

// Thrown through the program to stop a run at the bound.
struct RowsBounded {};

// A viewer that wants the reports, checks where each row's values are in
// the text made from them, and stops the run after kMaxRows rows.
class BoundedViewer : public Viewer {
 public:
  BoundedViewer() : room_(new char[row_room()]) {
    dialogue_ = true;
    tables_ = true;
  }

  void row_printed(const RowReport& report) override {
    const RowText row = row_text(report.values, room_.get());
    require(!row.line.empty() && row.line.back() == '\n', "a row without its line break");
    std::size_t after = 0;
    for (int i = 0; i < kColumnCount; ++i) {
      require(
          after <= row.starts[i] && row.starts[i] < row.ends[i] && row.ends[i] < row.line.size(),
          "a row's value outside its place");
      require(row.text(i).find(' ') == std::string_view::npos, "a row's value with a blank");
      after = row.ends[i];
    }
    if (++rows_ == kMaxRows) {
      throw RowsBounded();
    }
  }

 private:
  std::unique_ptr<char[]> room_;
  int rows_ = 0;
};

std::size_t count(const std::string& text, const std::string& part) {
  std::size_t found = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++found;
  }
  return found;
}

// A whole run ends, with status 0, and prints well-formed text; a run
// stopped at the bound, in its last table, has printed well-formed text up
// to it.
void run_all(const std::string& input, bool with_model) {
  StringInput in(input);
  StringOutput out;
  int status = 1;
  bool bounded = false;
  try {
    PlanState state;
    Console console(in, out);  // gone, it writes out what it holds: at the bound too
    FakeHost host(out);
    BoundedViewer viewer;
    if (with_model) {
      host.files["MODEL.DAT"] = {"PLANNC\n"};
    }
    status = run(state, console, host, viewer);
  } catch (const RowsBounded&) {
    bounded = true;
  }
  require(bounded || status == 0, "the run did not end with status 0");
  const std::string& printed = out.text;
  for (const char c : printed) {
    require(c == '\n' || (c >= ' ' && c <= '~'), "a character that is not printable");
  }
  require(bounded || (printed.size() >= 3 && printed.compare(printed.size() - 3, 3, " :\n") == 0),
          "the output does not end with a prompt and a line break");
  // Every table is framed: banners before it, the verdict after it (but
  // for the table the bound stopped).
  const std::size_t tables = count(printed, "year age   savngs");
  const std::size_t cycles = count(printed, "Starting year (1987) :");
  require(count(printed, " < S I M U L A T I O N   e n d e d > \n") == tables,
          "a table without its banner");
  require(count(printed, " Note that the simulation has derived your income. \n") ==
              tables - (bounded ? 1 : 0),
          "a table without its verdict");
  require(bounded ? cycles == tables : (cycles == tables + 1 || cycles == tables),
          "cycles and tables do not match");
}

}  // namespace
}  // namespace planner

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  planner::run_all(input, size > 0 && (data[0] & 1) != 0);
  return 0;
}
