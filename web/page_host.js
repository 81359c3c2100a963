// The page as the program's host: the one place where the program and the
// page meet. The program (src/platform/platform_emscripten_page.cc) calls the
// functions of the object made here, Module.host:
//
//   read(size)      a promise of at most `size` bytes of its standard input,
//                   empty at its end, or the words of a failure;
//   write(bytes)    its standard output: the terminal, and the session kept;
//   isterminal()    whether a person watches: pauses, and no answers file;
//   error(line)     a line of diagnostic, shown in the terminal;
//   open(name)      its MODEL.DAT, read as the program asks (page_session.js);
//   modelfile(r)    what it found in it and how many bytes it read;
//   question(number, texts, trial), answer(fields, texts), summary(r),
//   table(r), rows(values, texts), verdict(r)
//                   what it asked, read and printed, which the page shows
//                   (the field, the log, the tables, the CSV, the chart):
//                   a question's and an answer's texts when the page calls
//                   texts() as it is told, the columns once, the rows a
//                   batch at a time with their texts as bytes; with a
//                   question, its dry run (tryLine), until it is answered.
//
// Each call changes the session (page_session.js), which keeps what the
// program did, then tells the page (page.js) what to show of it.
//
// How a typed line gets to the program: a key in the terminal, or the answer
// field's Send, goes through the input filter (page_core.js) to xterm-pty's
// line discipline (page_input.js), which echoes it and, at the end of the
// line, hands it to the session's queue; the session gives the program
// waiting in read() one line of it, once the terminal has shown what the
// program wrote; the program takes it in StandardInput::fill. An answers
// file is given the same way a line at a time (page_files.js). How
// MODEL.DAT gets to it: the program opens it by name as it starts; the
// session gives a reader over the chosen file, or over the bytes it kept,
// and keeps what the program says it read.

import { printable } from "./page_core.js";
import * as session from "./page_session.js";
import { write as show } from "./page_terminal.js";

// The host of the program of `run`, a run of the session's. `page` shows
// what it does: waiting() as it waits for input, output(bytes) as it
// writes, answered(report), modelRead(report), columns(report) and
// tableDone(table) as it reports them.
export function make(run, page) {
  const live = (handle) =>
    function (...reports) {
      if (run.alive) handle(...reports);
    };
  return {
    read(size) {
      return new Promise((resolve) => {
        if (!session.read(run, size, resolve)) return; // an ended program waits for ever
        page.waiting();
        session.deliver(run);
      });
    },
    write(bytes) {
      if (run.alive) {
        session.output(run, bytes);
        page.output(bytes);
      }
      return "";
    },
    isterminal: () => run.mode === "terminal",
    error: live((line) => show(printable(line) + "\n", true)),
    open: (name) => session.openModel(run, name),
    modelfile: live((report) => {
      session.modelRead(run, report);
      page.modelRead(report);
    }),
    // A person answering needs each question as it is; an answers file
    // only what each asks for, once.
    question: live((number, texts, trial) => {
      const terminal = run.mode === "terminal";
      const report = terminal || !run.questions[number] ? texts() : null;
      session.asked(run, number, report, terminal ? trial : null);
    }),
    // Of an answers file, the texts of an answer only where it had a notice:
    // its value says what it stored.
    answer: live((fields, texts) => {
      const report =
        run.mode === "terminal" || fields.noticed ? Object.assign(fields, texts()) : fields;
      session.answered(run, report);
      page.answered(report);
    }),
    summary: live((report) => session.beginTable(run, report)),
    // Told once: the columns are the program's constants.
    table: live((report) => {
      session.describeColumns(run, report);
      page.columns(report);
    }),
    rows: live((values, texts) => session.addRows(run, values, texts)),
    verdict: live((report) => {
      const table = session.finishTable(run, report);
      if (table) page.tableDone(table);
    }),
  };
}

// What the program would make of `text` sent now as a line, from its own
// dry run of the question it waits for: { answers, questions }, the
// reports it would make of the answers and of the questions after this
// one; null when it waits for no question, or when something given before
// is still to be read.
export function tryLine(run, text) {
  if (!run.alive || !run.waiting || !run.trial || run.queue.length > 0) return null;
  return run.trial(new TextEncoder().encode(text + "\n"));
}
