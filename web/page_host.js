// The page as the program's host: the one place where the program and the
// page meet. The program (src/platform/platform_emscripten_page.cc) calls the
// functions of the object made here, Module.host:
//
//   read(size)      a promise of at most `size` bytes of its standard input,
//                   empty at its end, or the words of a failure;
//   write(bytes)    its standard output, a view of its memory: the session
//                   keeps it (copied into KeptOutput's ring), the terminal
//                   shows it;
//   isterminal()    whether a person watches: pauses, and no answers file;
//   error(line)     a line of diagnostic, shown in the terminal;
//   open(name)      its MODEL.DAT, read as the program asks (page_session.js);
//   record(bytes)   what it told since the page last read, as it is about
//                   to read: one record (src/viewer/record.h) of what it
//                   found in MODEL.DAT, asked, read and printed, which the
//                   page shows (the field, the log, the tables, the CSV, the
//                   chart), decoded by the program's own description of it
//                   (its constants' record); a question says whether it has
//                   a dry run (tryLine), until it is answered.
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

import constants from "program:constants";
import { printable, readRecord } from "./page_core.js";
import * as session from "./page_session.js";
import { write as show } from "./page_terminal.js";

const LAYOUT = constants.record;

// The host of the program of `run`, a run of the session's. `page` shows
// what it does: waiting() as it waits for input, output(bytes) as it
// writes, once the session has kept them, answered(report),
// modelRead(report), columns() and tableDone(table) as it reports them.
export function make(run, page) {
  const live = (handle) =>
    function (...reports) {
      if (run.alive) handle(...reports);
    };
  const host = {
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
    // A view of the program's memory: what the page keeps of it, it copies.
    record: live((bytes) => {
      session.told(run);
      for (const entry of readRecord(bytes, LAYOUT)) {
        told[entry.kind](entry);
        entry.release();
      }
    }),
  };

  // Each entry of the record, by its kind.
  const told = {
    modelFile(report) {
      report.withTexts();
      session.modelRead(run, report);
      page.modelRead(report);
    },
    // A person answering needs each question as it is; an answers file
    // only what each asks for, once.
    question(report) {
      const terminal = run.mode === "terminal";
      const taken = terminal || !run.questions[report.number];
      if (taken) report.withTexts();
      session.asked(run, report.number, taken ? report : null, terminal && report.trial);
    },
    // A question asked as it was the last time: the page has its report.
    askedAgain(report) {
      const terminal = run.mode === "terminal";
      const asked = terminal ? run.questions[report.number] : null;
      session.asked(run, report.number, asked, terminal && report.trial);
    },
    // Of an answers file, the texts of an answer only where it had a notice:
    // its value says what it stored.
    answer(report) {
      if (run.mode === "terminal" || report.textLength("notice") > 0) report.withTexts();
      session.answered(run, report);
      page.answered(report);
    },
    // An answer read as the last one to the same question was: the page has
    // its report.
    answeredAgain(report) {
      const answer = session.lastAnswer(run, report.number);
      if (!answer) return;
      session.answered(run, answer);
      page.answered(answer);
    },
    // Questions asked and answered in turn, each as the last time: an
    // answers file's cycle as the one before. Each answer ends its
    // question's dry run.
    answeredAgainInTurn({ first, count }) {
      for (let number = first; number < first + count; number++) {
        told.askedAgain({ number, trial: false });
        told.answeredAgain({ number });
      }
    },
    summary(report) {
      session.beginTable(run, report.withTexts(), report.printedBefore);
    },
    rows(report) {
      page.columns();
      session.addRows(run, report);
    },
    verdict(report) {
      report.withTexts();
      const table = session.finishTable(run, report);
      if (table) page.tableDone(table);
    },
  };
  return host;
}

// What the program would make of `text` sent now as a line, from its own
// dry run of the question it waits for: { answers, questions }, the
// reports it would make of the answers and of the questions after this
// one; null when it waits for no question, or when something given before
// is still to be read.
export function tryLine(run, text) {
  if (!run.alive || !run.waiting || !run.trial || run.queue.length > 0) return null;
  const program = run.program;
  const line = new TextEncoder().encode(text + "\n");
  program.host_trial = { line, record: null };
  let record;
  try {
    program._planner_try_answers(program.host_viewer, line.length);
    record = program.host_trial.record;
  } finally {
    program.host_trial = null;
  }
  const tried = { answers: [], questions: [] };
  for (const entry of readRecord(record, LAYOUT)) {
    entry.withTexts();
    if (entry.kind === "answer") tried.answers.push(entry);
    else if (entry.kind === "question") tried.questions[entry.number] = entry;
  }
  return tried;
}
