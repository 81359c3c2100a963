#include "modelfile/model_file.h"

#include <cstddef>
#include <cstdint>

namespace planner {
namespace {

constexpr std::size_t kMarkAt = 5;
constexpr char kMark = 'C';
constexpr char kEndOfFile = 26;  // Ctrl-Z ends a text file

// Reads one byte into `c`; false at the end of the file or when it cannot
// be read.
bool read_byte(ReadFile& file, char* c) {
  try {
    return file.read(c, 1) == 1;
  } catch (const StreamError&) {
    return false;
  }
}

// Reads the first line as a text file does, closing it with a zero. A file
// that fails to be read ends where it failed, as if it ended there. Returns
// how many bytes of the file it read.
std::uint64_t read_line(ReadFile& file, decltype(PlanState::card)& card) {
  static_assert(kCardReadLimit < kCardSize, "the card has room for the line and its zero");
  std::size_t length = 0;
  std::uint64_t read = 0;
  char c = 0;
  while (length < kCardReadLimit && read_byte(file, &c)) {
    ++read;
    if (c == kEndOfFile) {
      break;
    }
    if (c == '\r') {
      continue;
    }
    card[length++] = c;
    if (c == '\n') {
      break;
    }
  }
  card[length] = '\0';
  return read;
}

}  // namespace

void probe_model(PlanState& state, Console& console, Host& host) {
  // Whatever happens next, the user has seen everything printed so far.
  console.flush();
  ModelFileReport report;
  state.ck = host.open(kModelFileName);
  if (state.ck) {
    report.opened = true;
    report.bytes_read = read_line(*state.ck, state.card);
  } else {
    state.card[kMarkAt] = 'x';
  }
  report.marked = state.card[kMarkAt] == kMark;
  if (!report.marked) {
    report.notice = "MODEL.DAT load failed, using default internal model \n";
    console.print(report.notice);
    state.cadjust = kInternalModelDamping;
  }
  host.model_file_probed(report);
}

}  // namespace planner
