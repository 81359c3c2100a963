// Helpers shared by the unit tests.
#ifndef PLANNER_TESTING_TEST_UTIL_H_
#define PLANNER_TESTING_TEST_UTIL_H_

#include <chrono>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "console/console.h"
#include "driver/plan_state.h"
#include "number/single.h"

namespace planner {

// A console over string streams: `input` is what the user types.
struct FakeTerminal {
  explicit FakeTerminal(const std::string& input = "") : in(input), console(in, out) {}

  // Everything printed so far.
  std::string printed() {
    console.flush();
    return out.str();
  }

  std::istringstream in;
  std::ostringstream out;
  Console console;
};

// GoogleTest shows a single-precision field as its exact value, in hex and
// in decimal.
void PrintTo(const Single& value, std::ostream* out);

// The shortest pause, for a console whose output is watched in stages.
inline constexpr std::chrono::milliseconds kStagedPause{1};

// An output buffer that cuts what it receives into stages, one at every
// flush: what a user would have seen appear at once.
class StagedOutput : public std::streambuf {
 public:
  std::vector<std::string> stages;
  std::string pending;  // received since the last flush

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* text, std::streamsize count) override;
  int sync() override;
};

// A console whose output is cut into stages at every flush, with the
// shortest pause, and `input` as what the user types.
struct StagedTerminal {
  explicit StagedTerminal(const std::string& input = "")
      : in(input), console(in, out, kStagedPause) {}

  StagedOutput output;
  std::ostream out{&output};
  std::istringstream in;
  Console console;
};

// The single-precision value of a decimal toward zero as glibc's strtod
// works it out in that rounding mode: an oracle for tests, which the
// program itself cannot count on everywhere. Only where the C library is
// glibc.
#ifdef __GLIBC__
float glibc_toward_zero(const std::string& text);

// `value` as glibc's snprintf prints it with "%W.Pf": an oracle for the
// formatter, exact with ties to even.
std::string glibc_fixed(double value, int width, int precision);
#endif

// An input buffer that notes what `watched` held each time it was asked for
// more input: what a user at the other end had seen while typing.
class WatchedInput : public std::streambuf {
 public:
  WatchedInput(std::string input, const std::ostringstream& watched);

  std::vector<std::string> seen;

 protected:
  int_type underflow() override;

 private:
  std::string input_;
  const std::ostringstream& watched_;
  bool given_ = false;
};

// Splits `text` after every line break; a last line without one is kept.
std::vector<std::string> split_lines(const std::string& text);

// Every suggestion typed back, on one line: the answers of the worked example.
inline constexpr char kSuggestedAnswers[] = "1987 31 14000 3800 12 6 3.25 90 750 10\n";

// Splits `text` into its words, the runs between blanks and line breaks.
std::vector<std::string> split_words(const std::string& text);

// Puts `state` as the questions leave it when every suggestion is typed
// back: initval, then getvals on kSuggestedAnswers.
void answer_suggested(PlanState& state);

// A fresh empty folder under the system's temporary folder, removed with
// everything in it when the object goes.
class TempFolder {
 public:
  TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder();

  const std::filesystem::path& path() const { return path_; }

  // Writes `content` byte for byte into the file `name` of the folder.
  std::filesystem::path write(const std::string& name, const std::string& content) const;

 private:
  std::filesystem::path path_;
};

}  // namespace planner

#endif  // PLANNER_TESTING_TEST_UTIL_H_
