#include "questionnaire/questionnaire.h"

#include <cstddef>
#include <iterator>
#include <string_view>
#include <utility>

#include "base/compiler.h"

namespace planner {

namespace {

constexpr double kMinYear = 1968;
constexpr double kMaxYear = 1987;
constexpr double kMaxAge = 55;
constexpr double kMaxSaved = 1000000;
constexpr double kMaxAnnualSavings = 15000;
constexpr double kMaxInterest = 20;   // percent
constexpr double kMaxInflation = 15;  // percent
constexpr double kMaxLunch = 20;
constexpr double kMaxHouse = 400;  // thousands
constexpr double kMaxRent = 2000;
constexpr double kMaxCar = 60;  // thousands
constexpr double kRentMonthsPerHouse = 120;

// How a question takes its answer.
enum class Kind {
  kYear,    // as kKept, then held to the years the model knows
  kKept,    // read by request: a zero answer keeps the suggestion
  kDirect,  // any number read is stored, zero included
  kRate,    // as kDirect, asked in percent and stored as a growth factor
  kRent,    // as kDirect, suggested as one 120th of the house price
};

struct Question {
  std::string_view before;  // printed before the prompt
  Format<1> prompt;         // shows the field's value as the suggestion
  Single PlanState::*field;
  Kind kind;
  double limit;  // the largest answer kept; the year has its own range instead
  // For a viewer that shows the question beside the prompt: the name it
  // knows it by, what it asks for in a few words, and what an answer means.
  std::string_view id;
  std::string_view name;
  std::string_view hint;
};

// The questionnaire, in the order it is asked.
constexpr Question kQuestions[] = {
    {"\n", Format<1>("Starting year (%4.0f) :"), &PlanState::year, Kind::kYear, kMaxYear, "year",
     "starting year", "the year the plan starts, from 1968 to 1987; 0 keeps the suggestion"},
    {"", Format<1>("How old are you? (%3.0f years) :"), &PlanState::age, Kind::kKept, kMaxAge,
     "age", "age", "your age now, in years; 0 keeps the suggestion"},
    {"", Format<1>("How much have you already saved? $(%6.0f) :"), &PlanState::startamt,
     Kind::kDirect, kMaxSaved, "saved", "savings already made", "in dollars"},
    {"", Format<1>("What are your annual savings? $(%6.0f) :"), &PlanState::annualsav,
     Kind::kDirect, kMaxAnnualSavings, "yearly_savings", "yearly savings", "in dollars a year"},
    {"", Format<1>("What interest do your savings earn? (%3.0f)%% :"), &PlanState::interest,
     Kind::kRate, kMaxInterest, "interest", "interest", "in percent a year: 12 means 12 %"},
    {"", Format<1>("What is the inflation rate? (%3.0f)%% :"), &PlanState::interest2, Kind::kRate,
     kMaxInflation, "inflation", "inflation", "in percent a year: 6 means 6 %"},
    {"\n", Format<1>("What do you spend for lunch? (%2.2f) :"), &PlanState::lunch, Kind::kDirect,
     kMaxLunch, "lunch", "lunch", "in dollars and cents: 3.25"},
    {"", Format<1>("How much would you spend for a house today? $(%4.0f) :"), &PlanState::house,
     Kind::kDirect, kMaxHouse, "house", "house", "in thousands of dollars: 90 means $90,000"},
    {"", Format<1>("What would you spend for monthly rent? $(%6.0f) :"), &PlanState::rent,
     Kind::kRent, kMaxRent, "rent", "monthly rent", "in dollars a month"},
    {"", Format<1>("What would spend for a car? $(%3.0f) :"), &PlanState::car, Kind::kDirect,
     kMaxCar, "car", "car", "in thousands of dollars: 10 means $10,000"},
};

constexpr std::string_view kAfterTheLatestYear =
    "This model is not valid after 1987\n"
    "Please order the advanced version.\n"
    "Years from 1968 to 1987 may be used \n";
constexpr std::string_view kBeforeTheEarliestYear =
    "This model is not valid before 1968\n"
    "Please order the advanced version.\n"
    "More recent values may be used \n";
constexpr Format<1> kReset(
    "This model is not valid for that value \n"
    "The value has been reset to %10.f \n");

// Reads one answer; with `text`, noting in it what the console read.
Answer read_answer(Console& console, double* value, AnswerText* text) {
  if (text != nullptr) {
    return console.read(value, text);
  }
  return console.read(value);
}

// request, noting in `text` what was read if there is one.
Answer request_noting(PlanState& state, Console& console, Single& field, AnswerText* text) {
  double value = 0;
  const Answer answer = read_answer(console, &value, text);
  if (answer == Answer::kNumber) {
    state.temp = value;
    if (state.temp != 0) {
      field = state.temp;
    }
  }
  return answer;
}

// Reads one answer straight into `field`: any number is stored, zero
// included; unreadable text leaves the field. Notes as request_noting does.
Answer read_direct(Console& console, Single& field, AnswerText* text) {
  double value = 0;
  const Answer answer = read_answer(console, &value, text);
  if (answer == Answer::kNumber) {
    field = value;
  }
  return answer;
}

// An answer above the question's limit is replaced by the limit. Returns
// whether it was.
bool apply_limit(Console& console, Single& field, double limit) {
  if (field > limit) {
    err(console, limit);
    field = limit;
    return true;
  }
  return false;
}

// A year outside the model's range is replaced by the latest one. Returns
// the notice it printed, if any.
std::string_view check_year(PlanState& state, Console& console) {
  std::string_view notice;
  if (state.year > kMaxYear) {
    notice = kAfterTheLatestYear;
  } else if (state.year < kMinYear) {
    notice = kBeforeTheEarliestYear;
  } else {
    return notice;
  }
  console.print(notice);
  state.year = kMaxYear;
  return notice;
}

// Room for any question's prompt, and for the limit's notice.
constexpr std::size_t kPromptRoom = 1024;
constexpr bool every_prompt_fits() {
  for (const Question& question : kQuestions) {
    if (question.prompt.room() > kPromptRoom) {
      return false;
    }
  }
  return kReset.room() <= kPromptRoom;
}
static_assert(every_prompt_fits(), "kPromptRoom holds every prompt and the limit's notice");

std::string_view view(const char* begin, const char* end) {
  return std::string_view(begin, static_cast<std::size_t>(end - begin));
}

// The question as its prompt words it, up to its suggestion's parenthesis.
std::string_view title_of(const Question& question) {
  std::string_view title = question.prompt.literal_before(0);
  title = title.substr(0, title.rfind('('));
  while (!title.empty() && (title.back() == ' ' || title.back() == '$')) {
    title.remove_suffix(1);
  }
  return title;
}

// Tells `viewer` of the question about to be read, and of its dry run, if
// any. Out of line, as tell_answer: only the page wants them.
PLANNER_NOINLINE void tell_question(Viewer& viewer, const Question& question, int number,
                                    double suggestion, const AnswerTrial* trial) {
  char prompt[kPromptRoom];
  char shown[kMaxFieldRoom];
  char limit[kMaxFieldRoom];
  QuestionReport asked;
  asked.number = number;
  asked.id = question.id;
  asked.name = question.name;
  asked.title = title_of(question);
  asked.prompt = view(prompt, question.prompt.write(prompt, &suggestion));
  asked.suggestion = view(shown, question.prompt.write_field(shown, 0, suggestion));
  asked.hint = question.hint;
  if (question.kind != Kind::kYear) {
    asked.limit = view(limit, detail::write_fixed(limit, question.limit, 0));
  }
  asked.suggested = suggestion;
  asked.trial = trial;
  viewer.question_asked(asked);
}

// Tells `viewer` what became of the answer to the question `number`, noted in
// `text`: `field` holds what it stored, and held `before` before the answer;
// `notice` is the one printed, or `reset`, the limit's; `suggested`, the
// answer kept the suggestion.
PLANNER_NOINLINE void tell_answer(Viewer& viewer, const Question& question, int number,
                                  Answer answer, double field, double before,
                                  const AnswerText& text, std::string_view notice, bool reset,
                                  bool suggested) {
  char shown[kMaxFieldRoom];
  char limit_notice[kPromptRoom];
  AnswerReport report;
  report.number = number;
  switch (answer) {
    case Answer::kNumber:
      report.outcome = AnswerReport::Outcome::kNumber;
      report.left = text.left;
      break;
    case Answer::kNoNumber:
      report.outcome = AnswerReport::Outcome::kNoNumber;
      break;
    case Answer::kEnd:
      report.outcome = AnswerReport::Outcome::kEnd;
      break;
  }
  report.text = text.kept();
  report.text_size = text.size;
  report.value = field;
  report.value_text = view(shown, question.prompt.write_field(shown, 0, field));
  report.kept = field == before;
  report.suggested = suggested && field != 0;
  report.notice = notice;
  if (reset) {
    report.notice = view(limit_notice, kReset.write(limit_notice, &question.limit));
  }
  viewer.answer_read(report);
}

// Tells `viewer` what the question `number` stored: its field's value, and
// `notice`, the one printed, or `reset`, the limit's.
PLANNER_NOINLINE void tell_stored(Viewer& viewer, const Question& question, int number,
                                  double field, std::string_view notice, bool reset) {
  char limit_notice[kPromptRoom];
  if (reset) {
    notice = view(limit_notice, kReset.write(limit_notice, &question.limit));
  }
  viewer.answer_stored(number, field, notice);
}

// Prints `question` and readies its field: a rate in percent, the rent
// suggested from the house price. Returns the suggestion.
PLANNER_INLINE double pose(PlanState& state, Console& console, const Question& question) {
  Single& field = state.*question.field;
  console.print(question.before);
  if (question.kind == Kind::kRate) {
    field = (field - 1) * kPercent;
  } else if (question.kind == Kind::kRent) {
    field = (state.house * kThousand) / kRentMonthsPerHouse;
  }
  console.print(question.prompt, field);
  return field;
}

// Reads the answer to the question `number`, posed with the suggestion
// `before`, and stores it. With `text`, where the console notes what it
// reads, tells the viewer what became of it. False at the end of the input.
PLANNER_INLINE bool take(PlanState& state, Console& console, Viewer& viewer, int number,
                         const Question& question, double before, AnswerText* text) {
  Single& field = state.*question.field;
  if (text != nullptr) {
    text->size = 0;
    text->left = std::string_view();
  }
  const bool kept = question.kind == Kind::kYear || question.kind == Kind::kKept;
  const Answer answer =
      kept ? request_noting(state, console, field, text) : read_direct(console, field, text);
  std::string_view notice;
  bool reset = false;
  if (answer != Answer::kEnd) {
    if (question.kind == Kind::kYear) {
      notice = check_year(state, console);
    } else {
      reset = apply_limit(console, field, question.limit);
    }
  }
  if (text != nullptr) {
    // A number that narrows to zero keeps the suggestion (request_noting).
    const bool suggested = kept && answer == Answer::kNumber && state.temp == 0;
    tell_answer(viewer, question, number, answer, field, before, *text, notice, reset, suggested);
  }
  if (answer == Answer::kEnd) {
    return false;
  }
  if (viewer.wants_tables()) {
    tell_stored(viewer, question, number, field, notice, reset);
  }
  if (question.kind == Kind::kRate) {
    field = field / kPercent + 1;
  }
  return true;
}

static_assert(std::size(kQuestions) == kQuestionCount, "the questions, counted");

// The bytes of a line, then the end of the input.
class LineInput : public Input {
 public:
  explicit LineInput(std::string_view line) : line_(line) {}

 protected:
  bool fill() override {
    if (given_ || line_.empty()) {
      return false;
    }
    given_ = true;
    hold(line_.data(), line_.data() + line_.size());
    return true;
  }

 private:
  std::string_view line_;
  bool given_ = false;
};

// Takes every byte and keeps none.
class NoOutput : public Output {
 public:
  std::size_t write(const char*, std::size_t size) override { return size; }
};

// The dry run of the question `number` while it waits for its answer: on a
// copy of the plan's answers, with the line as the whole input and no
// output.
class Trial : public AnswerTrial {
 public:
  Trial(const PlanState& state, int number, double before)
      : state_(state), number_(number), before_(before) {}

  void try_line(std::string_view line, Viewer& viewer) const override {
    // The questions read and write nothing but their fields.
    PlanState state;
    for (const Question& question : kQuestions) {
      state.*question.field = state_.*question.field;
    }
    LineInput input(line);
    NoOutput output;
    Console console(input, output);
    AnswerText text;
    int number = number_;
    double before = before_;
    // Until the line is used up: the question after it finds the end.
    while (take(state, console, viewer, number, kQuestions[number - 1], before, &text) &&
           number < kQuestionCount) {
      const Question& question = kQuestions[number++];
      before = pose(state, console, question);
      tell_question(viewer, question, number, before, nullptr);
    }
  }

 private:
  const PlanState& state_;
  int number_;
  double before_;
};

// Asks the question `number` and stores its answer. With `text`, where the
// console notes what it reads, the viewer is told the question and its dry
// run, and then what became of the answer. False at the end of the input.
PLANNER_INLINE bool ask(PlanState& state, Console& console, Viewer& viewer, int number,
                        const Question& question, AnswerText* text) {
  const double before = pose(state, console, question);
  if (text == nullptr) {
    return take(state, console, viewer, number, question, before, text);
  }
  const Trial trial(state, number, before);
  tell_question(viewer, question, number, before, &trial);
  return take(state, console, viewer, number, question, before, text);
}

// Asks the questions in their order until the input ends; false if it
// did. Each question is asked by code of its own, made for its constant
// prompt and kind.
template <std::size_t... kIndex>
bool ask_each(PlanState& state, Console& console, Viewer& viewer, AnswerText* text,
              std::index_sequence<kIndex...>) {
  return (ask(state, console, viewer, static_cast<int>(kIndex) + 1, kQuestions[kIndex], text) &&
          ...);
}

}  // namespace

Answer request(PlanState& state, Console& console, Single& field) {
  return request_noting(state, console, field, nullptr);
}

void err(Console& console, double limit) {
  console.print(kReset, limit);
}

QuestionName question_name(int index) {
  const Question& question = kQuestions[index];
  return {question.id, question.name};
}

bool getvals(PlanState& state, Console& console, Viewer& viewer) {
  AnswerText text;
  AnswerText* const noted = viewer.wants_dialogue() ? &text : nullptr;
  if (!ask_each(state, console, viewer, noted, std::make_index_sequence<kQuestionCount>())) {
    return false;
  }
  console.print("\n");
  state.amt = state.startamt;
  state.oldamt = state.startamt;
  return true;
}

}  // namespace planner
