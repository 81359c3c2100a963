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

// What reading the first line has found so far.
struct FirstLine {
  std::uint64_t read = 0;  // bytes of the file taken, up to and including the line's end
  std::size_t length = 0;  // characters of the line in the card
};

// Reads the first line as a text file does: at most kCardReadLimit
// characters up to and including the line break, carriage returns dropped,
// a Ctrl-Z ending the file, noting in `line` as it goes. The file is read in
// blocks, so it may be left past the line's end. Throws StreamError when the
// file cannot be read; `line` then says what had been read.
void read_line(ReadFile& file, decltype(PlanState::card)& card, FirstLine& line) {
  static_assert(kCardReadLimit < kCardSize, "the card has room for the line and its zero");
  char block[kBlock];
  bool ended = false;
  while (!ended && line.length < kCardReadLimit) {
    const std::size_t got = file.read(block, sizeof block);
    if (got == 0) {
      break;
    }
    for (std::size_t i = 0; i < got && line.length < kCardReadLimit; ++i) {
      const char c = block[i];
      ++line.read;
      if (c == kEndOfFile) {
        ended = true;
        break;
      }
      if (c == '\r') {
        continue;
      }
      card[line.length++] = c;
      if (c == '\n') {
        ended = true;
        break;
      }
    }
  }
}

}  // namespace

bool probe_model(PlanState& state, Console& console, Host& host, Viewer& viewer) {
  // Whatever happens next, the user has seen everything printed so far.
  console.flush();
  ModelFileReport report;
  FirstLine line;
  std::string error;
  try {
    state.ck = host.open(kModelFileName);
    if (state.ck) {
      read_line(*state.ck, state.card, line);
    }
  } catch (const StreamError& failure) {
    error = failure.what();
  }
  state.card[line.length] = '\0';
  if (state.ck) {
    report.opened = true;
    report.bytes_read = line.read;
    report.marked = state.card[kMarkAt] == kMark;
  } else {
    state.card[kMarkAt] = 'x';
  }
  if (!error.empty()) {
    // A file that is there and cannot be read is said so, and is as one that
    // is not there: the internal model, whatever was read of it.
    host.report_error("planner: " + error);
    report.marked = false;
    report.error = error;
  }
  if (!report.marked) {
    report.notice = "MODEL.DAT load failed, using default internal model \n";
    console.print(report.notice);
    state.cadjust = kInternalModelDamping;
  }
  viewer.model_file_probed(report);
  return error.empty();
}

}  // namespace planner
