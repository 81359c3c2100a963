#include "modelfile/model_file.h"

#include <cstddef>
#include <exception>
#include <streambuf>

namespace planner {

namespace {

constexpr std::size_t kLongestLine = 99;
constexpr std::size_t kMarkAt = 5;
constexpr char kMark = 'C';
constexpr int kEndOfFile = 26;  // Ctrl-Z ends a text file
constexpr double kInternalModel = 700;

using Traits = std::streambuf::traits_type;

// The next byte of the file, or end of file also when it cannot be read
// (a folder, a failing disk): the stream reports those by throwing.
int nextbyte(std::streambuf& file) {
  try {
    return file.sbumpc();
  } catch (const std::exception&) {
    return Traits::eof();
  }
}

// Reads the first line as a text file does, closing it with a zero.
void readline(std::streambuf& file, decltype(PlanState::card)& card) {
  std::size_t length = 0;
  while (length < kLongestLine) {
    const int c = nextbyte(file);
    if (c == Traits::eof() || c == kEndOfFile) {
      break;
    }
    if (c == '\r') {
      continue;
    }
    card[length++] = static_cast<char>(c);
    if (c == '\n') {
      break;
    }
  }
  card[length] = '\0';
}

}  // namespace

void probemodel(PlanState& state, Console& console, const std::filesystem::path& file) {
  state.ck.open(file, std::ios::in | std::ios::binary);
  if (state.ck.is_open()) {
    readline(*state.ck.rdbuf(), state.card);
  } else {
    state.card[kMarkAt] = 'x';
  }
  if (state.card[kMarkAt] != kMark) {
    console.print("MODEL.DAT load failed, using default internal model \n");
    state.cadjust = kInternalModel;
  }
}

}  // namespace planner
