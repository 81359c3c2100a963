// The page's sessions in one browser engine, the same tests in each (see
// engines/index.js): the worked example typed in the terminal, the answer
// field a question at a time and a line at a time, an answers file, a chosen
// MODEL.DAT, Save, the CSV, the chart, print, the page's policy, and in every
// test no error in the engine's console. The page is opened straight from the
// disk; pdftotext and pdftoppm (poppler-utils) read what it prints.
//
//   node session_test.js ENGINE PAGE TRANSCRIPTS
//
// ENGINE is chromium, firefox or webkit (WebKit needs a display: xvfb-run),
// PAGE is planner.html, TRANSCRIPTS the folder of the transcript cases. The
// tests are meant to run in the bare locale of a fresh system, LANG=C.UTF-8,
// as tests/CMakeLists.txt runs them.
"use strict";
const assert = require("node:assert");
const { execFileSync } = require("node:child_process");
const path = require("node:path");
const fs = require("node:fs");
const os = require("node:os");
const { after, before, describe, test } = require("node:test");
const { pathToFileURL } = require("node:url");
const { launch } = require(path.join(__dirname, "engines/index.js"));
const { assertSame, rowsOf } = require(path.join(__dirname, "saved_session.js"));
const { constantsBeside } = require(path.join(__dirname, "program_constants.js"));

const [engine, pagePath, transcripts] = process.argv.slice(2);
if (!engine || !pagePath || !transcripts) {
  console.error("usage: node session_test.js ENGINE PAGE TRANSCRIPTS");
  process.exit(2);
}
const pageUrl = pathToFileURL(path.resolve(pagePath)).href;
const caseFile = (name) => path.resolve(transcripts, name);
const transcript = (name) => fs.readFileSync(caseFile(name));
const { columns: COLUMNS } = constantsBeside(pagePath);

const SECONDS = 1000;
const WIDE = { width: 1400, height: 900 }; // the terminal beside the other views
const PROMPT = "Starting year (1987) :";
const TABLE_READY = "Table 1 is ready: 41 rows, 1988 to 2028.";
const VERDICT = "Note that the simulation has derived your income.";
const NO_MODEL = "MODEL.DAT load failed, using default internal model";
const LATEST = [0x1f, 0x5f, 0xbf]; // the chart's colour of the latest table, on paper

let browser;
const started = Date.now();
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "planner-sessions-"));

before(async () => {
  browser = await launch(engine);
  console.log(`${engine}: ${browser.version}, LANG=${process.env.LANG}`);
});

after(async () => {
  if (browser) await browser.close();
  fs.rmSync(scratch, { recursive: true, force: true });
  console.log(`${engine}: the sessions took ${((Date.now() - started) / SECONDS).toFixed(1)} s`);
});

// Runs `body` on a fresh page whose program asks its first question; then
// no error may have reached the engine's console, the program's end included.
async function withPage(body) {
  const page = await browser.openPage(pageUrl, WIDE);
  try {
    await waitForQuestion(page, PROMPT);
    await body(page);
    // What the engine reports comes a moment after it happens.
    await page.evaluate(() => new Promise((resolve) => setTimeout(() => resolve(true), 300)));
    assert.deepStrictEqual(page.errors, [], "errors in the console");
  } finally {
    await page.close();
  }
}

function waitForQuestion(page, label) {
  return page.waitFor(
    (wanted) =>
      !document.querySelector("#answer").disabled &&
      document.querySelector("#answer-label").textContent === wanted,
    label,
    60 * SECONDS,
  );
}

const waitForEnd = (page) =>
  page.waitFor(() => window.plannerPage && window.plannerPage.ended(), null, 60 * SECONDS);
const waitForTables = (page, count) =>
  page.waitFor((n) => window.plannerPage.tables() >= n, count, 60 * SECONDS);
const given = (page) => page.evaluate(() => window.plannerPage.input());
const logEntries = (page) =>
  page.evaluate(() => [...document.querySelectorAll("#log > *")].map((entry) => entry.textContent));

// What the answer field holds, and which part of it is selected.
const fieldState = (page) =>
  page.evaluate(() => {
    const input = document.querySelector("#answer");
    return {
      value: input.value,
      selected: input.value.slice(input.selectionStart, input.selectionEnd),
    };
  });

async function endInput(page) {
  await page.click("#terminal");
  await page.press("Control+d");
  await waitForEnd(page);
}

// Runs the transcript case's answers file, as a person chooses it, to its end.
async function runFile(page, name) {
  await page.chooseFile("#answers-file", caseFile(name));
  await waitForEnd(page);
}

async function saved(page) {
  const { name, bytes } = await page.download("#save");
  assert.strictEqual(name, "planner-session.txt");
  return bytes;
}

// Answers `answers` in the answer field, each on a line of its own, as a
// person answers a question at a time.
async function answerEach(page, answers) {
  await page.click("#answer");
  for (const answer of answers) {
    const before = (await given(page)).length;
    await page.type(answer + "\n");
    await page.waitFor((n) => window.plannerPage.input().length > n, before, 10 * SECONDS);
  }
}

// What `read(file)` makes of the PDF `pdf`, written to a file for it.
function withPdf(pdf, read) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "planner-print-"));
  try {
    fs.writeFileSync(path.join(folder, "print.pdf"), pdf);
    return read(path.join(folder, "print.pdf"));
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

// The pixels of page `page` (from 0) of the PDF `pdf`, drawn by pdftoppm,
// whose colour is near `rgb`.
function pixelsOf(pdf, page, rgb) {
  const ppm = withPdf(pdf, (file) =>
    execFileSync("pdftoppm", ["-r", "50", "-f", page + 1, "-l", page + 1, file], {
      maxBuffer: 1 << 26,
    }),
  );
  // P6, its width, its height and its largest value, each after a blank.
  let at = 0;
  for (let fields = 0; fields < 4; at++) if (/\s/.test(String.fromCharCode(ppm[at]))) fields++;
  let count = 0;
  for (; at + 2 < ppm.length; at += 3) {
    const near = [0, 1, 2].every((i) => Math.abs(ppm[at + i] - rgb[i]) < 40);
    if (near) count++;
  }
  return count;
}

// The pages of a printed PDF as pdftotext reads them, each its lines that
// hold any text, and where each table is printed in them, from its summary
// to the end of its verdict: the pages of its first and its last line, and
// whether its first line is its page's first.
function printedTables(pdf) {
  const text = withPdf(pdf, (file) =>
    execFileSync("pdftotext", ["-layout", file, "-"], { encoding: "latin1" }),
  );
  const pages = text.split("\f").map((page) => page.split("\n").filter((line) => line.trim()));
  const tables = [];
  pages.forEach((lines, page) =>
    lines.forEach((line, i) => {
      if (/^ *starting amount +=/.test(line)) tables.push({ from: page, top: i === 0, to: null });
      if (line.includes(VERDICT) && tables.length > 0) tables[tables.length - 1].to = page;
    }),
  );
  return { pages, tables };
}

describe(`sessions in ${engine}`, () => {
  test("the worked example typed key by key in the terminal saves the native transcript", () =>
    withPage(async (page) => {
      await page.click("#terminal");
      await page.type(transcript("suggested_two_cycles.in").toString());
      await endInput(page);
      assertSame(await saved(page), transcript("suggested_two_cycles.out"), "saved session");
    }));

  test("the answer field takes a question at a time, then a whole line", () =>
    withPage(async (page) => {
      const [first, second] = transcript("suggested_two_cycles.in").toString().split("\n");
      await page.click("#answer");
      // Each question's suggestion is selected, so that typing replaces it.
      for (const answer of first.split(" ")) {
        const { value, selected } = await fieldState(page);
        assert.strictEqual(selected, value, "the suggestion is not selected");
        const before = (await given(page)).length;
        await page.type(answer + "\n");
        await page.waitFor((n) => window.plannerPage.input().length > n, before, 10 * SECONDS);
      }
      await waitForTables(page, 1);
      await waitForQuestion(page, PROMPT);
      // What comes together is one entry of the log, which a screen reader
      // speaks whole; the program's word on MODEL.DAT comes with the first
      // question.
      const log = await logEntries(page);
      assert.strictEqual(log[0], `${NO_MODEL} ${PROMPT}`, log.join("\n"));
      assert.strictEqual(log[log.length - 1], `${TABLE_READY} ${VERDICT} ${PROMPT}`);
      await page.type(second + "\n");
      await waitForTables(page, 2);
      await waitForQuestion(page, PROMPT);
      assert.strictEqual(await given(page), first.split(" ").join("\n") + "\n" + second + "\n");
      await endInput(page);
      assertSame(await saved(page), transcript("suggested_two_cycles.out"), "saved session");
      // That it has ended is said once, by the page's status.
      const said = (await logEntries(page)).concat(
        await page.evaluate(() => document.querySelector("#state").textContent),
      );
      assert.strictEqual(said.filter((text) => text.includes("has ended")).length, 1, said);
    }));

  test("an answers file saves what planner prints for it, and the CSV holds its rows", () =>
    withPage(async (page) => {
      await runFile(page, "suggested_two_cycles.in");
      const session = await saved(page);
      assertSame(session, transcript("suggested_two_cycles.out"), "saved session");
      const { name, bytes } = await page.download("#csv");
      assert.strictEqual(name, "planner-tables.csv");
      // Records end in CR LF; a row's first cells are its table's number
      // and its values as printed, the answers after them.
      const csv = bytes.toString("latin1").split("\r\n");
      assert.strictEqual(csv.pop(), "");
      assert.ok(!csv.some((line) => line.includes("\n")), "a line ends in LF alone");
      const names = ["table", ...COLUMNS.map((c) => c.name)].join(",");
      assert.ok(csv[0].startsWith(names + ","), csv[0]);
      csv.shift();
      const expected = rowsOf(session).flatMap((rows, i) =>
        rows.map((row) => [i + 1, ...row].join(",")),
      );
      assert.strictEqual(expected.length, 2 * 41);
      assert.deepStrictEqual(
        csv.map((line) =>
          line
            .split(",")
            .slice(0, 1 + COLUMNS.length)
            .join(","),
        ),
        expected,
      );
    }));

  test("a chosen MODEL.DAT gives the marked model's tables", () =>
    withPage(async (page) => {
      await page.chooseFile("#model", caseFile("suggested_with_model.model"));
      await page.waitFor(
        () => document.querySelector("#model-status").textContent.includes("with_model.model,"),
        null,
        10 * SECONDS,
      );
      await waitForQuestion(page, PROMPT);
      await runFile(page, "suggested_with_model.in");
      assertSame(await saved(page), transcript("suggested_with_model.out"), "saved session");
    }));

  test("a MODEL.DAT longer than the page keeps is read at every start, and said so once", () =>
    withPage(async (page) => {
      // Its first line holds 100,000 carriage returns before the mark: the
      // program reads all of it, more than the page keeps.
      const file = path.join(scratch, "MODEL.DAT");
      fs.writeFileSync(file, Buffer.concat([Buffer.alloc(100000, 13), Buffer.from("12345C\n")]));
      const said =
        "MODEL.DAT: the file chosen, 100,007 bytes. The program read all of it, more than the" +
        " 65,536 bytes the page keeps: the page reads the file from the disk again at every" +
        " start, and a new visit will not have it. The program found its mark in it.";
      const status = () => page.evaluate(() => document.querySelector("#model-status").textContent);
      // After each start: the words are the first start's, and the program
      // found its mark (it says nothing of the model).
      const started = async (how) => {
        await page.waitFor(
          () => document.querySelector("#model-status").textContent.includes("found its mark"),
          null,
          30 * SECONDS,
        );
        assert.strictEqual(await status(), said, how);
        const screen = await page.evaluate(() => window.plannerPage.lines().join("\n"));
        assert.doesNotMatch(screen, /MODEL\.DAT load failed/, how);
      };
      await page.chooseFile("#model", file);
      await waitForQuestion(page, PROMPT);
      await started("chosen");
      await page.click("#restart");
      await waitForQuestion(page, PROMPT);
      await started("Start again");
      await endInput(page);
      await page.click("#terminal");
      await page.press("Enter");
      await waitForQuestion(page, PROMPT);
      await started("Enter after the end");
      await runFile(page, "suggested_with_model.in");
      await started("an answers file");
      assertSame(await saved(page), transcript("suggested_with_model.out"), "saved session");
    }));

  test("the chart draws a line for each table in the language the engine reports", () =>
    withPage(async (page) => {
      const language = await page.evaluate(() => navigator.language);
      console.log(`${engine} reports the language ${JSON.stringify(language)}`);
      await runFile(page, "brokeat_carries_over.in");
      await waitForTables(page, 3);
      await page.click("#tab-chart");
      const chart = await page.evaluate(() => ({
        series: window.plannerPage.series().length,
        canvases: document.querySelectorAll("#chart canvas").length,
        said: document.querySelector("#chart").innerText.trim(),
      }));
      assert.strictEqual(chart.series, 3, `no line for each table; the chart says: ${chart.said}`);
      assert.strictEqual(chart.canvases, 1);
    }));

  // A first table after the opening and ten answers typed one a line, then
  // one too long for any page (age -40: 112 rows), then one more: on A4 and
  // on Letter each table that fits a page is printed on one, its verdict
  // with it, and the long one starts on a page of its own.
  for (const age of ["18", "24", "31"]) {
    test(`print keeps each table whole on a page, a first one at age ${age} too`, () =>
      withPage(async (page) => {
        const answers = ["1987", age, "14000", "3800", "12", "6", "3.25", "90", "750", "10"];
        await answerEach(page, answers);
        await waitForTables(page, 1);
        await waitForQuestion(page, PROMPT);
        await page.type(["1987", "-40", ...answers.slice(2)].join(" ") + "\n");
        await waitForTables(page, 2);
        await waitForQuestion(page, PROMPT);
        await page.type(answers.join(" ") + "\n");
        await waitForTables(page, 3);
        await waitForQuestion(page, PROMPT);
        for (const format of ["A4", "Letter"]) {
          const pdf = await page.print(format);
          const { pages, tables } = printedTables(pdf);
          const where = `${format}: ${JSON.stringify(tables)}`;
          assert.match(pages[0].join("\n"), /SEE YOUR FUTURE!/, where);
          assert.strictEqual(tables.length, 3, where);
          const [first, long, last] = tables;
          assert.strictEqual(first.to, first.from, where + ": the first table is split");
          assert.strictEqual(last.to, last.from, where + ": the last table is split");
          assert.ok(long.top && long.to > long.from, where + ": the long table");
          // The worked example's table fits after the opening.
          if (age === "31") assert.strictEqual(first.from, 0, where);
          const chart = pages.findIndex((lines) =>
            lines.some((l) => l.includes("Total savings by age")),
          );
          assert.ok(chart > last.to, `${where}: the chart is on page ${chart}`);
          // Its line for the latest table is drawn, in that table's colour.
          // (WebKitGTK prints every canvas black, whatever it holds; it
          // prints an image, which the page's policy does not allow.)
          if (engine !== "webkit") {
            assert.ok(pixelsOf(pdf, chart, LATEST) > 50, `${format}: no line in the chart`);
          }
        }
        // Printing leaves the page as it was.
        assert.strictEqual(
          await page.evaluate(() => document.querySelector("#transcript").textContent),
          "",
        );
      }));
  }

  test("the chart fits its box after a resize, a zoom and a switch of the layout", () =>
    withPage(async (page) => {
      await runFile(page, "brokeat_carries_over.in");
      await waitForTables(page, 3);
      await page.click("#tab-chart");
      const narrow = { width: 1000, height: 900 }; // every view a tab
      const steps = [
        ["narrower", () => page.resize(narrow)],
        ["wide again", () => page.resize(WIDE)],
        ["zoomed to 200 %", () => page.zoom(2)],
        ["zoomed back", () => page.zoom(1)],
        [
          "narrower with Tables open, then Chart",
          async () => {
            await page.click("#tab-tables");
            await page.resize(narrow);
            await page.click("#tab-chart");
          },
        ],
        ["a phone's width", () => page.resize({ width: 390, height: 844 })],
        ["wide again", () => page.resize(WIDE)],
      ];
      // The chart's canvas as wide as its box, in CSS pixels, and drawn for
      // the device's pixels; the page not wider than the window. Whether it
      // fits, `only`, or what was measured.
      const fitted = (only) => {
        const canvas = document.querySelector("#chart canvas");
        const width = canvas.getBoundingClientRect().width;
        const state = {
          canvas: width,
          box: document.querySelector("#chart").clientWidth,
          pixels: canvas.width / devicePixelRatio,
          page: document.documentElement.scrollWidth,
          window: innerWidth,
          ratio: devicePixelRatio,
        };
        state.fits =
          Math.abs(state.canvas - state.box) <= 1 &&
          Math.abs(state.pixels - width) <= 1 &&
          state.page <= state.window;
        return only ? state.fits : state;
      };
      for (const [name, step] of steps) {
        await step();
        try {
          await page.waitFor(fitted, true, 5 * SECONDS);
        } catch (ignored) {} // said below, with what was measured
        const state = await page.evaluate(fitted, false);
        assert.ok(state.fits, `${name}: ${JSON.stringify(state)}`);
      }
    }));

  test("the page requests nothing but itself, and its policy blocks a connection", () =>
    withPage(async (page) => {
      const policy = await page.evaluate(
        () => document.querySelector('meta[http-equiv="Content-Security-Policy"]').content,
      );
      assert.match(policy, /default-src 'none'/);
      assert.match(policy, /connect-src 'none'/);
      const fetched = await page.evaluate(() =>
        fetch("http://127.0.0.1:9/").then(
          () => "fetched",
          () => "blocked",
        ),
      );
      assert.strictEqual(fetched, "blocked");
      // The engine says that it blocked it, a moment later; nothing else may
      // be in its console.
      const named = (error) => error.includes("http://127.0.0.1:9/");
      for (let waited = 0; !page.errors.some(named); waited += 100) {
        assert.ok(waited < 5 * SECONDS, "the engine did not say it blocked the connection");
        await new Promise((resolve) => setTimeout(resolve, 100));
      }
      const blocked = page.errors.splice(0);
      assert.ok(blocked.every(named), blocked.join("\n"));
      const resources = await page.evaluate(() =>
        performance.getEntriesByType("resource").map((entry) => entry.name),
      );
      assert.deepStrictEqual(resources, []);
      // A data: URL carries what it holds and goes nowhere: Firefox asks for
      // a font of its own so, for the marker of a <details>.
      if (page.requests !== null) {
        const others = page.requests.filter((url) => url !== pageUrl && !url.startsWith("data:"));
        assert.deepStrictEqual(others, []);
      }
    }));
});
