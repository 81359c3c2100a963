#include "modelfile/model_file.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace planner {
namespace {

constexpr std::size_t kMarkAt = 5;
constexpr char kMark = 'C';
constexpr char kEndOfFile = 26;  // Ctrl-Z ends a text file
// Bytes asked of the file at a time: a line of carriage returns, which do
// not count toward its length, is read as fast as any other.
constexpr std::size_t kBlock = 4096;

// What reading the first line found.
struct FirstLine {
  std::uint64_t read = 0;  // bytes of the file up to and including its end
  std::string error;       // why the file could not be read, if it could not
};

// Reads the first line as a text file does, closing it with a zero: at most
// kCardReadLimit characters up to and including the line break, carriage
// returns dropped, a Ctrl-Z ending the file. The file is read in blocks, so
// it may be left past the line's end.
FirstLine read_line(ReadFile& file, decltype(PlanState::card)& card) {
  static_assert(kCardReadLimit < kCardSize, "the card has room for the line and its zero");
  FirstLine line;
  std::size_t length = 0;
  char block[kBlock];
  bool ended = false;
  while (!ended && length < kCardReadLimit) {
    std::size_t got = 0;
    try {
      got = file.read(block, sizeof block);
    } catch (const StreamError& error) {
      line.error = error.what();
      break;
    }
    if (got == 0) {
      break;
    }
    for (std::size_t i = 0; i < got && length < kCardReadLimit; ++i) {
      const char c = block[i];
      ++line.read;
      if (c == kEndOfFile) {
        ended = true;
        break;
      }
      if (c == '\r') {
        continue;
      }
      card[length++] = c;
      if (c == '\n') {
        ended = true;
        break;
      }
    }
  }
  card[length] = '\0';
  return line;
}

}  // namespace

void probe_model(PlanState& state, Console& console, Host& host, Viewer& viewer) {
  // Whatever happens next, the user has seen everything printed so far.
  console.flush();
  ModelFileReport report;
  state.ck = host.open(kModelFileName);
  if (state.ck) {
    report.opened = true;
    const FirstLine line = read_line(*state.ck, state.card);
    report.bytes_read = line.read;
    report.marked = state.card[kMarkAt] == kMark;
    if (!line.error.empty()) {
      // A file that cannot be read is said so, and is as one that cannot be
      // opened: the internal model, whatever was read of it.
      host.report_error("planner: " + line.error);
      report.marked = false;
    }
  } else {
    state.card[kMarkAt] = 'x';
  }
  if (!report.marked) {
    report.notice = "MODEL.DAT load failed, using default internal model \n";
    console.print(report.notice);
    state.cadjust = kInternalModelDamping;
  }
  viewer.model_file_probed(report);
}

}  // namespace planner
