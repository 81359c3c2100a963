#include "driver/driver.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "testing/test_util.h"

namespace planner {
namespace {

const char kSuggested[] = "1987 31 14000 3800 12 6 3.25 90 750 10\n";
const char kAdvice[] = "\nReduce expenditures or increase savings\n";

class DriverTest : public testing::Test {
 protected:
  // Runs the whole program on `input` and returns what it printed.
  std::string runon(const std::string& input) {
    FakeTerminal terminal(input);
    EXPECT_EQ(run(state, terminal.console, folder.path() / "MODEL.DAT"), 0);
    return terminal.printed();
  }

  static std::size_t count(const std::string& text, const std::string& part) {
    std::size_t found = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
      ++found;
    }
    return found;
  }

  TempFolder folder;
  PlanState state;
};

TEST_F(DriverTest, StartUpInStagesThenTheFirstQuestion) {
  StagedOutput output;
  std::ostream out(&output);
  std::istringstream in("");
  Console console(in, out);
  ASSERT_EQ(run(state, console, folder.path() / "MODEL.DAT"), 0);
  ASSERT_EQ(output.stages.size(), 4u);
  EXPECT_EQ(output.stages[0].rfind(" SEE YOUR FUTURE!", 0), 0u);
  // The model file notice ends the stage before the pause that precedes the guidance.
  const std::string notice = "MODEL.DAT load failed, using default internal model \n";
  ASSERT_GE(output.stages[1].size(), notice.size());
  EXPECT_EQ(output.stages[1].substr(output.stages[1].size() - notice.size()), notice);
  EXPECT_EQ(output.stages[2].rfind("The Calderwynn Lumetra Planner", 0), 0u);
  const std::string prompt = "\n\nStarting year (1987) :";
  EXPECT_EQ(output.stages[2].substr(output.stages[2].size() - prompt.size()), prompt);
  // The input ended at the first question: one line break, nothing else.
  EXPECT_EQ(output.stages[3], "\n");
}

TEST_F(DriverTest, EveryCycleStartsFromTheSuggestions) {
  const std::string printed = runon("1970 40 500 100 3 9 7 200 900 20\n" + std::string(kSuggested));
  EXPECT_EQ(count(printed, "Starting year (1987) :"), 3u);
  EXPECT_EQ(count(printed, "How old are you? ( 31 years) :"), 2u);
  EXPECT_EQ(count(printed, "What interest do your savings earn? ( 12)% :"), 2u);
  EXPECT_EQ(count(printed, "What is the inflation rate? (  6)% :"), 2u);
  // The rent suggestion follows each cycle's own house answer.
  EXPECT_EQ(count(printed, "What would you spend for monthly rent? $(  1667) :"), 1u);
  EXPECT_EQ(count(printed, "What would you spend for monthly rent? $(   750) :"), 1u);
  EXPECT_EQ(count(printed, "What would spend for a car? $( 10) :"), 2u);
  EXPECT_EQ(static_cast<double>(state.cadjust), 700);
}

TEST_F(DriverTest, SecondCycleContinuesTheRandomSequence) {
  const std::string printed = runon(std::string(kSuggested) + kSuggested);
  const std::string first =
      "1988 32   19936    5936    2136    3970  3.40  94 10  784  32530  48\n";
  EXPECT_EQ(count(printed, first), 1u);
  EXPECT_EQ(count(printed, "1988 32 "), 2u);
}

TEST_F(DriverTest, AdviceCarriesOverWhileTheBalanceStaysZero) {
  // Nothing saved: broke from 61 on. Then nothing saved and nothing spent:
  // the balance stays exactly 0, which leaves the verdict of the cycle before.
  const std::string printed = runon("0 0 0 0 12 6 3.25 90 750 10\n0 0 0 0 12 6 0 0 0 0\n");
  EXPECT_EQ(count(printed, kAdvice), 2u);
  EXPECT_EQ(static_cast<double>(state.brokeat), 61);
}

TEST_F(DriverTest, LastingMoneyGivesNoAdvice) {
  const std::string printed = runon(kSuggested);
  EXPECT_EQ(count(printed, kAdvice), 0u);
  EXPECT_EQ(count(printed, " Note that the simulation has derived your income. \n"), 1u);
}

TEST_F(DriverTest, EndsWithStatusZeroAfterAnyNumberOfAnswers) {
  const std::vector<std::string> answers = {"1987", "31",  "14000", "3800", "12", "6", "3.25",
                                            "90",   "750", "10",    "0",    "0",  "1"};
  for (std::size_t given = 0; given <= answers.size(); ++given) {
    std::string input;
    for (std::size_t i = 0; i < given; ++i) {
      input += answers[i] + " ";
    }
    PlanState fresh;
    FakeTerminal terminal(input);
    EXPECT_EQ(run(fresh, terminal.console, folder.path() / "MODEL.DAT"), 0);
    const std::string printed = terminal.printed();
    ASSERT_GE(printed.size(), 3u);
    EXPECT_EQ(printed.substr(printed.size() - 3), " :\n") << given;
  }
}

}  // namespace
}  // namespace planner
