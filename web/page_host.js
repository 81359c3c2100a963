// The page as the program's host: the one place where the program and the
// page meet. The program (src/platform/platform_emscripten_page.cc) calls the
// functions of the object made here, Module.host:
//
//   read(size)      a promise of at most `size` bytes of its standard input,
//                   empty at its end, or the words of a failure;
//   write(bytes)    its standard output: the terminal, and the session kept;
//   isterminal()    whether a person watches: pauses, and no answers file;
//   error(line)     a line of diagnostic, shown in the terminal;
//   open(name)      its MODEL.DAT, read as the program asks (page_files.js);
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
// How a typed line gets to the program: a key in the terminal, or the answer
// field's Send, goes through the input filter (page_core.js) to xterm-pty's
// line discipline, which echoes it and, at the end of the line, hands it to
// run.queue; deliver gives the program waiting in read() one line of it,
// once the terminal has shown what the program wrote; the program takes it
// in StandardInput::fill. An answers file is given the same way a line at a
// time (page_files.js). How MODEL.DAT gets to it: the program opens it by
// name as it starts; the page gives a reader over the chosen file, or over
// the bytes it kept, and keeps what the program says it read.
(function (planner) {
  "use strict";

  const END = "end"; // in the input queue: Ctrl-D at the start of a line
  const GIVEN_KEPT = 1 << 20; // characters of input kept for the page's tests
  const ECHOES_KEPT = 100000; // typed lines kept for the printed session
  const LINES = new TextDecoder(); // typed lines, as the line discipline gives them

  // Gives the program what it waits for, when there is something and the
  // terminal has taken what it wrote: one line at most, as a console does.
  function deliver(run) {
    if (!run.alive || !run.waiting || !planner.terminal.ready(run.mode === "file")) return;
    if (run.mode === "file") {
      planner.files.deliverFile(run, given, planner.session.progress);
      return;
    }
    if (run.queue.length === 0) return;
    const { size, resolve } = run.waiting;
    run.waiting = null;
    const head = run.queue[0];
    if (head === END) {
      run.queue.shift();
      resolve(new Uint8Array(0));
      return;
    }
    const lf = head.indexOf(10);
    const end = Math.min(size, lf < 0 ? head.length : lf + 1);
    const chunk = head.slice(0, end);
    if (end < head.length) run.queue[0] = head.subarray(end);
    else run.queue.shift();
    given(run, chunk);
    resolve(chunk);
  }

  // The program has been given `chunk`: its answers' reports follow, until
  // it waits again.
  function given(run, chunk) {
    const text = LINES.decode(chunk);
    if (run.given.length < GIVEN_KEPT) run.given += text;
    if (run.mode === "terminal") {
      run.echoes.push({ at: run.output.written, text });
      if (run.echoes.length > ECHOES_KEPT) run.echoes.shift();
    }
    run.line = { typed: text, answers: [] };
  }

  // The host of the program of `run`.
  function make(run) {
    const session = planner.session;
    const tables = planner.tables;
    const live = (handle) =>
      function (...reports) {
        if (run.alive) handle(...reports);
      };
    return {
      read(size) {
        return new Promise((resolve) => {
          if (!run.alive) return; // an ended program waits for ever
          run.waiting = { size, resolve };
          session.waiting(run);
          deliver(run);
        });
      },
      write(bytes) {
        if (run.alive) session.output(run, bytes);
        return "";
      },
      isterminal: () => run.mode === "terminal",
      error: live((line) => planner.terminal.write(planner.core.printable(line) + "\n", true)),
      open: (name) => planner.files.open(run.model, name),
      modelfile: live((report) => {
        planner.files.modelRead(run.model, report);
        session.modelSaid(run, report);
      }),
      // A person answering needs each question as it is; an answers file
      // only what each asks for, once.
      question: live((number, texts, trial) => {
        if (run.mode === "terminal" || !run.questions[number]) {
          run.questions[number] = texts();
          run.question = run.questions[number];
        }
        run.trial = run.mode === "terminal" ? trial : null;
      }),
      // Of an answers file, the texts of an answer only where it had a notice:
      // its value says what it stored.
      answer: live((fields, texts) => {
        run.trial = null;
        const report =
          run.mode === "terminal" || fields.noticed ? Object.assign(fields, texts()) : fields;
        run.cycle.answers[report.number] = report;
        if (report.notice) run.cycle.notices.push(report.notice.replace(/\s+/g, " ").trim());
        if (run.line) run.line.answers.push(report);
        session.answered(run, report);
      }),
      summary: live((report) => tables.begin(run, report)),
      // Told once: the columns are the program's constants.
      table: live((report) => {
        tables.describeColumns(report);
        run.columns = report;
        if (run.tables.current) run.tables.current.columns = report;
      }),
      rows: live((values, texts) => {
        if (run.tables.current) tables.addRows(run, run.tables.current, values, texts);
      }),
      verdict: live((report) => {
        const table = run.tables.current;
        if (!table) return;
        tables.finish(run, table, report);
        session.tableDone(run, table);
      }),
    };
  }

  // What the program would make of `text` sent now as a line, from its own
  // dry run of the question it waits for: { answers, questions }, the
  // reports it would make of the answers and of the questions after this
  // one; null when it waits for no question, or when something given before
  // is still to be read.
  function tryLine(run, text) {
    if (!run.alive || !run.waiting || !run.trial || run.queue.length > 0) return null;
    return run.trial(new TextEncoder().encode(text + "\n"));
  }

  planner.host = { END, make, deliver, tryLine };
})(window.planner);
