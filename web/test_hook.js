// The page as its tests open it (planner-testing.html, which build_page.js
// makes with --testing): the page itself, and window.plannerPage, through
// which the tests read what it holds and shows. The shipped page,
// planner.html, is built from page.js alone and holds none of it.
import { chart, session, terminal } from "./page.js";

const run = () => session.run;
const plotted = (of) => (chart.plot ? chart.plot.series.slice(1).map(of) : []);

window.plannerPage = {
  // What the program printed, as it keeps it.
  output: () =>
    run()
      ? run()
          .program.output()
          .parts.map((part) => part.slice())
      : [],
  input: () => (run() ? run().given : ""),
  // How many tables the views have been told of.
  tables: () => (run() ? run().known : 0),
  recent: () =>
    run()
      ? run()
          .tables.latest(20)
          .map((t) => ({ number: t.number, rows: t.rows, caption: t.caption }))
      : [],
  series: () => plotted((s) => s.label),
  colours: () => plotted((s) => s._stroke || s.stroke()),
  plot: () => chart.plot,
  // Text written to the terminal as the program's output would be, for the
  // replies a terminal gives to what it is sent.
  write: (text) => terminal.term.write(text),
  lines: () => terminal.lines(),
  selection: () => terminal.term.getSelection(),
  ended: () => (run() ? !run().alive : false),
  starts: () => session.starts,
};
