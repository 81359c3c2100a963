// The planner's page: the program (planner_web.js, which defines
// createPlanner) in a terminal, its MODEL.DAT, the saved session and the
// chart. The page's state is in one object, `session`; its parts are found
// by their ids. Nothing is sent anywhere; only the chosen MODEL.DAT is kept,
// in the browser's local storage.
(function () {
  "use strict";

  const COLUMNS = 80;
  const SCROLLBACK = 100000; // lines: every table of a long session
  const MODEL_KEY = "planner.model"; // local storage: the chosen MODEL.DAT
  const MODEL_BYTES = 65536; // kept of a chosen file; the program reads one line
  const SHOWN_TABLES = 5; // the latest and up to four earlier ones
  const RETIREMENT_AGE = 61; // the first year without savings
  const TABLE_HEADER = "year age   savngs";
  const ROW = /^ *(-?\d+) +(-?\d+) +(-?\d+) /;

  const $ = (id) => document.getElementById(id);

  // ---- The answers, taken from the input as the program takes them ------
  // Only for the chart's legend: the chart's numbers come from the rows.

  const QUESTIONS = [
    { name: "year", suggested: 1987, limit: 1987, keepszero: true },
    { name: "age", suggested: 31, limit: 55, keepszero: true },
    { name: "savings", suggested: 14000, limit: 1000000 },
    { name: "yearly savings", suggested: 3800, limit: 15000 },
    { name: "interest %", suggested: 12, limit: 20 },
    { name: "inflation %", suggested: 6, limit: 15 },
    { name: "lunch", suggested: 3.25, limit: 20 },
    { name: "house K", suggested: 90, limit: 400 },
    { name: "rent", suggested: null, limit: 2000 }, // suggested: house × 1000 / 120
    { name: "car K", suggested: 10, limit: 60 },
  ];
  const LONGEST_ANSWER = 32;
  const WHITE = " \t\n\r\v\f";

  // The longest start of `text` at `at` (at most 32 characters) that forms or
  // begins a number: sign, digits with one point, an exponent after a digit.
  function numberat(text, at) {
    let state = "start";
    let end = at;
    while (end < text.length && end - at < LONGEST_ANSWER) {
      const c = text[end];
      const digit = c >= "0" && c <= "9";
      let next = null;
      if (state === "start" && (c === "+" || c === "-")) next = "sign";
      else if ((state === "start" || state === "sign") && c === ".") next = "point";
      else if (["start", "sign", "point"].includes(state) && digit) {
        next = state === "point" ? "fraction" : "whole";
      } else if (state === "whole" && c === ".") next = "fraction";
      else if ((state === "whole" || state === "fraction") && (c === "e" || c === "E")) {
        next = "exponent";
      } else if ((state === "whole" || state === "fraction") && digit) next = state;
      else if (state === "exponent" && (c === "+" || c === "-")) next = "exponentsign";
      else if (["exponent", "exponentsign", "exponentdigits"].includes(state) && digit) {
        next = "exponentdigits";
      }
      if (next === null) break;
      state = next;
      end++;
    }
    return end;
  }

  // The answers of every complete cycle in `input`: ten values each.
  function answersof(input) {
    const cycles = [];
    let at = 0;
    for (;;) {
      const values = [];
      for (const question of QUESTIONS) {
        while (at < input.length && WHITE.includes(input[at])) at++;
        if (at >= input.length) return cycles;
        let value = question.suggested;
        if (question.suggested === null) value = Math.trunc((values[7] * 1000) / 120);
        const end = numberat(input, at);
        if (end === at) {
          const line = input.indexOf("\n", at); // unreadable: the rest of the line goes
          at = line < 0 ? input.length : line + 1;
        } else {
          const read = parseFloat(input.slice(at, end)) || 0;
          at = end;
          if (!(question.keepszero && read === 0)) value = read;
        }
        if (value > question.limit || (question.name === "year" && value < 1968)) {
          value = question.limit;
        }
        values.push(value);
      }
      cycles.push(values);
    }
  }

  // ---- The tables, read from the rows as printed --------------------------

  class TableReader {
    constructor(ontable) {
      this.ontable = ontable;
      this.pending = "";
      this.current = null;
    }

    add(text) {
      this.pending += text;
      let end;
      while ((end = this.pending.indexOf("\n")) >= 0) {
        this.line(this.pending.slice(0, end));
        this.pending = this.pending.slice(end + 1);
      }
    }

    line(text) {
      if (text.startsWith(TABLE_HEADER)) {
        this.current = [];
        return;
      }
      if (this.current === null) return;
      const row = ROW.exec(text);
      if (row) {
        this.current.push({ year: +row[1], age: +row[2], savings: +row[3] });
        return;
      }
      const rows = this.current;
      this.current = null;
      this.ontable(rows);
    }
  }

  // ---- The chart -----------------------------------------------------------

  const money = (value) =>
    (value < 0 ? "-$" : "$") + Math.abs(Math.round(value)).toLocaleString("en-US");
  const compact = (value) => {
    const size = Math.abs(value);
    if (size >= 1e6) return (value / 1e6).toFixed(size >= 1e7 ? 0 : 1) + "M";
    if (size >= 1e3) return (value / 1e3).toFixed(0) + "k";
    return String(value);
  };
  const shortnumber = (value) => String(Math.round(value * 100) / 100);

  // The first row whose savings are below zero, if any.
  const brokerow = (table) => table.rows.find((row) => row.savings < 0);

  // Each table's name: the answers in which the shown tables differ.
  function labels(tables) {
    const differing = QUESTIONS.map((question, i) => i).filter((i) =>
      tables.some((table) => table.answers && table.answers[i] !== tables[0].answers?.[i]),
    );
    return tables.map((table) => {
      const parts = table.answers
        ? differing.map((i) => QUESTIONS[i].name + " " + shortnumber(table.answers[i]))
        : [];
      return "table " + table.number + (parts.length ? ": " + parts.join(", ") : "");
    });
  }

  const PALETTE = ["#9aa5b8", "#c59b6d", "#7fae8e", "#b58bb8"];
  const LATEST = "#1f5fbf";

  function drawchart() {
    const tables = session.tables.slice(-SHOWN_TABLES);
    const area = $("chart");
    if (session.plot) {
      session.plot.destroy();
      session.plot = null;
    }
    area.textContent = "";
    if (tables.length === 0) {
      area.innerHTML = '<p class="empty">The chart appears after the first table.</p>';
      summarize();
      return;
    }
    const ages = [...new Set(tables.flatMap((t) => t.rows.map((r) => r.age)))].sort(
      (a, b) => a - b,
    );
    const columns = tables.map((table) => {
      const byage = new Map(table.rows.map((row) => [row.age, row.savings]));
      return ages.map((age) => (byage.has(age) ? byage.get(age) : null));
    });
    const names = labels(tables);
    const latest = tables.length - 1;
    const series = [{ label: "age" }].concat(
      tables.map((table, i) => ({
        label: names[i],
        stroke: i === latest ? LATEST : PALETTE[i % PALETTE.length],
        width: i === latest ? 3 : 1.5,
        points: { show: false },
      })),
    );
    const marks = (u) => {
      const ctx = u.ctx;
      const top = u.bbox.top;
      const bottom = u.bbox.top + u.bbox.height;
      ctx.save();
      ctx.font = `${12 * devicePixelRatio}px system-ui, sans-serif`;
      const x = u.valToPos(RETIREMENT_AGE - 0.5, "x", true);
      if (x >= u.bbox.left && x <= u.bbox.left + u.bbox.width) {
        ctx.strokeStyle = "#8a8f99";
        ctx.setLineDash([5 * devicePixelRatio, 4 * devicePixelRatio]);
        ctx.beginPath();
        ctx.moveTo(x, top);
        ctx.lineTo(x, bottom);
        ctx.stroke();
        ctx.setLineDash([]);
        ctx.fillStyle = "#5b606b";
        ctx.fillText(
          "retirement at " + RETIREMENT_AGE,
          x + 4 * devicePixelRatio,
          top + 14 * devicePixelRatio,
        );
      }
      tables.forEach((table, i) => {
        const broke = brokerow(table);
        if (!broke) return;
        const bx = u.valToPos(broke.age, "x", true);
        const by = u.valToPos(broke.savings, "y", true);
        ctx.fillStyle = i === latest ? "#c0392b" : "#d98b80";
        ctx.beginPath();
        ctx.arc(bx, by, (i === latest ? 5 : 3.5) * devicePixelRatio, 0, 2 * Math.PI);
        ctx.fill();
        if (i === latest) {
          ctx.fillText(
            "money runs out in " + broke.year,
            bx + 8 * devicePixelRatio,
            by - 8 * devicePixelRatio,
          );
        }
      });
      ctx.restore();
    };
    const width = Math.max(300, area.clientWidth || 480);
    session.plot = new uPlot(
      {
        width,
        height: 320,
        scales: { x: { time: false } },
        axes: [
          { label: "age" },
          { label: "total savings", size: 64, values: (u, ticks) => ticks.map(compact) },
        ],
        series,
        legend: { live: false }, // names only: the table has the numbers
        hooks: { draw: [marks] },
      },
      [ages].concat(columns),
      area,
    );
    summarize();
  }

  // The chart in words, for every table of the session.
  function summarize() {
    const summary = $("chart-summary");
    summary.textContent = "";
    const names = labels(session.tables);
    session.tables.forEach((table, i) => {
      const last = table.rows[table.rows.length - 1];
      const broke = brokerow(table);
      const p = document.createElement("p");
      p.textContent =
        names[i].replace(/^t/, "T") +
        (last ? ": savings at age " + last.age + ": " + money(last.savings) + "." : ": no rows.") +
        (broke ? " The money runs out at age " + broke.age + ", in " + broke.year + "." : "");
      summary.appendChild(p);
    });
  }

  // ---- The program ------------------------------------------------------

  const END = "end"; // in the input queue: Ctrl-D at the start of a line
  const TEXT = new TextDecoder("latin1"); // the program's bytes as text

  const session = {
    terminal: null,
    run: null, // the running program, or the one that has ended
    tables: [],
    plot: null,
    wasm: null, // the program, compiled anew for every run
    model: null, // the chosen MODEL.DAT: its name and bytes
  };

  function storedmodel() {
    try {
      const stored = JSON.parse(localStorage.getItem(MODEL_KEY) || "null");
      if (!stored) return null;
      const bytes = Uint8Array.from(atob(stored.data), (c) => c.charCodeAt(0));
      return { name: stored.name, bytes };
    } catch (ignored) {
      return null;
    }
  }

  function showmodel() {
    const model = session.model;
    $("model-status").textContent = model
      ? "MODEL.DAT: " + model.name + " (" + model.bytes.length + " bytes)"
      : "no MODEL.DAT";
    $("forget").disabled = !model;
  }

  function setstate(text) {
    $("state").textContent = text;
  }

  // Hands the program what it waits for, when there is something.
  function deliver(run) {
    if (!run.waiting || run.queue.length === 0) return;
    const { size, resolve } = run.waiting;
    run.waiting = null;
    const head = run.queue[0];
    if (head === END) {
      run.queue.shift();
      resolve(new Uint8Array(0));
      return;
    }
    const chunk = head.subarray(0, size);
    if (chunk.length < head.length) run.queue[0] = head.subarray(size);
    else run.queue.shift();
    run.input += TEXT.decode(chunk);
    resolve(chunk);
  }

  function ended(run, how) {
    if (!run.alive) return;
    run.alive = false;
    run.master.dispose();
    const term = session.terminal;
    term.write("\r\n\x1b[2m[" + how + " Press Enter to start again.]\x1b[0m\r\n");
    setstate("The planner has ended: " + how + " Press Enter or “Start again” for a new session.");
    $("restart").classList.add("invite");
  }

  function start() {
    if (session.run) {
      session.run.alive = false;
      session.run.master.dispose();
    }
    const term = session.terminal;
    term.reset();
    session.tables = [];
    drawchart();
    $("restart").classList.remove("invite");
    const { master, slave } = openpty();
    term.loadAddon(master);
    const run = {
      alive: true,
      master,
      output: [], // every byte the program wrote, as it wrote it
      input: "", // every byte it was given
      queue: [],
      waiting: null,
    };
    session.run = run;
    const reader = new TableReader((rows) => {
      const number = session.tables.length + 1;
      const answers = answersof(run.input)[number - 1] || null;
      session.tables.push({ number, rows, answers });
      drawchart();
    });
    slave.onReadable(() => {
      const data = slave.read();
      run.queue.push(data.length === 0 ? END : Uint8Array.from(data));
      deliver(run);
    });
    slave.onSignal((signal) => {
      if (signal === "SIGINT" || signal === "SIGQUIT") ended(run, "interrupted.");
    });
    const host = {
      read(size) {
        return new Promise((resolve) => {
          if (!run.alive) return; // an ended program waits for ever
          run.waiting = { size, resolve };
          deliver(run);
        });
      },
      write(bytes) {
        if (run.alive) {
          run.output.push(bytes);
          slave.write(Array.from(bytes));
          reader.add(TEXT.decode(bytes));
        }
        return "";
      },
      isterminal: () => true,
      error(line) {
        if (run.alive) slave.write(line + "\n");
      },
    };
    const model = session.model;
    setstate(
      "Running" + (model ? " with " + model.name + " as MODEL.DAT." : " without MODEL.DAT."),
    );
    const module = {
      host,
      wasmBinary: session.wasm,
      preRun: [
        () => {
          if (model) module.FS.writeFile("MODEL.DAT", model.bytes);
        },
      ],
      onExit: (status) => ended(run, status === 0 ? "the input has ended." : "it failed."),
      print: () => {},
      printErr: (text) => console.warn(text),
    };
    createPlanner(module);
    term.focus();
  }

  function save() {
    const run = session.run;
    const blob = new Blob(run ? run.output : [], { type: "text/plain" });
    const link = document.createElement("a");
    link.href = URL.createObjectURL(blob);
    link.download = "planner-session.txt";
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 1000);
  }

  async function choosemodel(event) {
    const file = event.target.files[0];
    if (!file) return;
    const bytes = new Uint8Array(await file.slice(0, MODEL_BYTES).arrayBuffer());
    let text = "";
    bytes.forEach((b) => (text += String.fromCharCode(b)));
    session.model = { name: file.name, bytes };
    event.target.value = "";
    showmodel();
    start();
    try {
      localStorage.setItem(MODEL_KEY, JSON.stringify({ name: file.name, data: btoa(text) }));
    } catch (ignored) {
      setstate("The browser would not keep MODEL.DAT: it is used until the page is closed.");
    }
  }

  function forgetmodel() {
    session.model = null;
    try {
      localStorage.removeItem(MODEL_KEY);
    } catch (ignored) {}
    showmodel();
    start();
  }

  // The terminal as high as the window lets it be, 80 columns wide.
  function fitrows() {
    const term = session.terminal;
    const screen = term.element && term.element.querySelector(".xterm-screen");
    if (!screen) return;
    const cell = screen.getBoundingClientRect().height / term.rows;
    const room = $("terminal").clientHeight - 12;
    const rows = Math.max(12, Math.floor(room / cell));
    if (cell > 0 && rows !== term.rows) term.resize(COLUMNS, rows);
  }

  // The program's exit unwinds through the browser's event loop as an
  // exception of Emscripten's, ExitStatus; it is the end, not an error.
  function quietexit(event) {
    const error = event.error || event.reason;
    if (error && error.name === "ExitStatus") event.preventDefault();
  }

  // The program's wasm, held in the page as base64: decoded by the browser
  // where it can, else by atob and a plain loop, many times quicker than a
  // mapping function called for every byte.
  function frombase64(text) {
    if (Uint8Array.fromBase64) return Uint8Array.fromBase64(text);
    const binary = atob(text);
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }

  function main() {
    window.addEventListener("error", quietexit);
    window.addEventListener("unhandledrejection", quietexit);
    const term = new Terminal({
      cols: COLUMNS,
      rows: 30,
      scrollback: SCROLLBACK,
      convertEol: false,
      fontFamily: '"DejaVu Sans Mono", "Cascadia Mono", Menlo, Consolas, monospace',
      fontSize: 14,
      theme: { background: "#10131a", foreground: "#e6e6e6", cursor: "#f0c674" },
    });
    session.terminal = term;
    session.wasm = frombase64($("planner-wasm").textContent);
    term.open($("terminal"));
    fitrows();
    window.addEventListener("resize", () => {
      fitrows();
      drawchart();
    });
    term.onData((data) => {
      if (session.run && !session.run.alive && data.includes("\r")) start();
    });
    $("model").addEventListener("change", choosemodel);
    $("forget").addEventListener("click", forgetmodel);
    $("save").addEventListener("click", save);
    $("restart").addEventListener("click", start);
    session.model = storedmodel();
    showmodel();
    start();
  }

  // For the page's tests: what the program has written so far.
  window.plannerPage = {
    output: () => (session.run ? session.run.output.slice() : []),
    tables: () =>
      session.tables.map((t) => ({ number: t.number, rows: t.rows.length, answers: t.answers })),
    series: () => (session.plot ? session.plot.series.length - 1 : 0),
  };

  main();
})();
