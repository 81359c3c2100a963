// The planner's page: the program (planner_web.js, which defines
// createPlanner) with the page as its host (page_host.js), in a terminal or
// reading an answers file. This file is the session: each run of the program
// and what it leaves (the output kept for Save and print), the views (tables,
// chart, terminal) and the page's controls. Its parts are the page's other
// scripts, each on its concern, all on window.planner: dom, terminal, log,
// field, tables, chart, files, output, views, choices (what starts a new
// session), host, and core (what touches no page). What
// the page shows comes from what the program printed or told it: the page
// knows no rule of the program. Nothing is sent anywhere; only what the
// program read of a chosen MODEL.DAT is kept, in local storage.
(function (planner) {
  "use strict";

  const { $, count, countOf, megabytes } = planner.dom;
  const { core, terminal, log, field, tables, chart, files } = planner;

  const RENDER_DELAY = 100; // ms within which new tables are drawn together
  const FILE_RENDER_DELAY = 1000; // the same, for an answers file
  const SHOWN_WHILE_RUNNING = 100; // lines of an answers file's output shown as it runs
  const { OUTPUT_KEPT, TEXT, KeptOutput } = planner.output;

  const session = {
    wasm: null, // the program, compiled once
    run: null, // the running program, or the one that has ended
    model: null, // MODEL.DAT (page_files.js)
    starts: 0, // runs started
    real: false, // the tables, chart and CSV in the starting year's dollars
  };

  // ---- What the program does, as its host tells it -------------------------

  // The program waits for input: the question it asks goes to the answer
  // field, and to the screen reader when the person is the one to answer,
  // after what the program made of the line before.
  function waiting(run) {
    if (run.mode !== "terminal") return;
    noteLine(run);
    // A line given already answers it: the field waits for what follows.
    if (run.queue.length > 0) {
      run.asked = null;
      field.wait();
      return;
    }
    // The log's entry first: a screen reader then speaks the question
    // before the field's new suggestion and hint.
    const label = run.question ? run.question.prompt : null;
    if (label && label !== run.asked) log.say("question", label);
    run.asked = label;
    field.ask(run.question);
  }

  // What the program took of the line given last, when not what was typed:
  // of a line a person gave it (an answers file's answers carry no texts).
  function noteLine(run) {
    const line = run.line;
    run.line = null;
    if (run.mode !== "terminal" || !line || line.answers.length === 0) return;
    const note = core.answerNote(line.typed, line.answers, run.questions);
    field.note(note);
    if (note) log.say("note", note);
  }

  // An answer was read: the question the program asks next is said, even
  // when it is the one said last (a whole line of answers has been read).
  function answered(run, report) {
    run.asked = null;
    if (run.mode === "terminal" && report.notice) {
      log.say("notice", report.notice.replace(/\s+/g, " ").trim());
    }
  }

  // The program's word on MODEL.DAT comes with its first question, in one
  // entry: of two entries a moment apart a screen reader may drop the first.
  function modelSaid(run, report) {
    if (run.mode !== "terminal") return;
    log.say(
      "model",
      report.marked
        ? files.MODEL_NAME + ": the program found its mark."
        : report.notice.trim() || "No " + files.MODEL_NAME + ".",
    );
  }

  function output(run, bytes) {
    run.begin();
    run.output.add(bytes);
    if (run.output.dropped > 0) {
      const start = run.output.written - run.output.kept;
      while (run.echoes.length > 0 && run.echoes[0].at < start) run.echoes.shift();
      log.limit(
        "output",
        "The program has printed more than " +
          megabytes(OUTPUT_KEPT) +
          " MB: Save session and print hold only the latest " +
          megabytes(OUTPUT_KEPT) +
          " MB of it.",
      );
    }
    if (run.tail) {
      run.tail.add(bytes);
      schedule(run);
    } else {
      terminal.write(shown(bytes), true);
    }
  }

  const shown = (bytes) => core.printable(TEXT.decode(bytes));

  function tableDone(run, table) {
    if (run.mode === "terminal") {
      log.say("table", tables.arrival(table));
      log.say("verdict", table.verdict.text.replace(/\s+/g, " ").trim());
    }
    if (run.tables.csvDropped > 0) {
      log.limit(
        "csv",
        "The CSV holds the latest tables that fit in " +
          megabytes(tables.CSV_KEPT) +
          " MB: the earlier ones are no longer in it.",
      );
    }
    run.fresh.push(table.number);
    schedule(run);
  }

  function progress(fraction) {
    $("answers-progress").value = fraction;
  }

  // ---- The views of the tables ----------------------------------------------

  // The page draws new tables together: those that come within a moment of
  // each other, and of an answers file those of a second, with the latest
  // lines of its output in the terminal.
  function schedule(run) {
    if (run.scheduled) return;
    run.scheduled = true;
    setTimeout(
      () => {
        run.scheduled = false;
        if (session.run === run) render(run);
      },
      run.mode === "file" ? FILE_RENDER_DELAY : RENDER_DELAY,
    );
  }

  // Adds what has come since the last time: new tables, their summaries, one
  // new drawing of the chart.
  function render(run) {
    if (run.tail) run.tail.show(run.alive ? SHOWN_WHILE_RUNNING : terminal.SCROLLBACK);
    const fresh = new Set(run.fresh);
    run.fresh = [];
    run.rendered = run.tables.done;
    tables.show(run, fresh);
    chart.summarize(run.tables.summaries, run.tables.done, session.real);
    drawChart();
  }

  function drawChart(width) {
    const run = session.run;
    chart.draw(run ? run.tables.recent : [], session.real, width);
  }

  // The switch: every view in the starting year's dollars, or as printed.
  function setReal(real) {
    session.real = real;
    $("tables").classList.toggle("real", real);
    const run = session.run;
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

  // Typed or pasted text, filtered, to the line discipline, which echoes it.
  function typeIn(run, data) {
    const { text, cut } = run.filter.filter(data);
    if (cut) {
      log.setState(
        "A line longer than " +
          count(core.LINE_MAX) +
          " bytes was cut there, as a console cuts it. “Run an answers file” gives the program lines of any length.",
      );
    }
    if (text && run.sink) run.sink(text);
  }

  function ended(run, how) {
    if (!run.alive) return;
    run.alive = false;
    run.begin();
    if (run.pty) run.pty.master.dispose();
    noteLine(run);
    render(run);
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
        : "The answers file " + file.name + " has ended (" + how + "): " + made + "." + run.note;
      log.setState(state + " Save session saves what planner prints for it." + again);
    } else {
      log.setState("The planner has ended: " + how + again);
    }
    field.stopAsking("The planner has ended");
    terminal.write("\r\n\x1b[33m[" + how + " Press Enter to start again.]\x1b[0m\r\n", false);
    $("restart").classList.add("invite");
  }

  // What became of a run stopped for a new session: a sentence, or "".
  function stop(old) {
    old.alive = false;
    if (old.pty) old.pty.master.dispose();
    if (old.mode !== "file") return "";
    $("answers-run").hidden = true;
    const file = old.file;
    return (
      "The run of " +
      file.name +
      " was stopped after " +
      countOf(file.at, "byte", "bytes") +
      " of " +
      count(file.size) +
      ", with " +
      countOf(old.tables.done, "table", "tables") +
      ". "
    );
  }

  function start(file, note = "") {
    session.starts++;
    const old = session.run;
    const stopped = old && old.alive ? stop(old) : "";
    terminal.reset();
    resetViews();
    const mode = file ? "file" : "terminal";
    const run = {
      mode,
      alive: true,
      pty: null,
      sink: null, // where typed text goes: the line discipline
      filter: new core.InputFilter(),
      output: new KeptOutput(),
      echoes: [], // typed lines, where they were given, for the printed session
      given: "", // what the program was given, for the page's tests
      queue: [], // lines from the line discipline, not yet given
      waiting: null, // the program's read: { size, resolve }
      asked: null, // the question last said in the log
      questions: [], // the program's reports of them, by number
      question: null, // the one asked last
      trial: null, // its dry run, while the program waits for its answer
      cycle: { answers: [], notices: [] }, // of the table under way
      line: null, // the line given last: { typed, answers }
      tables: tables.newTables(),
      fresh: [], // numbers of the tables not yet shown
      rendered: 0, // tables shown
      scheduled: false,
      slice: performance.now(),
      file: file ? files.answersFile(file) : null,
      tail: file ? new terminal.Tail(shown) : null, // an answers file's output, for the terminal
      model: session.model,
      note, // the page's word on the answers file
    };
    // Settled once the program has written, or ended: its first pause is
    // then under way.
    run.begun = new Promise((resolve) => (run.begin = resolve));
    session.run = run;
    drawChart();

    if (mode === "terminal") {
      const { master, slave } = openpty();
      run.pty = { master, slave };
      const echo = new TextDecoder();
      // The line discipline's side of the terminal: its echo joins the
      // program's output in one queue, and it is given only filtered input.
      master.activate({
        write: (bytes, taken) => {
          terminal.write(echo.decode(bytes, { stream: true }), false);
          taken();
        },
        onData: (listener) => {
          run.sink = listener;
          return { dispose: () => (run.sink = null) };
        },
        onBinary: () => ({ dispose() {} }),
        onResize: () => ({ dispose() {} }),
      });
      slave.onReadable(() => {
        const data = slave.read();
        run.queue.push(data.length === 0 ? planner.host.END : Uint8Array.from(data));
        // The question asked is answered by this line, whether typed in the
        // terminal or sent from the field: the field waits for the next.
        field.wait();
        planner.host.deliver(run);
      });
      slave.onSignal((signal) => {
        if (signal === "SIGINT" || signal === "SIGQUIT") ended(run, "interrupted.");
      });
      field.stopAsking("The program is starting");
    } else {
      field.stopAsking("The program reads the answers file");
      $("answers-label").textContent = "Running " + file.name;
      $("answers-progress").value = 0;
      $("answers-run").hidden = false;
    }

    const model = session.model;
    log.setState(
      stopped +
        (mode === "file" ? "Running " + file.name + " as the program's input" : "Running") +
        (model ? ", with " + files.MODEL_NAME + "." : ", without " + files.MODEL_NAME + ".") +
        note,
    );
    createPlanner({
      host: planner.host.make(run),
      instantiateWasm: (imports, receive) => {
        WebAssembly.instantiate(session.wasm, imports).then((instance) => receive(instance));
        return {};
      },
      onExit: (status) => ended(run, status === 0 ? "the input has ended." : "it failed."),
      print: () => {},
      printErr: (text) => console.warn(text),
    });
  }

  // ---- The page ---------------------------------------------------------------

  // What is typed in the terminal: for the program, or, once it has ended,
  // Enter for a new session.
  function terminalData(data) {
    const run = session.run;
    if (!run || !run.alive) {
      if (data.includes("\r")) planner.choices.enterAfterEnd();
      return;
    }
    if (run.mode === "terminal") typeIn(run, data);
  }

  async function main() {
    // The program starts first, and the page sets itself up once it has
    // written its opening lines, during the pause that follows them.
    session.model = files.storedModel();
    files.showModel(session.model);
    terminal.onIdle = () => {
      if (session.run) planner.host.deliver(session.run);
    };
    terminal.onTrimmed = (text) => log.limit("scrollback", text);
    field.onAgain = (text) => log.sayAlone("error", "Still not sent: " + text);
    field.onSend = (text) => {
      const run = session.run;
      if (run && run.alive && run.mode === "terminal") typeIn(run, text + "\r");
    };
    field.onCheck = (text) => {
      const run = session.run;
      if (!run || !run.alive || run.mode !== "terminal") return { problems: [], ends: false };
      // Until the program waits for the line, with nothing before it still
      // to read, what the line answers is not known yet: it is held.
      if (!run.waiting || run.queue.length > 0) return null;
      // The line as the program would have it: what is typed of it in the
      // terminal, then the field's text, as the line discipline edits it.
      const preview = run.filter.preview(text);
      const tried = preview.ending
        ? null
        : planner.host.tryLine(run, preview.given.replace(/\n$/, ""));
      const questions = tried ? Object.assign([], run.questions, tried.questions) : run.questions;
      return core.lineProblems(preview, tried ? tried.answers : [], questions);
    };
    session.wasm = await planner.wasm.module;
    start();
    await session.run.begun;
    // The libraries held as text follow this script in the page.
    if (document.readyState === "loading") {
      await new Promise((ready) => document.addEventListener("DOMContentLoaded", ready));
    }
    terminal.make(terminalData);

    planner.views.onChart = () => drawChart();
    planner.views.setUp();
    window.addEventListener("resize", () => {
      terminal.fitRows();
      drawChart();
    });
    for (const query of ["(prefers-color-scheme: dark)", "(forced-colors: active)"]) {
      matchMedia(query).addEventListener("change", () => drawChart());
    }
    planner.output.setUpPrint(() => session.run, drawChart);
    field.setUp();
    planner.choices.setUp();
    $("save").addEventListener("click", () => planner.output.save(session.run));
    $("csv").addEventListener("click", () => planner.output.saveCsv(session.run, session.real));
    $("real").addEventListener("change", (event) => setReal(event.target.checked));
  }

  planner.session = Object.assign(session, {
    start,
    waiting,
    answered,
    modelSaid,
    output,
    tableDone,
    progress,
  });

  // For the page's tests.
  window.plannerPage = {
    output: () => (session.run ? session.run.output.all() : []),
    input: () => (session.run ? session.run.given : ""),
    tables: () => (session.run ? session.run.rendered : 0),
    recent: () =>
      session.run
        ? session.run.tables.recent.map((t) => ({
            number: t.number,
            rows: t.rows,
            caption: core.captionOf(t),
          }))
        : [],
    series: () => (chart.plot ? chart.plot.series.slice(1).map((s) => s.label) : []),
    colours: () =>
      chart.plot ? chart.plot.series.slice(1).map((s) => s._stroke || s.stroke()) : [],
    plot: () => chart.plot,
    write: (text) => terminal.term.write(text),
    lines: () => terminal.lines(),
    selection: () => terminal.term.getSelection(),
    ended: () => (session.run ? !session.run.alive : false),
    starts: () => session.starts,
  };

  main();
})(window.planner);
