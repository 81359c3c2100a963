/*
 * Prints the planner's fixed screens and the pauses between them. The opening ends in the probe of
 * the model file, whose result goes back to the caller; the summary and the verdict are drawn from
 * the plan state. Text passes through a console that may hold it, so what is on the screen at a
 * pause depends on the flush in wait1. The summary and the verdict are printed first and then told
 * to the viewer if it wants tables, with a count of printed characters that places them in the
 * output.
 */
#include "driver/screens.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/compiler.h"
#include "modelfile/model_file.h"

namespace planner {

namespace {

// The counts a pause ran through, kept in the state as the pause leaves them.
constexpr std::int16_t kPauseOuterCount = 1000;
constexpr std::int16_t kPauseInnerCount = 100;

// Each entry carries its own line break, since intro prints the entries one after another and adds
// nothing between them.
constexpr const char* kSharewareNotice[] = {
    "This program is SHAREWARE: copy it and share it freely with your friends.\n",
    "If you find it useful, a contribution of any size is most welcome.\n",
    "   Send your contribution or your order to:\n",
    "   Lumetra Softworks, 7 Quobble Row, Wispendale-on-Mere, Norvane 40417\n",
    "   Every contributor may ask for a disk with the newest version.\n",
    "      Disk of the newest version ..................  $10\n",
    "      Registered copy with a printed manual .......  $25\n",
    "      Advanced version, valid for every year ......  $45\n",
};

// `end` is one past the last character. The view borrows the characters, so it is good only while
// the buffer behind the pointers is.
std::string_view view(const char* begin, const char* end) {
  return std::string_view(begin, static_cast<std::size_t>(end - begin));
}

// Tells `viewer` the summary's figures as `summary` prints them. Out of line,
// as tell_verdict: only the page wants them.
PLANNER_NOINLINE void tell_summary(Viewer& viewer, const Format<3>& summary, const double* figures,
                                   std::uint64_t printed_before) {
  // The views built on these buffers end with this call.
  char amount[kMaxFieldRoom];
  char interest[kMaxFieldRoom];
  char inflation[kMaxFieldRoom];
  // Each field is written again from the format and figures that were printed, so the report
  // rounds as the screen does.
  viewer.summary_printed({view(amount, summary.write_field(amount, 0, figures[0])),
                          view(interest, summary.write_field(interest, 1, figures[1])),
                          view(inflation, summary.write_field(inflation, 2, figures[2])),
                          printed_before});
}

PLANNER_NOINLINE void tell_verdict(Viewer& viewer, bool ran_out, double broke_at,
                                   std::string_view text, std::uint64_t printed_after) {
  viewer.verdict_printed({ran_out, broke_at, text, printed_after});
}

}  // namespace

bool intro(PlanState& state, Console& console, Host& host, Viewer& viewer) {
  console.print(" SEE YOUR FUTURE!  HOW WILL YOU LIVE?  WHAT WILL YOU EARN? \n");
  console.print(" SEE YOUR FUTURE!  RICH/POOR/WEALTH/POVERTY \n");
  console.print(" >>>--->  Calderwynn Lumetra Planner 6.3b <---<<<  \n");
  console.print("   < The most IMPORTANT program in the world >   \n");
  console.print("       < This program can SAVE YOUR LIFE > \n\n");
  wait1(state, console, host);
  for (const char* line : kSharewareNotice) {
    console.print(line);
  }
  // The notice may still be held by the console here; probe_model flushes before it opens the
  // file.
  return probe_model(state, console, host, viewer);
}

void help(Console& console) {
  console.print("The Calderwynn Lumetra Planner is an accurate view of YOUR future\n");
  console.print("                Use the information wisely.        \n");
  console.print("Remember, this is the MOST important program in the world.\n");
  console.print("   The internal model is superior to models used by  \n");
  console.print("Quorvex, Brandlemoor & Sisk, Tallowmere. Thousands of factors are evaluated.\n");
  console.print("Answer the questions with numbers that seem reasonable to YOU\n");
  console.print("Use the same format as the suggested value in parenthesis.   \n");
}

void prtasum(PlanState& state, Console& console, Host& host, Viewer& viewer) {
  static constexpr Format<3> kSummary(
      "starting amount    = %10.2f \n"
      "interest           = %2.0f  \n"
      "inflation rate     = %2.0f  \n");
  // The state holds factors, one plus the rate, so 1 is taken off before scaling: a factor of 1
  // prints as 0.
  const double figures[] = {state.amt, (state.interest - 1) * kPercent,
                            (state.interest2 - 1) * kPercent};
  // Taken before the print, so that it marks where the summary begins.
  const std::uint64_t printed_before = console.printed();
  console.print(kSummary, figures);
  if (viewer.wants_tables()) {
    tell_summary(viewer, kSummary, figures, printed_before);
  }
  // Nothing is calculated between the banners; wait1 alone sets them apart. None follows the last
  // banner, which may stay held.
  console.print(" < S I M U L A T I O N   s t a r t e d > \n");
  wait1(state, console, host);
  console.print("              Evaluating                \n");
  wait1(state, console, host);
  console.print(" < S I M U L A T I O N   e n d e d > \n");
}

void evaluate(const PlanState& state, Console& console, Viewer& viewer) {
  // The advice and the note, and the note alone, as one text each.
  static constexpr std::string_view kAdviceAndNote =
      "\nReduce expenditures or increase savings\n"
      "Rerun the simulation\n"
      "\n Note that the simulation has derived your income. \n";
  // The first "\n\n" joins the break after "Rerun the simulation" to the one that opens the note.
  // Adding 1 skips the former, so the note keeps its leading empty line. An earlier empty line in
  // the advice would move the cut.
  static constexpr std::string_view kNote = kAdviceAndNote.substr(kAdviceAndNote.find("\n\n") + 1);
  // Zero and negative values mean that the money lasted: 61 brings the advice, 0 and -4 only the
  // note.
  const bool ran_out = state.brokeat > 0;
  const std::string_view verdict = ran_out ? kAdviceAndNote : kNote;
  console.print(verdict);
  if (viewer.wants_tables()) {
    tell_verdict(viewer, ran_out, state.brokeat, verdict, console.printed());
  }
}

void wait1(PlanState& state, Console& console, Host& host) {
  if (host.output_is_watched()) {
    // Without the flush, held text would appear only after the sleep.
    console.flush();
    host.sleep(kScreenPause);
  }
  // Set whether or not there was a pause, so the state does not depend on who watches.
  state.k = kPauseOuterCount;
  state.k1 = kPauseInnerCount;
}

}  // namespace planner
