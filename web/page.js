// The planner's page: the program (planner_web.js, which defines
// createPlanner) with the page as its host, in a terminal or reading an
// answers file; the answer field for the current question; what the program
// says, for a screen reader; its tables as HTML tables and as CSV, the chart
// and its summary, the saved and the printed session; its MODEL.DAT. What the
// page shows comes from what the program printed, read by page_core.js
// (plannerCore), and the program's wasm is compiled by page_wasm.js
// (plannerWasm): the page knows no rule of the program. The page's state is
// in `session`; its parts are found by their ids. Nothing is sent anywhere;
// only the first line of a chosen MODEL.DAT is kept, in local storage.
(function () {
  "use strict";

  const core = window.plannerCore;
  const { frombase64 } = window.plannerWasm;

  const COLUMNS = 80;
  const SCROLLBACK = 20000; // lines the terminal keeps
  const OUTPUT_KEPT = 64 * 1024 * 1024; // bytes of output kept for Save, print and the CSV
  const TABLES_SHOWN = 20; // the latest tables as HTML tables
  const SUMMARIES_SHOWN = 200; // the latest tables in the chart's summary
  const CHART_TABLES = 5; // the latest table and up to four earlier ones
  const LOG_KEPT = 200; // entries of what the program says
  const ECHOES_KEPT = 100000; // typed lines kept for the printed session
  const GIVEN_KEPT = 1 << 20; // characters of input kept for the page's tests
  const BACKLOG = 256 * 1024; // characters for the terminal before an answers file waits
  const TRIM = 4 * 1024 * 1024; // a longer backlog is cut to what the scrollback keeps
  const PIECE = 64 * 1024; // characters handed to the terminal at a time
  const FILE_READ = 64; // bytes of an answers file one read takes at most
  const FILE_BLOCK = 1 << 20; // bytes of an answers file read from the disk at a time
  const RUN_SLICE = 50; // ms the program runs an answers file before the page draws
  const RENDER_DELAY = 100; // ms within which new tables are drawn together
  const MODEL_KEY = "planner.model"; // local storage: the first line of MODEL.DAT
  const WIDE = "(min-width: 1180px)"; // the terminal and the other views side by side
  const END = "end"; // in the input queue: Ctrl-D at the start of a line
  const TEXT = new TextDecoder("latin1"); // the program's bytes as text, one to one

  const $ = (id) => document.getElementById(id);
  const count = (n) => n.toLocaleString("en-US");
  const megabytes = (bytes) => (bytes / (1024 * 1024)).toFixed(bytes < 10 * 1024 * 1024 ? 1 : 0);
  const money = (value) =>
    (value < 0 ? "-$" : "$") + Math.abs(Math.round(value)).toLocaleString("en-US");

  const session = {
    terminal: null,
    wasm: null, // the program, compiled once
    run: null, // the running program, or the one that has ended
    model: null, // MODEL.DAT: { bytes, name, size }, name and size if chosen now
    wide: false,
    selected: null, // the selected view
    plot: null,
    chartdirty: false,
    starts: 0, // runs started, so that a slow choice does not end a newer run
  };

  // ---- The terminal's output: one queue, handed over as it is taken -------

  const writer = { items: [], size: 0, busy: false, generation: 0 };

  function resetwriter() {
    writer.items = [];
    writer.size = 0;
    writer.busy = false;
    writer.generation++;
  }

  // Queues text for the terminal; `lines` says it ends its lines with LF only.
  function towrite(text, lines) {
    if (!text) return;
    const item = lines ? text.replace(/\n/g, "\r\n") : text;
    writer.items.push(item);
    writer.size += item.length;
    if (writer.size > TRIM) trimbacklog();
    pump();
  }

  // What would scroll out of the scrollback before it is seen is not handed
  // to the terminal at all: the terminal says how many lines it leaves out.
  function trimbacklog() {
    const text = writer.items.join("");
    const room = SCROLLBACK + (session.terminal ? session.terminal.rows : 0);
    let rows = 0;
    let at = text.length;
    while (at > 0 && rows <= room) {
      const start = text.lastIndexOf("\n", at - 2) + 1;
      rows += Math.max(1, Math.ceil((at - start - 2) / COLUMNS));
      at = start;
    }
    if (at === 0) {
      writer.items = [text];
      return;
    }
    let left = 0;
    for (let i = text.indexOf("\n"); i >= 0 && i < at; i = text.indexOf("\n", i + 1)) left++;
    const notice =
      "\x1b[33m[" +
      count(left) +
      " lines are left out here: the terminal keeps its latest " +
      count(SCROLLBACK) +
      " lines. The tables, the CSV and Save session keep more.]\x1b[0m\r\n";
    writer.items = [notice + text.slice(at)];
    writer.size = writer.items[0].length;
    limit("scrollback", "The terminal keeps its latest " + count(SCROLLBACK) + " lines.");
  }

  function pump() {
    if (writer.busy || !session.terminal) return; // held until the terminal is made
    if (writer.items.length === 0) {
      if (session.run) deliver(session.run);
      return;
    }
    let piece = writer.items.shift();
    while (writer.items.length > 0 && piece.length + writer.items[0].length <= PIECE) {
      piece += writer.items.shift();
    }
    if (piece.length > PIECE) {
      writer.items.unshift(piece.slice(PIECE));
      piece = piece.slice(0, PIECE);
    }
    writer.size -= piece.length;
    writer.busy = true;
    const generation = writer.generation;
    session.terminal.write(piece, () => {
      if (generation !== writer.generation) return;
      writer.busy = false;
      pump();
    });
  }

  // The program reads only when the terminal has taken what it wrote (an
  // answers file: when little is left for it), so that nothing piles up.
  function terminalready(run) {
    if (run.mode === "file") return writer.size < BACKLOG;
    return !writer.busy && writer.items.length === 0;
  }

  // ---- What the page no longer keeps ---------------------------------------

  function limit(name, text) {
    const run = session.run;
    if (!run || run.limits.has(name)) return;
    run.limits.add(name);
    const item = document.createElement("li");
    item.textContent =
      text + " To keep everything, run the program itself: planner < answers.txt > tables.txt";
    $("limits").appendChild(item);
  }

  // ---- What the program says, for a screen reader ---------------------------

  // What the program says up to its next question is one entry of the log,
  // the question last (a table's arrival, its verdict and the next question):
  // a screen reader speaks a log's entries as they come, and of entries that
  // come within moments of each other Orca speaks only the last. What no
  // question follows is said after a moment. The opening and the program's
  // word on MODEL.DAT are entries of their own.
  const SAY_WITHIN = 300; // ms
  const saying = { parts: [], timer: 0 };

  function say(kind, text) {
    saying.parts.push({ kind, text });
    if (kind === "question") sayHeld();
    else if (!saying.timer) saying.timer = setTimeout(sayHeld, SAY_WITHIN);
  }

  function sayAlone(kind, text) {
    sayHeld();
    say(kind, text);
    sayHeld();
  }

  // The parts held, as one entry.
  function sayHeld() {
    clearTimeout(saying.timer);
    saying.timer = 0;
    const parts = saying.parts;
    saying.parts = [];
    if (parts.length === 0) return;
    const log = $("log");
    const entry = document.createElement("p");
    parts.forEach(({ kind, text }, i) => {
      const part = document.createElement("span");
      part.className = kind;
      part.textContent = text;
      entry.append(i > 0 ? " " : "", part);
    });
    log.appendChild(entry);
    while (log.childElementCount > LOG_KEPT) log.firstElementChild.remove();
    log.scrollTop = log.scrollHeight;
  }

  function sayOpening(text) {
    const lines = text.split("\n");
    const model = (line) => line.includes("MODEL.DAT");
    const rest = lines.filter((line) => !model(line)).join("\n");
    if (rest !== "") sayAlone("opening", rest);
    for (const line of lines.filter(model)) sayAlone("model", line);
  }

  function setstate(text) {
    $("state").textContent = text;
  }

  // ---- The answer field: the question the program asks ---------------------

  // An Enter or Send this soon after a new question, with nothing typed since
  // it appeared, is the second press of a double one, not an answer to it.
  const SETTLE = 500; // ms
  const field = { askedAt: 0, typed: false, pressed: false };

  // Each new question puts its suggestion in the field, selected, so that
  // typing replaces it and Enter keeps it; what a person has typed since the
  // last answer was sent stays as it is.
  function ask(question) {
    $("answer-label").textContent = question ? question.label : "The program waits for a line";
    const input = $("answer");
    input.disabled = false;
    $("send").disabled = false;
    field.askedAt = performance.now();
    if (field.typed && input.value !== "") return;
    field.typed = false;
    input.value = question ? question.suggestion : "";
    if (document.activeElement === input) input.select();
  }

  function stopasking(text) {
    $("answer-label").textContent = text;
    $("answer").value = "";
    $("answer").disabled = true;
    $("send").disabled = true;
    field.typed = false;
    noteanswer("");
  }

  // What became of an Enter or Send that sent nothing, said by the field.
  function noteanswer(text) {
    $("answer-note").textContent = text;
  }

  function sendanswer(event) {
    event.preventDefault();
    const input = $("answer");
    // A Send pressed with the keyboard leaves the focus on it; the next
    // answer is typed in the field.
    if (document.activeElement !== input) input.focus();
    const run = session.run;
    if (!run || !run.alive || run.mode !== "terminal") return;
    if (!field.typed && performance.now() - field.askedAt < SETTLE) {
      noteanswer(
        "That Enter came as the question appeared and was not sent. Press Enter again to send " +
          (input.value === "" ? "an empty line." : input.value + "."),
      );
      return;
    }
    if (input.value.trim() === "") {
      noteanswer(
        "Nothing was sent: the field is empty, and the program still waits for this answer.",
      );
      return;
    }
    noteanswer("");
    typein(run, input.value + "\r");
    input.value = "";
    field.typed = false;
  }

  // Focus selects the field's text; when a click or a tap gave it, the
  // release that follows would put the caret there instead, and is kept from
  // doing so.
  function fieldpressed() {
    field.pressed = document.activeElement !== $("answer");
  }
  function fieldreleased(event) {
    if (field.pressed) event.preventDefault();
    field.pressed = false;
  }

  // Typed or pasted text, filtered, to the line discipline, which echoes it.
  function typein(run, data) {
    const { text, cut } = run.filter.filter(data);
    if (cut) {
      setstate(
        "A line longer than " +
          count(core.LINE_MAX) +
          " bytes was cut there, as a console cuts it. “Run an answers file” gives the program lines of any length.",
      );
    }
    if (text && run.sink) run.sink(text);
  }

  // ---- The program's input --------------------------------------------------

  // Hands the program what it waits for, when there is something and the
  // terminal has taken what it wrote: one line at most, as a console does.
  function deliver(run) {
    if (!run.alive || !run.waiting || !terminalready(run)) return;
    if (run.mode === "file") {
      deliverfile(run);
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

  // An answers file, a line at a time and never more than FILE_READ bytes,
  // so that no read can make the program print more than a few tables.
  function deliverfile(run) {
    const file = run.file;
    if (file.loading) return;
    if (file.at >= file.blockat + file.block.length && file.at < file.size) {
      file.loading = true;
      const from = file.at;
      file.blob
        .slice(from, from + FILE_BLOCK)
        .arrayBuffer()
        .then((buffer) => {
          file.loading = false;
          file.block = new Uint8Array(buffer);
          file.blockat = from;
          deliver(run);
        });
      return;
    }
    const { size, resolve } = run.waiting;
    run.waiting = null;
    const start = file.at - file.blockat;
    const rest = file.block.subarray(start, start + Math.min(size, FILE_READ));
    const lf = rest.indexOf(10);
    const chunk = rest.slice(0, lf < 0 ? rest.length : lf + 1);
    file.at += chunk.length;
    given(run, chunk);
    $("answers-progress").value = file.size ? file.at / file.size : 1;
    if (performance.now() - run.slice > RUN_SLICE) {
      // Let the page draw what has come, then go on.
      setTimeout(() => {
        run.slice = performance.now();
        resolve(chunk);
      });
    } else {
      resolve(chunk);
    }
  }

  const LINES = new TextDecoder(); // typed lines, as the line discipline gives them
  function given(run, chunk) {
    const text = LINES.decode(chunk);
    if (run.given.length < GIVEN_KEPT) run.given += text;
    if (run.mode === "terminal") {
      run.echoes.push({ at: run.written, text });
      if (run.echoes.length > ECHOES_KEPT) run.echoes.shift();
    }
    run.reader.typed(text);
  }

  // The program waits for input: the question it asks goes to the answer
  // field, and to the screen reader when the person is the one to answer.
  function reading(run) {
    const question = run.reader.waiting();
    if (run.mode !== "terminal") return;
    ask(question);
    if (question && run.queue.length === 0 && question.label !== run.asked) {
      say("question", question.label);
    }
    run.asked = run.queue.length === 0 && question ? question.label : null;
  }

  // ---- The program's output ---------------------------------------------

  function keep(run, bytes) {
    run.output.push(bytes);
    run.kept += bytes.length;
    run.written += bytes.length;
    while (run.kept > OUTPUT_KEPT) {
      const first = run.output[0];
      const over = run.kept - OUTPUT_KEPT;
      if (first.length <= over) run.output.shift();
      else run.output[0] = first.slice(over);
      const gone = Math.min(first.length, over);
      run.kept -= gone;
      run.dropped += gone;
    }
    if (run.dropped > 0) {
      const start = run.written - run.kept;
      while (run.echoes.length > 0 && run.echoes[0].at < start) run.echoes.shift();
      for (const [at] of run.tableat) {
        if (at >= start) break;
        run.tableat.delete(at);
      }
      limit(
        "output",
        "The program has printed more than " +
          megabytes(OUTPUT_KEPT) +
          " MB: Save session, print and the CSV hold only the latest " +
          megabytes(OUTPUT_KEPT) +
          " MB of it.",
      );
    }
  }

  function ontable(run, table) {
    run.completed = table.number;
    run.tableat.set(table.at, table.number);
    run.recent.push(table);
    if (run.recent.length > TABLES_SHOWN) run.recent.shift();
    run.fresh.push(table.number);
    run.freshsummaries.push(summaryof(table));
    if (run.freshsummaries.length > SUMMARIES_SHOWN) run.freshsummaries.shift();
    schedule(run);
  }

  // ---- The tables ------------------------------------------------------

  function schedule(run) {
    if (run.scheduled) return;
    run.scheduled = true;
    setTimeout(() => {
      run.scheduled = false;
      if (session.run === run) render(run);
    }, RENDER_DELAY);
  }

  // Adds what has come since the last time: new tables, their summaries, one
  // new drawing of the chart.
  function render(run) {
    const fresh = new Set(run.fresh);
    run.fresh = [];
    run.rendered = run.completed;
    const area = $("tables");
    if (fresh.size > 0 && run.shown === 0) area.textContent = "";
    for (const table of run.recent) {
      if (!fresh.has(table.number)) continue;
      area.appendChild(tableblock(table));
      run.shown++;
    }
    while (run.shown > TABLES_SHOWN) {
      area.firstElementChild.remove();
      run.shown--;
    }
    const first = run.completed - run.shown;
    if (first > 0) {
      const note = $("tables-dropped");
      note.hidden = false;
      note.textContent =
        (first === 1 ? "Table 1 is" : "Tables 1 to " + count(first) + " are") +
        " no longer shown here: the page shows the latest " +
        TABLES_SHOWN +
        " tables. The CSV and Save session have them.";
    }
    // One paragraph more for each new table, the oldest going beyond the bound.
    const summary = $("chart-summary");
    for (const text of run.freshsummaries) {
      const p = document.createElement("p");
      p.textContent = text;
      summary.appendChild(p);
    }
    run.freshsummaries = [];
    while (summary.childElementCount > SUMMARIES_SHOWN) summary.firstElementChild.remove();
    if (run.completed > SUMMARIES_SHOWN) {
      $("summary-dropped").hidden = false;
      $("summary-dropped").textContent = "The latest " + SUMMARIES_SHOWN + " tables:";
    }
    drawchart();
  }

  function tableblock(table) {
    const id = "table-" + table.number;
    const block = document.createElement("section");
    block.className = "table-block";
    block.setAttribute("aria-labelledby", id + "-title");
    const title = document.createElement("h3");
    title.id = id + "-title";
    title.textContent = "Table " + table.number;
    block.appendChild(title);
    const printed = document.createElement("ul");
    printed.className = "printed";
    for (const line of table.summary
      .map((s) => s.label + " = " + s.value)
      .concat(table.notices.map((n) => n.text))) {
      const item = document.createElement("li");
      item.textContent = line;
      printed.appendChild(item);
    }
    block.appendChild(printed);

    const scroll = document.createElement("div");
    scroll.className = "table-scroll";
    scroll.tabIndex = 0;
    scroll.setAttribute("role", "region");
    scroll.setAttribute("aria-labelledby", id + "-caption");
    // The caption, for a screen reader in the table; on the screen above it,
    // where it wraps at the width of the page, not of the table.
    const shown = document.createElement("p");
    shown.className = "caption";
    shown.setAttribute("aria-hidden", "true");
    shown.textContent = table.caption;
    block.appendChild(shown);
    const html = document.createElement("table");
    const caption = document.createElement("caption");
    caption.id = id + "-caption";
    caption.className = "sr-only";
    caption.textContent = table.caption;
    html.appendChild(caption);
    const head = document.createElement("thead");
    const headrow = document.createElement("tr");
    for (const [name, meaning] of core.COLUMNS) {
      const th = document.createElement("th");
      th.scope = "col";
      th.title = meaning;
      th.textContent = name;
      headrow.appendChild(th);
    }
    head.appendChild(headrow);
    html.appendChild(head);
    const body = document.createElement("tbody");
    const gluednote = id + "-glued";
    for (const row of table.kept) {
      const tr = document.createElement("tr");
      row.forEach((text, i) => {
        const cell = document.createElement(i < 2 ? "th" : "td");
        if (i < 2) cell.scope = "row";
        if (row.length === 11 && i === 9) {
          cell.colSpan = 2;
          cell.className = "glued";
          cell.setAttribute("aria-describedby", gluednote);
        }
        cell.textContent = text;
        tr.appendChild(cell);
      });
      body.appendChild(tr);
    }
    html.appendChild(body);
    scroll.appendChild(html);
    block.appendChild(scroll);

    const note = (text, noteid) => {
      const p = document.createElement("p");
      p.className = "note";
      if (noteid) p.id = noteid;
      p.textContent = text;
      block.appendChild(p);
    };
    if (table.rows === 0) note("The program printed no rows.");
    if (table.glued > 0) {
      note(
        "In " +
          count(table.glued) +
          (table.glued === 1 ? " row" : " rows") +
          " the program printed the rent and the expenses with no space between them (expenses of a" +
          " million or more): that cell spans both columns and holds the text as printed.",
        gluednote,
      );
    }
    if (table.rows > table.kept.length) {
      note(
        "Rows " +
          count(table.kept.length + 1) +
          " to " +
          count(table.rows) +
          " are not shown here; the CSV, Save session and the terminal have them. The last row: " +
          table.last.join(" "),
      );
    }
    for (const line of table.verdict) {
      const p = document.createElement("p");
      p.className = "verdict";
      p.textContent = line;
      block.appendChild(p);
    }
    return block;
  }

  // ---- The chart ----------------------------------------------------------

  function summaryof(table) {
    const name = "Table " + table.number;
    const last = table.last;
    if (!last) return name + ": no rows.";
    let text = name + ": savings at age " + last[1] + ": " + last[2] + " as printed";
    const real = core.realsavings(table.first, last);
    if (real) {
      text +=
        ", " + money(real.value) + " in the dollars of " + table.first[0] + ", its first year";
      if (real.error > 0.005) {
        text += " (the printed prices give this to within " + (real.error * 100).toFixed(1) + " %)";
      }
    } else {
      text +=
        "; in first-year dollars it cannot be shown, as every price printed in its first or" +
        " last row is zero";
    }
    text += ".";
    if (table.broke) {
      text += " The money runs out at age " + table.broke[1] + ", in " + table.broke[0] + ".";
    }
    return text;
  }

  // The chart's colours: the page's own, or the system's in forced colours.
  function colours() {
    if (matchMedia("(forced-colors: active)").matches) {
      const system = (name) => {
        const probe = document.createElement("span");
        probe.style.color = name;
        document.body.appendChild(probe);
        const colour = getComputedStyle(probe).color;
        probe.remove();
        return colour;
      };
      const text = system("CanvasText");
      return {
        latest: system("Highlight"),
        earlier: [text, text, text, text],
        axis: text,
        grid: null, // no grid: only the system's few colours, for what matters
        mark: text,
        broke: system("LinkText"),
      };
    }
    const style = getComputedStyle(document.documentElement);
    const colour = (name) => style.getPropertyValue(name).trim();
    return {
      latest: colour("--chart-latest"),
      earlier: ["--chart-1", "--chart-2", "--chart-3", "--chart-4"].map(colour),
      axis: colour("--chart-axis"),
      grid: colour("--chart-grid"),
      mark: colour("--chart-mark"),
      broke: colour("--chart-broke"),
    };
  }

  // A table can be drawn by age when its ages, as printed, go up.
  const drawable = (table) => table.points !== null && table.points.age.length > 0;

  // Runs the library held as text in the element `id` (see build_page.js),
  // once: a script of the page's own, which its policy lets run.
  function load(id) {
    const held = $(id);
    if (!held) return;
    const script = document.createElement("script");
    script.textContent = held.textContent;
    held.remove();
    document.head.appendChild(script);
  }

  // uPlot takes its number format from navigator.language as it loads. A
  // browser on a bare system may report "C" there (WebKitGTK under
  // LANG=C.UTF-8), which is no language tag: Intl refuses it and uPlot would
  // not load. It then loads with the page's own en-US.
  function loadChart() {
    let tagged = true;
    try {
      Intl.getCanonicalLocales(navigator.language);
    } catch (ignored) {
      tagged = false;
    }
    if (!tagged) {
      Object.defineProperty(navigator, "language", { value: "en-US", configurable: true });
    }
    try {
      load("uplot");
    } finally {
      if (!tagged) delete navigator.language;
    }
  }

  function drawchart(width) {
    const run = session.run;
    const area = $("chart");
    const tables = run ? run.recent.slice(-CHART_TABLES).filter(drawable) : [];
    // Only a chart needs its area's width: saying there is none lays nothing
    // out, so that a new run starts without waiting for the page's layout.
    if (tables.length > 0 && !width && (area.clientWidth === 0 || $("panel-chart").hidden)) {
      session.chartdirty = true;
      return;
    }
    session.chartdirty = false;
    if (session.plot) {
      session.plot.destroy();
      session.plot = null;
    }
    area.textContent = "";
    const real = $("real").checked;
    const message = (text) => {
      const p = document.createElement("p");
      p.className = "empty";
      p.textContent = text;
      area.appendChild(p);
    };
    if (tables.length === 0) {
      message(
        run && run.recent.length > 0
          ? "The latest tables cannot be drawn by age: their ages, as printed, do not go up."
          : "The chart appears after the first table.",
      );
      return;
    }
    if (real && tables.every((table) => table.points.real.every((value) => value === null))) {
      message(
        "In first-year dollars the chart cannot be shown: every price these tables print is zero.",
      );
      return;
    }
    const ages = [...new Set(tables.flatMap((t) => t.points.age))].sort((a, b) => a - b);
    const columns = tables.map((table) => {
      const values = real ? table.points.real : table.points.savings;
      const byage = new Map(table.points.age.map((age, i) => [age, values[i]]));
      return ages.map((age) => (byage.has(age) ? byage.get(age) : null));
    });
    const names = core.namesof(tables);
    const palette = colours();
    const latest = tables.length - 1;
    const series = [{ label: "age" }].concat(
      tables.map((table, i) => ({
        label: names[i],
        stroke: i === latest ? palette.latest : palette.earlier[i % palette.earlier.length],
        width: i === latest ? 3 : 2,
        dash: i === latest ? undefined : [8, 4],
        points: { show: false },
      })),
    );
    const marks = (u) => {
      const ctx = u.ctx;
      const ratio = devicePixelRatio;
      const top = u.bbox.top;
      const bottom = u.bbox.top + u.bbox.height;
      ctx.save();
      ctx.font = `${12 * ratio}px system-ui, sans-serif`;
      const stop = tables[latest].stop;
      if (stop) {
        const x = u.valToPos(Number(stop[1]) - 0.5, "x", true);
        ctx.strokeStyle = palette.mark;
        ctx.lineWidth = ratio;
        ctx.setLineDash([5 * ratio, 4 * ratio]);
        ctx.beginPath();
        ctx.moveTo(x, top);
        ctx.lineTo(x, bottom);
        ctx.stroke();
        ctx.setLineDash([]);
        ctx.fillStyle = palette.axis;
        ctx.fillText("savings stop at " + stop[1], x + 4 * ratio, top + 14 * ratio);
      }
      tables.forEach((table, i) => {
        const broke = table.broke;
        if (!broke) return;
        const at = table.points.age.indexOf(Number(broke[1]));
        const value = at < 0 ? null : (real ? table.points.real : table.points.savings)[at];
        if (value === null || value === undefined) return;
        const bx = u.valToPos(Number(broke[1]), "x", true);
        const by = u.valToPos(value, "y", true);
        ctx.fillStyle = palette.broke;
        ctx.beginPath();
        ctx.arc(bx, by, (i === latest ? 5 : 4) * ratio, 0, 2 * Math.PI);
        ctx.fill();
        if (i === latest) {
          ctx.fillStyle = palette.axis;
          ctx.fillText("money runs out in " + broke[0], bx + 8 * ratio, by - 8 * ratio);
        }
      });
      ctx.restore();
    };
    const compact = (value) => {
      const size = Math.abs(value);
      if (size >= 1e6) return (value / 1e6).toFixed(size >= 1e7 ? 0 : 1) + "M";
      if (size >= 1e3) return (value / 1e3).toFixed(0) + "k";
      return String(value);
    };
    const w = width || Math.max(200, area.clientWidth);
    const axis = {
      stroke: palette.axis,
      grid: palette.grid ? { stroke: palette.grid } : { show: false },
      ticks: { stroke: palette.grid || palette.axis },
    };
    loadChart();
    if (typeof uPlot === "undefined") {
      message("The chart cannot be drawn: its library would not run in this browser.");
      return;
    }
    session.plot = new uPlot(
      {
        width: w,
        height: Math.round(Math.min(340, Math.max(220, w * 0.6))),
        scales: { x: { time: false } },
        axes: [
          { ...axis, label: "age" },
          {
            ...axis,
            label: real ? "total savings, first-year dollars" : "total savings",
            size: 64,
            values: (u, ticks) => ticks.map(compact),
          },
        ],
        series,
        legend: { live: false }, // names only: the tables have the numbers
        hooks: { draw: [marks] },
      },
      [ages].concat(columns),
      area,
    );
  }

  // ---- The views: side by side where they fit, tabs where they do not -------

  const VIEWS = ["tables", "chart", "terminal"];

  function layout() {
    const wide = matchMedia(WIDE).matches;
    session.wide = wide;
    const views = $("views");
    const panel = $("panel-terminal");
    views.classList.toggle("wide", wide);
    $("tab-terminal").hidden = wide;
    if (wide) {
      panel.setAttribute("role", "region");
      panel.setAttribute("aria-label", "Terminal");
      panel.removeAttribute("aria-labelledby");
      if (views.firstElementChild !== panel) views.insertBefore(panel, views.firstElementChild);
      if (session.selected === null || session.selected === "terminal") session.selected = "chart";
    } else {
      panel.setAttribute("role", "tabpanel");
      panel.removeAttribute("aria-label");
      panel.setAttribute("aria-labelledby", "tab-terminal");
      if (views.lastElementChild !== panel) views.appendChild(panel);
      if (session.selected === null) session.selected = "tables";
    }
    select(session.selected);
  }

  function select(name, focus) {
    session.selected = name;
    for (const view of VIEWS) {
      const tab = $("tab-" + view);
      const chosen = view === name;
      tab.setAttribute("aria-selected", String(chosen));
      tab.tabIndex = chosen ? 0 : -1;
      $("panel-" + view).hidden = !chosen && !(view === "terminal" && session.wide);
    }
    if (focus) $("tab-" + name).focus();
    fitrows();
    if (name === "chart" && session.chartdirty) drawchart();
  }

  function tabkeys(event) {
    const shown = VIEWS.filter((view) => !$("tab-" + view).hidden);
    const at = shown.indexOf(session.selected);
    const next = {
      ArrowRight: shown[(at + 1) % shown.length],
      ArrowLeft: shown[(at + shown.length - 1) % shown.length],
      Home: shown[0],
      End: shown[shown.length - 1],
    }[event.key];
    if (!next) return;
    event.preventDefault();
    select(next, true);
  }

  // The terminal as high as the window lets it be, 80 columns wide; its box
  // grows with it, so that its last row is always inside.
  function fitrows() {
    const term = session.terminal;
    const screen = term && term.element && term.element.querySelector(".xterm-screen");
    if (!screen || $("panel-terminal").hidden) return;
    const cell = screen.getBoundingClientRect().height / term.rows;
    if (!(cell > 0)) return;
    const top = $("terminal-box").getBoundingClientRect().top + window.scrollY;
    const room = window.innerHeight - Math.min(top, window.innerHeight * 0.4) - 32;
    const rows = Math.max(10, Math.floor(room / cell));
    if (rows !== term.rows) term.resize(COLUMNS, rows);
  }

  // ---- A run of the program ------------------------------------------------

  function resetviews() {
    $("tables").innerHTML =
      '<p class="empty">Each table appears here as the program prints it.</p>';
    $("tables-dropped").hidden = true;
    $("chart-summary").textContent = "";
    $("summary-dropped").hidden = true;
    $("log").textContent = "";
    clearTimeout(saying.timer);
    saying.timer = 0;
    saying.parts = [];
    $("limits").textContent = "";
    $("restart").classList.remove("invite");
  }

  function ended(run, how) {
    if (!run.alive) return;
    run.alive = false;
    run.begin();
    if (run.pty) run.pty.master.dispose();
    run.reader.end();
    render(run);
    // What the program said last, before #state says that it has ended
    // (once: the log holds only what the program said).
    sayHeld();
    const tables = run.reader.count === 1 ? "1 table" : count(run.reader.count) + " tables";
    if (run.mode === "file") {
      $("answers-run").hidden = true;
      setstate(
        "The answers file " +
          run.file.name +
          " has ended (" +
          how +
          "): " +
          tables +
          ". Save session saves what planner prints for it. Press Enter in the terminal or “Start again” for a new session.",
      );
    } else {
      setstate(
        "The planner has ended: " +
          how +
          " Press Enter in the terminal or “Start again” for a new session.",
      );
    }
    stopasking("The planner has ended");
    towrite("\r\n\x1b[33m[" + how + " Press Enter to start again.]\x1b[0m\r\n", false);
    $("restart").classList.add("invite");
  }

  function start(file) {
    session.starts++;
    const old = session.run;
    if (old) {
      old.alive = false;
      if (old.pty) old.pty.master.dispose();
    }
    if (session.terminal) session.terminal.reset();
    resetwriter();
    resetviews();
    const mode = file ? "file" : "terminal";
    const run = {
      mode,
      alive: true,
      pty: null,
      sink: null, // where typed text goes: the line discipline
      filter: new core.InputFilter(),
      output: [], // what the program wrote, its latest OUTPUT_KEPT bytes
      kept: 0,
      written: 0, // bytes written in all
      dropped: 0,
      echoes: [], // typed lines, where they were given, for the printed session
      given: "", // what the program was given, for the page's tests
      queue: [],
      waiting: null,
      asked: null,
      limits: new Set(),
      completed: 0, // tables read with their verdicts
      rendered: 0, // of them, tables shown
      recent: [], // the latest tables, as read
      fresh: [], // numbers of the tables not yet shown
      freshsummaries: [], // the summaries of tables not yet shown
      shown: 0, // HTML tables on the page
      scheduled: false,
      tableat: new Map(), // where each table's header is in the output: its number
      slice: performance.now(),
      file: file
        ? {
            blob: file,
            name: file.name,
            size: file.size,
            at: 0,
            block: new Uint8Array(0),
            blockat: 0,
            loading: false,
          }
        : null,
    };
    // Settled once the program has written, or ended: its first pause is
    // then under way.
    run.begun = new Promise((resolve) => (run.begin = resolve));
    run.reader = new core.SessionReader({
      table: (table) => ontable(run, table),
      log: (kind, text) => {
        if (run.mode !== "terminal") return;
        if (kind === "opening") sayOpening(text);
        else say(kind, text);
      },
    });
    session.run = run;
    drawchart();

    if (mode === "terminal") {
      const { master, slave } = openpty();
      run.pty = { master, slave };
      const echo = new TextDecoder();
      // The line discipline's side of the terminal: its echo joins the
      // program's output in one queue, and it is given only filtered input.
      master.activate({
        write: (bytes, taken) => {
          towrite(echo.decode(bytes, { stream: true }), false);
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
        run.queue.push(data.length === 0 ? END : Uint8Array.from(data));
        deliver(run);
      });
      slave.onSignal((signal) => {
        if (signal === "SIGINT" || signal === "SIGQUIT") ended(run, "interrupted.");
      });
      stopasking("The program is starting");
    } else {
      stopasking("The program reads the answers file");
      $("answers-label").textContent = "Running " + file.name;
      $("answers-progress").value = 0;
      $("answers-run").hidden = false;
    }

    const host = {
      read(size) {
        return new Promise((resolve) => {
          if (!run.alive) return; // an ended program waits for ever
          run.waiting = { size, resolve };
          reading(run);
          deliver(run);
        });
      },
      write(bytes) {
        if (!run.alive) return "";
        run.begin();
        keep(run, bytes);
        const text = TEXT.decode(bytes);
        run.reader.output(text);
        towrite(core.printable(text), true);
        return "";
      },
      isterminal: () => mode === "terminal",
      // The page's one file: the MODEL.DAT chosen, if any.
      open: (name) => (model && name === "MODEL.DAT" ? model.bytes : null),
      error(line) {
        if (run.alive) towrite(core.printable(line) + "\n", true);
      },
    };
    const model = session.model;
    setstate(
      (mode === "file" ? "Running " + file.name + " as the program's input" : "Running") +
        (model ? ", with MODEL.DAT." : ", without MODEL.DAT."),
    );
    const module = {
      host,
      instantiateWasm: (imports, receive) => {
        WebAssembly.instantiate(session.wasm, imports).then((instance) => receive(instance));
        return {};
      },
      onExit: (status) => ended(run, status === 0 ? "the input has ended." : "it failed."),
      print: () => {},
      printErr: (text) => console.warn(text),
    };
    createPlanner(module);
  }

  // ---- Save, CSV and print -------------------------------------------------

  function download(parts, name, type) {
    const link = document.createElement("a");
    link.href = URL.createObjectURL(new Blob(parts, { type }));
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 1000);
  }

  function save() {
    download(session.run ? session.run.output : [], "planner-session.txt", "text/plain");
  }

  // Every row of every table kept, read again from the output as printed.
  function csv() {
    const run = session.run;
    const lines = [core.CSV_HEADER];
    if (run) {
      const reader = new core.SessionReader(
        {
          row: (table, row) => {
            const number = run.tableat.get(table.at);
            if (number) lines.push(core.csvline(number, row));
          },
        },
        { keeprows: 0, keeppoints: 0, offset: run.written - run.kept },
      );
      for (const chunk of run.output) reader.output(TEXT.decode(chunk));
      reader.end();
    }
    download([lines.join("\n") + "\n"], "planner-tables.csv", "text/csv");
  }

  // The session as the terminal showed it: what the program printed, with
  // each typed line after the prompt it answered.
  function transcript() {
    const run = session.run;
    if (!run) return "";
    const parts = [];
    if (run.dropped > 0) {
      parts.push(
        "[The first " + megabytes(run.dropped) + " MB of this session are no longer kept.]\n",
      );
    }
    const text = run.output.map((chunk) => TEXT.decode(chunk)).join("");
    const start = run.written - run.kept;
    let at = 0;
    for (const echo of run.echoes) {
      const to = echo.at - start;
      parts.push(text.slice(at, to), echo.text.endsWith("\n") ? echo.text : echo.text + "\n");
      at = to;
    }
    parts.push(text.slice(at));
    return core.printable(parts.join(""));
  }

  function beforeprint() {
    $("transcript").textContent = transcript();
    drawchart(640);
  }

  function afterprint() {
    $("transcript").textContent = "";
    drawchart();
  }

  // ---- MODEL.DAT -------------------------------------------------------------

  // What local storage holds, cut to what the program reads: another page
  // opened from the disk may have written it.
  function storedmodel() {
    let bytes;
    try {
      const stored = localStorage.getItem(MODEL_KEY);
      if (stored === null) return null;
      // An earlier page kept { name, data }: only its first line is kept now.
      const data = stored.startsWith("{") ? JSON.parse(stored).data : stored;
      bytes = core.modelline(frombase64(data));
    } catch (ignored) {
      return null;
    }
    try {
      keepmodel(bytes);
    } catch (ignored) {}
    return { bytes };
  }

  function keepmodel(bytes) {
    let text = "";
    bytes.forEach((b) => (text += String.fromCharCode(b)));
    localStorage.setItem(MODEL_KEY, btoa(text));
  }

  function showmodel() {
    const model = session.model;
    let text = "No MODEL.DAT.";
    if (model && model.name !== undefined) {
      const whole = model.bytes.length === model.size;
      text =
        "MODEL.DAT: " +
        model.name +
        ", " +
        count(model.size) +
        (model.size === 1 ? " byte" : " bytes") +
        ". The program reads only its first line" +
        (whole
          ? ", and that is all of it: the page keeps it and gives it to the program."
          : ": the page keeps that, its first " +
            count(model.bytes.length) +
            (model.bytes.length === 1 ? " byte" : " bytes") +
            ", and gives it to the program.");
    } else if (model) {
      text =
        "MODEL.DAT: the first line of the file chosen on an earlier visit, " +
        count(model.bytes.length) +
        (model.bytes.length === 1 ? " byte" : " bytes") +
        ".";
    }
    $("model-status").textContent =
      text + (model ? " The program's own message says whether it found its mark." : "");
    $("forget").disabled = !model;
  }

  async function choosemodel(event) {
    const file = event.target.files[0];
    if (!file) return;
    const starts = session.starts;
    const head = new Uint8Array(await file.slice(0, core.MODEL_BYTES).arrayBuffer());
    session.model = { bytes: core.modelline(head), name: file.name, size: file.size };
    event.target.value = "";
    showmodel();
    if (session.starts === starts) start();
    try {
      keepmodel(session.model.bytes);
    } catch (ignored) {
      setstate("The browser would not keep MODEL.DAT: it is used until the page is closed.");
    }
  }

  function forgetmodel() {
    session.model = null;
    try {
      localStorage.removeItem(MODEL_KEY);
    } catch (ignored) {}
    // The button is disabled now: its focus goes to the choice of a file.
    if (document.activeElement === $("forget")) $("model").focus();
    showmodel();
    start();
  }

  function runanswers(event) {
    const file = event.target.files[0];
    if (!file) return;
    event.target.value = "";
    start(file);
  }

  // Keys the terminal keeps to itself, so that they reach the page: Tab and
  // Shift+Tab move the focus on.
  function terminalkeys(event) {
    return event.key !== "Tab";
  }

  // The terminal; what the program wrote so far is then shown.
  function maketerminal() {
    load("xterm");
    const term = new Terminal({
      cols: COLUMNS,
      rows: 30,
      scrollback: SCROLLBACK,
      convertEol: false,
      fontFamily: '"DejaVu Sans Mono", "Cascadia Mono", Menlo, Consolas, monospace',
      fontSize: 14,
      minimumContrastRatio: 4.5,
      theme: { background: "#10131a", foreground: "#e6e6e6", cursor: "#f0c674" },
      // The program's output holds no links; whatever looks like one opens nothing.
      linkHandler: { activate() {}, allowNonHttpProtocols: false },
    });
    term.attachCustomKeyEventHandler(terminalkeys);
    term.onData((data) => {
      const run = session.run;
      if (!run || !run.alive) {
        if (data.includes("\r")) start();
        return;
      }
      if (run.mode === "terminal") typein(run, data);
    });
    term.onBinary((data) => {
      const run = session.run;
      if (run && run.alive && run.mode === "terminal") typein(run, data);
    });
    term.open($("terminal"));
    session.terminal = term;
    pump();
  }

  async function main() {
    // The program starts first, and the page sets itself up once it has
    // written its opening lines, during the pause that follows them.
    session.model = storedmodel();
    showmodel();
    session.wasm = await window.plannerWasm.module;
    start();
    await session.run.begun;
    // The libraries held as text follow this script in the page.
    if (document.readyState === "loading") {
      await new Promise((ready) => document.addEventListener("DOMContentLoaded", ready));
    }
    maketerminal();

    for (const [name, meaning] of core.COLUMNS) {
      const dt = document.createElement("dt");
      dt.textContent = name;
      const dd = document.createElement("dd");
      dd.textContent = meaning;
      $("columns").append(dt, dd);
    }
    layout();
    matchMedia(WIDE).addEventListener("change", layout);
    window.addEventListener("resize", () => {
      fitrows();
      drawchart();
    });
    for (const query of ["(prefers-color-scheme: dark)", "(forced-colors: active)"]) {
      matchMedia(query).addEventListener("change", () => drawchart());
    }
    window.addEventListener("beforeprint", beforeprint);
    window.addEventListener("afterprint", afterprint);
    $("tabs").addEventListener("keydown", tabkeys);
    for (const view of VIEWS) $("tab-" + view).addEventListener("click", () => select(view));
    $("answer-form").addEventListener("submit", sendanswer);
    $("answer").addEventListener("focus", (event) => event.target.select());
    $("answer").addEventListener("mousedown", fieldpressed);
    $("answer").addEventListener("mouseup", fieldreleased);
    $("answer").addEventListener("input", () => {
      field.typed = true;
      noteanswer("");
    });
    // Send keeps the focus in the field, on a phone too: no tap on it takes it.
    $("send").addEventListener("mousedown", (event) => event.preventDefault());
    $("model").addEventListener("change", choosemodel);
    $("answers-file").addEventListener("change", runanswers);
    $("forget").addEventListener("click", forgetmodel);
    $("save").addEventListener("click", save);
    $("csv").addEventListener("click", csv);
    $("restart").addEventListener("click", () => start());
    $("real").addEventListener("change", () => drawchart());
  }

  // For the page's tests.
  window.plannerPage = {
    output: () => (session.run ? session.run.output.slice() : []),
    input: () => (session.run ? session.run.given : ""),
    tables: () => (session.run ? session.run.rendered : 0),
    recent: () =>
      session.run
        ? session.run.recent.map((t) => ({ number: t.number, rows: t.rows, caption: t.caption }))
        : [],
    series: () => (session.plot ? session.plot.series.slice(1).map((s) => s.label) : []),
    colours: () =>
      session.plot ? session.plot.series.slice(1).map((s) => s._stroke || s.stroke()) : [],
    plot: () => session.plot,
    write: (text) => session.terminal.write(text),
    lines: () => {
      const buffer = session.terminal.buffer.active;
      const lines = [];
      for (let i = 0; i < buffer.length; i++) lines.push(buffer.getLine(i).translateToString(true));
      return lines;
    },
    ended: () => (session.run ? !session.run.alive : false),
  };

  main();
})();
