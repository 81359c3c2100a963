// The planner's page: the program (planner_web.js, Emscripten's glue, which
// makes it) in a terminal, or reading an answers file. This module puts the
// page together, in three layers that only look down:
//
//   program/  the program as the page runs it (program.js), its record
//             (record.js) and what the page holds packed (held.js, wasm.js);
//   run/      the session and each run of it (session.js, run.js), which
//             own everything a run holds and tell of each change, and what
//             the page says of them: nothing there touches a page;
//   views/    each a component made with its root element: the terminal,
//             the answer field, the log, the status, the tables, the chart,
//             MODEL.DAT's words, the toolbar, the dialog, the tabs, print.
//
// Here each view is made, and each run's events are given to the views
// that show them. What the page shows comes from what the program printed
// or told it: the page knows no rule of the program. Nothing is sent
// anywhere; only what the program read of a chosen MODEL.DAT is kept, in
// local storage.

// First, so that the wasm compiles while the rest is set up.
import { compiled } from "./program/wasm.js";
import createPlanner from "program:glue";
import said from "program:constants";
import { unpackLibraries } from "./program/held.js";
import { Program } from "./program/program.js";
import { programConstants } from "./run/constants.js";
import { looksLikeText } from "./run/files.js";
import { saved, savedFrom, transcript } from "./run/output.js";
import * as say from "./run/said.js";
import { Session } from "./run/session.js";
import { SUMMARIES_SHOWN, TABLES_SHOWN } from "./run/tables.js";
import { ChartView } from "./views/chart.js";
import { Choices } from "./views/choices.js";
import { AnswerField } from "./views/field.js";
import { LogView } from "./views/log.js";
import { ModelView } from "./views/model.js";
import { holdPresses } from "./views/presses.js";
import { PrintView, download } from "./views/print.js";
import { StatusView } from "./views/status.js";
import { TablesView } from "./views/tables.js";
import { Tabs } from "./views/tabs.js";
import { TerminalView, SCROLLBACK } from "./views/terminal.js";
import { Toolbar } from "./views/toolbar.js";

const SHOWN_WHILE_RUNNING = 100; // lines of an answers file's output shown as it runs

const constants = programConstants(said);
const MODEL_NAME = constants.modelFileName;
const $ = (selector) => document.querySelector(selector);
let wasm = null; // the program, compiled once
let real = false; // the tables, chart and CSV in the starting year's dollars

const storage = (() => {
  try {
    return window.localStorage;
  } catch (ignored) {
    return null;
  }
})();
const session = new Session({
  program: (host) => new Program({ createPlanner, wasm, constants, host }),
  constants,
  storage,
});

// ---- The views ----------------------------------------------------------------

const log = new LogView($(".log-area"));
const status = new StatusView($("#run-status"));
const model = new ModelView($("#model-status"));
const terminal = new TerminalView($("#panel-terminal"), {
  idle: () => session.run && session.run.deliver(),
  trimmed: (text) => status.limit("scrollback", text),
});
const field = new AnswerField($("#answer-form"), {
  send: (text) => session.run && session.run.type(text + "\r"),
  check: (text) => (session.run ? session.run.check(text) : { problems: [], ends: false }),
  again: (text) => log.sayAlone("error", "Still not sent: " + text),
});
const tables = new TablesView($("#panel-tables"), constants);
let tabs = null; // once the terminal is made
const chart = new ChartView($("#panel-chart"), {
  questions: constants.questions,
  toTable: (number) => {
    tabs.select("tables");
    tables.focus(number, reach(session.run));
  },
});
const unsent = () => ({
  field: field.unsent(),
  terminal: session.run ? session.run.held() : "",
});
const choices = new Choices($("#confirm"), { stake: () => session.atStake(unsent()) });
const toolbar = new Toolbar($("nav.toolbar"), {
  chooseModel: (file) =>
    choices.askFirst(
      "The program reads " +
        file.name +
        (file.name === MODEL_NAME ? "" : " as " + MODEL_NAME) +
        " as it starts anew.",
      () => {
        session.modelFile.choose(file);
        showModel();
        start();
      },
    ),
  forgetModel: () =>
    choices.askFirst("Without " + MODEL_NAME + " the program starts anew.", () => {
      session.modelFile.forget();
      showModel();
      start();
    }),
  runAnswers: (file) =>
    choices.askFirst("Running " + file.name + " starts a new session.", () => runAnswers(file)),
  save: () =>
    download(
      session.run ? saved(session.run.program.output()) : [],
      "planner-session.txt",
      "text/plain",
    ),
  saveCsv: () =>
    download(session.run ? session.run.tables.csv(real) : [], "planner-tables.csv", "text/csv"),
  restart: () => choices.askFirst("Start again starts a new session.", () => start()),
});

function showModel(news = null) {
  model.show(session.modelFile.words(news));
  toolbar.canForget(session.modelFile.held);
}

// ---- What the views show of a run -------------------------------------------------

// How far back what `run` printed is kept, for the tables (run/tables.js
// keepers): the CSV from the first table the program keeps, Save session
// from its byte `saved` on, the terminal from its row `shown` on, of a run
// in the terminal (an answers file's output it shows only the end of).
function reach(run) {
  const { first } = run.tables.span();
  const output = run.program.output();
  return {
    kept: first,
    saved: run.program.firstPrintedFrom(savedFrom(output)),
    shown: run.mode === "terminal" ? run.firstShownFrom(terminal.firstRowHeld()) : Infinity,
  };
}

// What has come since the last time: new tables, their summaries, one new
// drawing of the chart, and of an answers file the latest of its output.
function render(run) {
  if (run !== session.run) return;
  const output = run.program.output();
  if (run.mode === "file") terminal.showTail(output, run.alive ? SHOWN_WHILE_RUNNING : SCROLLBACK);
  if (output.written > output.parts.reduce((size, part) => size + part.length, 0)) {
    status.limit("output", () => say.outputLimit(constants));
  }
  const { first } = run.tables.span();
  if (first > 1) status.limit("tables", () => say.tablesLimit(constants));
  tables.show(run.tables, reach(run));
  chart.summarize(run.tables.latest(SUMMARIES_SHOWN), run.tables.span().last, real);
  chart.draw(run.tables.latest(TABLES_SHOWN), real);
  choices.refresh();
}

// The log says each new table of a person's run as it comes, and its verdict.
function arrived(run, numbers) {
  for (const number of numbers) {
    const table = run.tables.get(number);
    if (!table) continue;
    log.say("table", table.arrival);
    log.say("verdict", say.verdict(table));
  }
}

// Gives `run`'s events to the views; `note` is the page's word on its
// answers file.
function show(run, note) {
  run.on("output", (bytes) => terminal.output(bytes));
  run.on("echo", (text) => terminal.write(text, false));
  run.on("error", (line) => terminal.write(line + "\n", true));
  run.on("cut", () =>
    status.say(
      "A line longer than 4,095 bytes was cut there, as a console cuts it. “Run an answers file” gives the program lines of any length.",
    ),
  );
  // A line given already answers the question: the field waits for the next.
  run.on("busy", () => field.wait());
  run.on("waiting", (question, again) => {
    // The log's entry first: a screen reader then speaks the question
    // before the field's new suggestion and hint.
    if (question && !again) log.say("question", question.prompt);
    field.ask(question);
  });
  run.on("line", (note) => {
    field.note(note);
    if (note) log.say("note", note);
  });
  run.on("answered", (report) => {
    if (run.mode === "terminal" && report.notice) log.say("notice", say.notice(report));
  });
  // The program's word on MODEL.DAT comes with its first question, in one
  // entry: of two entries a moment apart a screen reader may drop the first.
  run.on("model", (report) => {
    showModel();
    if (run.mode === "terminal") log.say("model", say.model(report, MODEL_NAME));
  });
  run.on("modelFailed", () => showModel());
  run.on("progress", (fraction) => status.read(fraction));
  run.on("made", (numbers) => arrived(run, numbers));
  run.on("changed", () => render(run));
  run.on("ended", (how) => {
    render(run);
    // What the program said last, before the status says that it has
    // ended (once: the log holds only what the program said).
    log.sayHeld();
    status.reading(null);
    status.say(say.ended(run, how, note));
    field.stopAsking("The planner has ended");
    terminal.write(
      "\r\n\x1b[33m[" + say.endedLine(how) + " Press Enter to start again.]\x1b[0m\r\n",
      false,
    );
    toolbar.invite(true);
  });
}

// ---- A run of the program -----------------------------------------------------------

function start(file = null, note = "") {
  const stopped = session.run ? say.stopped(session.run) : "";
  terminal.reset();
  tables.clear();
  chart.clear();
  log.clear();
  status.clear();
  toolbar.invite(false);
  // What the field held unsent, the person agreed to discard.
  field.discard();
  const run = session.start({
    file,
    ready: (fromFile) => terminal.ready(fromFile),
    shownLines: () => terminal.rows,
    modelFailed: () => session.run && session.run.emit("modelFailed"),
  });
  show(run, note);
  chart.draw([], real);
  field.stopAsking(file ? "The program reads the answers file" : "The program is starting");
  status.reading(file ? file.name : null);
  status.say(say.started(run, stopped, note));
  return run;
}

// An answers file runs in a new session; one that does not look like text
// (a program, an image) runs too, as the program would read it, and the page
// says so as it starts.
async function runAnswers(file) {
  let note = "";
  try {
    if (!(await looksLikeText(file))) {
      note =
        " " +
        file.name +
        " does not look like text: it holds bytes no text file holds. The program reads it as it stands.";
    }
  } catch (error) {
    // Unreadable: the run says so as it reads it.
  }
  start(file, note);
}

// What is typed in the terminal: for the program, or, once it has ended,
// Enter for a new session.
function typed(data) {
  const run = session.run;
  if (!run || !run.alive) {
    if (data.includes("\r"))
      choices.askFirst("Enter in the terminal starts a new session.", () => start());
    return;
  }
  run.type(data);
}

// The switch: every view in the starting year's dollars, or as printed.
function setReal(checked) {
  real = checked;
  $("#tables").classList.toggle("real", real);
  if (session.run) render(session.run);
}

async function main() {
  // The program starts first, and the page sets itself up once it has
  // written its opening lines, during the pause that follows them.
  holdPresses();
  session.modelFile.restore();
  showModel();
  // What another tab chooses or forgets of MODEL.DAT, this one takes on.
  window.addEventListener("storage", (event) => {
    if (event.storageArea !== storage) return;
    const news = session.modelFile.storageChanged(event.key, event.newValue);
    if (news) showModel(news);
  });
  try {
    wasm = await compiled;
  } catch (error) {
    status.say("The program cannot start in this browser: " + error.message);
    throw error;
  }
  const first = start();
  await first.begun;
  try {
    // The libraries the page holds packed, unpacked during that pause.
    await unpackLibraries();
  } catch (error) {
    status.say("The terminal cannot start in this browser: " + error.message);
    throw error;
  }
  terminal.make(typed);
  tabs = new Tabs($("#views"), {
    shown: (name) => {
      terminal.fitRows();
      // Shown again, the chart fits its box at once, as wide as it is now.
      if (name === "chart" && chart.dirty) chart.redraw();
      else if (name === "chart") chart.fit();
    },
  });
  // The chart follows its own box (views/chart.js).
  window.addEventListener("resize", () => terminal.fitRows());
  for (const query of ["(prefers-color-scheme: dark)", "(forced-colors: active)"]) {
    matchMedia(query).addEventListener("change", () => chart.redraw());
  }
  new PrintView($("#transcript"), {
    blocks: () => {
      const run = session.run;
      if (!run) return [];
      const output = run.program.output();
      const { last } = run.tables.span();
      const spans = [];
      for (
        let n = Math.max(1, run.program.firstPrintedFrom(savedFrom(output)) - 1);
        n <= last;
        n++
      ) {
        spans.push(run.program.printedSpan(n));
      }
      return transcript(
        output,
        run.echoes,
        spans.filter(([from]) => !Number.isNaN(from)),
      );
    },
    chart: (width) =>
      chart.draw(session.run ? session.run.tables.latest(TABLES_SHOWN) : [], real, width),
  });
  $("#real").addEventListener("change", (event) => setReal(event.target.checked));
  // Closing or reloading the page discards the session too: the browser
  // asks, in its own words, while there is something at stake.
  window.addEventListener("beforeunload", (event) => {
    if (!session.atStake(unsent())) return;
    event.preventDefault();
    event.returnValue = ""; // as engines before the standard's way ask for it
  });
}

export { session, terminal, chart };

main();
