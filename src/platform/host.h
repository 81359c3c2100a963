// The world the program runs in, beyond its two streams: whether a person
// watches the output, waiting, the model file and the diagnostic line. It is
// an interface passed in, so that the tests can put a fake in its place
// (src/testing/test_util.h): each platform's own file implements it
// (platform_posix.cc, platform_win32.cc, platform_emscripten_node.cc for
// node, platform_emscripten_page.cc for the page), and main makes that one
// with make_host.
//
// A host may also want to know what the program means by what it prints, as
// the page does, which shows it otherwise than as text: the program then
// tells it through the reports below, beside the bytes it prints, which do
// not change. Every other host leaves them as they are, empty, and is asked
// once a question or a table whether it wants them.
#ifndef PLANNER_PLATFORM_HOST_H_
#define PLANNER_PLATFORM_HOST_H_

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace planner {

// A file opened for reading, kept open until the object goes.
class ReadFile {
 public:
  ReadFile() = default;
  ReadFile(const ReadFile&) = delete;
  ReadFile& operator=(const ReadFile&) = delete;
  virtual ~ReadFile() = default;

  // Reads up to `size` bytes into `data`; returns how many, 0 only at the end
  // of the file. Throws StreamError when the file cannot be read.
  virtual std::size_t read(char* data, std::size_t size) = 0;
};

// The reports below speak of texts the program holds only while it makes the
// report: a host keeps what it wants of them.

class Host;

// A dry run of the question being asked: what the program would make of a
// line given to it now, for a host that checks a person's answer before it
// gives it (the page). It reads nothing of the input and changes nothing.
class AnswerTrial {
 public:
  // Tells `host`, through answer_read, what would become of each answer in
  // `line`, as this question and those after it in the cycle would read
  // them, until the line is used up.
  virtual void try_line(std::string_view line, Host& host) const = 0;

 protected:
  ~AnswerTrial() = default;
};

// A question as the program asks it.
struct QuestionReport {
  int number = 0;               // its place among the questions, from 1
  std::string_view name;        // what it asks for, in a few words: "yearly savings"
  std::string_view title;       // the question as the prompt words it, without the suggestion
  std::string_view prompt;      // as printed, with its suggestion
  std::string_view suggestion;  // the suggestion as the prompt shows it, without blanks
  std::string_view hint;        // what an answer means, in the program's words
  std::string_view limit;  // the largest answer kept, as the notice prints it; none for the year
  // Its dry run, until its answer has been read.
  const AnswerTrial* trial = nullptr;
};

// What the program did with the answer to a question.
struct AnswerReport {
  enum class Outcome {
    kNumber,    // a number was read
    kNoNumber,  // text that is no number, dropped with the rest of its line
    kEnd,       // the input ended before an answer
  };
  int number = 0;  // of the question
  Outcome outcome = Outcome::kEnd;
  // The number as read, or the text dropped (of a long line, its start:
  // `text_size` says how long it was).
  std::string_view text;
  std::size_t text_size = 0;
  std::string_view left;        // what is left of the line, at hand, for the next question
  double value = 0;             // what the question's field holds now, in the unit asked
  std::string_view value_text;  // that value as the prompt would show it, without blanks
  bool kept = false;            // the field holds what it held before the answer
  std::string_view notice;      // the notice printed for the answer, if any
};

// The summary before a table, each figure as printed.
struct SummaryReport {
  std::string_view amount;     // the starting amount
  std::string_view interest;   // percent a year
  std::string_view inflation;  // percent a year
};

// A table about to be printed: its columns, as the program holds them
// beside its header.
struct TableReport {
  static constexpr int kColumns = 12;
  std::string_view headings[kColumns];  // as the two header lines print them
  std::string_view names[kColumns];     // in words: "total savings"
  std::string_view meanings[kColumns];  // what each holds, and in what unit
};

// One row of a table.
struct RowReport {
  static constexpr int kColumns = TableReport::kColumns;
  // Year, age, savings, their increase, interest, yearly savings, lunch,
  // house, car, rent, expenses and salary, as the row prints them.
  double values[kColumns] = {};
  // Each as printed, without the blanks before it: a field the program
  // prints against the one before it is here on its own.
  std::string_view texts[kColumns];
  double inflation = 0;  // the year's inflation factor
};

// The verdict after a table.
struct VerdictReport {
  bool ran_out = false;   // the money ran out in retirement: the advice was given
  double broke_at = 0;    // the age at which it ran out, 0 if it did not
  std::string_view text;  // as printed
};

// What the probe of the model file found.
struct ModelFileReport {
  bool opened = false;  // the file was there and could be opened
  bool marked = false;  // its first line holds the mark: the model is valid
  // The bytes of the file the probe read, from its start: all of the file
  // that can change what the program does.
  std::uint64_t bytes_read = 0;
  std::string_view notice;  // what the program printed of it, if anything
};

class Host {
 public:
  Host() = default;
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;
  virtual ~Host() = default;

  // Whether a person watches the output, as on a terminal: then the screens
  // appear in stages.
  virtual bool output_is_watched() = 0;

  // Waits for `duration` without using the processor.
  virtual void sleep(std::chrono::milliseconds duration) = 0;

  // Opens the file `name`, relative to the current folder, for reading,
  // without ever blocking. Only a regular file opens: a folder, a device, a
  // pipe or a socket of that name counts as a file that cannot be opened.
  // Returns null when it cannot be opened.
  virtual std::unique_ptr<ReadFile> open(const std::string& name) = 0;

  // Writes one line of diagnostic where the user sees it (standard error),
  // ignoring any failure.
  virtual void report_error(const std::string& line) = 0;

  // Whether the host wants the reports below. They cost nothing otherwise.
  bool wants_reports() const { return reports_wanted_; }

  // Reports of what the program prints, in the order it prints it.
  virtual void question_asked(const QuestionReport&) {}
  virtual void answer_read(const AnswerReport&) {}
  virtual void summary_printed(const SummaryReport&) {}
  virtual void table_begun(const TableReport&) {}
  virtual void row_printed(const RowReport&) {}
  virtual void verdict_printed(const VerdictReport&) {}

  // The model file has been probed, once, at start-up. Every host is told.
  virtual void model_file_probed(const ModelFileReport&) {}

 protected:
  // Set by a host that wants the reports. Not a virtual call: the program
  // asks it at every question and table.
  bool reports_wanted_ = false;
};

namespace platform {

// The host of the platform the program is built for.
std::unique_ptr<Host> make_host();

}  // namespace platform
}  // namespace planner

#endif  // PLANNER_PLATFORM_HOST_H_
