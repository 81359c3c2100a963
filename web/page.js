// The planner's page: the program (planner_web.js, Emscripten's glue, which
// makes it) with the page as its host (page_host.js), in a terminal or
// reading an answers file. This module starts it, and each run of it anew,
// and shows what it does: the views (tables, chart, terminal), the log, the
// answer field and the page's controls. What the runs leave (the input, the
// output kept, the tables, MODEL.DAT) the session holds (page_session.js).
// Its parts are the page's other modules, each on its concern: dom,
// terminal, log, field, input (what is typed), tables, chart, files, model
// (what the page says of MODEL.DAT), output, views, choices (what starts a
// new session), presses (what a held key sends), host, held (what the page
// holds packed), wasm and core (what touches no page). What the page shows
// comes from what the program printed or told it: the page knows no rule of
// the program. Nothing is sent anywhere; only what the program read of a
// chosen MODEL.DAT is kept, in local storage.

// First, so that the wasm compiles while the rest is set up.
import { program } from "./page_wasm.js";
import createPlanner from "program:glue";
import constants from "program:constants";
import * as chart from "./page_chart.js";
import * as choices from "./page_choices.js";
import * as core from "./page_core.js";
import { $, count, countOf, megabytes } from "./page_dom.js";
import * as field from "./page_field.js";
import { unpackLibraries } from "./page_held.js";
import * as host from "./page_host.js";
import * as input from "./page_input.js";
import * as log from "./page_log.js";
import { showModel } from "./page_model.js";
import * as output from "./page_output.js";
import { holdPresses } from "./page_presses.js";
import * as session from "./page_session.js";
import * as tables from "./page_tables.js";
import * as terminal from "./page_terminal.js";
import * as views from "./page_views.js";

const RENDER_DELAY = 100; // ms within which new tables are drawn together
const FILE_RENDER_DELAY = 1000; // the same, for an answers file
const SHOWN_WHILE_RUNNING = 100; // lines of an answers file's output shown as it runs

let wasm = null; // the program, compiled once
let real = false; // the tables, chart and CSV in the starting year's dollars
// What the page shows of the session's run: the run, and of it, the
// question last said in the log, the tables not yet shown and those shown,
// its line discipline (in the terminal) or the latest of its output (of an
// answers file), and the page's word on its answers file.
let view = null;

// ---- What the program does, as its host tells it -------------------------

// What the page shows of what the program of `shown` does (page_host.js).
function showing(shown) {
  const run = shown.run;
  return {
    waiting: () => waiting(shown),
    output: (bytes) => printed(shown, bytes),
    answered: (report) => {
      // An answer was read: the question the program asks next is said,
      // even when it is the one said last (a whole line of answers has
      // been read).
      shown.asked = null;
      if (run.mode === "terminal" && report.notice) {
        log.say("notice", report.notice.replace(/\s+/g, " ").trim());
      }
    },
    modelRead: (report) => {
      showModel(session.model());
      modelSaid(run, report);
    },
    columns: () => tables.describeColumns(),
    tableDone: (table) => tableDone(shown, table),
  };
}

// The program waits for input: the question it asks goes to the answer
// field, and to the screen reader when the person is the one to answer,
// after what the program made of the line before.
function waiting(shown) {
  const run = shown.run;
  if (run.mode !== "terminal") return;
  noteLine(run);
  // A line given already answers it: the field waits for what follows.
  if (run.queue.length > 0) {
    shown.asked = null;
    field.wait();
    return;
  }
  // The log's entry first: a screen reader then speaks the question
  // before the field's new suggestion and hint.
  const label = run.question ? run.question.prompt : null;
  if (label && label !== shown.asked) log.say("question", label);
  shown.asked = label;
  field.ask(run.question);
}

// What the program took of the line given last, when not what was typed:
// of a line a person gave it (an answers file's answers carry no texts).
function noteLine(run) {
  const line = session.takeLine(run);
  if (run.mode !== "terminal" || !line || line.answers.length === 0) return;
  const note = core.answerNote(line.typed, line.answers, run.questions);
  field.note(note);
  if (note) log.say("note", note);
}

// The program's word on MODEL.DAT comes with its first question, in one
// entry: of two entries a moment apart a screen reader may drop the first.
function modelSaid(run, report) {
  if (run.mode !== "terminal") return;
  log.say(
    "model",
    report.marked
      ? session.MODEL_NAME + ": the program found its mark."
      : report.notice.trim() || "No " + session.MODEL_NAME + ".",
  );
}

function printed(shown, bytes) {
  const run = shown.run;
  shown.begin();
  if (run.output.dropped > 0) {
    log.limit(
      "output",
      () =>
        "The program has printed more than " +
        megabytes(output.OUTPUT_KEPT) +
        " MB: Save session and print hold only the latest " +
        megabytes(output.OUTPUT_KEPT) +
        " MB of it.",
    );
  }
  if (shown.tail) {
    schedule(shown); // the tail shows it from what the session keeps
  } else {
    terminal.write(toText(bytes), true);
  }
}

const toText = (bytes) => core.printable(output.TEXT.decode(bytes));

function tableDone(shown, table) {
  const run = shown.run;
  if (run.mode === "terminal") {
    log.say("table", tables.arrival(table));
    log.say("verdict", table.verdict.text.replace(/\s+/g, " ").trim());
  }
  if (run.tables.csvDropped > 0) {
    log.limit(
      "csv",
      () =>
        "The CSV holds the latest tables that fit in " +
        megabytes(tables.CSV_KEPT) +
        " MB: the earlier ones are no longer in it.",
    );
  }
  shown.fresh.push(table.number);
  schedule(shown);
}

function progress(fraction) {
  $("answers-progress").value = fraction;
}

// ---- The views of the tables ----------------------------------------------

// The page draws new tables together: those that come within a moment of
// each other, and of an answers file those of a second, with the latest
// lines of its output in the terminal.
function schedule(shown) {
  if (shown.scheduled) return;
  shown.scheduled = true;
  setTimeout(
    () => {
      shown.scheduled = false;
      if (view === shown) render(shown);
    },
    shown.run.mode === "file" ? FILE_RENDER_DELAY : RENDER_DELAY,
  );
}

// Adds what has come since the last time: new tables, their summaries, one
// new drawing of the chart.
function render(shown) {
  const run = shown.run;
  if (shown.tail) shown.tail.show(run.alive ? SHOWN_WHILE_RUNNING : terminal.SCROLLBACK);
  const fresh = new Set(shown.fresh);
  shown.fresh = [];
  shown.rendered = run.tables.done;
  tables.show(run.tables, fresh, reach(run));
  chart.summarize(run.tables.summaries, run.tables.done, real);
  drawChart();
  choices.refresh();
}

// How far back what `run` printed is kept, for the tables (page_tables.js
// keepers): Save session from its byte `saved` on; the terminal's rows from
// `shown` on, of a run in the terminal (an answers file's output it shows
// only the end of).
const reach = (run) => ({
  saved: output.savedFrom(run.output),
  shown: run.mode === "terminal" ? terminal.firstRowHeld() : Infinity,
});

function drawChart(width) {
  const run = session.current();
  chart.draw(run ? run.tables.recent : [], real, width);
}

// The switch: every view in the starting year's dollars, or as printed.
function setReal(checked) {
  real = checked;
  $("tables").classList.toggle("real", real);
  const run = session.current();
  if (run) chart.summarize(run.tables.summaries, run.tables.done, real);
  drawChart();
}

// ---- A run of the program ------------------------------------------------

function resetViews() {
  tables.clear();
  $("chart-summary").textContent = "";
  $("summary-dropped").hidden = true;
  log.clear();
  $("restart").classList.remove("invite");
}

// Typed or pasted text, to the line discipline of the run in the terminal.
function typeIn(shown, data) {
  if (shown.input.type(data)) {
    log.setState(
      "A line longer than " +
        count(core.LINE_MAX) +
        " bytes was cut there, as a console cuts it. “Run an answers file” gives the program lines of any length.",
    );
  }
}

// The program of `shown` has ended: `how` says why, "the input has ended",
// "interrupted" or "it failed".
function ended(shown, how) {
  const run = shown.run;
  if (!session.end(run)) return;
  shown.begin();
  if (shown.input) shown.input.close();
  noteLine(run);
  render(shown);
  // What the program said last, before #state says that it has ended
  // (once: the log holds only what the program said).
  log.sayHeld();
  const made = countOf(run.tables.done, "table", "tables");
  const again = " Press Enter in the terminal or “Start again” for a new session.";
  if (run.mode === "file") {
    $("answers-run").hidden = true;
    const file = run.file;
    const state = file.failed
      ? "The answers file " +
        file.name +
        " could not be read any more after " +
        countOf(file.failed.at, "byte", "bytes") +
        " of " +
        count(file.size) +
        " (" +
        file.failed.why +
        "): the run stopped there, with " +
        made +
        "."
      : how === "it failed"
        ? "The program failed as it read the answers file " +
          file.name +
          ", its last line in the terminal says why: " +
          made +
          "." +
          shown.note
        : "The program has read all of the answers file " +
          file.name +
          ": " +
          made +
          "." +
          shown.note;
    log.setState(state + " Save session saves what planner prints for it." + again);
  } else {
    log.setState("The planner has ended: " + how + "." + again);
  }
  field.stopAsking("The planner has ended");
  const said = how.charAt(0).toUpperCase() + how.slice(1) + ".";
  terminal.write("\r\n\x1b[33m[" + said + " Press Enter to start again.]\x1b[0m\r\n", false);
  $("restart").classList.add("invite");
}

// What became of a run stopped for a new session: a sentence, or "".
function stop(old) {
  const run = old.run;
  if (old.input) old.input.close();
  if (run.mode !== "file") return "";
  $("answers-run").hidden = true;
  const file = run.file;
  return (
    "The run of " +
    file.name +
    " was stopped after " +
    countOf(file.at, "byte", "bytes") +
    " of " +
    count(file.size) +
    ", with " +
    countOf(run.tables.done, "table", "tables") +
    ". "
  );
}

function start(file, note = "") {
  const stopped = view && view.run.alive ? stop(view) : "";
  terminal.reset();
  resetViews();
  // What the field held unsent, the person agreed to discard.
  field.discard();
  const run = session.start({
    file,
    ready: (fromFile) => terminal.ready(fromFile),
    progress,
    modelFailed: () => showModel(session.model()),
    shownLines: () => terminal.rowsGiven(),
  });
  const shown = {
    run,
    asked: null, // the question last said in the log
    fresh: [], // numbers of the tables not yet shown
    rendered: 0, // tables shown
    scheduled: false,
    input: null, // the line discipline, in the terminal
    tail: file ? new terminal.Tail(toText, run.output) : null, // an answers file's output, for the terminal
    note, // the page's word on the answers file
  };
  // Settled once the program has written, or ended: its first pause is
  // then under way.
  shown.begun = new Promise((resolve) => (shown.begin = resolve));
  view = shown;
  drawChart();

  if (run.mode === "terminal") {
    shown.input = input.open({
      line: (bytes) => {
        session.queueLine(run, bytes);
        // The question asked is answered by this line, whether typed in the
        // terminal or sent from the field: the field waits for the next.
        field.wait();
        session.deliver(run);
      },
      interrupted: () => ended(shown, "interrupted"),
    });
    field.stopAsking("The program is starting");
  } else {
    field.stopAsking("The program reads the answers file");
    $("answers-label").textContent = "Running " + file.name;
    $("answers-progress").value = 0;
    $("answers-run").hidden = false;
  }

  const model = run.model && run.model.origin !== "unkept";
  log.setState(
    stopped +
      (file ? "Running " + file.name + " as the program's input" : "Running") +
      (model ? ", with " + session.MODEL_NAME + "." : ", without " + session.MODEL_NAME + ".") +
      note,
  );
  // The program's Module is this object, which the dry run calls into.
  const program = {
    host: host.make(run, showing(shown)),
    instantiateWasm: (imports, receive) => {
      WebAssembly.instantiate(wasm, imports).then((instance) => receive(instance));
      return {};
    },
    onExit: (status) => ended(shown, status === 0 ? "the input has ended" : "it failed"),
    print: () => {},
    printErr: (text) => console.warn(text),
  };
  session.attach(run, program);
  createPlanner(program);
}

// ---- The page ---------------------------------------------------------------

// What is typed in the terminal: for the program, or, once it has ended,
// Enter for a new session.
function terminalData(data) {
  const run = session.current();
  if (!run || !run.alive) {
    if (data.includes("\r")) choices.enterAfterEnd();
    return;
  }
  if (run.mode === "terminal") typeIn(view, data);
}

// What would keep the field's line from being read as typed (field.setUp).
function checkLine(text) {
  const run = session.current();
  if (!run || !run.alive || run.mode !== "terminal") return { problems: [], ends: false };
  // Until the program waits for the line, with nothing before it still
  // to read, what the line answers is not known yet: it is held.
  if (!run.waiting || run.queue.length > 0) return null;
  // The line as the program would have it: what is typed of it in the
  // terminal, then the field's text, as the line discipline edits it.
  const preview = view.input.preview(text);
  const tried = preview.ending ? null : host.tryLine(run, preview.given.replace(/\n$/, ""));
  const questions = tried ? Object.assign([], run.questions, tried.questions) : run.questions;
  return core.lineProblems(
    preview,
    tried ? tried.answers : [],
    questions,
    constants.maxAnswerLength,
  );
}

async function main() {
  // The program starts first, and the page sets itself up once it has
  // written its opening lines, during the pause that follows them.
  holdPresses();
  showModel(session.restoreModel());
  // What another tab chooses or forgets of MODEL.DAT, this one takes on.
  window.addEventListener("storage", (event) => {
    if (event.storageArea !== localStorage) return;
    const news = session.storageChanged(event.key, event.newValue);
    if (news) showModel(session.model(), news);
  });
  terminal.listen({
    idle: () => {
      const run = session.current();
      if (run) session.deliver(run);
    },
    trimmed: (text) => log.limit("scrollback", text),
  });
  try {
    wasm = await program;
  } catch (error) {
    log.setState("The program cannot start in this browser: " + error.message);
    throw error;
  }
  start();
  await view.begun;
  try {
    // The libraries the page holds packed, unpacked during that pause.
    await unpackLibraries();
  } catch (error) {
    log.setState("The terminal cannot start in this browser: " + error.message);
    throw error;
  }
  terminal.make(terminalData);

  views.setUp(
    () => drawChart(),
    (number) => {
      const run = session.current();
      return run ? tables.whereIs(run.tables, number, reach(run)) : "";
    },
  );
  // The chart follows its own box (page_chart.js).
  window.addEventListener("resize", () => terminal.fitRows());
  for (const query of ["(prefers-color-scheme: dark)", "(forced-colors: active)"]) {
    matchMedia(query).addEventListener("change", () => drawChart());
  }
  output.setUpPrint(() => session.current(), drawChart);
  field.setUp({
    send: (text) => {
      const run = session.current();
      if (run && run.alive && run.mode === "terminal") typeIn(view, text + "\r");
    },
    check: checkLine,
    again: (text) => log.sayAlone("error", "Still not sent: " + text),
  });
  choices.setUp(start, () => ({
    field: field.unsent(),
    terminal: view && view.input && view.run.alive ? view.input.held() : "",
  }));
  $("save").addEventListener("click", () => output.save(session.current()));
  $("csv").addEventListener("click", () => output.saveCsv(session.current(), real));
  $("real").addEventListener("change", (event) => setReal(event.target.checked));
}

// How many tables the views show (for the tests' hook, test_hook.js).
export const tablesShown = () => (view ? view.rendered : 0);

main();
