// The page's pure parts (web/page_core.js) under node, without a browser:
// the input filter and the output reader, fed chosen, random and hostile
// text, and the reader checked against the program's own output for random
// dialogues.
//
//   node page_core_test.js PLANNER_JS
//
// PLANNER_JS is the program for node (planner.js of the wasm build). The
// random cases come from a seed, printed; PLANNER_SEED repeats a run.
"use strict";
/* eslint no-control-regex: "off" -- controls in the text are what these tests are about */
const assert = require("node:assert");
const { execFileSync } = require("node:child_process");
const fs = require("node:fs");
const path = require("node:path");
const { describe, test } = require("node:test");
const core = require(path.join(__dirname, "../../web/page_core.js"));

// Every suggestion typed back, from the one file that holds them.
const SUGGESTED = fs.readFileSync(
  path.join(__dirname, "../transcripts/suggested_with_model.in"),
  "latin1",
);
const SUGGESTED_LINE = SUGGESTED.trim();

const planner = process.argv[2];
if (!planner) {
  console.error("usage: node page_core_test.js PLANNER_JS");
  process.exit(2);
}
const seed = Number(process.env.PLANNER_SEED || Date.now() % 100000);
console.log(`seed ${seed} (PLANNER_SEED=${seed} repeats this run)`);

// A small generator of its own, so that a seed gives the same cases anywhere.
function generator(start) {
  let state = start >>> 0 || 1;
  const next = () => {
    state ^= state << 13;
    state ^= state >>> 17;
    state ^= state << 5;
    return (state >>> 0) / 4294967296;
  };
  return {
    below: (n) => Math.floor(next() * n),
    pick: (list) => list[Math.floor(next() * list.length)],
    chance: (p) => next() < p,
  };
}

const utf8 = (text) => Buffer.byteLength(text, "utf8");
const PROMPT = "Starting year (1987) :";
// Code points that must never reach the line discipline.
const FORBIDDEN = /[\x00-\x02\x05-\x08\x0b\x0c\x0e-\x14\x16\x18-\x1b\x1d-\x1f\x80-\x9f]/u;

// ---- The input filter ----------------------------------------------------

describe("the input filter", () => {
  const cases = [
    ["an answer and Enter", "1987\r", "1987\r"],
    ["a pasted file: line feeds and tabs", "1987\t31\n14000\n", "1987\t31\n14000\n"],
    ["the controls a console uses", "\x03\x04\x15\x17\x1c\x7f", "\x03\x04\x15\x17\x1c\x7f"],
    ["Ctrl-H is Backspace", "12\b", "12\x7f"],
    ["arrow keys", "\x1b[A\x1b[1;5D\x1bOA", ""],
    ["function keys and Alt", "\x1bOP\x1b[15~\x1bx", ""],
    ["a colour", "\x1b[31mred\x1b[0m", "red"],
    ["clear the screen, 8-bit", "\u009b2Jtext", "text"],
    ["a hyperlink", "\x1b]8;;https://example.com/\x07link\x1b]8;;\x1b\\", "link"],
    ["an 8-bit string", "\u0090q$x\u009cafter", "after"],
    ["a string not ended", "before\x1b]0;a title", "before"],
    ["queries and their replies", "\x1b[6n\x1b[c\x1b[?1;2c\x1b[12;40R", ""],
    ["other C0 controls", "a\x00b\x01c\x13d\x11e\x1af\x16g\x0bh\x0ci", "abcdefghi"],
    ["C1 controls", "a\u0085b\u0084c\u0080d", "abcd"],
    ["an escape before a character of two halves", "\x1b😀x", "x"],
    ["a lone escape", "a\x1b", "a"],
    ["text beyond ASCII", "é€ 😀", "é€ 😀"],
    // Two lone halves of a character are no text, and a string taken out
    // from between them does not join them into one.
    ["lone halves of characters", "a\udbbb\u0090x\u009c\ude7cb\ud800", "ab"],
  ];
  for (const [name, input, output] of cases) {
    test(name, () => {
      assert.deepStrictEqual(new core.InputFilter().filter(input), { text: output, cut: false });
    });
  }

  test("a line is cut at 4,095 bytes; its end, Backspace, Ctrl-U and Ctrl-W make room", () => {
    const filter = new core.InputFilter();
    assert.deepStrictEqual(filter.filter("1".repeat(5000)), { text: "1".repeat(4095), cut: true });
    assert.deepStrictEqual(filter.filter("2\r3"), { text: "\r3", cut: true });
    assert.deepStrictEqual(filter.filter("4".repeat(4094)), { text: "4".repeat(4094), cut: false });
    assert.deepStrictEqual(filter.filter("5\x7f6"), { text: "\x7f6", cut: true });
    assert.deepStrictEqual(filter.filter("\x156"), { text: "\x156", cut: false });
    filter.filter("\r" + "7".repeat(4090) + " word");
    assert.deepStrictEqual(filter.filter("\x17abcdef"), { text: "\x17abcd", cut: true });
    // Bytes, not characters: é is two.
    const wide = new core.InputFilter().filter("\r" + "é".repeat(3000));
    assert.strictEqual(utf8(wide.text), 1 + 4094);
    assert.ok(wide.cut);
  });

  test("random and hostile text: nothing forbidden passes, nothing else is lost", () => {
    const random = generator(seed);
    const pieces = [
      "\x1b",
      "[",
      "]",
      "\u009b",
      "\u009d",
      "\u0090",
      "\u009c",
      "\x07",
      "\\",
      "O",
      "8;;",
      "31m",
      "2J",
      "\r",
      "\n",
      "\t",
      "\x7f",
      "\b",
      "\x03",
      "\x04",
      "\x15",
      "\x17",
      " ",
      "1987",
      "é",
      "😀",
      "x".repeat(1500),
    ];
    for (let round = 0; round < 3000; round++) {
      let input = "";
      const length = random.below(40);
      for (let i = 0; i < length; i++) {
        input += random.chance(0.3)
          ? String.fromCodePoint(random.pick([random.below(0xa0), random.below(0x11000)]))
          : random.pick(pieces);
      }
      const filter = new core.InputFilter();
      const { text, cut } = filter.filter(input);
      assert.ok(!FORBIDDEN.test(text), `forbidden in ${JSON.stringify(text)}`);
      // What passes is what was there, in order (Ctrl-H given as Backspace).
      const there = [...input.replace(/\x08/g, "\x7f")];
      let at = 0;
      for (const c of text) {
        while (at < there.length && there[at] !== c) at++;
        if (at >= there.length)
          assert.fail(`${JSON.stringify(text)} is not in ${JSON.stringify(input)}`);
        at++;
      }
      // No line holds more than 4,095 bytes as the line discipline sees it.
      const line = [];
      let bytes = 0;
      for (const c of text) {
        if ("\r\n\x03\x04\x15\x1c".includes(c)) {
          line.length = 0;
          bytes = 0;
        } else if (c === "\x7f") {
          if (line.length > 0) bytes -= utf8(line.pop());
        } else if (c !== "\x17") {
          line.push(c);
          bytes += utf8(c);
        }
        assert.ok(bytes <= core.LINE_MAX || text.includes("\x17"), "a line too long");
      }
      // Without any escape sequence, control or lone half of a character to
      // drop and no long line, the text passes whole.
      if (!/[\x00-\x1f\x7f-\x9f]|\p{Cs}/u.test(input) && !cut) assert.strictEqual(text, input);
      // Filtered once, it passes a second filter unchanged.
      assert.deepStrictEqual(new core.InputFilter().filter(text), { text, cut: false });
    }
  });
});

test("the program's output is shown, never obeyed: controls become visible", () => {
  let all = "";
  for (let code = 0; code < 0xa0; code++) all += String.fromCharCode(code);
  const shown = core.printable(all);
  assert.ok(!/[\x00-\x08\x0b-\x1f\x7f-\x9f]/.test(shown));
  assert.ok(shown.includes("^[") && shown.includes("^?") && shown.includes("\t\n"));
  assert.strictEqual(core.printable("1988 32   19936\n"), "1988 32   19936\n");
});

// ---- Reading the program's output ----------------------------------------

// What the program prints for `answers`.
function prints(answers) {
  return execFileSync(process.execPath, [planner], { input: answers, maxBuffer: 1 << 28 }).toString(
    "latin1",
  );
}

// Reads `output` in pieces of random sizes; returns the tables and the log.
function read(output, random) {
  const tables = [];
  const log = [];
  const reader = new core.SessionReader({
    table: (table) => tables.push(table),
    log: (kind, text) => log.push([kind, text]),
  });
  for (let at = 0; at < output.length;) {
    const size = random ? 1 + random.below(random.chance(0.5) ? 8 : 5000) : output.length;
    reader.output(output.slice(at, at + size));
    at += size;
  }
  reader.end();
  return { tables, log, reader };
}

// The same, seen plainly: the lines after each "year age" line up to a
// blank line, with the lines "label = value" before it and the lines after it
// up to the next prompt.
function plainly(output) {
  const lines = output.split("\n");
  const tables = [];
  lines.forEach((line, i) => {
    if (!line.startsWith("year age ")) return;
    let end = i + 1;
    while (end < lines.length && lines[end].trim() !== "") end++;
    const summary = lines
      .slice(Math.max(0, i - 8), i)
      .filter((l) => / = /.test(l))
      .map((l) => l.trim().replace(/ +/g, " "));
    const verdict = [];
    for (let v = end; v < lines.length && !lines[v].includes(" :"); v++) {
      if (lines[v].trim() !== "") verdict.push(lines[v].trim());
    }
    tables.push({
      rows: lines.slice(i + 1, end).map((l) => l.trim().split(/ +/)),
      summary,
      verdict,
    });
  });
  return tables;
}

function randomanswer(random) {
  return random.pick([
    () => random.pick(["1987", "31", "14000", "3800", "12", "6", "3.25", "90", "750", "10"]),
    () => String(random.below(100)),
    () => String(random.below(2000000) - 100000),
    () => (random.below(4000) / 100).toFixed(random.below(3)),
    () => random.pick(["0", "-0", "1e5", "-7", "2e-3", "99999999", "1e39", "-1e39", "+.5"]),
    () => random.pick(["abc", "1.2.3", "7e", "$100", "14,000", "."]),
    () => String(random.below(250) - 180), // ages before birth: long tables
  ])();
}

describe("the output reader", () => {
  test("random dialogues: the reader finds what the program printed, in pieces of any size", () => {
    const random = generator(seed + 1);
    let tablecount = 0;
    for (let dialogue = 0; dialogue < 24; dialogue++) {
      let answers = "";
      const cycles = 1 + random.below(4);
      for (let cycle = 0; cycle < cycles; cycle++) {
        const values = Array.from({ length: 10 }, () => randomanswer(random));
        // Sometimes one answer a line, sometimes several.
        answers += values.join(random.chance(0.5) ? " " : "\n") + "\n";
      }
      if (random.chance(0.3)) answers = answers.slice(0, random.below(answers.length));
      const output = prints(answers);
      // The program prints no control but the line end, whatever it is given.
      assert.ok(!/[\x00-\x09\x0b-\x1f\x7f-\x9f]/.test(output), "a control in the output");
      const expected = plainly(output);
      const whole = read(output);
      const pieces = read(output, random);
      assert.strictEqual(whole.tables.length, expected.length, answers);
      whole.tables.forEach((table, i) => {
        const plain = expected[i];
        assert.strictEqual(table.number, i + 1);
        assert.strictEqual(table.rows, plain.rows.length);
        assert.deepStrictEqual(table.kept, plain.rows.slice(0, core.ROWS_KEPT));
        assert.strictEqual(table.glued, plain.rows.filter((row) => row.length === 11).length);
        assert.deepStrictEqual(
          table.summary.map((s) => s.label + " = " + s.value),
          plain.summary,
        );
        assert.deepStrictEqual(table.verdict, plain.verdict);
        assert.ok(table.verdict.includes("Note that the simulation has derived your income."));
        assert.strictEqual(output.slice(table.at, table.at + 9), "year age ");
        // Drawn by age only when the ages, as printed, go up.
        const ages = plain.rows.map((row) => Number(row[1]));
        const up = ages.every(
          (age, at) => Number.isFinite(age) && (at === 0 || age > ages[at - 1]),
        );
        assert.strictEqual(table.points !== null, up);
        if (up) assert.deepStrictEqual(table.points.age, ages);
        for (const row of plain.rows) {
          const line = core.csvline(table.number, row).split(",");
          assert.strictEqual(line.length, 13);
          assert.strictEqual(line.slice(1).join(" ").replace(/ +/g, " ").trim(), row.join(" "));
        }
      });
      // In pieces the reader finds the same, to the last caption.
      const strip = ({ tables, log }) => ({
        tables: tables.map((t) => ({ ...t, points: null })),
        log,
      });
      assert.deepStrictEqual(strip(pieces), strip(whole));
      tablecount += expected.length;
    }
    console.log(`${tablecount} tables of random dialogues read`);
  });

  test("the worked example: captions, notices and the log", () => {
    const output = prints(SUGGESTED + "1990 56 5000\n");
    const { tables, log } = read(output);
    assert.strictEqual(tables.length, 1);
    assert.strictEqual(
      tables[0].caption,
      "Table 1: starting amount 14000.00; interest 12; inflation rate 6; first row 1988, age 32",
    );
    assert.deepStrictEqual(
      log.filter(([kind]) => kind !== "opening"),
      [
        ["table", "Table 1 is ready: 41 rows, 1988 to 2028."],
        ["verdict", "Note that the simulation has derived your income."],
        ["notice", "This model is not valid after 1987"],
        ["notice", "Please order the advanced version."],
        ["notice", "Years from 1968 to 1987 may be used"],
        ["notice", "This model is not valid for that value"],
        ["notice", "The value has been reset to 55"],
      ],
    );
    assert.match(log[0][1], /^SEE YOUR FUTURE!/);
    assert.match(log[0][1], /MODEL\.DAT load failed, using default internal model/);

    // A second table is named by what differs: what the program printed and
    // what was typed, which is only text to the page.
    const reader = new core.SessionReader({ table: (table) => tables.push(table) });
    tables.length = 0;
    const twice = prints(SUGGESTED + SUGGESTED.replace("1987 31 14000", "0 0 5000"));
    const first = twice.indexOf(PROMPT) + PROMPT.length;
    const second = twice.indexOf(PROMPT, twice.indexOf("year age")) + PROMPT.length;
    reader.output(twice.slice(0, first));
    assert.strictEqual(reader.waiting().label, PROMPT);
    reader.typed(SUGGESTED);
    reader.output(twice.slice(first, second));
    assert.deepStrictEqual(reader.waiting(), {
      label: PROMPT,
      key: "Starting year",
      suggestion: "1987",
      end: PROMPT.length,
    });
    reader.typed(SUGGESTED.replace("1987 31 14000", "0 0 5000"));
    reader.output(twice.slice(second));
    reader.end();
    assert.strictEqual(
      tables[1].caption,
      "Table 2, differs from table 1 in: starting amount 5000.00 (table 1: 14000.00); " +
        "Starting year typed 0 0 5000 3800 12 6 3.25 90 750 10 " +
        "(table 1: " +
        SUGGESTED_LINE +
        ")",
    );
    assert.deepStrictEqual(core.namesof(tables), [
      "table 1: starting amount 14000.00, Starting year typed " + SUGGESTED_LINE,
      "table 2: starting amount 5000.00, Starting year typed 0 0 5000 3800 12 6 3.25 90 750 10",
    ]);
  });

  test("hostile output: any bytes in any pieces, bounded, never a throw", () => {
    const random = generator(seed + 2);
    const header = "year age   savngs  ase      int  savngs  lnch hse car rent  nse  ary \n";
    const row = "1988 32   19936    5936    2136    3970  3.40  94 10  784  32530  48\n";
    for (let round = 0; round < 300; round++) {
      let text = "";
      while (text.length < 3000) {
        text += random.pick([
          () => header,
          () => row,
          () => "Starting year (1987) :",
          () => "x = 1\n",
          () => "\n",
          () => " :(",
          () => String.fromCharCode(random.below(256)).repeat(random.below(50)),
        ])();
      }
      const { reader } = read(text, random);
      assert.ok(reader.pending.length <= 65536);
    }
    // A table far longer than the program's: its count, a bounded part kept.
    const reader = new core.SessionReader({}, {});
    reader.output(header);
    for (let i = 0; i < 200; i++) reader.output(row.repeat(500));
    assert.strictEqual(reader.table.rows, 100000);
    assert.strictEqual(reader.table.kept.length, core.ROWS_KEPT);
    // A line of 10 MB without an end: the reader keeps a bounded part.
    const long = new core.SessionReader();
    for (let i = 0; i < 10; i++) long.output("9".repeat(1 << 20));
    assert.ok(long.pending.length <= 65536);
    long.output("\nStarting year (1987) :");
    assert.strictEqual(long.waiting().label, "Starting year (1987) :");
  });
});

// ---- First-year dollars and the CSV --------------------------

test("first-year dollars: the printed price that gives the index best", () => {
  const first = "1988 32 19936 5936 2136 3970 3.40 94 10 784 32530 48".split(" ");
  const later = "2028 72 4054283 273537 453689 0 31.09 861 96 7175 180152 0".split(" ");
  // The rent, with the most digits: 7175 / 784.
  const index = core.priceindex(first, later);
  assert.strictEqual(index.index, 7175 / 784);
  assert.ok(Math.abs(index.error - (0.5 / 784 + 0.5 / 7175)) < 1e-12);
  const real = core.realsavings(first, later);
  assert.ok(Math.abs(real.value - (4054283 * 784) / 7175) < 1e-6);
  // Rent and expenses printed as one: the lunch serves.
  const glued = "2028 72 4054283 273537 453689 0 31.09 861 96 71751801520 0".split(" ");
  assert.strictEqual(core.priceindex(first, glued).index, 31.09 / 3.4);
  // Every price zero: no index.
  const zero = "2028 72 4054283 273537 453689 0 0.00 0 0 0 180152 0".split(" ");
  assert.strictEqual(core.priceindex(first, zero), null);
  assert.strictEqual(core.realsavings(zero, later), null);
});

test("the CSV: the table's number and the twelve columns as printed", () => {
  const row = "1988 32 19936 5936 2136 3970 3.40 94 10 784 32530 48".split(" ");
  assert.strictEqual(
    core.csvline(3, row),
    "3,1988,32,19936,5936,2136,3970,3.40,94,10,784,32530,48",
  );
  const glued = "2002 46 17964090 3095167 2994012 113835 151.78 3036 455 151781082122 1706".split(
    " ",
  );
  assert.strictEqual(
    core.csvline(1, glued),
    "1,2002,46,17964090,3095167,2994012,113835,151.78,3036,455,151781082122,,1706",
  );
  assert.strictEqual(core.CSV_HEADER.split(",").length, 13);
});
