// Fuzz target: any bytes as the user's input to the console's reading of
// answers and to the number reader, and as a MODEL.DAT to its probe. Quick:
// nothing here prints a table.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "console/console.h"
#include "driver/plan_state.h"
#include "fuzz_require.h"
#include "modelfile/model_file.h"
#include "testing/test_util.h"

namespace planner {
namespace {

// The console always makes progress: it consumes a character or reports the end.
void read_all(const std::string& input) {
  StringInput in(input);
  StringOutput out;
  Console console(in, out);
  for (;;) {
    const std::size_t before = in.taken();
    double value = 0;
    const Answer answer = console.read(&value);
    if (answer == Answer::kEnd) {
      require(in.taken() == input.size(), "end reported before the end of the input");
      return;
    }
    require(in.taken() > before, "an answer consumed nothing");
    require(answer != Answer::kNumber || value == value, "a number read as NaN");
  }
}

#ifdef __GLIBC__
// The exact reading agrees with glibc's strtod rounding toward zero: the
// input's bytes are taken as the characters of a number.
void read_exactly(const std::uint8_t* data, std::size_t size) {
  static const char kAlphabet[] = "0123456789012345678901234567890123456789.e-+E";
  std::string text;
  for (std::size_t i = 0; i < size && i < 40; ++i) {
    text += kAlphabet[data[i] % (sizeof kAlphabet - 1)];
  }
  StringInput in(text);
  double value = 0;
  if (read_number(in, &value) != Answer::kNumber) {
    return;
  }
  const float expected = glibc_toward_zero(text.substr(0, in.taken()));
  const auto read = static_cast<float>(value);
  require(std::memcmp(&read, &expected, sizeof read) == 0, "a decimal read inexactly");
}
#endif

// The probe reads a MODEL.DAT of these bytes as a text file's first line:
// carriage returns dropped, a Ctrl-Z ending it, at most 99 characters up to
// and including the line break; the model is marked when the sixth is 'C'.
void probe_exactly(const std::string& content) {
  std::string line;
  std::uint64_t read = 0;
  for (const char c : content) {
    if (line.size() == 99) {
      break;
    }
    ++read;
    if (c == 26) {
      break;
    }
    if (c != '\r') {
      line += c;
    }
    if (c == '\n') {
      break;
    }
  }
  const bool marked = line.size() > 5 && line[5] == 'C';
  PlanState state;
  state.cadjust = kFullDamping;
  FakeTerminal terminal;
  terminal.host.files["MODEL.DAT"] = {content};
  probe_model(state, terminal.console, terminal.host, terminal.viewer);
  require(std::string(state.card.data(), line.size()) == line, "the first line read otherwise");
  require(state.card[line.size()] == '\0', "the line is not closed");
  require(terminal.printed() ==
              (marked ? "" : "MODEL.DAT load failed, using default internal model \n"),
          "the notice is wrong");
  require(state.cadjust == (marked ? kFullDamping : kInternalModelDamping), "the damping is wrong");
  require(terminal.viewer.model_reports.size() == 1 &&
              terminal.viewer.model_reports[0].bytes_read == read,
          "the bytes read are told otherwise");
}

}  // namespace
}  // namespace planner

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  planner::read_all(input);
#ifdef __GLIBC__
  planner::read_exactly(data, size);
#endif
  planner::probe_exactly(input.substr(0, 200));
  return 0;
}
