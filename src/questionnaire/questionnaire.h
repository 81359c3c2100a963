// The ten questions that start every planning cycle.
#ifndef PLANNER_QUESTIONNAIRE_QUESTIONNAIRE_H_
#define PLANNER_QUESTIONNAIRE_QUESTIONNAIRE_H_

#include <string_view>

#include "console/console.h"
#include "driver/plan_state.h"
#include "number/single.h"
#include "viewer/viewer.h"

namespace planner {

// Asks the ten questions, each showing the field's current value as its
// suggestion, and stores the answers: the year and the age keep their value
// on a zero answer, every other answer is stored as read; an answer above its
// limit is replaced by the limit after a notice, a year outside 1968..1987 by
// 1987. The two rates are asked in percent and stored as growth factors.
// Finally sets the balance to the starting amount. Returns false, at the
// question that found it, when the input has ended.
// Tells `viewer` each question and what became of its answer, if it wants to
// know.
bool getvals(PlanState& state, Console& console, Viewer& viewer);

// A question as a viewer knows it: the name it goes by, as its report says
// (QuestionReport::id), and what it asks for in a few words.
struct QuestionName {
  std::string_view id;
  std::string_view name;
};

// The questions, in the order they are asked.
inline constexpr int kQuestionCount = 10;
QuestionName question_name(int index);

// Reads one answer into `state.temp`; a nonzero number is stored in `field`,
// zero or unreadable text leaves it. Returns what the console read.
Answer request(PlanState& state, Console& console, Single& field);

// Prints the two-line notice that an answer was replaced by `limit`.
void err(Console& console, double limit);

}  // namespace planner

#endif  // PLANNER_QUESTIONNAIRE_QUESTIONNAIRE_H_
