// The page's runs under node, without a browser: the program the page runs
// (planner_web_node, the page's wasm built for node), given whole sessions
// and answers files through the page's own session and run (web/run/),
// with nothing of a page. What the page would save and show must be what
// the program prints, and what it says of a line what the program makes of
// it.
//
//   node run_test.js BUILD TRANSCRIPTS
//
// BUILD is the wasm32 build folder (planner_web_node.js, .wasm and
// page_constants.js), TRANSCRIPTS the folder of the transcript cases.
"use strict";
const assert = require("node:assert");
const { execFileSync } = require("node:child_process");
const fs = require("node:fs");
const path = require("node:path");
const { before, describe, test } = require("node:test");
const { pathToFileURL } = require("node:url");
const { assertSame, rowsOf } = require(path.join(__dirname, "saved_session.js"));

const [build, transcripts] = process.argv.slice(2);
if (!build || !transcripts) {
  console.error("usage: node run_test.js BUILD TRANSCRIPTS");
  process.exit(2);
}
const transcript = (name) => fs.readFileSync(path.join(transcripts, name));
const CYCLE = transcript("suggested_with_model.in").toString();
const load = (file) => import(pathToFileURL(path.join(__dirname, "../../web", file)).href);

let modules;
let constants;
let wasm;
const createPlanner = require(path.resolve(build, "planner_web_node.js"));

before(async () => {
  const [session, program, said, output] = await Promise.all(
    ["run/session.js", "program/program.js", "run/constants.js", "run/output.js"].map(load),
  );
  modules = { ...session, ...program, ...said, ...output };
  constants = modules.programConstants(
    JSON.parse(execFileSync(process.execPath, [path.resolve(build, "page_constants.js")])),
  );
  wasm = await WebAssembly.compile(fs.readFileSync(path.resolve(build, "planner_web_node.wasm")));
});

// Local storage, as a page has it.
class Storage {
  constructor() {
    this.items = new Map();
  }
  getItem(key) {
    return this.items.has(key) ? this.items.get(key) : null;
  }
  setItem(key, value) {
    this.items.set(key, String(value));
  }
  removeItem(key) {
    this.items.delete(key);
  }
}

// A session, with local storage of its own unless given one.
function session(storage = new Storage()) {
  return new modules.Session({
    program: (host) => new modules.Program({ createPlanner, wasm, constants, host }),
    constants,
    storage,
  });
}

// A file of `bytes` named `name`, as a person chooses one.
function file(name, bytes) {
  const blob = new Blob([bytes]);
  Object.defineProperty(blob, "name", { value: name });
  return blob;
}

// Starts a run of `of` and gathers its events; `ended` is settled at its end.
function started(of, { file: answers = null } = {}) {
  const run = of.start({ file: answers, ready: () => true, shownLines: () => 0 });
  const events = [];
  for (const name of ["waiting", "busy", "line", "answered", "made", "model", "changed"]) {
    run.on(name, (...values) => events.push([name, ...values]));
  }
  run.ended = new Promise((resolve) => run.on("ended", resolve));
  run.events = events;
  return run;
}

// Until `run`'s program waits for the answer to the question `prompt`.
async function waitingFor(run, prompt) {
  for (let i = 0; i < 500; i++) {
    const last = run.events.filter(([name]) => name === "waiting").pop();
    if (last && last[1] && last[1].prompt === prompt && run.waiting) return last[1];
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
  throw new Error("the program never asked " + prompt);
}

const saved = (run) =>
  Buffer.concat(modules.saved(run.program.output()).map((part) => Buffer.from(part)));

describe("answers files through the page's run", () => {
  test("every transcript case saves what planner prints, and keeps its tables", async () => {
    const cases = fs.readdirSync(transcripts).filter((name) => name.endsWith(".in"));
    assert.ok(cases.length > 0);
    for (const name of cases) {
      const base = name.slice(0, -3);
      const storage = new Storage();
      const of = session(storage);
      const model = path.join(transcripts, base + ".model");
      if (fs.existsSync(model)) of.modelFile.choose(file("MODEL.DAT", fs.readFileSync(model)));
      const run = started(of, { file: file(name, transcript(name)) });
      assert.strictEqual(await run.ended, "the input has ended", name);
      const out = transcript(base + ".out");
      assertSame(saved(run), out, name);
      // The tables the program keeps are its printed ones, row for row.
      const rows = rowsOf(out);
      const { first, last } = run.tables.span();
      assert.strictEqual(last, rows.length, name);
      assert.strictEqual(first, 1, name);
      rows.forEach((printed, i) => {
        const table = run.tables.get(i + 1);
        assert.strictEqual(table.rows, printed.length, `${name}: table ${i + 1}`);
        // Cells as printed; two values may run together on a line.
        printed.forEach((row, r) => assert.strictEqual(table.row(r).texts.join(""), row.join("")));
      });
    }
  });

  test("a file of many plans keeps the latest tables that fit, and its CSV holds them", async () => {
    const plans = 20000;
    const run = started(session(), { file: file("plans.txt", CYCLE.repeat(plans)) });
    await run.ended;
    const { first, last } = run.tables.span();
    assert.strictEqual(last, plans);
    assert.ok(first > 1 && first < plans, `${first} to ${last}`);
    assert.ok(run.tables.get(first - 1) === null, "a table the program let go");
    const records = run.tables.csv(false).join("").split("\r\n").slice(1, -1);
    const numbers = new Set(records.map((record) => Number(record.split(",")[0])));
    assert.strictEqual(Math.min(...numbers), first);
    assert.strictEqual(Math.max(...numbers), last);
    assert.strictEqual(records.length, 41 * (last - first + 1));
    // The views were told of every table, a moment at a time.
    const told = run.events.filter(([name]) => name === "changed").flatMap(([, fresh]) => fresh);
    assert.strictEqual(told.length, plans);
    assert.strictEqual(run.known, plans);
  });
});

describe("a session typed through the page's run", () => {
  test("each question is told, each line's answers, and each table as it is made", async () => {
    const of = session();
    const run = started(of);
    const first = await waitingFor(run, "Starting year (1987) :");
    assert.strictEqual(first.suggestion, "1987");
    // The program's word on MODEL.DAT, before its first question.
    const model = run.events.find(([name]) => name === "model");
    assert.strictEqual(model[1].opened, false);
    // A line of digit groups is said before it goes, and goes as it stands.
    run.type("1987 31 14 000\r");
    await waitingFor(run, "What interest do your savings earn? ( 12)% :");
    const answered = run.events.filter(([name]) => name === "answered").map(([, a]) => a.text);
    assert.deepStrictEqual(answered, ["1987", "31", "14", "000"]);
    const checked = run.check("12 6 3.25 90 750 10");
    assert.deepStrictEqual(checked, { problems: [], ends: false, fixed: null });
    run.type("12 6 3.25 90 750 10\r");
    await waitingFor(run, "Starting year (1987) :");
    const made = run.events.filter(([name]) => name === "made").flatMap(([, numbers]) => numbers);
    assert.deepStrictEqual(made, [1]);
    const table = run.tables.get(1);
    assert.strictEqual(table.rows, 41);
    assert.strictEqual(table.answers[2], 14);
    assert.strictEqual(table.answers[3], 0);
    // Before a line goes, what the program would make of it.
    const problems = run.check("1987 31 14 000");
    assert.deepStrictEqual(problems.fixed, "1987 31 14000");
    assert.match(problems.problems[0], /^'14 000' would not be read as one number: savings/);
    // Ctrl-D at the start of a line ends the input.
    run.type("\x04");
    assert.strictEqual(await run.ended, "the input has ended");
    assert.ok(!run.alive);
    // What is kept lasts the program's end.
    assert.strictEqual(run.tables.get(1).rows, 41);
  });

  test("what a person typed and has not sent is at stake, and what the run made", async () => {
    const of = session();
    assert.strictEqual(of.atStake({ field: "", terminal: "" }), null);
    const run = started(of);
    await waitingFor(run, "Starting year (1987) :");
    run.type("5");
    assert.strictEqual(run.held(), "5");
    assert.deepStrictEqual(of.atStake({ field: " ", terminal: run.held() }), {
      sentence: "The terminal holds '5', a line begun and not sent.",
      made: false,
    });
    run.type("\x15" + CYCLE.trim() + "\r");
    await waitingFor(run, "Starting year (1987) :");
    assert.deepStrictEqual(of.atStake({ field: "1990", terminal: "" }), {
      sentence:
        "This session holds 1 table and the answers you gave. The answer field holds '1990', not sent.",
      made: true,
    });
    run.stop();
  });
});

describe("MODEL.DAT through the page's runs", () => {
  test("what the program read is kept, for every start, and another tab's word taken on", async () => {
    const storage = new Storage();
    const of = session(storage);
    of.modelFile.choose(file("MODEL.DAT", transcript("suggested_with_model.model")));
    for (let start = 0; start < 2; start++) {
      const run = started(of, { file: file("answers.txt", CYCLE) });
      await run.ended;
      assertSame(saved(run), transcript("suggested_with_model.out"), "start " + start);
      assert.match(of.modelFile.words(), /The program read all of it: the page keeps those bytes/);
    }
    const stored = JSON.parse(storage.getItem("planner.model"));
    assert.strictEqual(stored.version, 2);
    // Another tab forgets it: the next run has none, and writes nothing back.
    assert.strictEqual(of.modelFile.storageChanged("planner.model", null), "forgot");
    storage.removeItem("planner.model");
    const run = started(of, { file: file("answers.txt", CYCLE) });
    await run.ended;
    assert.match(saved(run).toString("latin1"), /MODEL\.DAT load failed/);
    assert.strictEqual(storage.getItem("planner.model"), null);
  });
});
