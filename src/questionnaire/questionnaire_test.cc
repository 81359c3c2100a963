/*
 * Runs the ten questions against scripted input and checks what is printed, what is stored and
 * what a viewer is told. The suggested answers are the baseline: a table case swaps one of them
 * for the answer under test, so a difference in the output or in a field comes from that answer.
 * Two further helpers serve the report tests. One runs the questions with reports switched on and
 * keeps the results, the other feeds lines singly and tries each on the waiting question before
 * handing it over. The state has to go through initval before getvals, because the suggestions and
 * the kept values come from it, and reports have to be requested before the questions start.
 */
#include "questionnaire/questionnaire.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "testing/test_util.h"

namespace planner {
namespace {

// The beginnings of the ten prompts, in order.
const char* const kPrompts[] = {
    "Starting year",
    "How old are you?",
    "How much have you already saved?",
    "What are your annual savings?",
    "What interest do your savings earn?",
    "What is the inflation rate?",
    "What do you spend for lunch?",
    "How much would you spend for a house today?",
    "What would you spend for monthly rent?",
    "What would spend for a car?",
};

// The suggestions typed back, one answer a line.
const std::vector<std::string> kSuggested = split_words(kSuggestedAnswers);

// Ends each answer with its own newline, the last one too. No answers give an empty string, which
// is input that has ended before the first question.
std::string join_lines(const std::vector<std::string>& answers) {
  std::string input;
  for (const std::string& answer : answers) {
    input += answer + "\n";
  }
  return input;
}

// googletest builds a new fixture for each test, so `state` is not shared between tests.
class QuestionnaireTest : public testing::Test {
 protected:
  // Runs the questions on `input` from the suggested values; returns what they printed.
  std::string ask(const std::string& input, bool complete = true) {
    FakeTerminal terminal(input);
    // Puts the suggestions back on every call, so a test that asks several times, as the
    // end-of-input loop does, starts each round from the same values.
    initval(state);
    // EXPECT rather than ASSERT: a fatal assertion needs a function returning void, and this one
    // has to hand back the printed text.
    EXPECT_EQ(getvals(state, terminal.console, terminal.viewer), complete);
    return terminal.printed();
  }

  // Lives in the fixture rather than in ask(), so a test can look at the stored answers after the
  // terminal is gone.
  PlanState state;
};

// The answers are not echoed, so prompts stand directly behind one another. Line breaks come at
// three places: before the first question, before the lunch question and after the last one.
TEST_F(QuestionnaireTest, SuggestionsTypedBackOnOneLine) {
  const std::string printed = ask(kSuggestedAnswers);
  EXPECT_EQ(printed,
            "\n"
            "Starting year (1987) :"
            "How old are you? ( 31 years) :"
            "How much have you already saved? $( 14000) :"
            "What are your annual savings? $(  3800) :"
            "What interest do your savings earn? ( 12)% :"
            "What is the inflation rate? (  6)% :"
            "\n"
            "What do you spend for lunch? (3.25) :"
            "How much would you spend for a house today? $(  90) :"
            "What would you spend for monthly rent? $(   750) :"
            "What would spend for a car? $( 10) :"
            "\n");
  EXPECT_EQ(state.year, 1987);
  EXPECT_EQ(state.age, 31);
  // 12 percent becomes 1 + 12/100 = 1.12, which has no exact binary form. The field holds the
  // single nearest to it, so the expected value must go through narrow(); a plain double 1.12
  // would not compare equal.
  EXPECT_EQ(state.interest, static_cast<double>(narrow(1.12)));
  EXPECT_EQ(state.interest2, static_cast<double>(narrow(1.06)));
  EXPECT_EQ(state.rent, 750);
  // The balance and its earlier value both end up at the starting amount, 14000.
  EXPECT_EQ(state.amt, 14000);
  EXPECT_EQ(state.oldamt, 14000);
}

// One changed answer and its effect. The question number counts from 0 because it indexes both
// kSuggested and kPrompts; AnswerReportCase below counts from 1.
struct AnswerCase {
  const char* name;
  int question;  // 0 to 9
  const char* answer;
  // A pointer to member lets one test body read whichever field the case is about.
  Single PlanState::*field;
  // Compared exactly, so a value that a single cannot hold exactly is written with narrow(), as
  // for 0.95, while 1.125 or -0.5 can stand as they are.
  double stored;
  std::string notice;  // printed right after the question's prompt
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// AnswerCase. Without it a failure would show the raw bytes of the case.
void PrintTo(const AnswerCase& c, std::ostream* out) {
  *out << c.name;
}

// `limit` comes already padded to the ten characters that err() prints: 55 is passed with eight
// spaces before it, 1000000 with three.
std::string reset_to(const char* limit) {
  return std::string("This model is not valid for that value \nThe value has been reset to ") +
         limit + " \n";
}

const char kAfter1987[] =
    "This model is not valid after 1987\n"
    "Please order the advanced version.\n"
    "Years from 1968 to 1987 may be used \n";
const char kBefore1968[] =
    "This model is not valid before 1968\n"
    "Please order the advanced version.\n"
    "More recent values may be used \n";

// Limits are tried at the value itself and just above it: age 55 passes and 56 becomes 55. Zero
// differs by question, keeping 31 for the age but being stored as savings. 1e-50 is too small for
// a single and rounds to zero, so it keeps the age as a typed 0 does. Rates turn into factors even
// when negative: -150 percent gives 1 - 1.5 = -0.5.
const AnswerCase kAnswerCases[] = {
    {"ZeroKeepsTheYear", 0, "0", &PlanState::year, 1987, ""},
    {"EarliestYearAccepted", 0, "1968", &PlanState::year, 1968, ""},
    {"LatestYearAccepted", 0, "1987", &PlanState::year, 1987, ""},
    {"YearBefore1968Refused", 0, "1967", &PlanState::year, 1987, kBefore1968},
    {"NegativeYearRefused", 0, "-5", &PlanState::year, 1987, kBefore1968},
    {"YearAfter1987Refused", 0, "1988", &PlanState::year, 1987, kAfter1987},
    {"HugeYearRefused", 0, "1e39", &PlanState::year, 1987, kAfter1987},
    {"UnreadableYearKept", 0, "abc", &PlanState::year, 1987, ""},
    {"ZeroKeepsTheAge", 1, "0", &PlanState::age, 31, ""},
    {"MinusZeroKeepsTheAge", 1, "-0", &PlanState::age, 31, ""},
    {"AgeTooSmallForASingleKept", 1, "1e-50", &PlanState::age, 31, ""},
    {"OldestAgeAccepted", 1, "55", &PlanState::age, 55, ""},
    {"OlderAgeRefused", 1, "56", &PlanState::age, 55, reset_to("        55")},
    {"NegativeAgeAccepted", 1, "-3", &PlanState::age, -3, ""},
    {"FractionalAge", 1, "40.5", &PlanState::age, 40.5, ""},
    {"ZeroSavingsStored", 2, "0", &PlanState::startamt, 0, ""},
    {"UnreadableSavingsKept", 2, "lots", &PlanState::startamt, 14000, ""},
    {"MostSavingsAccepted", 2, "1000000", &PlanState::startamt, 1000000, ""},
    {"MoreSavingsRefused", 2, "1000001", &PlanState::startamt, 1000000, reset_to("   1000000")},
    {"NegativeSavingsAccepted", 2, "-2500", &PlanState::startamt, -2500, ""},
    {"ZeroAnnualSavingsStored", 3, "0", &PlanState::annualsav, 0, ""},
    {"AnnualSavingsJustAboveRefused", 3, "15000.5", &PlanState::annualsav, 15000,
     reset_to("     15000")},
    {"InterestRefusedAbove20", 4, "25", &PlanState::interest, narrow(1.2), reset_to("        20")},
    {"InterestOf20Accepted", 4, "20", &PlanState::interest, narrow(1.2), ""},
    {"NegativeInterest", 4, "-5", &PlanState::interest, narrow(0.95), ""},
    {"ZeroInterestGivesFactorOne", 4, "0", &PlanState::interest, 1, ""},
    {"FractionalInterest", 4, "12.5", &PlanState::interest, 1.125, ""},
    {"InflationOf15Accepted", 5, "15", &PlanState::interest2, narrow(1.15), ""},
    {"InflationRefusedAbove15", 5, "16", &PlanState::interest2, narrow(1.15),
     reset_to("        15")},
    {"InflationBelowMinus100", 5, "-150", &PlanState::interest2, -0.5, ""},
    {"LunchOneTenthBelow", 6, "0.1", &PlanState::lunch, narrow(0.1), ""},
    {"LunchRefusedAbove20", 6, "20.01", &PlanState::lunch, 20, reset_to("        20")},
    {"DearestHouseAccepted", 7, "400", &PlanState::house, 400, ""},
    {"RentRefusedAbove2000", 8, "2001", &PlanState::rent, 2000, reset_to("      2000")},
    {"ZeroRentStored", 8, "0", &PlanState::rent, 0, ""},
    {"CarRefusedAbove60", 9, "61", &PlanState::car, 60, reset_to("        60")},
};

// Takes the fixture's ask() and state and adds the parameter; WithParamInterface is used because
// TestWithParam would bring in a second testing::Test base.
class AnswerTest : public QuestionnaireTest, public testing::WithParamInterface<AnswerCase> {};

TEST_P(AnswerTest, StoresTheAnswerOrItsLimit) {
  const AnswerCase& c = GetParam();
  std::vector<std::string> answers = kSuggested;
  answers[c.question] = c.answer;
  // One answer a line matters here: an unreadable answer drops the rest of its line, so on a
  // shared line "abc" would take the following answers with it.
  const std::string printed = ask(join_lines(answers));
  // The hexfloat output shows a difference in the last bits that the usual decimal form could
  // round away.
  EXPECT_EQ(static_cast<double>(state.*c.field), c.stored)
      << std::hexfloat << static_cast<double>(state.*c.field);

  // The notice, if any, stands between this prompt and what follows it.
  const std::size_t prompt = printed.find(kPrompts[c.question]);
  ASSERT_NE(prompt, std::string::npos);
  // The search starts at this prompt and steps over the two characters found, so `end` is the
  // first position after the prompt.
  const std::size_t end = printed.find(" :", prompt) + 2;
  // The default suits the last question, which is followed by the closing line break. After
  // question 5 a line break and the lunch prompt follow; elsewhere the next prompt comes at once.
  std::string next = "\n";
  if (c.question == 5) {
    next += kPrompts[6];
  } else if (c.question < 9) {
    next = kPrompts[c.question + 1];
  }
  // The expected continuation is part of the comparison, so an empty notice also proves that
  // nothing was printed between the two prompts.
  EXPECT_EQ(printed.substr(end, c.notice.size() + next.size()), c.notice + next);
}

INSTANTIATE_TEST_SUITE_P(Questions, AnswerTest, testing::ValuesIn(kAnswerCases),
                         [](const testing::TestParamInfo<AnswerCase>& info) {
                           // googletest accepts letters, digits and underscores in these names and
                           // needs them to be unique within the table.
                           return std::string(info.param.name);
                         });

// The suggested rent keeps the proportion of 750 to 90, so a house of 241 gives 2008.33, shown as
// 2008. That is above the rent limit, so even a suggestion typed back is replaced by 2000.
TEST_F(QuestionnaireTest, SuggestedRentFollowsTheHouse) {
  std::vector<std::string> answers = kSuggested;
  answers[7] = "241";
  answers[8] = "2008";  // the suggestion, typed back
  const std::string printed = ask(join_lines(answers));
  EXPECT_NE(printed.find("What would you spend for monthly rent? $(  2008) :" +
                         reset_to("      2000") + "What would spend"),
            std::string::npos)
      << printed;
  EXPECT_EQ(state.rent, 2000);
}

// The boundary of the case above: 240 x 750 / 90 is exactly 2000, which equals the limit, so the
// car prompt follows with no notice.
TEST_F(QuestionnaireTest, HouseOf240SuggestsTheHighestRent) {
  std::vector<std::string> answers = kSuggested;
  answers[7] = "240";
  answers[8] = "2000";
  const std::string printed = ask(join_lines(answers));
  EXPECT_NE(printed.find("$(  2000) :What would spend"), std::string::npos) << printed;
}

// The 1970 must vanish with "abc". Were it read as the age, it would be cut to 55 and the later
// answers would shift by one question; instead the 0 on the second line answers the age and keeps
// 31, and the final 10 reaches the car.
TEST_F(QuestionnaireTest, UnreadableAnswerDropsTheRestOfItsLine) {
  const std::string printed = ask("abc 1970\n0 14000 3800 12 6 3.25 90 750 10\n");
  EXPECT_EQ(state.year, 1987);
  EXPECT_EQ(state.age, 31);
  EXPECT_EQ(state.car, 10);
}

// Shows the difference between `temp` and the field: a zero reply overwrites `temp` but leaves the
// 7, a 42 goes to both, and the end of the input leaves the field at 42.
TEST_F(QuestionnaireTest, RequestKeepsTheLastReplyInTemp) {
  FakeTerminal terminal("0\n42\n");
  Single field(7.0);
  ASSERT_EQ(request(state, terminal.console, field), Answer::kNumber);
  EXPECT_EQ(field, 7);
  EXPECT_EQ(state.temp, 0);
  ASSERT_EQ(request(state, terminal.console, field), Answer::kNumber);
  EXPECT_EQ(field, 42);
  EXPECT_EQ(state.temp, 42);
  EXPECT_EQ(request(state, terminal.console, field), Answer::kEnd);
  EXPECT_EQ(field, 42);
}

TEST_F(QuestionnaireTest, EndOfInputStopsAtTheQuestionThatFindsIt) {
  // The bound is inclusive, so the last round gives all ten answers and must complete; the rounds
  // before it stop at question `given`.
  for (std::size_t given = 0; given <= kSuggested.size(); ++given) {
    const std::vector<std::string> answers(kSuggested.begin(), kSuggested.begin() + given);
    const bool complete = given == kSuggested.size();
    const std::string printed = ask(join_lines(answers), complete);
    if (!complete) {
      // The last thing printed is the prompt that found no answer.
      const std::size_t last = printed.rfind(kPrompts[given]);
      ASSERT_NE(last, std::string::npos) << given;
      // The prompt's own ending must also be the end of the output: with no answers given, nothing
      // follows "Starting year (1987) :", not even a line break.
      EXPECT_EQ(printed.find(" :", last) + 2, printed.size()) << printed;
    }
  }
}

// Calls err() directly, so the padding is checked apart from the questions: 55 gets eight spaces
// in front.
TEST(ErrTest, PrintsTheLimitInTenCharacters) {
  FakeTerminal terminal;
  err(terminal.console, 55);
  EXPECT_EQ(terminal.printed(),
            "This model is not valid for that value \n"
            "The value has been reset to         55 \n");
}

// ---- What the questions tell a host that wants to know ---------------------

// The questions asked on `input`, from the suggestions, with what the host
// was told of them.
struct Told {
  explicit Told(const std::string& input)
      : terminal(input), questions(terminal.viewer.questions), answers(terminal.viewer.answers) {
    // Has to come before getvals(), since a viewer that has not asked for reports is told nothing.
    terminal.viewer.want_reports();
    initval(state);
    // The result is ignored because some cases end their input early on purpose.
    getvals(state, terminal.console, terminal.viewer);
  }

  // Must stay declared before the two references: members are initialised in order of declaration,
  // and the references are bound to lists inside this terminal's viewer.
  FakeTerminal terminal;
  PlanState state;
  const std::vector<QuestionReport>& questions;
  const std::vector<AnswerReport>& answers;
};

TEST(QuestionReportTest, EachQuestionAsPrintedWithItsSuggestionAndHint) {
  const Told reports(kSuggestedAnswers);
  ASSERT_EQ(reports.questions.size(), 10u);
  for (std::size_t i = 0; i < reports.questions.size(); ++i) {
    const QuestionReport& question = reports.questions[i];
    EXPECT_EQ(question.number, static_cast<int>(i) + 1);
    // rfind with position 0 can match at the very start alone, so a result of 0 means that the
    // prompt begins with this text.
    EXPECT_EQ(question.prompt.rfind(kPrompts[i], 0), 0u) << question.prompt;
    // The suggestion is in the form a person would type, so the interest is reported as 12 and not
    // as the stored factor 1.12.
    EXPECT_EQ(question.suggestion, kSuggested[i]);
    EXPECT_FALSE(question.hint.empty());
    EXPECT_FALSE(question.name.empty());
    EXPECT_EQ(std::string(question.prompt).rfind(std::string(question.title), 0), 0u);
  }
  EXPECT_EQ(reports.questions[1].prompt, "How old are you? ( 31 years) :");
  EXPECT_EQ(reports.questions[1].title, "How old are you?");
  EXPECT_EQ(reports.questions[7].title, "How much would you spend for a house today?");
  EXPECT_EQ(reports.questions[3].name, "yearly savings");
  EXPECT_EQ(reports.questions[0].hint,
            "the year the plan starts, from 1968 to 1987; 0 keeps the suggestion");
  // The year has no single upper limit to report; its range is given in the hint.
  EXPECT_EQ(reports.questions[0].limit, "");
  EXPECT_EQ(reports.questions[7].hint, "in thousands of dollars: 90 means $90,000");
  EXPECT_EQ(reports.questions[7].limit, "400");
  EXPECT_EQ(reports.questions[2].limit, "1000000");
}

using Outcome = AnswerReport::Outcome;

// One line of thought per case: run `input`, then look at the report of one question, counted from
// 1 as AnswerReport::number is.
struct AnswerReportCase {
  const char* name;
  std::string input;
  int question;  // 1 to 10
  Outcome outcome;
  std::string text;
  // What remains on the line for the next question. It is empty after an unreadable word, because
  // the rest of the line is dropped.
  std::string left;
  // The field's value after the answer, formatted as in the prompt: 12.5 percent is stored as
  // 1.125 but shown as 12.
  std::string value_text;
  // Tells whether the field's value is unchanged, not whether the answer was refused. Typing 1987
  // over the suggested 1987 counts as kept, and so does 1990 replaced by 1987; 12.5 does not,
  // although it also shows as 12.
  bool kept;
  std::string notice;
};

void PrintTo(const AnswerReportCase& c, std::ostream* out) {
  *out << c.name;
}

// The answers to questions 5 to 10. It must be defined above the table, which is built from it
// during start-up in order of definition.
const std::string kFromTheInterest = "12 6 3.25 90 750 10\n";

// In "14,000" the number stops at the comma, so question 3 stores 14 and question 4 gets ",000",
// which is no number and keeps 3800. The rates then start on the next line in step again. -1e39
// does not fit a single and becomes the most negative finite one; being below the limit, it brings
// no notice.
const AnswerReportCase kAnswerReportCases[] = {
    {"CommaEndsTheNumber", "1987 31 14,000\n" + kFromTheInterest, 3, Outcome::kNumber, "14", ",000",
     "14", false, ""},
    {"WhatFollowsTheCommaAnswersTheNextQuestion", "1987 31 14,000\n" + kFromTheInterest, 4,
     Outcome::kNoNumber, ",000", "", "3800", true, ""},
    {"AWordKeepsTheSuggestion", "abc\n31 14000 3800 " + kFromTheInterest, 1, Outcome::kNoNumber,
     "abc", "", "1987", true, ""},
    {"TwoNumbersOnALine", "1987 45\n14000 3800 " + kFromTheInterest, 1, Outcome::kNumber, "1987",
     " 45", "1987", true, ""},
    {"TheSecondOfTwoNumbers", "1987 45\n14000 3800 " + kFromTheInterest, 2, Outcome::kNumber, "45",
     "", "45", false, ""},
    {"ZeroKeepsTheAge", "1987 0 14000 3800 " + kFromTheInterest, 2, Outcome::kNumber, "0",
     " 14000 3800 12 6 3.25 90 750 10", "31", true, ""},
    {"AboveTheLimitWithItsNotice", "1987 31 2000000 3800 " + kFromTheInterest, 3, Outcome::kNumber,
     "2000000", " 3800 12 6 3.25 90 750 10", "1000000", false, reset_to("   1000000")},
    {"AYearAfterTheRange", "1990 31 14000 3800 " + kFromTheInterest, 1, Outcome::kNumber, "1990",
     " 31 14000 3800 12 6 3.25 90 750 10", "1987", true, kAfter1987},
    {"AYearBeforeTheRange", "1950 31 14000 3800 " + kFromTheInterest, 1, Outcome::kNumber, "1950",
     " 31 14000 3800 12 6 3.25 90 750 10", "1987", true, kBefore1968},
    {"AnOverflowingSingleIsTheLargest", "1987 31 -1e39 3800 " + kFromTheInterest, 3,
     Outcome::kNumber, "-1e39", " 3800 12 6 3.25 90 750 10",
     "-340282346638528859811704183484516925440", false, ""},
    {"ARateInPercent", "1987 31 14000 3800 12.5 6 3.25 90 750 10\n", 5, Outcome::kNumber, "12.5",
     " 6 3.25 90 750 10", "12", false, ""},
    {"TheEndOfTheInput", "1987\n", 2, Outcome::kEnd, "", "", "31", true, ""},
};

class AnswerReportTest : public testing::TestWithParam<AnswerReportCase> {};

TEST_P(AnswerReportTest, SaysWhatWasReadWhatIsLeftAndWhatWasStored) {
  const AnswerReportCase& c = GetParam();
  const Told reports(c.input);
  // Fatal, because the next line indexes the list. A question that finds the end of the input
  // makes a report too, so "1987" alone yields two.
  ASSERT_GE(reports.answers.size(), static_cast<std::size_t>(c.question));
  const AnswerReport& answer = reports.answers[static_cast<std::size_t>(c.question) - 1];
  EXPECT_EQ(answer.number, c.question);
  EXPECT_EQ(answer.outcome, c.outcome);
  EXPECT_EQ(answer.text, c.text);
  // The length of the whole text read. It matches `text` here because these texts are short enough
  // to be kept in full.
  EXPECT_EQ(answer.text_size, c.text.size());
  EXPECT_EQ(answer.left, c.left);
  EXPECT_EQ(answer.value_text, c.value_text);
  EXPECT_EQ(answer.kept, c.kept);
  EXPECT_EQ(answer.notice, c.notice);
}

INSTANTIATE_TEST_SUITE_P(Answers, AnswerReportTest, testing::ValuesIn(kAnswerReportCases),
                         [](const testing::TestParamInfo<AnswerReportCase>& info) {
                           return std::string(info.param.name);
                         });

// A report keeps the first kKept characters of a long text but still gives its true length, here
// 100000. The later answers are shifted by one question, which does not matter as the first report
// alone is examined.
TEST(AnswerReportTest, OfALongDroppedLineItsStartAndItsLength) {
  const std::string line(100000, 'x');
  const Told reports(line + "\n" + kSuggestedAnswers);
  ASSERT_GE(reports.answers.size(), 1u);
  const AnswerReport& answer = reports.answers[0];
  EXPECT_EQ(answer.outcome, Outcome::kNoNumber);
  EXPECT_EQ(answer.text, std::string(AnswerText::kKept, 'x'));
  EXPECT_EQ(answer.text_size, line.size());
}

// An answer's report in one line, for comparing reports.
std::string describe(const AnswerReport& answer) {
  // The texts are quoted so that leading blanks and empty strings remain visible when two reports
  // differ.
  return std::to_string(answer.number) + " " + std::to_string(static_cast<int>(answer.outcome)) +
         " '" + std::string(answer.text) + "' " + std::to_string(answer.text_size) + " '" +
         std::string(answer.left) + "' " + std::string(answer.value_text) +
         (answer.kept ? " kept " : " ") + std::string(answer.notice);
}

// Gives `lines` one a read, as a person types them; before it gives each,
// the dry run of the question that waits for it (the last `viewer` was told
// of) tries it, and what it told `tried` is noted as that line's.
class TryingInput : public Input {
 public:
  // Keeps a reference to the viewer, which therefore has to outlive this input.
  TryingInput(std::vector<std::string> lines, const FakeViewer& viewer)
      : lines_(std::move(lines)), viewer_(viewer) {}

  // For each line given, the reports its dry run made, and the program's
  // own of it, up to the read of the next line; an end found by the
  // question after the line is left out of both.
  std::vector<std::vector<std::string>> tried;
  std::vector<std::vector<std::string>> made() const {
    std::vector<std::vector<std::string>> made;
    for (std::size_t i = 0; i < told_.size(); ++i) {
      const std::size_t end = i + 1 < told_.size() ? told_[i + 1] : viewer_.answers.size();
      made.push_back(described(viewer_.answers, told_[i], end));
    }
    return made;
  }

 protected:
  // Called when the console needs more input; false means the input has ended. The dry run must
  // come before hold(), while the question is still waiting for this line.
  bool fill() override {
    if (next_ == lines_.size()) {
      return false;
    }
    const std::string& line = lines_[next_++];
    // tried_ collects the reports of all dry runs, so the old size marks where this line's reports
    // begin.
    const std::size_t before = tried_.answers.size();
    // A line read before any question was reported, or for a question without a trial, gets an
    // empty entry, which keeps `tried` at one entry per line.
    if (!viewer_.questions.empty() && viewer_.questions.back().trial != nullptr) {
      viewer_.questions.back().trial->try_line(line, tried_);
    }
    tried.push_back(described(tried_.answers, before, tried_.answers.size()));
    // Counted before the line is handed over, so the reports so far stem from earlier lines.
    told_.push_back(viewer_.answers.size());
    // Passes pointers into the string held in lines_. That vector is not changed after
    // construction, so they stay valid while the line is being read.
    hold(line.data(), line.data() + line.size());
    return true;
  }

 private:
  static std::vector<std::string> described(const std::vector<AnswerReport>& answers,
                                            std::size_t begin, std::size_t end) {
    std::vector<std::string> texts;
    for (std::size_t i = begin; i < end; ++i) {
      if (answers[i].outcome != Outcome::kEnd) {
        texts.push_back(describe(answers[i]));
      }
    }
    return texts;
  }

  std::vector<std::string> lines_;
  std::size_t next_ = 0;
  const FakeViewer& viewer_;
  // Separate from viewer_, so that dry-run reports do not mix with those of the real questions.
  FakeViewer tried_;
  std::vector<std::size_t> told_;  // the program's reports by the read of each line
};

// Covers one answer a line, several on a line, unreadable text, limits and blank lines. The third
// case has one number more than there are questions; the fourth supplies nine answers and ends at
// the car; the last ends long before that.
const std::vector<std::string> kTriedCases[] = {
    {"1987\n", "31\n", "14000\n", "3800\n", "12\n", "6\n", "3.25\n", "90\n", "750\n", "10\n"},
    {"1987 31 14,000\n", "abc\n", "60000\n", "12 6 3.25 90 750 10\n"},
    {"1990\n", "0\n", "2000000\n", "-1e39\n", "12.5 6 3.25 90 750 10 5\n"},
    {"x 31\n", "1e3 3800 25 16 21 401\n", "3000\n", "61\n"},
    {"1987 45\n", "\n", "   \t\n", "14000\n"},
};

class AnswerTrialTest : public testing::TestWithParam<std::vector<std::string>> {};

// Checks two things: a dry run predicts the reports the real read then makes, and the dry runs
// leave no trace in the output or the state.
TEST_P(AnswerTrialTest, TellsWhatTheReadThenDoesAndChangesNothing) {
  const std::vector<std::string>& lines = GetParam();
  StringOutput out;
  FakeViewer viewer;
  // Without this no question would be reported, TryingInput would find no trial to run, and
  // `tried` would stay empty of reports.
  viewer.want_reports();
  TryingInput in(lines, viewer);
  Console console(in, out);
  PlanState state;
  initval(state);
  getvals(state, console, viewer);
  // Brings any output still held by the console into `out`, which is compared below.
  console.flush();
  EXPECT_EQ(in.tried, in.made());

  // The same lines without the dry runs: the same questions and answers.
  std::string typed;
  for (const std::string& line : lines) {
    typed += line;
  }
  // Gets the whole text at once from an ordinary terminal, which makes it the reference run
  // without trials.
  Told plain(typed);
  EXPECT_EQ(out.text, plain.terminal.printed());
  // `temp` is included because reading an answer writes to it, so a dry run working on the real
  // state would show there even if no answer field had changed.
  for (const Single PlanState::*field :
       {&PlanState::year, &PlanState::age, &PlanState::startamt, &PlanState::annualsav,
        &PlanState::interest, &PlanState::interest2, &PlanState::lunch, &PlanState::house,
        &PlanState::rent, &PlanState::car, &PlanState::temp, &PlanState::amt}) {
    EXPECT_EQ(static_cast<double>(state.*field), static_cast<double>(plain.state.*field));
  }
}

INSTANTIATE_TEST_SUITE_P(Lines, AnswerTrialTest, testing::ValuesIn(kTriedCases));

// The same run as in Told but without want_reports(), so both lists must stay empty.
TEST(QuestionReportTest, NothingIsToldAViewerThatDoesNotWantIt) {
  FakeTerminal terminal(kSuggestedAnswers);
  PlanState state;
  initval(state);
  getvals(state, terminal.console, terminal.viewer);
  EXPECT_TRUE(terminal.viewer.questions.empty());
  EXPECT_TRUE(terminal.viewer.answers.empty());
}

}  // namespace
}  // namespace planner
