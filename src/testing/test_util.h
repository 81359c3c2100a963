// Helpers shared by the unit tests.
#ifndef PLANNER_TESTING_TEST_UTIL_H_
#define PLANNER_TESTING_TEST_UTIL_H_

#include <chrono>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "driver/plan_state.h"
#include "number/single.h"
#include "platform/host.h"
#include "platform/stream.h"
#include "testing/suggested_answers.h"
#include "viewer/viewer.h"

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

// A host for the tests: nobody watches its output unless `watched` is set,
// its pauses are noted and not slept, and its files are served from memory.
// Each pause and each file opened is noted with what `output` had been
// given by then, so that a test sees the order of output and pauses.
class FakeHost : public Host {
 public:
  explicit FakeHost(const StringOutput& output) : output_(output) {}

  // A file the host serves: `content`, of which a read past `readable`
  // bytes fails as a disk can. With a `refusal`, it is there and cannot be
  // opened, for that reason ("Permission denied").
  struct File {
    std::string content;
    std::size_t readable = std::string::npos;
    mutable std::size_t reads = 0;  // the reads asked of it, failed ones too
    std::string refusal{};
  };

  // What the host was asked, in order: a pause or the opening of a file.
  struct Event {
    std::string what;   // "pause 200 ms", "open MODEL.DAT"
    std::string shown;  // the output written by then
    bool operator==(const Event& other) const { return what == other.what && shown == other.shown; }
  };

  bool output_is_watched() override { return watched; }
  void sleep(std::chrono::milliseconds duration) override;
  std::unique_ptr<ReadFile> open(const std::string& name) override;
  void report_error(std::string_view line) override { errors.emplace_back(line); }

  // The pauses, each as the output stood when it began.
  std::vector<std::string> pauses() const;

  bool watched = false;
  std::map<std::string, File> files;  // by name
  std::vector<Event> events;
  std::vector<std::string> errors;

 private:
  const StringOutput& output_;
};

// A viewer for the tests: it keeps the program's reports, with copies of
// their texts, once asked for them; the model file's always.
class FakeViewer : public Viewer {
 public:
  // The dialogue and the tables; the tables alone.
  void want_reports() { dialogue_ = tables_ = true; }
  void want_tables() { tables_ = true; }
  void question_asked(const QuestionReport& report) override;
  void answer_read(const AnswerReport& report) override;
  void summary_printed(const SummaryReport& report) override;
  void row_printed(const RowReport& report) override;
  void verdict_printed(const VerdictReport& report) override;
  void model_file_probed(const ModelFileReport& report) override;
  void finished() override { ++finishes; }

  std::vector<QuestionReport> questions;
  std::vector<AnswerReport> answers;
  std::vector<SummaryReport> summaries;
  std::vector<RowReport> rows;
  std::vector<VerdictReport> verdicts;
  std::vector<ModelFileReport> model_reports;
  int finishes = 0;

 private:
  // A copy of `text` that lives as long as the viewer.
  std::string_view keep(std::string_view text);

  std::deque<std::string> kept_;
};

void PrintTo(const FakeHost::Event& event, std::ostream* out);

// A console over strings, with a fake host: `input` is what the user types.
struct FakeTerminal {
  explicit FakeTerminal(const std::string& input = "") : in(input), console(in, out), host(out) {}

  // Everything printed so far.
  std::string printed() {
    console.flush();
    return out.text;
  }

  StringInput in;
  StringOutput out;
  Console console;
  FakeHost host;
  FakeViewer viewer;
};

// GoogleTest shows a single-precision field as its exact value, in hex and
// in decimal.
void PrintTo(const Single& value, std::ostream* out);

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

// Splits `text` into its words, the runs between blanks and line breaks.
std::vector<std::string> split_words(const std::string& text);

// Puts `state` as the questions leave it when every suggestion is typed
// back: initval, then getvals on kSuggestedAnswers.
void answer_suggested(PlanState& state);

// A fresh empty folder under the system's temporary folder, removed with
// everything in it when the object goes: for the tests of the real host's
// files.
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
