// Fuzz target: any bytes as the user's input, to the number reader, to the
// formatter, as a plan to a year of the projection, as a MODEL.DAT to its
// probe, and to whole runs of the planner on in-memory streams with no
// pause.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "console/console.h"
#include "driver/driver.h"
#include "driver/plan_state.h"
#include "modelfile/model_file.h"
#include "number/format.h"
#include "simulation/projection.h"
#include "testing/test_util.h"

namespace {

void require(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "planner_fuzz: %s\n", what);
    std::abort();
  }
}

std::size_t count(const std::string& text, const std::string& part) {
  std::size_t found = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++found;
  }
  return found;
}

// The console always makes progress: it consumes a character or reports the end.
void read_all(const std::string& input) {
  planner::StringInput in(input);
  planner::StringOutput out;
  planner::Console console(in, out);
  for (;;) {
    const std::size_t before = in.taken();
    double value = 0;
    const planner::Answer answer = console.read(&value);
    if (answer == planner::Answer::kEnd) {
      require(in.taken() == input.size(), "end reported before the end of the input");
      return;
    }
    require(in.taken() > before, "an answer consumed nothing");
    require(answer != planner::Answer::kNumber || value == value, "a number read as NaN");
  }
}

// The exact reading agrees with glibc's strtod rounding toward zero: the
// input's bytes are taken as the characters of a number.
void read_exactly(const std::uint8_t* data, std::size_t size) {
  static const char kAlphabet[] = "0123456789012345678901234567890123456789.e-+E";
  std::string text;
  for (std::size_t i = 0; i < size && i < 40; ++i) {
    text += kAlphabet[data[i] % (sizeof kAlphabet - 1)];
  }
  planner::StringInput in(text);
  double value = 0;
  if (planner::read_number(in, &value) != planner::Answer::kNumber) {
    return;
  }
  const float expected = planner::glibc_toward_zero(text.substr(0, in.taken()));
  const auto read = static_cast<float>(value);
  require(std::memcmp(&read, &expected, sizeof read) == 0, "a decimal read inexactly");
}

// The formatter agrees with glibc's printf: the input's first bytes are taken
// as a double's bits, a precision and a width.
void format_exactly(const std::uint8_t* data, std::size_t size) {
  double value = 0;
  if (size < sizeof value + 2) {
    return;
  }
  std::memcpy(&value, data, sizeof value);
  if (!std::isfinite(value)) {
    return;
  }
  const int precision = data[sizeof value] % 101;
  const int width = data[sizeof value + 1] % 40;
  std::string printed;
  planner::append_fixed_for_testing(printed, value, width, precision);
  require(printed == planner::glibc_fixed(value, width, precision), "a value printed inexactly");
}

// The quick fields agree with glibc's printf too: the input's first bytes
// are taken as a value of the sizes a table prints (a whole number of up to
// nine digits, a fraction, a power of ten, a sign), a width and a precision.
void format_quickly(const std::uint8_t* data, std::size_t size) {
  if (size < 8) {
    return;
  }
  std::uint32_t whole = 0;
  std::memcpy(&whole, data, sizeof whole);
  const double fractions[] = {0, 0.5, 0.25, 0.75, 0.125, 0.4999999, 0.5000001, 0.999};
  double value = whole % 1000000000 + fractions[data[4] % 8];
  value /= std::pow(10.0, data[5] % 6);
  if ((data[4] & 8) != 0) {
    value = static_cast<float>(value);
  }
  if ((data[4] & 16) != 0) {
    value = -value;
  }
  const int width = data[6] % 12;
  const int precision = data[7] % 5;
  std::string printed;
  planner::append_fixed_for_testing(printed, value, width, precision);
  require(printed == planner::glibc_fixed(value, width, precision), "a field printed inexactly");
}

// A year worked out the quick way is the year worked out on the plan's own
// fields: the input's bytes are taken as the plan's amounts, factors and
// damping, by their bits.
void project_exactly(const std::uint8_t* data, std::size_t size) {
  planner::Single planner::PlanState::*const fields[] = {
      &planner::PlanState::amt,      &planner::PlanState::annualsav, &planner::PlanState::lunch,
      &planner::PlanState::house,    &planner::PlanState::car,       &planner::PlanState::rent,
      &planner::PlanState::interest, &planner::PlanState::interest2, &planner::PlanState::cadjust,
      &planner::PlanState::brokeat,  &planner::PlanState::oldamt,    &planner::PlanState::age,
  };
  constexpr std::size_t kCount = sizeof fields / sizeof fields[0];
  if (size < kCount * sizeof(float) + sizeof(std::uint32_t)) {
    return;
  }
  planner::PlanState quick;
  planner::PlanState exact;
  for (planner::PlanState* state : {&quick, &exact}) {
    for (std::size_t i = 0; i < kCount; ++i) {
      float value = 0;
      std::memcpy(&value, data + i * sizeof value, sizeof value);
      state->*fields[i] = value;
    }
    std::memcpy(&state->seed, data + kCount * sizeof(float), sizeof state->seed);
    state->j = 1;
  }
  const double age = static_cast<double>(quick.age) + 1;
  planner::project_year_for_testing(quick, age, true);
  planner::project_year_for_testing(exact, age, false);
  const planner::Single planner::PlanState::*const changed[] = {
      &planner::PlanState::amt,     &planner::PlanState::annualsav, &planner::PlanState::lunch,
      &planner::PlanState::house,   &planner::PlanState::car,       &planner::PlanState::rent,
      &planner::PlanState::brokeat, &planner::PlanState::oldamt,    &planner::PlanState::interest3,
      &planner::PlanState::earnint, &planner::PlanState::yearexp,   &planner::PlanState::gsinc,
  };
  for (const auto field : changed) {
    const double a = quick.*field;
    const double b = exact.*field;
    require(std::memcmp(&a, &b, sizeof a) == 0, "a quick year differs from the exact one");
  }
  require(quick.seed == exact.seed, "a quick year drew otherwise");
}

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
  planner::PlanState state;
  state.cadjust = planner::kFullDamping;
  planner::FakeTerminal terminal;
  terminal.host.files["MODEL.DAT"] = {content};
  planner::probe_model(state, terminal.console, terminal.host, terminal.viewer);
  require(std::string(state.card.data(), line.size()) == line, "the first line read otherwise");
  require(state.card[line.size()] == '\0', "the line is not closed");
  require(terminal.printed() ==
              (marked ? "" : "MODEL.DAT load failed, using default internal model \n"),
          "the notice is wrong");
  require(state.cadjust == (marked ? planner::kFullDamping : planner::kInternalModelDamping),
          "the damping is wrong");
  require(terminal.viewer.model_reports.size() == 1 &&
              terminal.viewer.model_reports[0].bytes_read == read,
          "the bytes read are told otherwise");
}

// A whole run ends, with status 0, and prints well-formed text.
void run_all(const std::string& input, bool with_model) {
  planner::StringInput in(input);
  planner::StringOutput out;
  int status = 1;
  {
    planner::PlanState state;
    planner::Console console(in, out);
    planner::FakeHost host(out);
    planner::FakeViewer viewer;
    if (with_model) {
      host.files["MODEL.DAT"] = {"PLANNC\n"};
    }
    status = planner::run(state, console, host, viewer);
  }
  require(status == 0, "the run did not end with status 0");
  const std::string& printed = out.text;
  for (const char c : printed) {
    require(c == '\n' || (c >= ' ' && c <= '~'), "a character that is not printable");
  }
  require(printed.size() >= 3 && printed.compare(printed.size() - 3, 3, " :\n") == 0,
          "the output does not end with a prompt and a line break");
  // Every table is framed: banners before it, the verdict after it.
  const std::size_t tables = count(printed, "year age   savngs");
  require(count(printed, " < S I M U L A T I O N   e n d e d > \n") == tables,
          "a table without its banner");
  require(count(printed, " Note that the simulation has derived your income. \n") == tables,
          "a table without its verdict");
  require(count(printed, "Starting year (1987) :") == tables + 1 ||
              count(printed, "Starting year (1987) :") == tables,
          "cycles and tables do not match");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  read_all(input);
#ifdef __GLIBC__
  read_exactly(data, size);
  format_exactly(data, size);
  format_quickly(data, size);
#endif
  project_exactly(data, size);
  probe_exactly(input.substr(0, 200));
  run_all(input, size > 0 && (data[0] & 1) != 0);
  return 0;
}
