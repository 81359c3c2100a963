// Helpers shared by the unit tests.
#ifndef PLANNER_TESTING_TEST_UTIL_H_
#define PLANNER_TESTING_TEST_UTIL_H_

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "driver/plan_state.h"
#include "number/single.h"
#include "platform/stream.h"

namespace planner {

// An input stream over `text`, all of it at hand at the first read, as a
// file's would be.
class StringInput : public Input {
 public:
  explicit StringInput(std::string text = "") : text_(std::move(text)) {}

  // How many of the bytes have been taken.
  std::size_t taken() const { return given_ ? text_.size() - at_hand() : 0; }

 protected:
  bool fill() override;

 private:
  std::string text_;
  bool given_ = false;
};

// An output stream that keeps everything written to it in `text`.
class StringOutput : public Output {
 public:
  std::size_t write(const char* data, std::size_t size) override;

  std::string text;
};

// A console over strings: `input` is what the user types.
struct FakeTerminal {
  explicit FakeTerminal(const std::string& input = "") : in(input), console(in, out) {}

  // Everything printed so far.
  std::string printed() {
    console.flush();
    return out.text;
  }

  StringInput in;
  StringOutput out;
  Console console;
};

// GoogleTest shows a single-precision field as its exact value, in hex and
// in decimal.
void PrintTo(const Single& value, std::ostream* out);

// The shortest pause, for a console whose output is watched in stages.
inline constexpr std::chrono::milliseconds kStagedPause{1};

// An output stream that cuts what it receives into stages, one at every
// flush: what a user would have seen appear at once.
class StagedOutput : public Output {
 public:
  std::size_t write(const char* text, std::size_t size) override;
  bool flush() override;

  std::vector<std::string> stages;
  std::string pending;  // received since the last flush
};

// A console whose output is cut into stages at every flush, with the
// shortest pause, and `input` as what the user types.
struct StagedTerminal {
  explicit StagedTerminal(const std::string& input = "")
      : in(input), console(in, output, kStagedPause) {}

  StagedOutput output;
  StringInput in;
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

// An input stream that notes what `watched` held each time it was asked
// for more input: what a user at the other end had seen while typing.
class WatchedInput : public Input {
 public:
  WatchedInput(std::string input, const StringOutput& watched);

  std::vector<std::string> seen;

 protected:
  bool fill() override;

 private:
  std::string input_;
  const StringOutput& watched_;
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
