/*
 * Runs each screen function on a FakeTerminal and compares the text, the pauses and the reports to
 * the viewer. The fake host logs pauses and file openings as events, each with the text shown by
 * then, which is how the order of printing, flushing and waiting is checked. Pauses occur only
 * where a test sets `watched`, and the report tests first call want_reports. The expected texts
 * are spelled out here, so a change of wording on a screen has to be made here too.
 */
#include "driver/screens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "testing/test_util.h"

namespace planner {
namespace {

// Five lines of text and an empty one, which split_lines counts as six.
const char kOpeningScreen[] =
    " SEE YOUR FUTURE!  HOW WILL YOU LIVE?  WHAT WILL YOU EARN? \n"
    " SEE YOUR FUTURE!  RICH/POOR/WEALTH/POVERTY \n"
    " >>>--->  Calderwynn Lumetra Planner 6.3b <---<<<  \n"
    "   < The most IMPORTANT program in the world >   \n"
    "       < This program can SAVE YOUR LIFE > \n\n";
const char kNotice[] = "MODEL.DAT load failed, using default internal model \n";

// There is no MODEL.DAT in this terminal, so the probe falls back to the internal model and prints
// its notice.
TEST(IntroTest, OpeningScreenThenPauseThenNoticeAfterTheSharewareLines) {
  FakeTerminal terminal;
  terminal.host.watched = true;
  PlanState state;
  // Any value but 700 would do: the check at the end must see the probe change it.
  state.cadjust = 1000;
  intro(state, terminal.console, terminal.host, terminal.viewer);
  const std::string printed = terminal.printed();
  // The opening screen before the pause; the shareware notice written out
  // before the probe opens the file, and the probe's own line after it.
  ASSERT_EQ(terminal.host.events.size(), 2u);
  EXPECT_EQ(terminal.host.events[0], (FakeHost::Event{"pause 200 ms", kOpeningScreen}));
  EXPECT_EQ(terminal.host.events[1].what, "open MODEL.DAT");
  // The text shown at the opening of the file starts with the opening screen. `sizeof` counts the
  // terminating zero, hence the 1 taken off, and what remains is the shareware notice alone.
  const std::vector<std::string> shareware =
      split_lines(terminal.host.events[1].shown.substr(sizeof kOpeningScreen - 1));
  ASSERT_EQ(shareware.size(), 8u);
  // Searching backward from position 0 can match only at the start, so a result of 0 means "begins
  // with".
  EXPECT_EQ(shareware[0].rfind("This program is SHAREWARE", 0), 0u);
  EXPECT_EQ(printed, terminal.host.events[1].shown + kNotice);
  EXPECT_EQ(state.cadjust, 700);
}

TEST(IntroTest, NobodyWatchingMeansNoPause) {
  FakeTerminal terminal;
  PlanState state;
  intro(state, terminal.console, terminal.host, terminal.viewer);
  EXPECT_EQ(terminal.host.pauses(), std::vector<std::string>{});
  EXPECT_EQ(terminal.printed().rfind(kOpeningScreen, 0), 0u);
}

TEST(IntroTest, ValidModelPrintsNoNotice) {
  FakeTerminal terminal;
  // The sixth character is the 'C' that marks a valid model.
  terminal.host.files["MODEL.DAT"] = {"MODELC\n"};
  PlanState state;
  state.cadjust = 1000;
  intro(state, terminal.console, terminal.host, terminal.viewer);
  const std::string printed = terminal.printed();
  EXPECT_EQ(printed.find("MODEL.DAT"), std::string::npos);
  // Six lines of opening screen and eight of shareware notice; a model notice would make a
  // fifteenth.
  EXPECT_EQ(split_lines(printed).size(), 6u + 8u);
  EXPECT_EQ(state.cadjust, 1000);
}

TEST(HelpTest, SevenLines) {
  FakeTerminal terminal;
  help(terminal.console);
  const std::vector<std::string> lines = split_lines(terminal.printed());
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], "The Calderwynn Lumetra Planner is an accurate view of YOUR future\n");
  EXPECT_EQ(lines[3], "   The internal model is superior to models used by  \n");
  // Of the fifth line only the ending and the number of commas are checked, so the names in it can
  // change freely.
  const std::string fifth = lines[4];
  const std::string tail = ". Thousands of factors are evaluated.\n";
  // Guards the subtraction below, which is unsigned and would wrap on a shorter line.
  ASSERT_GT(fifth.size(), tail.size());
  EXPECT_EQ(fifth.substr(fifth.size() - tail.size()), tail);
  EXPECT_EQ(std::count(fifth.begin(), fifth.end(), ','), 2);
  EXPECT_EQ(lines[6], "Use the same format as the suggested value in parenthesis.   \n");
}

TEST(ScreensTest, EveryLineFitsAClassicConsole) {
  FakeTerminal terminal;
  PlanState state;
  intro(state, terminal.console, terminal.host, terminal.viewer);
  help(terminal.console);
  const std::vector<std::string> lines = split_lines(terminal.printed());
  // The single line between the notice and the help is the probe's, as no model file exists here.
  ASSERT_EQ(lines.size(), 6u + 8u + 1u + 7u);
  for (const std::string& line : lines) {
    // 79 characters is the most that passes.
    EXPECT_LT(line.size() - 1, 80u) << line;  // without its line break
  }
}

TEST(PrtasumTest, SummaryOfTheSuggestedAnswersWithAPauseAfterEachBanner) {
  FakeTerminal terminal;
  terminal.host.watched = true;
  PlanState state;
  answer_suggested(state);
  prtasum(state, terminal.console, terminal.host, terminal.viewer);
  // The amount is padded to ten columns and the rates to two, hence the spaces before 14000.00 and
  // 6. The first banner belongs to this text because the first flush comes after it.
  const std::string summary =
      "starting amount    =   14000.00 \n"
      "interest           = 12  \n"
      "inflation rate     =  6  \n"
      " < S I M U L A T I O N   s t a r t e d > \n";
  const std::string evaluating = "              Evaluating                \n";
  // The shown text accumulates: the second pause has everything from the first and the new line.
  EXPECT_EQ(terminal.host.events, (std::vector<FakeHost::Event>{
                                      {"pause 200 ms", summary},
                                      {"pause 200 ms", summary + evaluating},
                                  }));
  EXPECT_EQ(terminal.printed(), summary + evaluating + " < S I M U L A T I O N   e n d e d > \n");
}

TEST(PrtasumTest, TellsEachFigureAsPrinted) {
  FakeTerminal terminal;
  terminal.viewer.want_reports();
  PlanState state;
  answer_suggested(state);
  // Rounds to zero at two decimals but keeps its sign, so a report made from anything but the
  // printed form would differ.
  state.amt = -0.004;
  // Some of what came before written out, some held: the summary starts
  // after both.
  terminal.console.print("written\n");
  terminal.console.flush();
  terminal.console.print("held\n");
  prtasum(state, terminal.console, terminal.host, terminal.viewer);
  ASSERT_EQ(terminal.viewer.summaries.size(), 1u);
  const SummaryReport& summary = terminal.viewer.summaries[0];
  // The report leaves out the padding that the screen has before the figure.
  EXPECT_EQ(summary.amount, "-0.00");
  EXPECT_EQ(summary.interest, "12");
  EXPECT_EQ(summary.inflation, "6");
  // "written\n" is 8 characters and "held\n" is 5.
  EXPECT_EQ(summary.printed_before, 13u);
  EXPECT_EQ(terminal.printed().substr(13),
            "starting amount    =      -0.00 \n"
            "interest           = 12  \n"
            "inflation rate     =  6  \n"
            " < S I M U L A T I O N   s t a r t e d > \n"
            "              Evaluating                \n"
            " < S I M U L A T I O N   e n d e d > \n");
}

struct VerdictCase {
  const char* name;
  double brokeat;
  const char* printed;
};

// GoogleTest finds this by argument type and names the case in its messages instead of dumping its
// bytes.
void PrintTo(const VerdictCase& c, std::ostream* out) {
  *out << c.name;
}

const char kIncomeNote[] = "\n Note that the simulation has derived your income. \n";

// The cases lie on both sides of zero and on it, since only a value above zero brings the advice.
const VerdictCase kVerdictCases[] = {
    {"MoneyLasted", 0, kIncomeNote},
    {"MoneyRanOutAt61", 61,
     "\nReduce expenditures or increase savings\nRerun the simulation\n"
     "\n Note that the simulation has derived your income. \n"},
    {"NegativeAgeIsNoAdvice", -4, kIncomeNote},
};

// Empty, as it only gives the tests their parameter type.
class EvaluateTest : public testing::TestWithParam<VerdictCase> {};

TEST_P(EvaluateTest, AdvisesOnlyWhenTheMoneyRanOutAndSaysSo) {
  FakeTerminal terminal;
  terminal.viewer.want_reports();
  PlanState state;
  state.brokeat = GetParam().brokeat;
  evaluate(state, terminal.console, terminal.viewer);
  EXPECT_EQ(terminal.printed(), GetParam().printed);
  ASSERT_EQ(terminal.viewer.verdicts.size(), 1u);
  const VerdictReport& verdict = terminal.viewer.verdicts[0];
  EXPECT_EQ(verdict.ran_out, GetParam().brokeat > 0);
  EXPECT_EQ(verdict.broke_at, GetParam().brokeat);
  EXPECT_EQ(verdict.text, GetParam().printed);
  // The verdict is all that was printed here, so the count after it is the length of the whole
  // output.
  EXPECT_EQ(verdict.printed_after, terminal.printed().size());
}

INSTANTIATE_TEST_SUITE_P(Verdicts, EvaluateTest, testing::ValuesIn(kVerdictCases),
                         [](const testing::TestParamInfo<VerdictCase>& info) {
                           // The name becomes part of the test's name, so it must be unique and
                           // made of letters, digits and underscores.
                           return std::string(info.param.name);
                         });

TEST(Wait1Test, WritesOutThenPausesOnce) {
  FakeTerminal terminal;
  terminal.host.watched = true;
  PlanState state;
  terminal.console.print("before the pause\n");
  wait1(state, terminal.console, terminal.host);
  // One event, already holding the text: the flush came before the sleep, and the sleep came once.
  EXPECT_EQ(terminal.host.events,
            (std::vector<FakeHost::Event>{{"pause 200 ms", "before the pause\n"}}));
  // The counters as a finished pause leaves them.
  EXPECT_EQ(state.k, 1000);
  EXPECT_EQ(state.k1, 100);
}

TEST(Wait1Test, NobodyWatchingGoesStraightOnAndHoldsTheText) {
  FakeTerminal terminal;
  PlanState state;
  terminal.console.print("held\n");
  wait1(state, terminal.console, terminal.host);
  EXPECT_EQ(terminal.host.events, std::vector<FakeHost::Event>{});
  EXPECT_EQ(terminal.out.text, "");  // written in large pieces later
  // The counters are set even though nothing paused.
  EXPECT_EQ(state.k, 1000);
}

}  // namespace
}  // namespace planner
