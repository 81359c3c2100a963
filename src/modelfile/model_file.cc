#include "modelfile/model_file.h"

#include <cstddef>

namespace planner {
namespace {

constexpr std::size_t kMarkAt = 5;
constexpr char kMark = 'C';
constexpr char kEndOfFile = 26;  // Ctrl-Z ends a text file

// Reads the first line as a text file does, closing it with a zero.
void readline(platform::File& file, decltype(PlanState::card)& card) {
  static_assert(kCardReadLimit < kCardSize, "the card has room for the line and its zero");
  std::size_t length = 0;
  char c = 0;
  while (length < kCardReadLimit && file.read(&c, 1) == 1) {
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
}

}  // namespace

void probemodel(PlanState& state, Console& console, const std::filesystem::path& file) {
  // Whatever happens next, the user has seen everything printed so far.
  console.flush();
  if (state.ck.open(file)) {
    readline(state.ck, state.card);
  } else {
    state.card[kMarkAt] = 'x';
  }
  if (state.card[kMarkAt] != kMark) {
    console.print("MODEL.DAT load failed, using default internal model \n");
    state.cadjust = kInternalModelDamping;
  }
}

}  // namespace planner
