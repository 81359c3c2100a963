// The page as its tests open it (planner-testing.html, which build_page.js
// makes with --testing): the page itself, and window.plannerPage, through
// which the tests read what it holds and shows. The shipped page,
// planner.html, is built from page.js alone and holds none of it.
import { tablesShown } from "./page.js";
import * as chart from "./page_chart.js";
import * as core from "./page_core.js";
import * as session from "./page_session.js";
import * as terminal from "./page_terminal.js";

const plotted = (of) => (chart.plot() ? chart.plot().series.slice(1).map(of) : []);

window.plannerPage = {
  output: () => (session.current() ? session.current().output.all() : []),
  input: () => (session.current() ? session.current().given : ""),
  tables: () => tablesShown(),
  recent: () =>
    session.current()
      ? session.current().tables.recent.map((t) => ({
          number: t.number,
          rows: t.rows,
          caption: core.captionOf(t),
        }))
      : [],
  series: () => plotted((s) => s.label),
  colours: () => plotted((s) => s._stroke || s.stroke()),
  plot: () => chart.plot(),
  // Text written to the terminal as the program's output would be, for the
  // replies a terminal gives to what it is sent.
  write: (text) => terminal.term().write(text),
  lines: () => terminal.lines(),
  selection: () => terminal.term().getSelection(),
  ended: () => (session.current() ? !session.current().alive : false),
  starts: () => session.starts(),
};
