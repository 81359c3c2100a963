#include "driver/driver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/test_util.h"

namespace planner {
namespace {

const char kNote[] = " Note that the simulation has derived your income. \n";

// The lines of `text` that begin with `start`, each with its line break.
std::vector<std::string> lines(const std::string& text, const std::string& start) {
  std::vector<std::string> found;
  for (const std::string& line : split_lines(text)) {
    if (line.compare(0, start.size(), start) == 0) {
      found.push_back(line);
    }
  }
  return found;
}

class DriverTest : public testing::Test {
 protected:
  // Runs the whole program on `input`, with no MODEL.DAT, and returns what
  // it printed.
  std::string run_on(const std::string& input) {
    FakeTerminal terminal(input);
    EXPECT_EQ(run(state, terminal.console, terminal.host, terminal.viewer), 0);
    return terminal.printed();
  }

  PlanState state;
};

TEST_F(DriverTest, StartUpInStagesThenTheFirstQuestion) {
  FakeTerminal terminal;
  terminal.host.watched = true;
  ASSERT_EQ(run(state, terminal.console, terminal.host, terminal.viewer), 0);
  const std::vector<FakeHost::Event>& events = terminal.host.events;
  // The opening lines, then a pause; the shareware notice, written out before
  // the probe opens the model file; its notice, then a pause before the
  // guidance and the first question; the end of the input.
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].what, "pause 200 ms");
  EXPECT_EQ(split_lines(events[0].shown).size(), 6u);
  EXPECT_EQ(events[0].shown.rfind(" SEE YOUR FUTURE!", 0), 0u);
  EXPECT_EQ(events[1].what, "open MODEL.DAT");
  EXPECT_EQ(split_lines(events[1].shown).size(), 6u + 8u);
  EXPECT_EQ(events[2].what, "pause 200 ms");
  EXPECT_EQ(events[2].shown,
            events[1].shown + "MODEL.DAT load failed, using default internal model \n");
  const std::string printed = terminal.printed();
  const std::string rest = printed.substr(events[2].shown.size());
  EXPECT_EQ(rest.rfind("The Calderwynn Lumetra Planner", 0), 0u);
  // The input ended at the first question: one line break, nothing else.
  const std::string end = "\n\nStarting year (1987) :\n";
  EXPECT_EQ(rest.substr(rest.size() - end.size()), end);
}

TEST_F(DriverTest, EveryCycleStartsFromTheSuggestions) {
  const std::string printed =
      run_on("1970 40 500 100 3 9 7 200 900 20\n" + std::string(kSuggestedAnswers));
  const std::string first =
      "Starting year (1987) :How old are you? ( 31 years) :"
      "How much have you already saved? $( 14000) :What are your annual savings? $(  3800) :"
      "What interest do your savings earn? ( 12)% :What is the inflation rate? (  6)% :\n";
  EXPECT_EQ(lines(printed, "Starting year"),
            (std::vector<std::string>{first, first, "Starting year (1987) :\n"}));
  // The rent suggestion follows each cycle's own house answer.
  EXPECT_EQ(lines(printed, "What do you spend"),
            (std::vector<std::string>{
                "What do you spend for lunch? (3.25) :"
                "How much would you spend for a house today? $(  90) :"
                "What would you spend for monthly rent? $(  1667) :What would spend for a car? $( "
                "10) :\n",
                "What do you spend for lunch? (3.25) :"
                "How much would you spend for a house today? $(  90) :"
                "What would you spend for monthly rent? $(   750) :What would spend for a car? $( "
                "10) :\n",
            }));
  EXPECT_EQ(state.cadjust, 700);
}

TEST_F(DriverTest, SecondCycleContinuesTheRandomSequence) {
  const std::string printed = run_on(std::string(kSuggestedAnswers) + kSuggestedAnswers);
  EXPECT_EQ(lines(printed, "1988 32 "),
            (std::vector<std::string>{
                "1988 32   19936    5936    2136    3970  3.40  94 10  784  32530  48\n",
                "1988 32   19936    5936    2136    3953  3.38  94 10  780  32388  47\n",
            }));
}

TEST_F(DriverTest, AdviceCarriesOverWhileTheBalanceStaysZero) {
  // Nothing saved: broke from 61 on. Then nothing saved and nothing spent:
  // the balance stays exactly 0, which leaves the verdict of the cycle before.
  const std::string printed = run_on("0 0 0 0 12 6 3.25 90 750 10\n0 0 0 0 12 6 0 0 0 0\n");
  const std::string advice = "Reduce expenditures or increase savings\n";
  EXPECT_EQ(lines(printed, "Reduce"), (std::vector<std::string>{advice, advice}));
  EXPECT_EQ(lines(printed, "Rerun"),
            (std::vector<std::string>{"Rerun the simulation\n", "Rerun the simulation\n"}));
  EXPECT_EQ(state.brokeat, 61);
}

TEST_F(DriverTest, LastingMoneyGivesNoAdvice) {
  const std::string printed = run_on(kSuggestedAnswers);
  EXPECT_EQ(lines(printed, "Reduce"), std::vector<std::string>{});
  EXPECT_EQ(lines(printed, " Note"), std::vector<std::string>{kNote});
}

// As cat goes on past a file it cannot read and ends with status 1: every
// cycle runs, on the internal model, and the status says what went wrong.
TEST_F(DriverTest, AModelFileThatCannotBeReadEndsTheRunWithStatusOne) {
  const FakeHost::File unreadable[] = {
      {"12345C\n", std::string::npos, 0, "Permission denied"},
      {"12345C\n", 0},
  };
  for (const FakeHost::File& file : unreadable) {
    PlanState fresh;
    FakeTerminal terminal(std::string(kSuggestedAnswers) + kSuggestedAnswers);
    terminal.host.files["MODEL.DAT"] = file;
    EXPECT_EQ(run(fresh, terminal.console, terminal.host, terminal.viewer), 1);
    EXPECT_EQ(lines(terminal.printed(), " Note"), (std::vector<std::string>{kNote, kNote}));
    EXPECT_EQ(fresh.cadjust, 700);
    EXPECT_EQ(terminal.host.errors.size(), 1u);
  }
}

TEST_F(DriverTest, CycleEndsAtTheQuestionThatFindsNoAnswer) {
  FakeTerminal terminal("1987 31 14000\n");
  state.cadjust = 1000;
  EXPECT_FALSE(cycle(state, terminal.console, terminal.host, terminal.viewer));
  EXPECT_EQ(
      terminal.printed(),
      "\nStarting year (1987) :How old are you? ( 31 years) :"
      "How much have you already saved? $( 14000) :What are your annual savings? $(  3800) :");
}

TEST_F(DriverTest, OutputThatFailsStopsTheProgram) {
  class Refusing : public Output {
   public:
    std::size_t write(const char*, std::size_t) override { return 0; }
  } refusing;
  const StringOutput refusing_seen;  // nothing
  std::string answers;
  for (int cycle = 0; cycle < 100; ++cycle) {
    answers += kSuggestedAnswers;
  }
  StringInput in(answers);
  Console console(in, refusing);
  FakeHost host(refusing_seen);
  Viewer viewer;
  EXPECT_THROW(run(state, console, host, viewer), StreamError);
  // The output is handed over in pieces of 64 KB, some twenty cycles' worth.
  EXPECT_LT(in.taken(), answers.size() / 2) << "answers were read long after the output had failed";
}

// The input ending after the first `answers` suggestions: the program ends
// the line of the prompt that found no answer, and stops with status 0.
struct EndCase {
  int answers;
  const char* shown;  // everything from the first question on
};

void PrintTo(const EndCase& c, std::ostream* out) {
  *out << c.answers << " answers";
}

const char kFirstLine[] =
    "Starting year (1987) :How old are you? ( 31 years) :"
    "How much have you already saved? $( 14000) :What are your annual savings? $(  3800) :"
    "What interest do your savings earn? ( 12)% :What is the inflation rate? (  6)% :\n";

const EndCase kEndCases[] = {
    {0, "Starting year (1987) :\n"},
    {1, "Starting year (1987) :How old are you? ( 31 years) :\n"},
    {2,
     "Starting year (1987) :How old are you? ( 31 years) :"
     "How much have you already saved? $( 14000) :\n"},
    {3,
     "Starting year (1987) :How old are you? ( 31 years) :"
     "How much have you already saved? $( 14000) :What are your annual savings? $(  3800) :\n"},
    {4,
     "Starting year (1987) :How old are you? ( 31 years) :"
     "How much have you already saved? $( 14000) :What are your annual savings? $(  3800) :"
     "What interest do your savings earn? ( 12)% :\n"},
    {5,
     "Starting year (1987) :How old are you? ( 31 years) :"
     "How much have you already saved? $( 14000) :What are your annual savings? $(  3800) :"
     "What interest do your savings earn? ( 12)% :What is the inflation rate? (  6)% :\n"},
    {6, "What do you spend for lunch? (3.25) :\n"},
    {7,
     "What do you spend for lunch? (3.25) :How much would you spend for a house today? $(  90) "
     ":\n"},
    {8,
     "What do you spend for lunch? (3.25) :How much would you spend for a house today? $(  90) "
     ":What would you spend for monthly rent? $(   750) :\n"},
    {9,
     "What do you spend for lunch? (3.25) :How much would you spend for a house today? $(  90) "
     ":What would you spend for monthly rent? $(   750) :What would spend for a car? $( 10) :\n"},
};

class EndOfInputTest : public DriverTest, public testing::WithParamInterface<EndCase> {};

TEST_P(EndOfInputTest, EndsThePromptsLineAndStops) {
  const EndCase& c = GetParam();
  const std::vector<std::string> suggested = split_words(kSuggestedAnswers);
  std::string input;
  for (int i = 0; i < c.answers; ++i) {
    input += suggested[static_cast<std::size_t>(i)] + " ";
  }
  const std::string printed = run_on(input);
  // The opening screens, then the questions; from the lunch on, the second line.
  const std::string shown = c.answers < 6 ? c.shown : kFirstLine + std::string(c.shown);
  const std::size_t first = printed.find("\n\nStarting year (1987) :");
  ASSERT_NE(first, std::string::npos) << printed;
  EXPECT_EQ(printed.substr(first + 2), shown);
}

INSTANTIATE_TEST_SUITE_P(EachAnswer, EndOfInputTest, testing::ValuesIn(kEndCases),
                         [](const testing::TestParamInfo<EndCase>& info) {
                           return "After" + std::to_string(info.param.answers);
                         });

}  // namespace
}  // namespace planner
