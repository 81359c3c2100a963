// What the program tells a viewer of what it prints: the questions and what
// became of each answer, the summary, the rows and the verdict of each table,
// what it found of the model file. A viewer shows the program otherwise than
// as text, as the page does, beside the bytes it prints, which do not change.
//
// The viewer is made in main with the host (make_viewer) and passed in:
// every program but the page has the plain one, which wants nothing and is
// asked once a question or a table whether it does.
//
// The table's columns are declared once, in columns.h.
#ifndef PLANNER_VIEWER_VIEWER_H_
#define PLANNER_VIEWER_VIEWER_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "viewer/columns.h"

namespace planner {

class Viewer;

// A dry run of the question being asked: what the program would make of a
// line given to it now, for a viewer that checks a person's answer before it
// gives it (the page). It reads nothing of the input and changes nothing.
class AnswerTrial {
 public:
  // Tells `viewer`, through answer_read, what would become of each answer in
  // `line`, as this question and those after it in the cycle would read
  // them, until the line is used up; and of each question after this one
  // that it would ask.
  virtual void try_line(std::string_view line, Viewer& viewer) const = 0;

 protected:
  ~AnswerTrial() = default;
};

// The reports below speak of texts the program holds only while it makes the
// report: a viewer keeps what it wants of them.

// A question as the program asks it.
struct QuestionReport {
  int number = 0;               // its place among the questions, from 1
  std::string_view id;          // the page's name of it: "yearly_savings"
  std::string_view name;        // what it asks for, in a few words: "yearly savings"
  std::string_view title;       // the question as the prompt words it, without the suggestion
  std::string_view prompt;      // as printed, with its suggestion
  std::string_view suggestion;  // the suggestion as the prompt shows it, without blanks
  std::string_view hint;        // what an answer means, in the program's words
  std::string_view limit;  // the largest answer kept, as the notice prints it; none for the year
  // The suggestion as a number. A question's texts are made from it and from
  // the question alone: asked again with the same suggestion, it has the
  // same texts.
  double suggested = 0;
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
  // The answer was the number that keeps the suggestion, and the field holds
  // a suggestion other than that number.
  bool suggested = false;
  std::string_view notice;  // the notice printed for the answer, if any
};

// The summary before a table, each figure as printed.
struct SummaryReport {
  std::string_view amount;     // the starting amount
  std::string_view interest;   // percent a year
  std::string_view inflation;  // percent a year
  // The bytes the program had printed before the summary: where the table's
  // text starts in its output.
  std::uint64_t printed_before = 0;
};

// One row of a table, as printed: its text is row_text's of its values
// (simulation/projection.h).
struct RowReport {
  // The values of kColumns, as the row prints them.
  double values[kColumnCount] = {};
  double inflation = 0;  // the year's inflation factor
};

// The verdict after a table.
struct VerdictReport {
  bool ran_out = false;   // the money ran out in retirement: the advice was given
  double broke_at = 0;    // the age at which it ran out, 0 if it did not
  std::string_view text;  // as printed
  // The bytes the program had printed with the verdict: where the table's
  // text ends in its output.
  std::uint64_t printed_after = 0;
};

// What the probe of the model file found.
struct ModelFileReport {
  bool opened = false;  // the file was there and could be opened
  bool marked = false;  // its first line holds the mark: the model is valid
  // The bytes of the file the probe read, from its start: all of the file
  // that can change what the program does.
  std::uint64_t bytes_read = 0;
  std::string_view notice;  // what the program printed of it, if anything
  // Why the file, there, could not be opened or read, as the diagnostic
  // says it ("cannot read MODEL.DAT: Permission denied"); empty when it
  // was read or is not there.
  std::string_view error;
};

// The plain viewer wants nothing and is told nothing.
class Viewer {
 public:
  Viewer() = default;
  Viewer(const Viewer&) = delete;
  Viewer& operator=(const Viewer&) = delete;
  virtual ~Viewer() = default;

  // Whether the viewer wants the dialogue: each question as asked, and what
  // became of each answer (question_asked, answer_read), which a person
  // answering needs. They cost nothing otherwise. Not a virtual call: the
  // program asks it at every question.
  bool wants_dialogue() const { return dialogue_; }
  // Whether the viewer wants the tables: each answer as stored
  // (answer_stored), the summary, the rows and the verdict of each table.
  bool wants_tables() const { return tables_; }

  // Reports of what the program prints, in the order it prints it.
  virtual void question_asked(const QuestionReport&) {}
  virtual void answer_read(const AnswerReport&) {}
  // The answer to the question `number` stored `value` in its field, in the
  // unit asked, with `notice` printed for it, if any: what a table's answers
  // are.
  virtual void answer_stored(int /*number*/, double /*value*/, std::string_view /*notice*/) {}
  virtual void summary_printed(const SummaryReport&) {}
  virtual void row_printed(const RowReport&) {}
  virtual void verdict_printed(const VerdictReport&) {}
  // The model file has been probed, once, at start-up.
  virtual void model_file_probed(const ModelFileReport&) {}
  // The program has told all it will: its input has ended.
  virtual void finished() {}

 protected:
  // Set by a viewer that wants them.
  bool dialogue_ = false;
  bool tables_ = false;
};

// The viewer of the program being built: the plain one (plain_viewer.cc)
// for every program but the page, which has its own; the build links each
// program with one of them.
std::unique_ptr<Viewer> make_viewer();

}  // namespace planner

#endif  // PLANNER_VIEWER_VIEWER_H_
