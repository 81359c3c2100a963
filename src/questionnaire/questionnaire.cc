#include "questionnaire/questionnaire.h"

#include <string_view>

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
};

// The questionnaire, in the order it is asked.
constexpr Question kQuestions[] = {
    {"\n", Format<1>("Starting year (%4.0f) :"), &PlanState::year, Kind::kYear, kMaxYear},
    {"", Format<1>("How old are you? (%3.0f years) :"), &PlanState::age, Kind::kKept, kMaxAge},
    {"", Format<1>("How much have you already saved? $(%6.0f) :"), &PlanState::startamt,
     Kind::kDirect, kMaxSaved},
    {"", Format<1>("What are your annual savings? $(%6.0f) :"), &PlanState::annualsav,
     Kind::kDirect, kMaxAnnualSavings},
    {"", Format<1>("What interest do your savings earn? (%3.0f)%% :"), &PlanState::interest,
     Kind::kRate, kMaxInterest},
    {"", Format<1>("What is the inflation rate? (%3.0f)%% :"), &PlanState::interest2, Kind::kRate,
     kMaxInflation},
    {"\n", Format<1>("What do you spend for lunch? (%2.2f) :"), &PlanState::lunch, Kind::kDirect,
     kMaxLunch},
    {"", Format<1>("How much would you spend for a house today? $(%4.0f) :"), &PlanState::house,
     Kind::kDirect, kMaxHouse},
    {"", Format<1>("What would you spend for monthly rent? $(%6.0f) :"), &PlanState::rent,
     Kind::kRent, kMaxRent},
    {"", Format<1>("What would spend for a car? $(%3.0f) :"), &PlanState::car, Kind::kDirect,
     kMaxCar},
};

// Reads one answer straight into `field`: any number is stored, zero
// included; unreadable text leaves the field. False at the end of the input.
bool read_direct(Console& console, Single& field) {
  double value = 0;
  const Answer answer = console.read(&value);
  if (answer == Answer::kNumber) {
    field = value;
  }
  return answer != Answer::kEnd;
}

// An answer above the question's limit is replaced by the limit.
void apply_limit(Console& console, Single& field, double limit) {
  if (field > limit) {
    err(console, limit);
    field = limit;
  }
}

// A year outside the model's range is replaced by the latest one.
void check_year(PlanState& state, Console& console) {
  if (state.year > kMaxYear) {
    console.print("This model is not valid after 1987\n");
    console.print("Please order the advanced version.\n");
    console.print("Years from 1968 to 1987 may be used \n");
    state.year = kMaxYear;
  }
  if (state.year < kMinYear) {
    console.print("This model is not valid before 1968\n");
    console.print("Please order the advanced version.\n");
    console.print("More recent values may be used \n");
    state.year = kMaxYear;
  }
}

// Asks one question and stores its answer. False at the end of the input.
bool ask(PlanState& state, Console& console, const Question& question) {
  Single& field = state.*question.field;
  console.print(question.before);
  if (question.kind == Kind::kRate) {
    field = (field - 1) * kPercent;
  } else if (question.kind == Kind::kRent) {
    field = (state.house * kThousand) / kRentMonthsPerHouse;
  }
  console.print(question.prompt, field);
  const bool kept = question.kind == Kind::kYear || question.kind == Kind::kKept;
  if (!(kept ? request(state, console, field) : read_direct(console, field))) {
    return false;
  }
  if (question.kind == Kind::kYear) {
    check_year(state, console);
  } else {
    apply_limit(console, field, question.limit);
  }
  if (question.kind == Kind::kRate) {
    field = field / kPercent + 1;
  }
  return true;
}

}  // namespace

bool request(PlanState& state, Console& console, Single& field) {
  double value = 0;
  const Answer answer = console.read(&value);
  if (answer == Answer::kNumber) {
    state.temp = value;
    if (state.temp != 0) {
      field = state.temp;
    }
  }
  return answer != Answer::kEnd;
}

void err(Console& console, double limit) {
  static constexpr Format<1> kReset(
      "This model is not valid for that value \n"
      "The value has been reset to %10.f \n");
  console.print(kReset, limit);
}

bool getvals(PlanState& state, Console& console) {
  for (const Question& question : kQuestions) {
    if (!ask(state, console, question)) {
      return false;
    }
  }
  console.print("\n");
  state.amt = state.startamt;
  state.oldamt = state.startamt;
  return true;
}

}  // namespace planner
