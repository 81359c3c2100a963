#include "questionnaire/questionnaire.h"

#include <string_view>

namespace planner {

namespace {

constexpr double kEarliestYear = 1968;
constexpr double kLatestYear = 1987;
constexpr double kOldestAge = 55;
constexpr double kMostSaved = 1000000;
constexpr double kMostAnnualSavings = 15000;
constexpr double kHighestInterest = 20;   // percent
constexpr double kHighestInflation = 15;  // percent
constexpr double kDearestLunch = 20;
constexpr double kDearestHouse = 400;  // thousands
constexpr double kHighestRent = 2000;
constexpr double kDearestCar = 60;  // thousands
constexpr double kRentMonthsPerHouse = 120;
constexpr double kThousand = 1000;
constexpr double kPercent = 100;

// Reads one answer straight into `field`: any number is stored, zero
// included; unreadable text leaves the field. False at the end of the input.
bool readdirect(Console& console, Single& field) {
  double value = 0;
  const Answer answer = console.read(&value);
  if (answer == Answer::kNumber) {
    field = value;
  }
  return answer != Answer::kEnd;
}

void limit(Console& console, Single& field, double highest) {
  if (field > highest) {
    err(console, highest);
    field = highest;
  }
}

// One question read directly: the prompt shows `field`, the answer replaces it.
bool ask(Console& console, std::string_view prompt, Single& field, double highest) {
  console.print(prompt, field);
  if (!readdirect(console, field)) {
    return false;
  }
  limit(console, field, highest);
  return true;
}

// A rate: kept as a growth factor, shown and answered in percent.
bool askrate(Console& console, std::string_view prompt, Single& factor, double highest) {
  factor = (factor - 1) * kPercent;
  if (!ask(console, prompt, factor, highest)) {
    return false;
  }
  factor = factor / kPercent + 1;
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
  console.print("This model is not valid for that value \n");
  console.print("The value has been reset to %10.f \n", limit);
}

bool getvals(PlanState& state, Console& console) {
  console.print("\n");
  console.print("Starting year (%4.0f) :", state.year);
  if (!request(state, console, state.year)) {
    return false;
  }
  if (state.year > kLatestYear) {
    console.print("This model is not valid after 1987\n");
    console.print("Please order the advanced version.\n");
    console.print("Years from 1968 to 1987 may be used \n");
    state.year = kLatestYear;
  }
  if (state.year < kEarliestYear) {
    console.print("This model is not valid before 1968\n");
    console.print("Please order the advanced version.\n");
    console.print("More recent values may be used \n");
    state.year = kLatestYear;
  }

  console.print("How old are you? (%3.0f years) :", state.age);
  if (!request(state, console, state.age)) {
    return false;
  }
  limit(console, state.age, kOldestAge);

  if (!ask(console, "How much have you already saved? $(%6.0f) :", state.startamt, kMostSaved) ||
      !ask(console, "What are your annual savings? $(%6.0f) :", state.annualsav,
           kMostAnnualSavings) ||
      !askrate(console, "What interest do your savings earn? (%3.0f)%% :", state.interest,
               kHighestInterest) ||
      !askrate(console, "What is the inflation rate? (%3.0f)%% :", state.interest2,
               kHighestInflation)) {
    return false;
  }
  console.print("\n");

  if (!ask(console, "What do you spend for lunch? (%2.2f) :", state.lunch, kDearestLunch) ||
      !ask(console, "How much would you spend for a house today? $(%4.0f) :", state.house,
           kDearestHouse)) {
    return false;
  }
  // The suggested rent is one 120th of the house price.
  state.rent = (state.house * kThousand) / kRentMonthsPerHouse;
  if (!ask(console, "What would you spend for monthly rent? $(%6.0f) :", state.rent,
           kHighestRent) ||
      !ask(console, "What would spend for a car? $(%3.0f) :", state.car, kDearestCar)) {
    return false;
  }
  console.print("\n");

  state.amt = state.startamt;
  state.oldamt = state.startamt;
  return true;
}

}  // namespace planner
