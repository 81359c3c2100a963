// The page in a real browser: headless Chromium, driven by Playwright, on
// the page opened straight from the disk. Answers are typed key by key, given
// through the answer field, pasted or run as an answers file, and what the
// page saves must equal what the program prints.
//
//   node page_test.js PAGE TRANSCRIPTS SCREENSHOT SHIPPED
//
// PAGE is planner-testing.html, the page with the tests' hook into it
// (planner.js, the program for node, beside it makes the expected output of
// long runs), SHIPPED planner.html, the page itself, TRANSCRIPTS the folder of the
// transcript cases, SCREENSHOT where to write a picture of a finished table
// and its chart (and, beside it, -phone.png, one on a phone). Chromium is
// found on PATH, or given by the variable CHROMIUM; pdftotext (poppler-utils)
// reads the printed page and python3 runs the reference model.
"use strict";
const assert = require("node:assert");
const { execFileSync } = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { after, before, describe, test } = require("node:test");
const { pathToFileURL } = require("node:url");
const modules = path.join(__dirname, "../../web/node_modules");
const { chromium } = require(path.join(modules, "playwright-core"));
const { CHROMIUM_ARGS, findchromium } = require(path.join(__dirname, "./chromium.js"));
const { assertSame: assertsame, rowsOf: rowsof } = require(
  path.join(__dirname, "./saved_session.js"),
);
const { AxeBuilder } = require(path.join(modules, "@axe-core/playwright"));
const { constantsBeside: constantsbeside } = require(
  path.join(__dirname, "./program_constants.js"),
);

const [pagepath, transcripts, screenshot, shippedpath] = process.argv.slice(2);
if (!pagepath || !transcripts || !screenshot || !shippedpath) {
  console.error("usage: node page_test.js PAGE TRANSCRIPTS SCREENSHOT SHIPPED");
  process.exit(2);
}
const pageurl = pathToFileURL(path.resolve(pagepath)).href;
const nodeplanner = path.join(path.dirname(path.resolve(pagepath)), "planner.js");
const referencerows = path.join(__dirname, "reference_rows.py");
const transcript = (name, ending) => fs.readFileSync(path.join(transcripts, name + ending));
// The table's columns as the program declares them, each found by its id.
const { columns: COLUMNS, realColumn: REAL } = constantsbeside(pagepath);
const column = (id) => COLUMNS.findIndex((c) => c.id === id);
const SAVINGS = column("savings");
const EXPENSES = column("expenses");
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "planner-page-"));

// The worked example's answers: the suggested ones, each typed back, on one
// line; `suggested(from, to)` the answers from..to on a line of their own.
const CYCLE = transcript("suggested_with_model", ".in").toString();
const SUGGESTED = CYCLE.trim().split(" ");
const suggested = (from, to) => SUGGESTED.slice(from, to).join(" ");
// The questions of a cycle as the program prints them, each with the
// suggestion it shows.
const PROMPTS = [
  "Starting year (1987) :",
  "How old are you? ( 31 years) :",
  "How much have you already saved? $( 14000) :",
  "What are your annual savings? $(  3800) :",
  "What interest do your savings earn? ( 12)% :",
  "What is the inflation rate? (  6)% :",
  "What do you spend for lunch? (3.25) :",
  "How much would you spend for a house today? $(  90) :",
  "What would you spend for monthly rent? $(   750) :",
  "What would spend for a car? $( 10) :",
].map((label, i) => [label, SUGGESTED[i]]);
const PROMPT = PROMPTS[0][0];
const VERDICT = "Note that the simulation has derived your income.";

// What a session prints up to and including `text`, the first time it does:
// the start of the worked example's transcript.
function openingupto(text) {
  const whole = transcript("suggested_two_cycles", ".out").toString();
  return whole.slice(0, whole.indexOf(text) + text.length);
}
const SECONDS = 1000;
const PHONE = {
  viewport: { width: 390, height: 844 },
  isMobile: true,
  hasTouch: true,
  deviceScaleFactor: 3,
};
const AXE_TAGS = ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa", "best-practice"];
// What only the page's controls say; none of it may be printed.
const CONTROLS = [
  "Choose MODEL.DAT",
  "Forget MODEL.DAT",
  "Run an answers file",
  "Save session",
  "Save tables as CSV",
  "Start again",
  "Send",
  "What the program says",
];

let browser;
const requests = []; // every request of every page, for the privacy test

before(async () => {
  browser = await chromium.launch({
    executablePath: findchromium(),
    args: CHROMIUM_ARGS,
  });
});

after(async () => {
  if (browser) await browser.close();
  fs.rmSync(scratch, { recursive: true, force: true });
});

// A fresh browser profile with the page open and its program waiting for
// the first answer. Returns the page and how long the first prompt took.
async function openpage(options = {}) {
  const context = await browser.newContext({
    viewport: { width: 1400, height: 900 },
    acceptDownloads: true,
    ...options,
  });
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (error) => errors.push(error.message));
  page.on("request", (request) => requests.push(request.url()));
  page.errors = errors;
  const started = Date.now();
  await page.goto(pageurl);
  await waitforquestion(page, PROMPT);
  return { page, firstprompt: Date.now() - started };
}

const lines = (page) => page.evaluate(() => window.plannerPage.lines());
const screentext = async (page) => (await lines(page)).join("\n");
const given = (page) => page.evaluate(() => window.plannerPage.input());

async function waitfor(page, text) {
  await page.waitForFunction(
    (wanted) => window.plannerPage.lines().join("\n").includes(wanted),
    text,
    { timeout: 30 * SECONDS },
  );
}

// Waits until the answer field asks `label` (and the program waits for it).
async function waitforquestion(page, label) {
  await page.waitForFunction(
    (wanted) =>
      !document.querySelector("#answer").disabled &&
      document.querySelector("#answer-label").textContent === wanted,
    label,
    { timeout: 60 * SECONDS },
  );
}

async function waitforend(page) {
  await page.waitForFunction(() => window.plannerPage.ended(), null, { timeout: 60 * SECONDS });
}

async function waitfortables(page, count) {
  await page.waitForFunction((n) => window.plannerPage.tables() >= n, count, {
    timeout: 120 * SECONDS,
  });
}

// Types `text` key by key into the terminal, as a person would.
async function type(page, text) {
  await page.click("#terminal");
  for (const c of text) {
    await page.keyboard.press(c === "\n" ? "Enter" : c === " " ? "Space" : c);
  }
}

async function paste(page, text) {
  await page.click("#terminal");
  await page.evaluate((pasted) => {
    const target = document.querySelector("#terminal textarea");
    const data = new DataTransfer();
    data.setData("text/plain", pasted);
    target.dispatchEvent(new ClipboardEvent("paste", { clipboardData: data, bubbles: true }));
  }, text);
}

const focusedid = (page) => page.evaluate(() => document.activeElement.id);

// Answers in the field as a person does: a click moves the focus there if it
// is elsewhere, the answer is typed key by key over what the field holds
// selected, and Enter sends it.
async function answer(page, text) {
  if ((await focusedid(page)) !== "answer") await page.click("#answer");
  await page.keyboard.type(text);
  await page.keyboard.press("Enter");
}

// A page on a phone at its second question, the age: the year typed after a
// tap on the field and sent with a tap on Send.
async function phoneatage() {
  const { page } = await openpage(PHONE);
  await page.locator("#answer").tap();
  await page.keyboard.type("1987");
  await page.locator("#send").tap();
  await waitforquestion(page, PROMPTS[1][0]);
  return page;
}

// What the field holds and which part of it is selected.
const fieldstate = (page) =>
  page.evaluate(() => {
    const input = document.querySelector("#answer");
    return {
      value: input.value,
      selected: input.value.slice(input.selectionStart, input.selectionEnd),
    };
  });

// Puts `text` on the clipboard (a page opened with the clipboard's
// permissions) and pastes it over what the answer field holds, as a person
// pastes from another program, then presses Enter: the problems the field
// then shows.
async function pastetofield(page, text) {
  await page.evaluate((t) => navigator.clipboard.writeText(t), text);
  await page.click("#answer");
  await page.keyboard.press("Control+A");
  await page.keyboard.press("Control+V");
  assert.strictEqual((await fieldstate(page)).value, text);
  await page.keyboard.press("Enter");
  await page.locator("#answer-summary").waitFor();
  return page.locator("#answer-problems li").allTextContents();
}

async function endinput(page) {
  await page.click("#terminal");
  await page.keyboard.press("Control+D");
  await waitforend(page);
}

async function download(page, button) {
  const [file] = await Promise.all([page.waitForEvent("download"), page.click(button)]);
  return { name: file.suggestedFilename(), bytes: fs.readFileSync(await file.path()) };
}

// What the Save button saves.
async function saved(page) {
  const { name, bytes } = await download(page, "#save");
  assert.strictEqual(name, "planner-session.txt");
  return bytes;
}

// Says "Start a new session" in the dialog that asks, and waits for the new session:
// the dialog starts it once it has closed, a moment after the click.
async function startanew(page) {
  const before = await page.evaluate(() => window.plannerPage.starts());
  await page.click("#confirm-new");
  await page.waitForFunction((n) => window.plannerPage.starts() > n, before);
}

// Agrees to start a new session, if the page asks whether to.
async function agree(page) {
  if (await page.locator("#confirm").isVisible()) await startanew(page);
}

// Runs `answers` as an answers file and waits for its end.
async function runfile(page, answers, name = "answers.txt") {
  await page.setInputFiles("#answers-file", {
    name,
    mimeType: "text/plain",
    buffer: Buffer.from(answers),
  });
  await agree(page);
  await waitforend(page);
}

// Chooses a MODEL.DAT and waits for the new session's first question.
async function choosemodel(page, bytes, name = "MODEL.DAT") {
  await page.setInputFiles("#model", { name, mimeType: "application/octet-stream", buffer: bytes });
  await agree(page);
  await page.waitForFunction(
    (chosen) => document.querySelector("#model-status").textContent.includes(chosen + ","),
    "the file " + (name === "MODEL.DAT" ? "chosen" : name),
  );
  await waitforquestion(page, PROMPT);
  // The program has read it, and the page has kept what it read.
  await page.waitForFunction(() =>
    document.querySelector("#model-status").textContent.includes("The program read "),
  );
}

// What local storage holds of MODEL.DAT: its bytes, or null (an earlier
// page kept them in base64 alone).
async function storedmodel(page) {
  const stored = await page.evaluate(() => localStorage.getItem("planner.model"));
  if (stored === null) return null;
  if (!stored.startsWith("{")) return Buffer.from(stored, "base64");
  const { version, bytes } = JSON.parse(stored);
  assert.strictEqual(version, 2);
  return Buffer.from(bytes, "base64");
}

// A key pressed again, as a person presses it again: not sooner than a
// tenth of a second after the last.
async function pressagain(page, key) {
  await page.waitForTimeout(150);
  await page.keyboard.press(key);
}

async function axe(page, state) {
  const { violations } = await new AxeBuilder({ page }).withTags(AXE_TAGS).analyze();
  const found = violations.map(
    (v) => `${v.id} (${v.impact}): ${v.nodes.map((n) => n.target.join(" ")).join(", ")}`,
  );
  console.log(`axe-core, ${state}: ${violations.length} violations`);
  assert.deepStrictEqual(found, [], `axe-core violations ${state}`);
}

// The tables the reference model prints for `answers`, each with the answers
// it stored and each row's fields as printed, with its savings in the
// starting year's dollars worked out exactly (reference_rows.py).
function referencetables(answers) {
  const file = path.join(scratch, "reference.txt");
  fs.writeFileSync(file, answers);
  return JSON.parse(
    execFileSync("python3", [referencerows, file], { encoding: "utf8", maxBuffer: 1 << 30 }),
  );
}

// The records of a CSV file as Python's csv module reads them.
function csvrecords(bytes) {
  const file = path.join(scratch, "tables.csv");
  fs.writeFileSync(file, bytes);
  const script =
    "import csv, json, sys; print(json.dumps(list(csv.reader(open(sys.argv[1], newline='')))))";
  return JSON.parse(
    execFileSync("python3", ["-c", script, file], { encoding: "utf8", maxBuffer: 1 << 30 }),
  );
}

// What the program prints for `answers`, from the program for node.
function plannerprints(answers) {
  const file = path.join(scratch, "answers.txt");
  fs.writeFileSync(file, answers);
  return execFileSync(process.execPath, [nodeplanner], {
    input: fs.readFileSync(file),
    maxBuffer: 1 << 30,
    cwd: scratch,
  });
}

const contrast = (a, b) => {
  const luminance = ([r, g, b]) => {
    const linear = (c) => (c <= 0.03928 ? c / 12.92 : Math.pow((c + 0.055) / 1.055, 2.4));
    return 0.2126 * linear(r / 255) + 0.7152 * linear(g / 255) + 0.0722 * linear(b / 255);
  };
  const [x, y] = [luminance(a), luminance(b)].sort((p, q) => q - p);
  return (x + 0.05) / (y + 0.05);
};

// ---- The program in the terminal --------------------------------------------

describe("the terminal", () => {
  test("the worked example typed key by key saves the native transcript", async () => {
    const { page, firstprompt } = await openpage();
    console.log(`first prompt ${firstprompt} ms after the page was opened`);
    await type(page, transcript("suggested_two_cycles", ".in").toString());
    await endinput(page);
    assertsame(await saved(page), transcript("suggested_two_cycles", ".out"), "saved session");
    // The terminal shows each answer after its prompt, as typed.
    assert.ok(
      (await lines(page)).includes(PROMPT + CYCLE.trim()),
      "no line of the first answers after their prompt",
    );
    assert.deepStrictEqual(page.errors, []);
    await page.context().close();
  });

  test("backspace edits an answer before Enter delivers it", async () => {
    const { page } = await openpage();
    const answers = transcript("suggested_two_cycles", ".in").toString();
    const at = answers.indexOf("14000");
    await type(page, answers.slice(0, at) + "1490");
    for (let i = 0; i < 3; i++) await page.keyboard.press("Backspace");
    await type(page, answers.slice(at + 1));
    await endinput(page);
    assertsame(await saved(page), transcript("suggested_two_cycles", ".out"), "saved session");
    await page.context().close();
  });

  test("Ctrl-D ends the input, and Enter starts again once the person agrees", async () => {
    const { page } = await openpage();
    await type(page, "1987\n");
    await endinput(page);
    assert.strictEqual(
      (await saved(page)).toString(),
      openingupto("How old are you? ( 31 years) :") + "\n",
    );
    assert.match(await page.locator("#restart").getAttribute("class"), /invite/);
    assert.ok(await page.locator("#answer").isDisabled());
    await page.click("#terminal");
    await page.keyboard.press("Enter");
    // The session holds an answer: the page asks first.
    await page.locator("#confirm").waitFor();
    await startanew(page);
    await waitforquestion(page, PROMPT);
    // A new session, waiting for its first answer: the input has not ended.
    assert.strictEqual((await saved(page)).toString(), openingupto(PROMPT));
    await page.context().close();
  });

  test("Ctrl-C ends the program at once", async () => {
    const { page } = await openpage();
    await type(page, "1987\n31\n");
    await page.keyboard.press("Control+C");
    await waitforend(page);
    assert.match(await page.locator("#state").innerText(), /interrupted/);
    const before = await saved(page);
    await type(page, "14000 3800");
    await page.waitForTimeout(500);
    assert.ok((await saved(page)).equals(before), "the program went on after Ctrl-C");
    await page.context().close();
  });

  test("pasted answers run several cycles, and the chart has a line for each table", async () => {
    const { page } = await openpage();
    await paste(page, transcript("brokeat_carries_over", ".in").toString());
    await waitfortables(page, 3);
    await waitforquestion(page, PROMPT);
    await page.evaluate(() => window.scrollTo(0, 0));
    await page.screenshot({ path: screenshot });
    await endinput(page);
    assertsame(await saved(page), transcript("brokeat_carries_over", ".out"), "saved session");
    await page.click("#tab-chart");
    assert.strictEqual((await page.evaluate(() => window.plannerPage.series())).length, 3);
    assert.strictEqual(await page.locator("#chart .u-legend .u-series").count(), 3);
    const summary = await page.locator("#chart-summary").innerText();
    assert.strictEqual(summary.split("\n").filter((line) => line.startsWith("Table")).length, 3);
    assert.match(summary, /Table 1: savings at age 72: -\d+\./);
    assert.match(summary, /The money runs out in retirement, at age 61, in 2017\./);

    // Beyond five tables, the latest five are drawn, each named by what was
    // typed in it where the tables differ.
    await page.click("#restart");
    await startanew(page);
    await waitforquestion(page, PROMPT);
    await paste(
      page,
      [1000, 2000, 3000, 4000, 5000, 6000].map((s) => CYCLE.replace("3800", s)).join(""),
    );
    await waitfortables(page, 6);
    const names = await page.evaluate(() => window.plannerPage.series());
    assert.strictEqual(names.length, 5);
    assert.strictEqual(names[4], "table 6: yearly savings 6000");
    assert.ok(!names.some((name) => /savings 1000$/.test(name)), names.join("\n"));
    await page.context().close();
  });
});

// ---- The answer field, the tables and what a screen reader hears ------------

describe("the answer field and the tables", () => {
  test("on a phone the answer field asks each question as printed and gives the table", async () => {
    const { page } = await openpage(PHONE);
    const noscroll = async (what) => {
      const [scroll, width] = await page.evaluate(() => [
        document.documentElement.scrollWidth,
        window.innerWidth,
      ]);
      assert.ok(scroll <= width, `${what}: the page scrolls sideways (${scroll} > ${width})`);
    };
    await noscroll("at load");
    const field = page.locator("#answer");
    assert.strictEqual(await field.getAttribute("inputmode"), "decimal");
    assert.ok(await field.getAttribute("enterkeyhint"));
    // The tables open first; the chart and the terminal are tabs beside them.
    assert.strictEqual(await page.locator("#tab-tables").getAttribute("aria-selected"), "true");
    for (const tab of ["#tab-tables", "#tab-chart", "#tab-terminal"]) {
      const box = await page.locator(tab).boundingBox();
      assert.ok(box.y + box.height <= PHONE.viewport.height, `${tab} is below the first screen`);
    }
    // One tap on the field; then each answer is typed over the suggestion
    // and sent with a tap on Send, which leaves the focus in the field.
    await field.tap();
    for (const [label, suggestion] of PROMPTS) {
      await waitforquestion(page, label);
      assert.deepStrictEqual(await fieldstate(page), { value: suggestion, selected: suggestion });
      await page.keyboard.type(suggestion);
      await page.locator("#send").tap();
      assert.strictEqual(await focusedid(page), "answer", "Send took the focus");
    }
    await waitfortables(page, 1);
    const table = page.locator("#tables table").first();
    await table.waitFor();
    assert.strictEqual(await table.locator("tbody tr").count(), 41);
    assert.strictEqual(await table.locator("thead th[scope=col]:visible").count(), COLUMNS.length);
    assert.strictEqual(
      await table.locator("tbody tr").first().locator("th[scope=row]").count(),
      COLUMNS.filter((c) => c.key).length,
    );
    await noscroll("with a table");
    // The table scrolls in its own box, not the page.
    const scroller = await page
      .locator(".table-scroll")
      .first()
      .evaluate((box) => [box.scrollWidth, box.clientWidth]);
    assert.ok(scroller[0] > scroller[1], "the table fits the phone: nothing to scroll");
    await page.screenshot({ path: screenshot.replace(/\.png$/, "-phone.png") });
    await axe(page, "at phone size, with a table");

    // The terminal keeps its 80 columns in a box of its own, last row inside.
    await page.locator("#tab-terminal").tap();
    await noscroll("with the terminal");
    const fit = await page.evaluate(() => {
      const box = document.querySelector("#terminal-box").getBoundingClientRect();
      const screen = document.querySelector(".xterm-screen").getBoundingClientRect();
      const scroller = document.querySelector("#terminal-box");
      return {
        inside: screen.bottom <= box.bottom,
        scrolls: scroller.scrollWidth > scroller.clientWidth,
      };
    });
    assert.deepStrictEqual(fit, { inside: true, scrolls: true });
    await page.locator("#tab-chart").tap();
    await noscroll("with the chart");
    assert.strictEqual((await page.evaluate(() => window.plannerPage.series())).length, 1);

    // What the field gave is what typing the same lines gives.
    const session = (await saved(page)).toString();
    const expected = transcript("suggested_two_cycles", ".out").toString();
    assert.ok(session.includes(VERDICT) && expected.startsWith(session), "saved session");
    assert.strictEqual(await given(page), PROMPTS.map(([, s]) => s + "\n").join(""));
    await page.context().close();
  });

  test("each question selects its suggestion: typing replaces it, Enter keeps it", async () => {
    const { page } = await openpage();
    await page.click("#answer");
    assert.deepStrictEqual(await fieldstate(page), { value: "1987", selected: "1987" });
    // Typing replaces the suggestion: 45 typed at the age sends 45, not 3145.
    const typed = ["1987", "45", "50000", "6000"];
    for (let i = 0; i < typed.length; i++) {
      await waitforquestion(page, PROMPTS[i][0]);
      const suggestion = PROMPTS[i][1];
      assert.deepStrictEqual(await fieldstate(page), { value: suggestion, selected: suggestion });
      await page.keyboard.type(typed[i]);
      await page.keyboard.press("Enter");
    }
    await waitforquestion(page, PROMPTS[4][0]);
    await page.waitForTimeout(600);
    await page.keyboard.press("Enter");
    await waitforquestion(page, PROMPTS[5][0]);
    // Typed fast, without waiting for the question: nothing is held back.
    await page.keyboard.type("9");
    await page.keyboard.press("Enter");
    await page.keyboard.type("4");
    await page.keyboard.press("Enter");
    await waitforquestion(page, PROMPTS[7][0]);
    assert.strictEqual(await given(page), typed.concat(["12", "9", "4"]).join("\n") + "\n");
    assert.strictEqual(await focusedid(page), "answer");
    assert.deepStrictEqual(page.errors, []);
    await page.context().close();
  });

  test("a second Enter or Send as the next question appears answers nothing", async () => {
    const { page } = await openpage();
    await page.click("#answer");
    await page.keyboard.type("1987");
    await page.keyboard.press("Enter");
    await waitforquestion(page, PROMPTS[1][0]);
    await pressagain(page, "Enter");
    await page.waitForTimeout(300);
    assert.strictEqual(await given(page), "1987\n");
    assert.strictEqual(await page.locator("#answer-label").textContent(), PROMPTS[1][0]);
    assert.match(await page.locator("#answer-note").textContent(), /not sent\. Press Enter again/);
    assert.deepStrictEqual(await fieldstate(page), { value: "31", selected: "31" });
    // Once the question has settled, Enter keeps its suggestion.
    await page.waitForTimeout(300);
    await page.keyboard.press("Enter");
    await waitforquestion(page, PROMPTS[2][0]);
    assert.strictEqual(await given(page), "1987\n31\n");
    assert.strictEqual(await page.locator("#answer-note").textContent(), "");
    await page.context().close();

    // Two taps on Send, on a phone.
    const phone = await phoneatage();
    await phone.locator("#send").tap();
    await phone.waitForTimeout(300);
    assert.strictEqual(await given(phone), "1987\n");
    assert.strictEqual(await focusedid(phone), "answer");
    await phone.context().close();
  });

  test("an empty Enter sends nothing and says so", async () => {
    const { page } = await openpage();
    await page.click("#answer");
    await page.keyboard.press("Backspace");
    assert.deepStrictEqual(await fieldstate(page), { value: "", selected: "" });
    await page.keyboard.press("Enter");
    await page.waitForTimeout(300);
    assert.strictEqual(await given(page), "");
    assert.match(
      await page.locator("#answer-note").textContent(),
      /^Nothing was sent: the field is empty/,
    );
    assert.strictEqual(await page.locator("#answer-label").textContent(), PROMPT);
    // Typing clears the note, and the answer goes as typed.
    await page.keyboard.type("1980");
    assert.strictEqual(await page.locator("#answer-note").textContent(), "");
    await page.keyboard.press("Enter");
    await waitforquestion(page, PROMPTS[1][0]);
    assert.strictEqual(await given(page), "1980\n");
    await page.context().close();
  });

  test("the accessibility tree holds each question, the table and the verdict", async () => {
    const { page } = await openpage();
    await axe(page, "at load");
    const answers = CYCLE.trim().split(" ");
    // The terminal and the field follow the same program: half of the year
    // typed in the terminal, the rest through the field, which says so.
    await type(page, "19");
    await answer(page, "87");
    await page.locator("#answer-summary").waitFor();
    assert.match(await page.locator("#answer-problems").innerText(), /The terminal holds '19'/);
    await page.click("#send-anyway");
    for (let i = 1; i < PROMPTS.length; i++) {
      await waitforquestion(page, PROMPTS[i][0]);
      const tree = await page.locator("main").ariaSnapshot();
      const name = PROMPTS[i][0].replace(/ +/g, " ");
      assert.ok(tree.includes(`textbox "${name}"`), `no field named ${name} in\n${tree}`);
      assert.ok(
        tree.includes(`log "What the program says"`) && tree.includes(name),
        `the log does not say ${name}`,
      );
      await answer(page, answers[i]);
    }
    await waitfortables(page, 1);
    await waitforquestion(page, PROMPT);
    await page.waitForTimeout(300);
    await axe(page, "after a table");
    await page.click("#tab-tables");
    await page.locator("#tables table").first().waitFor();
    await axe(page, "with the tables shown");
    const tables = await page.locator("#panel-tables").ariaSnapshot();
    console.log("the accessibility tree of the tables after one table, its start:");
    console.log(tables.split("\n").slice(0, 24).join("\n"));
    // The caption is one line, and the table's name; the headers are heard
    // in words while the printed ones show.
    const caption =
      "Table 1: from 1988, age 32; starting amount 14000.00, interest 12 %, inflation 6 %";
    assert.ok(tables.includes(`table "${caption}"`), tables);
    assert.strictEqual(tables.split(caption).length - 1, 2, "the caption is read more than once");
    for (const header of ["year", "age", "total savings", "increase", "salary"]) {
      assert.ok(tables.includes(`columnheader "${header}"`), header);
    }
    assert.strictEqual(
      await page.locator("#tables thead th").nth(SAVINGS).locator("[aria-hidden=true]").innerText(),
      "total savngs",
      "the printed heading shows",
    );
    assert.ok(tables.includes('rowheader "1988"') && tables.includes('rowheader "32"'));
    assert.ok(tables.includes('cell "19936"'));
    assert.ok(tables.includes(VERDICT));
    const log = await page.locator("#log").ariaSnapshot();
    assert.ok(log.includes("Table 1 is ready: 41 rows, 1988 to 2028."), log);
    assert.ok(log.includes(VERDICT), log);
    // The log says what the program said, not its 41 rows.
    assert.ok(!log.includes("19936"), "the log reads the rows aloud");
    assert.strictEqual(await given(page), "1987\n" + answers.slice(1).join("\n") + "\n");
    await page.click("#tab-chart");
    const tree = await page.locator("body").ariaSnapshot();
    assert.match(tree, /img "Total savings by age"/);
    assert.match(tree, /region "Terminal"/);
    assert.match(tree, /switch "Savings in starting-year dollars"/);
    await page.context().close();
  });

  test("on a phone every control is a 44 px target, and year and age stay in view", async () => {
    const { page } = await openpage(PHONE);
    await page.locator("#answer").tap();
    await page.keyboard.type(CYCLE.trim());
    await page.locator("#send").tap();
    await waitfortables(page, 1);
    // An error, so that its summary's links are there too.
    await waitforquestion(page, PROMPT);
    await page.keyboard.type("14,000");
    await page.locator("#send").tap();
    await page.locator("#answer-problems a").first().waitFor();
    await page.locator("#tab-tables").tap();
    const scroll = page.locator("#tables .table-scroll").first();
    await scroll.waitFor();
    const targets = await page.evaluate(() =>
      [
        ...document.querySelectorAll(
          "button, summary, label.button, .switch label, #answer, #answer-problems a",
        ),
      ]
        .filter((e) => e.getClientRects().length > 0)
        .map((e) => {
          const box = e.getBoundingClientRect();
          return { name: e.id || e.textContent.trim(), width: box.width, height: box.height };
        }),
    );
    assert.ok(
      targets.some((t) => t.name === "What the columns mean"),
      JSON.stringify(targets),
    );
    assert.ok(
      targets.some((t) => t.name.startsWith("Only '14' of '14,000'")),
      JSON.stringify(targets),
    );
    for (const target of targets) {
      assert.ok(target.width >= 44 && target.height >= 44, JSON.stringify(target));
    }
    // The chart's summary: each table's name a link to it.
    await page.locator("#tab-chart").tap();
    const link = await page.locator("#chart-summary a").first().boundingBox();
    assert.ok(link.width >= 44 && link.height >= 44, "a table's link: " + JSON.stringify(link));
    await page.locator("#tab-tables").tap();
    // Swiped sideways: the savings move, the year and the age stay.
    const cells = () =>
      scroll.evaluate(
        (element, [year, age, savings]) => {
          const row = element.querySelector("tbody tr");
          const box = (cell) => cell.getBoundingClientRect();
          return {
            scrolled: element.scrollLeft,
            left: box(element).left,
            year: box(row.children[year]),
            age: box(row.children[age]),
            savings: box(row.children[savings]),
          };
        },
        [column("year"), column("age"), SAVINGS],
      );
    const before = await cells();
    await scroll.hover();
    await page.mouse.wheel(300, 0);
    await page.waitForFunction((e) => e.scrollLeft > 0, await scroll.elementHandle());
    const after = await cells();
    assert.ok(after.savings.left < before.savings.left - 50, JSON.stringify({ before, after }));
    assert.ok(Math.abs(after.year.left - before.year.left) < 1, JSON.stringify(after));
    assert.ok(Math.abs(after.age.left - before.age.left) < 1, JSON.stringify(after));
    assert.ok(after.age.left >= after.year.right - 1, "the age covers the year");
    assert.deepStrictEqual(page.errors, []);
    await page.context().close();
  });

  test("Tab walks the page, leaves the terminal and shows where it is", async () => {
    const { page } = await openpage();
    const focused = () =>
      page.evaluate(() => {
        const element = document.activeElement;
        const shown = (e) => {
          const style = getComputedStyle(e);
          return style.outlineStyle !== "none" && parseFloat(style.outlineWidth) > 0;
        };
        const label = element.closest("label");
        const box = element.closest("#terminal-box");
        return {
          id: element.id || (box ? "terminal" : element.tagName.toLowerCase()),
          visible:
            shown(element) || (label !== null && shown(label)) || (box !== null && shown(box)),
        };
      });
    // Nothing has the focus by itself.
    assert.strictEqual(await page.evaluate(() => document.activeElement.tagName), "BODY");
    const order = [];
    for (let i = 0; i < 12; i++) {
      await page.keyboard.press("Tab");
      const where = await focused();
      assert.ok(where.visible, `${where.id} shows no focus`);
      order.push(where.id);
    }
    console.log("Tab order: " + order.join(", "));
    assert.deepStrictEqual(order, [
      "model",
      "answers-file",
      "save",
      "csv",
      "restart",
      "answer",
      "send",
      "log",
      "real",
      "terminal",
      "tab-tables",
      "panel-tables",
    ]);
    // Into the terminal and out again, both ways, Escape there too: the
    // program is given none of it.
    for (let i = 0; i < 2; i++) await page.keyboard.press("Shift+Tab");
    assert.strictEqual((await focused()).id, "terminal");
    await page.keyboard.press("Escape");
    await page.keyboard.press("Tab");
    assert.strictEqual((await focused()).id, "tab-tables");
    await page.keyboard.press("Shift+Tab");
    await page.keyboard.press("Shift+Tab");
    assert.strictEqual((await focused()).id, "real");
    await page.keyboard.press("Tab");
    await page.keyboard.type("1987");
    await page.keyboard.press("Enter");
    await waitforquestion(page, PROMPTS[1][0]);
    assert.strictEqual(await given(page), "1987\n");
    assert.doesNotMatch((await lines(page)).join("\n"), /\^\[|\^I/);
    // The tabs move with the arrow keys.
    await page.focus("#tab-tables");
    await page.keyboard.press("ArrowRight");
    assert.strictEqual((await focused()).id, "tab-chart");
    assert.strictEqual(await page.locator("#panel-chart").isVisible(), true);
    assert.strictEqual(await page.locator("#panel-tables").isVisible(), false);
    // Start again asks first, with the focus on keeping the session; then
    // it, choosing and forgetting a file leave the focus where it was.
    await page.focus("#restart");
    await page.keyboard.press("Enter");
    assert.strictEqual((await focused()).id, "confirm-keep");
    await page.keyboard.press("Shift+Tab");
    assert.strictEqual((await focused()).id, "confirm-new");
    await page.keyboard.press("Enter");
    await waitforquestion(page, PROMPT);
    assert.strictEqual((await focused()).id, "restart");
    await choosemodel(page, transcript("suggested_with_model", ".model"));
    assert.notStrictEqual((await focused()).id, "terminal");
    // Forgetting it disables its button: the focus goes to the choice of a file.
    await page.focus("#forget");
    await page.keyboard.press("Enter");
    await waitfor(page, "MODEL.DAT load failed");
    await waitforquestion(page, PROMPT);
    assert.strictEqual((await focused()).id, "model");
    await page.context().close();
  });

  test("from 320 px up the page never scrolls sideways and the views can be found", async () => {
    const { page } = await openpage({ viewport: { width: 320, height: 640 } });
    await runfile(page, CYCLE + CYCLE);
    for (const [width, height] of [
      [320, 640],
      [768, 1024],
      [1024, 768],
      [700, 450],
      [1400, 900],
    ]) {
      await page.setViewportSize({ width, height });
      await page.waitForTimeout(100);
      const shown = await page.evaluate(() => {
        const tab = document.querySelector("#tab-tables").getBoundingClientRect();
        return {
          scroll: document.documentElement.scrollWidth <= window.innerWidth,
          tabs: tab.height > 0 && tab.bottom <= window.innerHeight * 2,
        };
      });
      assert.deepStrictEqual(shown, { scroll: true, tabs: true }, `${width}x${height}`);
      for (const view of ["tables", "chart", "terminal"]) {
        const tab = page.locator("#tab-" + view);
        if (!(await tab.isVisible())) continue; // wide: the terminal is always there
        await tab.click();
        assert.ok(await page.locator("#panel-" + view).isVisible(), `${view} at ${width}`);
        const scroll = await page.evaluate(
          () => document.documentElement.scrollWidth <= window.innerWidth,
        );
        assert.ok(scroll, `${width}x${height}, ${view}: the page scrolls sideways`);
      }
      const inside = await page.evaluate(() => {
        const box = document.querySelector("#terminal-box").getBoundingClientRect();
        const screen = document.querySelector(".xterm-screen").getBoundingClientRect();
        return box.height === 0 || screen.bottom <= box.bottom;
      });
      assert.ok(inside, `${width}x${height}: the terminal's last row is outside its box`);
    }
    await page.context().close();
  });
});

// ---- MODEL.DAT ---------------------------------------------------------------

describe("MODEL.DAT", () => {
  test("a chosen marked MODEL.DAT gives the worked example, and what the program read is kept", async () => {
    const { page } = await openpage();
    assert.match(await screentext(page), /MODEL\.DAT load failed/);
    const model = transcript("suggested_with_model", ".model");
    await choosemodel(page, model);
    assert.doesNotMatch(await screentext(page), /MODEL\.DAT load failed/);
    await axe(page, "with a chosen MODEL.DAT");
    const firstline = model.subarray(0, model.indexOf(10) + 1);
    const status = await page.locator("#model-status").innerText();
    assert.match(status, new RegExp(`^MODEL\\.DAT: the file chosen, ${model.length} bytes\\.`));
    assert.strictEqual(firstline.length, model.length, "the fixture is one line");
    assert.match(status, /The program read all of it: the page keeps those bytes/);
    assert.match(status, /found its mark/);
    await type(page, transcript("suggested_with_model", ".in").toString());
    await endinput(page);
    const session = await saved(page);
    assertsame(session, transcript("suggested_with_model", ".out"), "saved session");
    const rows = session
      .toString()
      .split("\n")
      .filter((line) => /^19(88|89|90|91) /.test(line));
    assert.deepStrictEqual(rows, [
      "1988 32   19936    5936    2136    3988  3.41  94 10  787  32671  48",
      "1989 33   26795    6859    2871    4261  3.64 101 11  841  34908  51",
      "1990 34   34782    7987    3727    4489  3.84 106 12  886  36781  54",
      "1991 35   43984    9202    4713    4782  4.09 113 13  944  39183  57",
    ]);
    // The browser keeps what the program read, its first line, and nothing
    // else, no name either.
    assert.deepStrictEqual(await storedmodel(page), firstline);

    // A new visit finds it again; forgetting it brings the notice back.
    await page.reload();
    await waitforquestion(page, PROMPT);
    assert.doesNotMatch(await screentext(page), /MODEL\.DAT load failed/);
    assert.match(
      await page.locator("#model-status").innerText(),
      new RegExp(`earlier visit, ${firstline.length} bytes\\. The program found its mark`),
    );
    await page.click("#forget");
    await waitfor(page, "MODEL.DAT load failed");
    assert.strictEqual(await page.evaluate(() => localStorage.getItem("planner.model")), null);
    await page.context().close();
  });

  test("a first line of a hundred carriage returns before the mark is found, as natively", async () => {
    const { page } = await openpage();
    const model = Buffer.from("\r".repeat(100) + "12345C\nthe rest\n", "latin1");
    await choosemodel(page, model, "crs.dat");
    assert.doesNotMatch(await screentext(page), /MODEL\.DAT load failed/);
    assert.match(
      await page.locator("#model-status").innerText(),
      /its first 107 bytes.*found its mark/,
    );
    assert.deepStrictEqual(await storedmodel(page), model.subarray(0, 107));
    await page.reload();
    await waitforquestion(page, PROMPT);
    assert.doesNotMatch(await screentext(page), /MODEL\.DAT load failed/);
    await page.context().close();
  });

  test("of a big binary file the program reads what it reads, and says what it found", async () => {
    const { page } = await openpage();
    const big = Buffer.alloc(5 * 1024 * 1024, 0x41);
    big.write("MODELX", 0);
    await choosemodel(page, big, "big.bin");
    const status = await page.locator("#model-status").innerText();
    assert.match(status, /big\.bin, 5,242,880 bytes/);
    assert.match(status, /its first 99 bytes/);
    assert.match(status, /did not find its mark/);
    assert.match(await screentext(page), /MODEL\.DAT load failed/);
    assert.strictEqual((await storedmodel(page)).length, 99);
    const stored = await page.evaluate(() => localStorage.getItem("planner.model"));
    assert.ok(!stored.includes("big"), "the file's name is kept");
    await page.context().close();
  });

  test("more than the page keeps in local storage: it reads its part, says so and loses nothing", async () => {
    const { page } = await openpage();
    const cases = [
      {
        name: "a first line of carriage returns, read as far as it goes",
        model: Buffer.alloc(1000007, 13),
        status:
          /Local storage held 1,000,007 bytes of it, more than the 65,536 bytes the page keeps: the program was given the first 65,536 and read them all/,
        kept: (model) => model,
        failed: true,
      },
      {
        name: "a mark on the first line",
        model: Buffer.concat([Buffer.from("12345C\n"), Buffer.alloc(1000000, 0x41)]),
        status:
          /earlier visit, 7 bytes\. Local storage held 1,000,007 bytes of it, more than the 65,536 bytes the page keeps: the program read its first 7 bytes\. The program found its mark/,
        kept: (model) => model.subarray(0, 7),
        failed: false,
      },
    ];
    for (const { name, model, status, kept, failed } of cases) {
      await page.evaluate(
        (data) => localStorage.setItem("planner.model", data),
        model.toString("base64"),
      );
      await page.reload();
      await waitforquestion(page, PROMPT);
      assert.match(await page.locator("#model-status").innerText(), status, name);
      assert.strictEqual(/MODEL\.DAT load failed/.test(await screentext(page)), failed, name);
      assert.ok((await storedmodel(page)).equals(kept(model)), name + ": what is stored");
      // It goes on as ever: the worked example's first answer takes it on.
      await answer(page, "1987");
      await waitforquestion(page, PROMPTS[1][0]);
    }
    assert.deepStrictEqual(page.errors, []);
    await page.context().close();
  });
});

// ---- What the page gives to keep: Save, the CSV, print, first-year dollars ---

describe("what the page gives", () => {
  test("the CSV is RFC 4180: a cell a value, headers in words, the answers of each table", async () => {
    const { page } = await openpage();
    // The limits give rows whose rent and expenses the program prints as one.
    const answers = Buffer.concat([
      transcript("extreme_values", ".in"),
      transcript("suggested_two_cycles", ".in"),
    ]);
    await runfile(page, answers);
    assertsame(await saved(page), plannerprints(answers), "saved session");
    const { name, bytes } = await download(page, "#csv");
    assert.strictEqual(name, "planner-tables.csv");
    const text = bytes.toString("latin1");
    assert.ok(text.endsWith("\r\n") && !/[^\r]\n/.test(text), "a line that does not end in CR LF");
    const records = csvrecords(bytes);
    const header = records.shift();
    assert.deepStrictEqual(header, [
      "table",
      ...COLUMNS.map((c) => c.name),
      "answer: starting year",
      "answer: age",
      "answer: savings already made",
      "answer: yearly savings",
      "answer: interest",
      "answer: inflation",
      "answer: lunch",
      "answer: house",
      "answer: monthly rent",
      "answer: car",
    ]);
    const tables = referencetables(answers);
    const expected = tables.flatMap((table, i) => table.rows.map((row) => [i + 1, row, table]));
    assert.strictEqual(records.length, expected.length);
    expected.forEach(([number, row, table], i) => {
      const record = records[i];
      const cells = 1 + COLUMNS.length;
      assert.deepStrictEqual(
        record.slice(0, cells),
        [String(number)].concat(row.texts),
        "row " + i,
      );
      // Each answer the value stored, as the single it is.
      record.slice(cells).forEach((cell, q) => {
        assert.strictEqual(Math.fround(Number(cell)), table.answers[q], `row ${i}, answer ${q}`);
      });
    });
    const glued = expected.find(([, row]) => row.texts[EXPENSES].length > 7);
    assert.ok(glued, "no row of the fixture runs its rent and expenses together");
    console.log(
      "a CSV row whose rent and expenses run together: " +
        records[expected.indexOf(glued)].join(","),
    );
    await page.context().close();
  });

  test("a comma, a word or an answer above its limit is an error before it is sent", async () => {
    const { page } = await openpage();
    const problems = () => page.locator("#answer-problems li").allTextContents();
    const invalid = () => page.locator("#answer").getAttribute("aria-invalid");
    const described = () => page.locator("#answer").getAttribute("aria-describedby");
    await page.click("#answer");
    for (const [i, typed] of ["1987", "31", "14,000"].entries()) {
      await waitforquestion(page, PROMPTS[i][0]);
      await page.keyboard.type(typed);
      await page.keyboard.press("Enter");
    }
    // The program's dry run: 14 would answer the savings, and ",000" be
    // dropped at the next question. Nothing is sent.
    await page.locator("#answer-summary").waitFor();
    const comma = [
      "Only '14' of '14,000' would be read, for 'How much have you already saved?'.",
      "',000' is no number: 'What are your annual savings?' would keep 3800.",
    ];
    assert.deepStrictEqual(await problems(), comma);
    assert.strictEqual(await page.locator("#answer-summary").getAttribute("role"), "alert");
    assert.strictEqual(
      await page.locator("#answer-error").textContent(),
      "Error: " + comma.join(" "),
    );
    assert.strictEqual(await invalid(), "true");
    assert.strictEqual(await described(), "answer-hint answer-error");
    assert.strictEqual(await focusedid(page), "answer");
    assert.strictEqual(await given(page), "1987\n31\n");
    // Corrected, it goes, and the error with it.
    for (let i = 0; i < "14,000".length; i++) await page.keyboard.press("Backspace");
    await page.keyboard.type("14000");
    await page.keyboard.press("Enter");
    await waitforquestion(page, PROMPTS[3][0]);
    assert.strictEqual(await invalid(), null);
    assert.ok(await page.locator("#answer-summary").isHidden());
    assert.strictEqual(await described(), "answer-hint");
    // Above the limit, sent as it stands with a click: the program replaces
    // it, and the field says so afterwards.
    await page.keyboard.type("60000");
    await page.keyboard.press("Enter");
    await page.locator("#answer-summary").waitFor();
    const reset =
      "'What are your annual savings?' would take 15000: This model is not valid for that" +
      " value The value has been reset to 15000.";
    assert.deepStrictEqual(await problems(), [reset]);
    await page.click("#send-anyway");
    await waitforquestion(page, PROMPTS[4][0]);
    assert.strictEqual(
      await page.locator("#answer-note").textContent(),
      "'What are your annual savings?' took 15000 (This model is not valid for that value" +
        " The value has been reset to 15000).",
    );
    assert.strictEqual(await focusedid(page), "answer");
    // A word, sent as it stands from the keyboard: Tab past Send to the choice.
    await page.keyboard.type("abc");
    await page.keyboard.press("Enter");
    await page.locator("#answer-summary").waitFor();
    assert.deepStrictEqual(await problems(), [
      "'abc' is no number: 'What interest do your savings earn?' would keep 12.",
    ]);
    await page.keyboard.press("Tab");
    await page.keyboard.press("Tab");
    assert.strictEqual(await focusedid(page), "send-anyway");
    await page.keyboard.press("Enter");
    await waitforquestion(page, PROMPTS[5][0]);
    assert.strictEqual(
      await page.locator("#answer-note").textContent(),
      "'abc' is no number: 'What interest do your savings earn?' kept 12.",
    );
    assert.strictEqual(await focusedid(page), "answer");
    // An answer taken as typed says nothing, and a whole line of answers is
    // no error.
    await page.keyboard.type(suggested(5));
    await page.keyboard.press("Enter");
    await waitforquestion(page, PROMPT);
    assert.strictEqual(await page.locator("#answer-note").textContent(), "");
    assert.strictEqual(await given(page), "1987\n31\n14000\n60000\nabc\n" + suggested(5) + "\n");
    await axe(page, "after the errors");
    assert.deepStrictEqual(page.errors, []);
    await page.context().close();
  });

  test("print gives the whole session as text, the chart and no control", async () => {
    const { page } = await openpage();
    const answers = transcript("brokeat_carries_over", ".in").toString();
    // The first plan a question at a time, as a person answers: a line for
    // each answer, before the first table, the longest opening there is.
    const [first, ...rest] = answers.split("\n");
    for (const [i, typed] of first.split(" ").entries()) {
      await waitforquestion(page, PROMPTS[i][0]);
      await answer(page, typed);
    }
    await waitfortables(page, 1);
    await paste(page, rest.join("\n"));
    await waitfortables(page, 3);
    await waitforquestion(page, PROMPT);
    await page.emulateMedia({ media: "print" });
    const style = await page.evaluate(() => {
      window.dispatchEvent(new Event("beforeprint"));
      const s = getComputedStyle(document.querySelector("#transcript"));
      return [s.color, s.backgroundColor, s.fontFamily];
    });
    assert.deepStrictEqual(style.slice(0, 2), ["rgb(0, 0, 0)", "rgb(255, 255, 255)"]);
    assert.match(style[2], /monospace/);
    await page.emulateMedia({ media: null });
    // On A4 and on Letter the first page holds the opening, the first table
    // and every line of its verdict, advice and all; the chart comes after
    // the session.
    const flat = (text) => text.replace(/\s+/g, " ");
    const lines = (await saved(page)).toString().split("\n");
    const lastrow = lines.findIndex((line) => line.startsWith("2028 72"));
    const verdict = lines
      .slice(
        lastrow + 1,
        lines.findIndex((line, i) => i > lastrow && line.startsWith(PROMPT)),
      )
      .map((line) => flat(line).trim())
      .filter((line) => line !== "");
    assert.deepStrictEqual(verdict.slice(0, 2), [
      "Reduce expenditures or increase savings",
      "Rerun the simulation",
    ]);
    for (const format of ["Letter", "A4"]) {
      const pdf = path.join(scratch, format + ".pdf");
      await page.pdf({ path: pdf, format });
      const pages = execFileSync("pdftotext", ["-layout", pdf, "-"], { encoding: "latin1" }).split(
        "\f",
      );
      assert.match(pages[0], /SEE YOUR FUTURE!/, format);
      assert.match(
        pages[0],
        /^ *2028 +72 /m,
        format + ": the first table is not on the first page",
      );
      for (const line of verdict) {
        assert.ok(flat(pages[0]).includes(line), `${format}: "${line}" is not on the first page`);
      }
      const chart = pages.findIndex((text) => text.includes("Total savings by age"));
      const last = pages.findIndex((text) => text.includes("Table 3: savings at age 72"));
      assert.ok(chart > 0 && chart >= last, `${format}: the chart is on page ${chart}`);
    }
    const pdf = path.join(scratch, "A4.pdf");
    const text = execFileSync("pdftotext", ["-layout", pdf, "-"], { encoding: "latin1" });
    const printed = new Set(text.split("\n").map((line) => line.trim().replace(/ +/g, " ")));
    const session = await saved(page);
    const rows = rowsof(session).flat();
    assert.strictEqual(rows.length, 41 * 3);
    for (const row of rows) {
      assert.ok(printed.has(row.join(" ")), `row ${row.join(" ")} not in\n${text.slice(0, 6000)}`);
    }
    // From the opening to the last prompt, with each typed line.
    assert.ok(printed.has("SEE YOUR FUTURE! HOW WILL YOU LIVE? WHAT WILL YOU EARN?"));
    assert.ok(printed.has(PROMPT + first.split(" ")[0]));
    assert.match(text, /Table 3: savings at age 72: \d+\./);
    // (The program's own opening says "Send your contribution".)
    for (const label of CONTROLS) {
      const shown = printed.has(label) || (label.includes(" ") && text.includes(label));
      assert.ok(!shown, `the printed page shows the control "${label}"`);
    }
    await page.context().close();
  });

  test("printed past 64 MB, the session starts with the rest of a table, then whole ones", async () => {
    const { page } = await openpage();
    // Tables of 32,767 rows, 13 MB each: the latest 64 MB begin within one.
    await paste(page, "1987 -1e30 14000 3800 12 6 3.25 90 750 10\n".repeat(6));
    await waitfortables(page, 6);
    await waitforquestion(page, PROMPT);
    const blocks = await page.evaluate(() => {
      window.dispatchEvent(new Event("beforeprint"));
      const shown = [...document.querySelectorAll("#transcript > *")].map((block) => ({
        kind: block.className,
        first: block.textContent.slice(0, 1000),
        last: block.textContent.slice(-60),
      }));
      window.dispatchEvent(new Event("afterprint"));
      return shown;
    });
    const where = JSON.stringify(blocks, null, 1);
    assert.ok(blocks.length > 2, "the printed session is not in blocks: " + where);
    assert.match(blocks[0].first, /^\[The first \d+ MB of this session are no longer kept\.\]/);
    const tables = blocks.filter((block) => block.kind !== "");
    assert.ok(tables.length >= 4, where);
    // Each longer than a page; the first from what is kept of it, within
    // a row, the others whole.
    assert.deepStrictEqual(blocks[1], tables[0], where);
    assert.match(tables[0].first, /^[-\d. ]*\n\d+ +-\d+/, where);
    for (const [i, table] of tables.entries()) {
      assert.strictEqual(table.kind, "table long", where);
      if (i > 0) assert.match(table.first, /^starting amount +=/, where);
      assert.ok(table.last.endsWith(VERDICT + " \n"), where);
    }
    await page.context().close();
  });

  test("starting-year dollars are exact, and one switch applies them everywhere", async () => {
    const { page } = await openpage();
    // The worked example; the highest prices and inflation; another year.
    const answers =
      CYCLE + "1987 31 14000 3800 12 15 20 400 2000 60\n" + "1970 31 14000 3800 12 6 0.5 1 5 1\n";
    await runfile(page, answers);
    const tables = referencetables(answers);
    const years = ["1987", "1987", "1970"];
    // The summary's lines, as the chart's panel shows them.
    const summary = () =>
      page
        .locator("#chart-summary p")
        .evaluateAll((lines) => lines.map((p) => p.textContent).join("\n"));
    // Off: every view as printed.
    assert.match(await summary(), /^Table 1: savings at age 72: \d+\.$/m);
    assert.strictEqual(await page.locator("#tables td.real").first().isVisible(), false);
    await page.click("#real");
    assert.strictEqual(await page.locator("#real").getAttribute("role"), "switch");
    // On: the summary, the tables, the chart and the CSV.
    const lines = (await summary()).split("\n").filter((line) => line.startsWith("Table"));
    tables.forEach((table, i) => {
      const last = table.rows.at(-1);
      const money =
        (last.real < 0 ? "-$" : "$") + Math.abs(Math.round(last.real)).toLocaleString("en-US");
      const said =
        `Table ${i + 1}: savings at age 72: ${last.texts[SAVINGS]}; in ${years[i]} dollars ${money},` +
        ` what they would buy at ${years[i]} prices.`;
      assert.ok(lines[i].startsWith(said), `${lines[i]}\n  expected: ${said}`);
      console.log(
        `table ${i + 1}: last savings ${last.texts[SAVINGS]}, in ${years[i]} dollars ${money}`,
      );
    });
    await page.click("#tab-tables");
    const first = page.locator("#tables table").first();
    assert.strictEqual(
      await first.locator("thead th.real [aria-hidden=true]").innerText(),
      "in 1987 $",
    );
    const cells = await first.locator("td.real").allInnerTexts();
    assert.deepStrictEqual(
      cells,
      tables[0].rows.map((row) => String(Math.round(row.real))),
    );
    await page.click("#tab-chart");
    const plotted = await page.evaluate(() => window.plannerPage.plot().data.slice(1));
    plotted.forEach((values, i) => {
      tables[i].rows.forEach((row, r) => {
        const error = Math.abs(values[r] - row.real) / Math.abs(row.real);
        assert.ok(error <= 1e-9, `table ${i + 1}, row ${r}: ${values[r]} against ${row.real}`);
      });
    });
    const { bytes } = await download(page, "#csv");
    const records = csvrecords(bytes);
    // After the table's number, the columns, the real savings after theirs.
    const real = 2 + column(REAL.after);
    assert.strictEqual(records[0][real - 1], "total savings");
    assert.strictEqual(records[0][real], "savings in starting-year dollars");
    const rows = tables.flatMap((table) => table.rows);
    records.slice(1).forEach((record, i) => {
      assert.ok(
        Math.abs(Number(record[real]) - rows[i].real) <= 0.005 + 1e-9 * Math.abs(rows[i].real),
      );
    });
    // Off again: as printed.
    await page.click("#real");
    assert.strictEqual(await page.locator("#tables td.real").first().isVisible(), false);
    const nominal = await page.evaluate(() => window.plannerPage.plot().data[1]);
    assert.strictEqual(String(Math.round(nominal[0])), tables[0].rows[0].texts[SAVINGS]);
    await page.context().close();
  });

  test("the chart's lines hold 3 : 1 in light and dark, and system colours in forced colours", async () => {
    const answers = [1, 2, 3, 4, 5].map((n) => CYCLE.replace("3800", n * 1000)).join("");
    for (const scheme of ["light", "dark"]) {
      const { page } = await openpage({ colorScheme: scheme });
      await runfile(page, answers);
      await page.click("#tab-chart");
      const { strokes, panel } = await page.evaluate(() => {
        const rgb = (text) => text.match(/\d+/g).slice(0, 3).map(Number);
        const probe = document.createElement("span");
        document.body.appendChild(probe);
        const strokes = window.plannerPage.colours().map((colour) => {
          probe.style.color = colour;
          return rgb(getComputedStyle(probe).color);
        });
        const panel = rgb(getComputedStyle(document.querySelector("#panel-chart")).backgroundColor);
        return { strokes, panel };
      });
      assert.strictEqual(strokes.length, 5);
      for (const stroke of strokes) {
        const ratio = contrast(stroke, panel);
        assert.ok(
          ratio >= 3,
          `${scheme}: a line of ${stroke} on ${panel} has ${ratio.toFixed(2)} : 1`,
        );
      }
      await axe(page, `with five tables drawn, ${scheme} scheme`);
      await page.context().close();
    }
    const { page } = await openpage({ forcedColors: "active", colorScheme: "dark" });
    await runfile(page, answers);
    await page.click("#tab-chart");
    const axes = await page.evaluate(() => {
      const probe = document.createElement("span");
      probe.style.color = "CanvasText";
      document.body.appendChild(probe);
      const text = getComputedStyle(probe).color;
      const axes = window.plannerPage.plot().axes;
      return { text, strokes: axes.map((axis) => axis._stroke || axis.stroke()) };
    });
    for (const stroke of axes.strokes) assert.strictEqual(stroke, axes.text);
    await page.context().close();
  });
});

// ---- Answers files -------------------------------------------------------------

describe("answers files", () => {
  test("every transcript case run as an answers file saves its transcript", async () => {
    const { page } = await openpage();
    const cases = fs
      .readdirSync(transcripts)
      .filter((name) => name.endsWith(".in"))
      .map((name) => name.slice(0, -3));
    assert.ok(cases.length > 0, "no transcript case in " + transcripts);
    for (const name of cases) {
      const model = path.join(transcripts, name + ".model");
      if (fs.existsSync(model)) {
        await choosemodel(page, fs.readFileSync(model));
      } else if (await page.locator("#forget").isEnabled()) {
        await page.click("#forget");
        await agree(page);
      }
      await runfile(page, transcript(name, ".in"), name + ".in");
      assertsame(await saved(page), transcript(name, ".out"), name);
    }
    assert.deepStrictEqual(page.errors, []);
    await page.context().close();
  });

  test("2,000 cycles run within 10 s, with progress, as planner runs them", async () => {
    const { page } = await openpage();
    const answers = transcript("suggested_two_cycles", ".in").toString().repeat(1000);
    const expected = plannerprints(answers);
    const started = Date.now();
    await page.setInputFiles("#answers-file", {
      name: "cycles.txt",
      mimeType: "text/plain",
      buffer: Buffer.from(answers),
    });
    await page.locator("#answers-run").waitFor({ state: "visible" });
    assert.match(await page.locator("#answers-label").innerText(), /cycles\.txt/);
    await waitforend(page);
    const took = Date.now() - started;
    console.log(`2,000 cycles from an answers file in ${took} ms`);
    assert.ok(took < 10 * SECONDS, `2,000 cycles took ${took} ms`);
    assert.ok(await page.locator("#answers-run").isHidden());
    assertsame(await saved(page), expected, "saved session");
    assert.strictEqual(await page.evaluate(() => window.plannerPage.tables()), 2000);
    assert.match(await page.locator("#state").innerText(), /2,000 tables/);
    assert.strictEqual(await page.locator("#tables table").count(), 20);
    assert.match(await page.locator("#tables-dropped").innerText(), /Tables 1 to 1,980 are/);
    await page.context().close();
  });
});

// ---- Hostile input -------------------------------------------------------------

describe("nothing lost without asking", () => {
  const state = (page) => page.locator("#state").innerText();
  const dialog = (page) => page.locator("#confirm");

  test("Start again and a file chosen mid-session ask before the session goes", async () => {
    const { page } = await openpage();
    await page.click("#answer");
    await page.keyboard.type(CYCLE.trim());
    await page.keyboard.press("Enter");
    await waitfortables(page, 1);
    await waitforquestion(page, PROMPT);
    // Kept: Escape, and the focus is back on the button.
    await page.click("#restart");
    await dialog(page).waitFor();
    assert.match(await page.locator("#confirm-text").innerText(), /holds 1 table and the answers/);
    assert.strictEqual(await focusedid(page), "confirm-keep");
    await page.keyboard.press("Escape");
    await dialog(page).waitFor({ state: "hidden" });
    assert.strictEqual(await focusedid(page), "restart");
    assert.strictEqual(await page.evaluate(() => window.plannerPage.tables()), 1);
    assert.strictEqual(await given(page), CYCLE);
    // Kept again, from a file chosen: the file is not used.
    await page.setInputFiles("#answers-file", {
      name: "answers.txt",
      mimeType: "text/plain",
      buffer: Buffer.from(CYCLE),
    });
    await dialog(page).waitFor();
    await page.click("#confirm-keep");
    await dialog(page).waitFor({ state: "hidden" });
    assert.ok(await page.locator("#answers-run").isHidden());
    assert.strictEqual(await page.evaluate(() => window.plannerPage.tables()), 1);
    // Discarded when the person says so.
    await page.click("#restart");
    await startanew(page);
    await waitforquestion(page, PROMPT);
    assert.strictEqual(await page.evaluate(() => window.plannerPage.tables()), 0);
    assert.strictEqual(await given(page), "");
    // A session with nothing in it goes without a question.
    await page.click("#restart");
    await waitforquestion(page, PROMPT);
    assert.ok(await dialog(page).isHidden());
    assert.deepStrictEqual(page.errors, []);
    await page.context().close();
  });

  test("a stopped or changed answers file says so, and one that is no text is named", async () => {
    const { page } = await openpage();
    // Long enough to be still running when the choice is made.
    const answers = transcript("suggested_two_cycles", ".in").toString().repeat(500000);
    await page.setInputFiles("#answers-file", {
      name: "many.txt",
      mimeType: "text/plain",
      buffer: Buffer.from(answers),
    });
    await waitfortables(page, 1);
    await page.click("#restart");
    await dialog(page).waitFor();
    assert.match(await page.locator("#confirm-text").innerText(), /The run of many\.txt has made/);
    await startanew(page);
    await waitforquestion(page, PROMPT);
    assert.match(
      await state(page),
      /^The run of many\.txt was stopped after [\d,]+ bytes of [\d,]+, with [\d,]+ tables?\. Running/,
    );
    assert.ok(await page.locator("#answers-run").isHidden());
    // A file changed on the disk as it runs: the run ends, and says where.
    const changing = path.join(scratch, "changing.txt");
    fs.writeFileSync(changing, answers);
    await page.setInputFiles("#answers-file", changing);
    await waitfortables(page, 1);
    fs.writeFileSync(changing, "changed");
    await waitforend(page);
    assert.match(
      await state(page),
      /^The answers file changing\.txt could not be read any more after [\d,]+ bytes of [\d,]+ \(.+\): the run stopped there, with [\d,]+ tables?\./,
    );
    assert.ok(await page.locator("#answers-run").isHidden());
    // A program run as answers: named as it starts, and run as planner would.
    const binary = Buffer.concat([Buffer.from("\x7fELF\x02\x01\x01\0\0\0"), Buffer.from(CYCLE)]);
    await runfile(page, binary, "ls");
    const said = await state(page);
    assert.ok(said.includes("The program has read all of the answers file ls"), said);
    assert.ok(said.includes("ls does not look like text"), said);
    assert.deepStrictEqual(page.errors, []);
    await page.context().close();
  });
});

// ---- One step off the path ---------------------------------------------------

describe("one step off the path", () => {
  const CLIPBOARD = { permissions: ["clipboard-read", "clipboard-write"] };
  const clipboard = (page) => page.evaluate(() => navigator.clipboard.readText());
  const ended = (page) => page.evaluate(() => window.plannerPage.ended());
  const tablecount = (page) => page.evaluate(() => window.plannerPage.tables());
  const problems = (page) => page.locator("#answer-problems li").allTextContents();
  const label = (page) => page.locator("#answer-label").textContent();

  // Drags the mouse over `locator` from the start of its first part to the
  // end of its last, as a person selects text.
  async function drag(page, from, to) {
    const start = await from.boundingBox();
    const end = await to.boundingBox();
    await page.mouse.move(start.x + 2, start.y + start.height / 2);
    await page.mouse.down();
    await page.mouse.move(end.x + end.width - 2, end.y + end.height / 2, { steps: 8 });
    await page.mouse.up();
  }

  test("Ctrl+C copies what is selected, and interrupts only with nothing selected", async () => {
    const { page } = await openpage(CLIPBOARD);
    await answer(page, CYCLE.trim());
    await waitfortables(page, 1);
    await waitforquestion(page, PROMPT);
    // In the terminal: each key that copies, after a drag over its rows.
    const rows = page.locator("#terminal .xterm-rows > div");
    for (const keys of ["Control+Shift+C", "Control+Insert", "Control+C"]) {
      await page.evaluate(() => navigator.clipboard.writeText(""));
      await drag(page, rows.nth(2), rows.nth(6));
      const selected = await page.evaluate(() => window.plannerPage.selection());
      assert.ok(selected.split("\n").length >= 4, JSON.stringify(selected));
      await page.keyboard.press(keys);
      assert.strictEqual(await clipboard(page), selected, keys);
      assert.strictEqual(await ended(page), false, `${keys} ended the planner`);
    }
    // Ctrl+C took the selection with it; Ctrl+Shift+C with nothing selected
    // copies nothing and interrupts nothing; the program still reads.
    await page.keyboard.press("Control+Shift+C");
    assert.strictEqual(await ended(page), false);
    await page.keyboard.type("1980");
    await page.keyboard.press("Enter");
    await waitforquestion(page, PROMPTS[1][0]);
    assert.strictEqual(await given(page), CYCLE + "1980\n");
    // From the tables and the log, as from any page.
    await page.click("#tab-tables");
    const cells = page.locator("#tables tbody tr").first().locator("th, td");
    await drag(page, cells.first(), cells.last());
    await page.keyboard.press("Control+C");
    const row = (await clipboard(page)).split(/\s+/);
    assert.ok(row.includes("1988") && row.includes("19936"), row.join(" "));
    const entry = page.locator("#log p").last();
    await entry.click({ clickCount: 3 });
    await page.keyboard.press("Control+C");
    assert.strictEqual((await clipboard(page)).trim(), (await entry.innerText()).trim());
    // With nothing selected in the terminal, Ctrl+C interrupts.
    await page.click("#terminal");
    await page.keyboard.press("Control+C");
    await waitforend(page);
    assert.match(await page.locator("#state").innerText(), /interrupted/);
    assert.match(await page.locator("#hint").innerText(), /Ctrl\+C copies what is selected/);
    assert.deepStrictEqual(page.errors, []);
    await page.context().close();
  });

  test("once the planner has ended, nothing starts anew or closes without asking, typed or from a file", async () => {
    const { page } = await openpage();
    const dialog = page.locator("#confirm");
    const file = (name, text) => ({ name, mimeType: "text/plain", buffer: Buffer.from(text) });
    const model = {
      name: "MODEL.DAT",
      mimeType: "application/octet-stream",
      buffer: transcript("suggested_with_model", ".model"),
    };
    // Each asks; Escape, or Enter on the default, keeps what there is.
    const kept = async (what, stake, key = "Escape") => {
      await dialog.waitFor();
      assert.match(await page.locator("#confirm-text").innerText(), stake, what);
      await page.keyboard.press(key);
      await dialog.waitFor({ state: "hidden" });
      assert.ok(await ended(page), `${what}: a new session started`);
    };
    await answer(page, CYCLE.trim());
    await waitfortables(page, 1);
    await endinput(page);
    const typed = /This session holds 1 table and the answers you gave\./;
    await page.click("#terminal");
    await page.keyboard.press("Enter");
    await kept("Enter in the terminal", typed);
    await page.click("#restart");
    await kept("Start again", typed, "Enter");
    await page.setInputFiles("#answers-file", file("answers.txt", CYCLE + CYCLE));
    await kept("an answers file", typed);
    await page.setInputFiles("#model", model);
    await kept("MODEL.DAT", typed);
    assert.strictEqual(await tablecount(page), 1);
    assert.strictEqual(await page.locator("#model-status").innerText(), "No MODEL.DAT.");
    // An answers file's run ends by itself; what it made is asked for too.
    await page.setInputFiles("#answers-file", file("answers.txt", CYCLE + CYCLE));
    await startanew(page);
    await waitforend(page);
    assert.strictEqual(await tablecount(page), 2);
    await page.setInputFiles("#model", model);
    await kept("MODEL.DAT after an answers file", /The run of answers\.txt made 2 tables\./);
    await page.click("#terminal");
    await page.keyboard.press("Enter");
    await kept("Enter after an answers file", /The run of answers\.txt made 2 tables\./);
    assert.strictEqual(await tablecount(page), 2);
    // Forgetting MODEL.DAT, with an answer given, asks as well.
    await page.setInputFiles("#model", model);
    await startanew(page);
    await waitforquestion(page, PROMPT);
    await answer(page, "1987");
    await waitforquestion(page, PROMPTS[1][0]);
    await page.click("#forget");
    await dialog.waitFor();
    assert.match(await page.locator("#confirm-text").innerText(), /holds the answers you gave/);
    await page.keyboard.press("Escape");
    await dialog.waitFor({ state: "hidden" });
    assert.match(await page.locator("#model-status").innerText(), /^MODEL\.DAT: the file chosen,/);
    assert.strictEqual(await given(page), "1987\n");
    // Closing the page asks too, in the browser's words; kept, it stays.
    const asked = [];
    page.on("dialog", (shown) => asked.push(shown.type()) && shown.dismiss());
    await page.close({ runBeforeUnload: true });
    await page.waitForTimeout(500);
    assert.deepStrictEqual(asked, ["beforeunload"]);
    assert.ok(!page.isClosed());
    assert.deepStrictEqual(page.errors, []);
    await page.context().close();
    // With nothing at stake, the page closes without a word.
    const fresh = (await openpage()).page;
    fresh.on("dialog", (shown) => asked.push(shown.type()) && shown.dismiss());
    await fresh.click("#answer");
    await fresh.close({ runBeforeUnload: true });
    if (!fresh.isClosed()) await fresh.waitForEvent("close");
    assert.deepStrictEqual(asked, ["beforeunload"]);
    await fresh.context().close();
  });

  test("digits grouped with blanks are stopped before they go; whole answers on a line go", async () => {
    const { page } = await openpage();
    await page.click("#answer");
    for (const [i, typed] of ["1987", "31", "14 000"].entries()) {
      await waitforquestion(page, PROMPTS[i][0]);
      await page.keyboard.type(typed);
      await page.keyboard.press("Enter");
    }
    await page.locator("#answer-summary").waitFor();
    assert.deepStrictEqual(await problems(page), [
      "'14 000' would not be read as one number: savings already made 14, yearly savings 0." +
        " Written without blanks, 14000 is one number.",
    ]);
    assert.strictEqual(await page.locator("#send-anyway").innerText(), "Send it as it stands");
    assert.strictEqual(await given(page), "1987\n31\n");
    await page.keyboard.press("Control+A");
    await page.keyboard.type("14000");
    await page.keyboard.press("Enter");
    await waitforquestion(page, PROMPTS[3][0]);
    await page.keyboard.type("3 800");
    await page.keyboard.press("Enter");
    await page.locator("#answer-summary").waitFor();
    assert.match((await problems(page))[0], /^'3 800' would not be read as one number: /);
    // Sent as it stands, it is what the person chose.
    await page.click("#send-anyway");
    await waitforquestion(page, PROMPTS[5][0]);
    await page.keyboard.type(suggested(5));
    await page.keyboard.press("Enter");
    await waitfortables(page, 1);
    await waitforquestion(page, PROMPT);
    // The suggestions of a whole plan on one line: 90 and 750 are two answers.
    await page.keyboard.type(CYCLE.trim());
    await page.keyboard.press("Enter");
    await waitfortables(page, 2);
    assert.strictEqual(await given(page), "1987\n31\n14000\n3 800\n" + suggested(5) + "\n" + CYCLE);
    await page.context().close();
  });

  test("a click or a tap on the suggestion as asked selects it, so typing replaces it", async () => {
    const { page } = await openpage();
    const field = page.locator("#answer");
    await field.click();
    await page.keyboard.type("1987");
    await page.keyboard.press("Enter");
    await waitforquestion(page, PROMPTS[1][0]);
    // A click in the focused field, after its text.
    await field.click({ position: { x: 150, y: 20 } });
    assert.deepStrictEqual(await fieldstate(page), { value: "31", selected: "31" });
    await page.keyboard.type("45");
    await page.keyboard.press("Enter");
    await waitforquestion(page, PROMPTS[2][0]);
    await page.keyboard.type(suggested(2, 6));
    await page.keyboard.press("Enter");
    await waitforquestion(page, PROMPTS[6][0]);
    await field.click({ position: { x: 10, y: 20 } });
    assert.deepStrictEqual(await fieldstate(page), { value: "3.25", selected: "3.25" });
    await page.keyboard.type("5");
    // What a person typed is theirs: a click there puts the caret.
    await page.keyboard.type(".5");
    await field.click({ position: { x: 10, y: 20 } });
    assert.deepStrictEqual(await fieldstate(page), { value: "5.5", selected: "" });
    await page.keyboard.press("Enter");
    await waitforquestion(page, PROMPTS[7][0]);
    assert.strictEqual(await given(page), "1987\n45\n" + suggested(2, 6) + "\n5.5\n");
    await page.context().close();

    // Two taps on a phone: the second one, on the focused field, too.
    const phone = await phoneatage();
    await phone.locator("#answer").tap();
    assert.deepStrictEqual(await fieldstate(phone), { value: "31", selected: "31" });
    await phone.keyboard.type("45");
    await phone.locator("#send").tap();
    await waitforquestion(phone, PROMPTS[2][0]);
    assert.strictEqual(await given(phone), "1987\n45\n");
    await phone.context().close();
  });

  test("after the last answer the field waits, and a line typed then is checked first", async () => {
    const { page } = await openpage();
    const [last] = SUGGESTED.slice(-1);
    const sent = suggested(0, -1) + "\n" + last + "\n";
    await page.click("#answer");
    await page.keyboard.type(suggested(0, -1));
    await page.keyboard.press("Enter");
    await waitforquestion(page, PROMPTS[PROMPTS.length - 1][0]);
    await page.keyboard.type(last);
    await page.keyboard.press("Enter");
    // From the moment it is sent, as the program prints the table.
    assert.strictEqual(await label(page), "Waiting for the program's next question");
    await page.keyboard.type("1900");
    await page.keyboard.press("Enter");
    assert.match(await page.locator("#answer-note").innerText(), /goes to the program's next/);
    await waitfortables(page, 1);
    await page.locator("#answer-summary").waitFor();
    assert.strictEqual(await label(page), PROMPT);
    assert.deepStrictEqual(await problems(page), [
      "'Starting year' would take 1987: This model is not valid before 1968 Please order the" +
        " advanced version. More recent values may be used.",
    ]);
    assert.strictEqual(await given(page), sent);
    assert.deepStrictEqual(await fieldstate(page), { value: "1900", selected: "" });
    await page.keyboard.press("Control+A");
    await page.keyboard.type("1980");
    await page.keyboard.press("Enter");
    await waitforquestion(page, PROMPTS[1][0]);
    assert.strictEqual(await given(page), sent + "1980\n");
    await page.context().close();
  });

  test("Enter held down sends one answer, not one for each repeat", async () => {
    const { page } = await openpage();
    await page.click("#answer");
    await page.keyboard.type("1987");
    await page.keyboard.down("Enter");
    // Three seconds of the key's repeats, as a keyboard sends them.
    for (let i = 0; i < 100; i++) {
      await page.waitForTimeout(30);
      await page.keyboard.down("Enter");
    }
    await page.keyboard.up("Enter");
    await page.waitForTimeout(600);
    assert.strictEqual(await given(page), "1987\n");
    assert.strictEqual(await label(page), PROMPTS[1][0]);
    // Lifted and pressed again, it is an answer.
    await page.keyboard.press("Enter");
    await waitforquestion(page, PROMPTS[2][0]);
    assert.strictEqual(await given(page), "1987\n31\n");
    await page.context().close();
  });

  test("pasted controls are checked as the terminal will apply them", async () => {
    const { page } = await openpage(CLIPBOARD);
    const pasted = (text) => pastetofield(page, text);
    assert.deepStrictEqual(await pasted("12\x7f3"), [
      "It holds Backspace, which the terminal applies as it edits a line: the program would" +
        " get '13'.",
      "'Starting year' would take 1987: This model is not valid before 1968 Please order the" +
        " advanced version. More recent values may be used.",
    ]);
    assert.deepStrictEqual(await pasted("1990\x151980"), [
      "It holds Ctrl+U, which the terminal applies as it edits a line: the program would" +
        " get '1980'.",
    ]);
    assert.deepStrictEqual(await pasted("1987\x03"), [
      "It holds Ctrl+C, which would end the planner, as in the terminal.",
    ]);
    assert.strictEqual(
      await page.locator("#send-anyway").innerText(),
      "Send it as it stands, ending the planner",
    );
    // A line begun in the terminal: the field's text goes on from it.
    await paste(page, "1".repeat(4000));
    const long = await pasted("2".repeat(200));
    assert.match(long[0], /^The terminal holds '1{40}…', typed there and not yet sent/);
    assert.match(
      long[1],
      /^With what is typed in the terminal, the line would be longer than 4,095/,
    );
    assert.strictEqual(await given(page), "");
    // Sent as it stands, Ctrl+C ends the planner, as the page said.
    await pasted("1987\x03");
    await page.click("#send-anyway");
    await waitforend(page);
    assert.match(await page.locator("#state").innerText(), /interrupted/);
    assert.deepStrictEqual(page.errors, []);
    await page.context().close();
  });

  test("the chart says the money runs out where the program's verdict does, and only there", async () => {
    const { page } = await openpage();
    // Savings below zero in the first years, 17,235,590 at 72: no advice;
    // then savings below zero all along, the advice from 61 on.
    await runfile(
      page,
      "1987 31 -20000 15000 12 6 3.25 90 750 10\n1987 31 -100000 3800 12 6 3.25 90 750 10\n",
    );
    const summary = (await page.locator("#chart-summary").textContent()).split("Table ");
    assert.deepStrictEqual(summary.slice(1), [
      "1: savings at age 72: 17235590.",
      "2: savings at age 72: -7949649. The money runs out in retirement, at age 61, in 2017.",
    ]);
    await page.context().close();
  });
});

// ---- Read as typed, kept as said ------------------------------------------------

describe("read as typed, kept as said", () => {
  const CLIPBOARD = { permissions: ["clipboard-read", "clipboard-write"] };
  const problems = (page) => page.locator("#answer-problems li").allTextContents();
  const dialog = (page) => page.locator("#confirm");
  const confirmtext = (page) => page.locator("#confirm-text").innerText();
  const entries = (page) => page.locator("#log p").allTextContents();

  test("digit groups anywhere on a line, with any blank, are stopped and offered joined", async () => {
    const { page } = await openpage(CLIPBOARD);
    await page.click("#answer");
    await page.keyboard.type("1987 31 14 000");
    await page.keyboard.press("Enter");
    await page.locator("#answer-summary").waitFor();
    assert.deepStrictEqual(await problems(page), [
      "'14 000' would not be read as one number: savings already made 14, yearly savings 0." +
        " Written without blanks, 14000 is one number.",
    ]);
    assert.strictEqual(await given(page), "");
    assert.strictEqual(await page.locator("#send-fixed").innerText(), "Send it as 1987 31 14000");
    await page.click("#send-fixed");
    await waitforquestion(page, PROMPTS[3][0]);
    assert.strictEqual(await given(page), "1987 31 14000\n");
    // Pasted from text that groups digits with a no-break space: the program
    // would take the first group and drop the rest of the line.
    assert.deepStrictEqual(await pastetofield(page, "1\u00a0500.50"), [
      "'1 500.50' would not be read as one number: yearly savings 1, interest would keep 12" +
        " ('500.50' is no number, and the rest of the line goes with it). Written without" +
        " blanks, 1500.50 is one number.",
    ]);
    await page.click("#send-fixed");
    await waitforquestion(page, PROMPTS[4][0]);
    // The minus sign of typeset text is no minus sign to the program.
    const [minus] = await pastetofield(page, "\u22125");
    assert.match(minus, /^'\u22125' begins with '\u2212' \(U\+2212\), which the program does not/);
    assert.match(minus, /Written with '-', -5 is the number\.$/);
    await page.click("#send-fixed");
    await waitforquestion(page, PROMPTS[5][0]);
    // Groups after the age, with a narrow no-break space and a thin one.
    await answer(page, suggested(5));
    await waitfortables(page, 1);
    await waitforquestion(page, PROMPT);
    const [million] = await pastetofield(page, "1987 31 1\u202f500\u2009000");
    assert.match(million, /^'1 500 000' would not be read as one number: savings already made 1,/);
    assert.strictEqual(await given(page), "1987 31 14000\n1500.50\n-5\n" + suggested(5) + "\n");
    await page.context().close();
  });

  test("the 32 characters the program reads of an answer are said before it goes", async () => {
    const { page } = await openpage();
    await answer(page, "1987 31");
    await waitforquestion(page, PROMPTS[2][0]);
    await page.keyboard.type("1".repeat(35));
    await page.keyboard.press("Enter");
    await page.locator("#answer-summary").waitFor();
    const [cut, notice, rest] = await problems(page);
    assert.match(notice, /would take 1000000/);
    assert.match(cut, /^The program reads at most 32 characters of one answer: only '1{32}' of/);
    assert.match(rest, /^'111' would answer 'What are your annual savings\?'/);
    assert.strictEqual(await given(page), "1987 31\n");
    await page.context().close();
  });

  test("a line begun in the terminal is checked as the program gets it, echoed as it gets it", async () => {
    const { page } = await openpage();
    await type(page, "5");
    await page.click("#answer");
    await page.keyboard.press("Control+A");
    await page.keyboard.type("1985");
    await page.keyboard.press("Enter");
    await page.locator("#answer-summary").waitFor();
    const [held, notice] = await problems(page);
    assert.strictEqual(
      held,
      "The terminal holds '5', typed there and not yet sent: the line goes on from it, and the" +
        " program would get '51985'.",
    );
    assert.match(notice, /^'Starting year' would take 1987: This model is not valid after 1987/);
    await page.click("#send-anyway");
    await waitforquestion(page, PROMPTS[1][0]);
    assert.strictEqual(await given(page), "51985\n");
    // A tab pasted, then Backspace: the terminal shows what the program gets.
    await paste(page, "3\t");
    await page.keyboard.press("Backspace");
    await page.keyboard.type("1");
    await page.keyboard.press("Enter");
    await waitforquestion(page, PROMPTS[2][0]);
    assert.strictEqual(await given(page), "51985\n31\n");
    const screen = await screentext(page);
    assert.ok(screen.includes(PROMPTS[1][0] + "31\n"), screen);
    await page.context().close();
  });

  test("what is typed and not sent is asked for before anything discards it", async () => {
    const { page } = await openpage();
    const asked = async (what, stake) => {
      await dialog(page).waitFor();
      assert.match(await confirmtext(page), stake, what);
      await page.keyboard.press("Escape");
      await dialog(page).waitFor({ state: "hidden" });
    };
    // Nine answers typed in the field, not sent.
    const nine = suggested(0, 9);
    await page.click("#answer");
    await page.keyboard.type(nine);
    await page.click("#restart");
    await asked(
      "Start again",
      new RegExp(`The answer field holds '${nine.replace(/\./g, "\\.")}', not sent\\.`),
    );
    assert.strictEqual((await fieldstate(page)).value, nine);
    await page.setInputFiles("#answers-file", {
      name: "answers.txt",
      mimeType: "text/plain",
      buffer: Buffer.from(CYCLE),
    });
    await asked("an answers file", /The answer field holds/);
    // A half line in the terminal.
    await page.click("#answer");
    await page.keyboard.press("Control+A");
    await page.keyboard.press("Delete");
    await type(page, "5");
    await page.click("#restart");
    await asked("Start again", /The terminal holds '5', a line begun and not sent\./);
    await page.click("#terminal");
    await page.keyboard.press("Enter");
    await waitforquestion(page, PROMPTS[1][0]);
    assert.strictEqual(await given(page), "5\n");
    // The planner ending keeps what the field holds; a new session asks.
    await page.click("#answer");
    await page.keyboard.type("45");
    await endinput(page);
    assert.strictEqual((await fieldstate(page)).value, "45");
    await page.click("#restart");
    await dialog(page).waitFor();
    assert.match(await confirmtext(page), /The answer field holds '45', not sent\./);
    await startanew(page);
    await waitforquestion(page, PROMPT);
    assert.strictEqual((await fieldstate(page)).value, "1987");
    // With only a line typed, closing the page asks too.
    await page.click("#answer");
    await page.keyboard.type("1990");
    const closing = [];
    page.on("dialog", (shown) => closing.push(shown.type()) && shown.dismiss());
    await page.close({ runBeforeUnload: true });
    await page.waitForTimeout(500);
    assert.deepStrictEqual(closing, ["beforeunload"]);
    await page.context().close();
  });

  test("Enter held after the end asks once; presses as fast as a held key answer once", async () => {
    const { page } = await openpage();
    await answer(page, "1987");
    await waitforquestion(page, PROMPTS[1][0]);
    await endinput(page);
    await page.evaluate(() => {
      const box = document.querySelector("#confirm");
      window.opened = 0;
      new MutationObserver(() => (window.opened += box.open ? 1 : 0)).observe(box, {
        attributes: true,
        attributeFilter: ["open"],
      });
    });
    await page.click("#terminal");
    // Two seconds of the key's repeats, as a keyboard sends them.
    await page.keyboard.down("Enter");
    for (let i = 0; i < 60; i++) {
      await page.waitForTimeout(30);
      await page.keyboard.down("Enter");
    }
    await page.keyboard.up("Enter");
    await page.waitForTimeout(300);
    assert.strictEqual(await page.evaluate(() => window.opened), 1);
    assert.ok(await dialog(page).isVisible());
    await page.keyboard.press("Escape");
    await page.context().close();
    // Presses of their own, 40 ms apart, as a remote desktop sends a held key.
    const fresh = (await openpage()).page;
    await fresh.click("#answer");
    await fresh.waitForTimeout(600);
    for (let i = 0; i < 50; i++) {
      await fresh.keyboard.press("Enter");
      await fresh.waitForTimeout(40);
    }
    await fresh.waitForTimeout(600);
    assert.strictEqual(await given(fresh), "1987\n");
    assert.strictEqual(await fresh.locator("#answer-label").textContent(), PROMPTS[1][0]);
    await fresh.context().close();
  });

  test("Ctrl+V pastes in the terminal, and the hint names the keys that paste", async () => {
    const { page } = await openpage(CLIPBOARD);
    await page.evaluate(() => navigator.clipboard.writeText("1987 31"));
    await page.click("#terminal");
    await page.keyboard.press("Control+V");
    await page.keyboard.press("Enter");
    await waitforquestion(page, PROMPTS[2][0]);
    assert.strictEqual(await given(page), "1987 31\n");
    assert.match(
      await page.locator("#hint").innerText(),
      /Ctrl\+V, Ctrl\+Shift\+V and Shift\+Insert paste/,
    );
    await page.context().close();
  });

  test("where the tables no longer shown are kept is what the files hold", async () => {
    const { page } = await openpage();
    const plans = 600000;
    await page.setInputFiles("#answers-file", {
      name: "plans.txt",
      mimeType: "text/plain",
      buffer: Buffer.from(CYCLE.repeat(plans)),
    });
    // The dialog says how far the run has come, and goes on saying it.
    await page.waitForFunction(() => window.plannerPage.tables() >= 200, null, {
      timeout: 120 * SECONDS,
    });
    await page.click("#restart");
    await dialog(page).waitFor();
    const made = () =>
      page.evaluate(() => {
        const said = document.querySelector("#confirm-text").textContent;
        return Number(said.match(/made ([\d,]+)/)[1].replace(/,/g, ""));
      });
    const first = await made();
    await page.waitForFunction(
      (n) => document.querySelector("#confirm-text").textContent.match(/made ([\d,]+)/)[1] !== n,
      first.toLocaleString("en-US"),
      { timeout: 60 * SECONDS },
    );
    assert.ok((await made()) > first);
    await page.keyboard.press("Escape");
    await waitforend(page);
    // The CSV holds the latest tables that fit in 16 MB, with starting-year
    // dollars too; Save session the latest 64 MB; the page says which.
    const tablesof = (bytes) =>
      bytes
        .toString("latin1")
        .split("\r\n")
        .slice(1, -1)
        .map((record) => Number(record.split(",")[0]));
    const csv = (await download(page, "#csv")).bytes;
    assert.ok(csv.length <= 16 * 1024 * 1024, `the CSV is ${csv.length} bytes`);
    await page.click("#real");
    const real = (await download(page, "#csv")).bytes;
    assert.ok(real.length <= 16 * 1024 * 1024, `the CSV is ${real.length} bytes`);
    await page.click("#real");
    const numbers = tablesof(csv);
    const incsv = numbers[0];
    assert.strictEqual(numbers[numbers.length - 1], plans);
    assert.strictEqual(tablesof(real)[0], incsv);
    const session = (await saved(page)).toString("latin1");
    const insaved = plans - (session.match(/^starting amount/gm) || []).length + 1;
    const count = (n) => n.toLocaleString("en-US");
    const last = plans - 20;
    assert.ok(insaved < incsv && incsv < last, `${insaved} ${incsv}`);
    assert.strictEqual(
      await page.locator("#tables-dropped").innerText(),
      `Tables 1 to ${count(last)} are no longer shown here: the page shows the latest 20` +
        ` tables. The CSV has tables ${count(incsv)} to ${count(last)}; Save session has tables` +
        ` ${count(insaved)} to ${count(last)}. The page no longer keeps the earlier ones: the` +
        " program itself gives every table (planner < answers.txt > tables.txt).",
    );
    assert.match(
      await page.locator("#limits").innerText(),
      /The program keeps the latest tables that fit in 16 MB of its memory: the CSV and the views hold those/,
    );
    // A link in the chart's summary to a table no longer shown says where it went.
    await page.click("#tab-chart");
    await page.locator("#chart-summary a").first().click();
    assert.strictEqual(await focusedid(page), "table-gone");
    assert.strictEqual(
      await page.locator("#table-gone").innerText(),
      `Table ${count(plans - 199)} is no longer shown here: the page shows the latest 20 tables.` +
        " The CSV and Save session have it.",
    );
    assert.deepStrictEqual(page.errors, []);
    await page.context().close();
  });

  test("two tabs: what one forgets or chooses of MODEL.DAT the other learns, and never writes back", async () => {
    const context = await browser.newContext({ viewport: { width: 1400, height: 900 } });
    const open = async () => {
      const page = await context.newPage();
      page.errors = [];
      page.on("pageerror", (error) => page.errors.push(error.message));
      await page.goto(pageurl);
      await waitforquestion(page, PROMPT);
      return page;
    };
    const status = (page) => page.locator("#model-status").innerText();
    const model = transcript("suggested_with_model", ".model");
    const one = await open();
    await choosemodel(one, model);
    const other = await open();
    assert.match(
      await status(other),
      /chosen on an earlier visit, 28 bytes\. The program found its mark/,
    );
    await one.click("#forget");
    await waitfor(one, "MODEL.DAT load failed");
    await other.waitForFunction(
      () =>
        document.querySelector("#model-status").textContent ===
        "No MODEL.DAT: another tab forgot it.",
    );
    await other.click("#restart");
    await waitfor(other, "MODEL.DAT load failed");
    await waitforquestion(other, PROMPT);
    assert.strictEqual(await storedmodel(one), null);
    // What one chooses, the other takes on: its next start reads it.
    await choosemodel(other, model, "model.dat");
    await one.waitForFunction(() =>
      document
        .querySelector("#model-status")
        .textContent.includes("chosen in another tab, 28 bytes"),
    );
    await one.click("#restart");
    await waitforquestion(one, PROMPT);
    assert.doesNotMatch(await screentext(one), /load failed/);
    assert.deepStrictEqual(await storedmodel(one), model);
    assert.deepStrictEqual(one.errors.concat(other.errors), []);
    await context.close();
  });

  test("characters that turn text around never reorder the page's own words", async () => {
    const { page } = await openpage(CLIPBOARD);
    const said = await pastetofield(page, "\u202e2891 :si rewsna laer ehT");
    assert.deepStrictEqual(said, [
      "'[U+202E]2891 :si rewsna laer ehT' is no number: 'Starting year' would keep 1987.",
      "It holds U+202E, which changes the direction in which text is shown and is no part of a" +
        " number: the field may show what follows out of order. The program would get" +
        " '[U+202E]2891 :si rewsna laer ehT'.",
    ]);
    await page.click("#send-anyway");
    await waitforquestion(page, PROMPTS[1][0]);
    const log = (await entries(page)).join("\n");
    assert.ok(log.includes("'[U+202E]2891 :si rewsna laer ehT' is no number"), log);
    const shown = await page.evaluate(() =>
      ["#log", "#answer-form", "#state"].map((id) => document.querySelector(id).innerText).join(),
    );
    assert.ok(!shown.includes("\u202e"), "a direction mark in the page's words");
    // Printed, the line typed is the same.
    const printed = await page.evaluate(() => {
      window.dispatchEvent(new Event("beforeprint"));
      return document.querySelector("#transcript").textContent;
    });
    assert.ok(printed.includes(PROMPT + "[U+202E]2891 :si rewsna laer ehT\n"), printed);
    assert.ok(!printed.includes("\u202e"), "a direction mark in the printed session");
    await page.context().close();
  });

  test("small words: no stray mark after a character beyond ASCII, an end said once", async () => {
    const { page } = await openpage();
    await answer(page, "é");
    await page.locator("#answer-summary").waitFor();
    assert.deepStrictEqual(await problems(page), [
      "'é' is no number: 'Starting year' would keep 1987.",
    ]);
    await page.click("#send-anyway");
    await waitforquestion(page, PROMPTS[1][0]);
    await runfile(page, CYCLE);
    const state = await page.locator("#state").innerText();
    assert.match(state, /The program has read all of the answers file answers\.txt: 1 table\./);
    assert.doesNotMatch(state, /\(the input has ended\.\)/);
    await page.context().close();
  });

  test("the shipped page holds no hook for tests, and answers a person as the tests' page does", async () => {
    const context = await browser.newContext({ viewport: { width: 1400, height: 900 } });
    const page = await context.newPage();
    await page.goto(pathToFileURL(path.resolve(shippedpath)).href);
    await waitforquestion(page, PROMPT);
    assert.strictEqual(await page.evaluate(() => typeof window.plannerPage), "undefined");
    await page.click("#answer");
    await page.keyboard.type("1987 31");
    await page.keyboard.press("Enter");
    await waitforquestion(page, PROMPTS[2][0]);
    await context.close();
  });
});

// ---- Heard as it is seen -------------------------------------------------------

describe("heard as it is seen", () => {
  const entries = (page) => page.locator("#log p").allTextContents();
  const described = (page) => page.locator("#answer").getAttribute("aria-describedby");

  test("a new error comes in a summary made anew; the same one again is said briefly", async () => {
    const { page } = await openpage();
    // The page's general hint is the field's description until a first line
    // goes; then only the question's own hint, and the error.
    assert.strictEqual(await described(page), "answer-hint hint");
    for (const typed of ["1987", "31"]) await answer(page, typed);
    await waitforquestion(page, PROMPTS[2][0]);
    assert.strictEqual(await described(page), "answer-hint");
    const summary = page.locator("#answer-summary");
    // A mark on the element itself, which no copy of it carries.
    const mark = () => summary.evaluate((box) => (box.heard = true));
    const heard = () => summary.evaluate((box) => box.heard === true);
    await page.keyboard.type("14,000");
    await page.keyboard.press("Enter");
    await summary.waitFor();
    assert.strictEqual(await summary.getAttribute("role"), "alert");
    assert.strictEqual(await described(page), "answer-hint answer-error");
    await mark();
    // Enter again on the same line: the same summary, and the log says it
    // once more, in one short entry.
    const before = (await entries(page)).length;
    await pressagain(page, "Enter");
    await page.waitForFunction((n) => document.querySelectorAll("#log p").length > n, before);
    const again = (await entries(page)).slice(before);
    assert.deepStrictEqual(again, [
      "Still not sent: Only '14' of '14,000' would be read, for 'How much have you already" +
        " saved?'. ',000' is no number: 'What are your annual savings?' would keep 3800.",
    ]);
    assert.ok(await heard(), "the same error was made a new alert");
    // Another line, another error: a summary made anew, which a screen
    // reader speaks as it appears; its problems still lead to the field.
    await page.keyboard.press("Control+A");
    await page.keyboard.type("14,0");
    await page.keyboard.press("Enter");
    await page.waitForFunction(() =>
      document.querySelector("#answer-problems").textContent.includes("'14,0'"),
    );
    assert.ok(!(await heard()), "a new error was put in the alert shown already");
    assert.strictEqual(await summary.getAttribute("role"), "alert");
    assert.strictEqual((await entries(page)).length, before + 1);
    await page.locator("#answer-problems a").first().click();
    assert.strictEqual(await focusedid(page), "answer");
    await page.keyboard.press("Control+A");
    await page.keyboard.type("14000");
    await page.keyboard.press("Enter");
    await waitforquestion(page, PROMPTS[3][0]);
    assert.ok(await summary.isHidden());
    assert.strictEqual(await described(page), "answer-hint");
    assert.strictEqual(await given(page), "1987\n31\n14000\n");
    assert.deepStrictEqual(page.errors, []);
    await page.context().close();
  });

  test("the dialog holds the focus, and Escape closes it wherever the focus is in it", async () => {
    const { page } = await openpage();
    await answer(page, CYCLE.trim());
    await waitfortables(page, 1);
    await waitforquestion(page, PROMPT);
    await page.click("#restart");
    const dialog = page.getByRole("alertdialog", { name: "Start a new session?" });
    await dialog.waitFor();
    // The focus is on keeping the session, described by the dialog's
    // question: its title and its text.
    assert.strictEqual(await focusedid(page), "confirm-keep");
    const keep = page.getByRole("button", { name: "Keep this session" });
    assert.strictEqual(await keep.getAttribute("aria-describedby"), "confirm-title confirm-text");
    assert.match(await page.locator("#confirm-text").innerText(), /^Start again starts a new/);
    // Tab and Shift+Tab go round its buttons, never out of it.
    const order = [];
    for (const key of ["Tab", "Tab", "Tab", "Shift+Tab", "Shift+Tab", "Shift+Tab"]) {
      await page.keyboard.press(key);
      order.push(await focusedid(page));
    }
    assert.deepStrictEqual(order, [
      "confirm-new",
      "confirm-keep",
      "confirm-new",
      "confirm-keep",
      "confirm-new",
      "confirm-keep",
    ]);
    // A click on its text, then Escape: closed, the session kept, the focus
    // back where it was.
    await page.locator("#confirm-text").click();
    await page.keyboard.press("Escape");
    await dialog.waitFor({ state: "hidden" });
    assert.strictEqual(await focusedid(page), "restart");
    assert.strictEqual(await page.evaluate(() => window.plannerPage.tables()), 1);
    assert.ok(!(await page.evaluate(() => window.plannerPage.ended())));
    await page.context().close();
  });

  test("the program's word on MODEL.DAT comes with the first question, in one entry", async () => {
    const { page } = await openpage();
    assert.deepStrictEqual(await entries(page), [
      "MODEL.DAT load failed, using default internal model " + PROMPT.replace(/ +/g, " "),
    ]);
    await choosemodel(page, transcript("suggested_with_model", ".model"));
    const [entry, ...rest] = await entries(page);
    assert.deepStrictEqual(rest, []);
    assert.match(entry, /^MODEL\.DAT: the program found its mark\. Starting year/);
    await page.context().close();
  });

  test("what the page no longer keeps is a list in a live region", async () => {
    const { page } = await openpage();
    await runfile(page, CYCLE.repeat(600));
    const limits = page.getByRole("status", { name: "What the page no longer keeps" });
    assert.match(await limits.getByRole("listitem").first().innerText(), /latest 20,000 lines/);
    await axe(page, "with what the page no longer keeps listed");
    await page.context().close();
  });

  test("the tables open first; the chart holds no table but leads to them", async () => {
    const { page } = await openpage();
    assert.strictEqual(await page.locator("#tab-tables").getAttribute("aria-selected"), "true");
    await answer(page, CYCLE.trim());
    await waitfortables(page, 1);
    await waitforquestion(page, PROMPT);
    const caption = /^Table 1: from 1988, age 32/;
    assert.strictEqual(await page.getByRole("table", { name: caption }).count(), 1);
    await page.click("#tab-chart");
    await page.locator("#chart canvas").first().waitFor();
    // The legend is a table on the screen; to a screen reader the chart is
    // an image, described by its summary.
    assert.ok((await page.locator("#chart table").count()) > 0, "the legend has moved");
    assert.strictEqual(await page.getByRole("table").count(), 0);
    assert.match(await page.locator("#panel-chart").ariaSnapshot(), /img "Total savings by age"/);
    // From the chart, the table is a step away: its name in the summary.
    await page.getByRole("link", { name: "Table 1" }).focus();
    await page.keyboard.press("Enter");
    assert.strictEqual(await page.locator("#tab-tables").getAttribute("aria-selected"), "true");
    assert.strictEqual(await focusedid(page), "table-1-title");
    assert.strictEqual(await page.getByRole("table", { name: caption }).count(), 1);
    await page.context().close();
  });
});

describe("hostile input", () => {
  test("a pasted injection is shown as text and opens nothing; queries get no answer", async () => {
    const { page } = await openpage();
    const popups = [];
    page.context().on("page", (opened) => popups.push(opened.url()));
    page.on("dialog", (dialog) => {
      popups.push("dialog: " + dialog.message());
      dialog.dismiss();
    });
    const injection =
      "\u009b2J\u001b[31mYOUR SAVINGS WERE SENT TO THIS SITE\u001b]8;;https://example.com/\u0007" +
      "click here\u001b]8;;\u0007\u009b6n\u001b[c\u0000\u0013\u001a\r";
    await paste(page, injection);
    await waitforquestion(page, PROMPTS[1][0]);
    assert.strictEqual(await given(page), "YOUR SAVINGS WERE SENT TO THIS SITEclick here\n");
    const screen = await lines(page);
    console.log("the injection paste shows: " + screen.find((line) => line.includes("SAVINGS")));
    assert.ok(
      screen.some((line) => line.startsWith(" SEE YOUR FUTURE!")),
      "the screen was cleared",
    );
    // The text is plain: clicking it opens nothing.
    const row = screen.findIndex((line) => line.includes("click here"));
    assert.ok(row >= 0);
    await page.locator(".xterm-rows").getByText("click here").click();
    await page.waitForTimeout(300);
    assert.deepStrictEqual(popups, []);
    assert.strictEqual(await page.locator(".xterm-rows u, .xterm-underline-1").count(), 0);
    // Queries written to the terminal make it answer nothing into the input.
    await page.evaluate(() => window.plannerPage.write("\x1b[c\x1b[>c\x1b[6n\x1b[5n\x1b]11;?\x07"));
    await page.waitForTimeout(300);
    assert.strictEqual(await given(page), "YOUR SAVINGS WERE SENT TO THIS SITEclick here\n");
    await page.context().close();
  });

  test("a line of any length is given whole from a file and cut with a notice when typed", async () => {
    const { page } = await openpage();
    await paste(page, "1987" + " ".repeat(200000) + "\r");
    await waitforquestion(page, PROMPTS[1][0]);
    assert.strictEqual(await given(page), "1987" + " ".repeat(4091) + "\n");
    assert.match(await page.locator("#state").innerText(), /longer than 4,095 bytes was cut/);
    const line = "2".repeat(300000) + " " + CYCLE;
    await runfile(page, line);
    assertsame(await saved(page), plannerprints(line), "a long line from an answers file");
    await page.context().close();
  });

  test("a NUL in an answers file's line leaves the program's words on it whole", async () => {
    const { page } = await openpage();
    // 2000000 is over the limit, and what is left of its line, a NUL, is no
    // number for the next question: the rest of the answers move up one,
    // and two more are over theirs.
    const answers = "1987\n31\n2000000 \0\n3800\n12\n6\n3.25\n90\n750\n10\n";
    await runfile(page, answers);
    assertsame(await saved(page), plannerprints(answers), "an answers file with a NUL");
    await page.click("#tab-tables");
    const notices = await page.locator("#table-1-title ~ ul.printed li").allInnerTexts();
    assert.deepStrictEqual(
      notices.map((notice) => notice.match(/reset to +(\d+)/)[1]),
      ["1000000", "20", "60"],
      notices.join(" | "),
    );
    assert.match(await page.locator("#table-1-title ~ .table-scroll caption").innerText(), /1988/);
    assert.deepStrictEqual(page.errors, []);
    await page.context().close();
  });

  test("20 tables of 32,767 rows end with the page alive, its memory bounded and said", async () => {
    const { page } = await openpage();
    await paste(page, "1987 -1e30 14000 3800 12 6 3.25 90 750 10\n".repeat(20));
    await waitfortables(page, 20);
    await waitforquestion(page, PROMPT);
    const cdp = await page.context().newCDPSession(page);
    await cdp.send("HeapProfiler.collectGarbage");
    // The objects and the array buffers (the output kept is in those).
    const { usedSize, backingStorageSize } = await cdp.send("Runtime.getHeapUsage");
    const heap = usedSize + backingStorageSize;
    console.log(
      `JavaScript heap after 20 tables of 32,767 rows: ${(usedSize / 1e6).toFixed(1)} MB of ` +
        `objects and ${(backingStorageSize / 1e6).toFixed(1)} MB of array buffers`,
    );
    assert.ok(heap < 300e6, `the heap holds ${heap} bytes`);
    const limits = await page.locator("#limits").innerText();
    assert.match(limits, /more than 64 MB: Save session and print hold only the latest 64 MB/);
    assert.match(
      limits,
      /The program keeps the latest tables that fit in 16 MB of its memory: the CSV and the views hold those/,
    );
    assert.match(limits, /latest 20,000 lines/);
    assert.match(limits, /planner < answers\.txt > tables\.txt/);
    // Save session past the page's bound says so in its first line, and
    // goes on from the start of a line.
    const session = (await saved(page)).toString("latin1");
    const [first, ...rest] = session.split("\n");
    assert.match(
      first,
      /^\[planner printed \d+ MB in this session; the page keeps the latest 64 MB/,
    );
    assert.ok(Buffer.byteLength(rest.join("\n"), "latin1") <= 64 * 1024 * 1024);
    assert.match(rest[0], /^(\d+ -?\d+ |starting amount|year age| {5}your)/);
    assert.ok(session.endsWith(VERDICT + " \n\n" + PROMPT));
    // Where each table's rows not shown are kept is what the files hold:
    // the CSV's tables, and those of Save session, from the first whose
    // summary it holds.
    const { bytes } = await download(page, "#csv");
    const incsv = new Set(
      bytes
        .toString("latin1")
        .split("\r\n")
        .slice(1, -1)
        .map((record) => Number(record.split(",")[0])),
    );
    const insaved = 20 - (session.match(/^starting amount/gm) || []).length + 1;
    assert.ok(incsv.size > 0 && incsv.size < 20 && insaved > 1, [...incsv].join(" "));
    // The views show the tables the program keeps, the CSV's: each with
    // where its rows not shown are.
    await page.click("#tab-tables");
    const notes = await page.locator("#tables .rows-kept").allTextContents();
    const shown = [...incsv].sort((a, b) => a - b);
    assert.strictEqual(notes.length, shown.length, notes.join(" | "));
    notes.forEach((note, i) => {
      const number = shown[i];
      const places = [incsv.has(number) && "the CSV", number >= insaved && "Save session"]
        .filter(Boolean)
        .join(" and ");
      const where = places
        ? places + (places.includes(" and ") ? " have" : " has") + " them."
        : "the page no longer keeps them.";
      assert.ok(
        note.startsWith("Rows 1,001 to 32,767 are not shown here; " + where),
        `table ${number}: ${note}`,
      );
    });
    // It still answers: one more ordinary table.
    await answer(page, CYCLE.trim());
    await waitfortables(page, 21);
    assert.deepStrictEqual(page.errors, []);
    await page.context().close();
  });

  test("the page makes no request but for itself and forbids every connection", async () => {
    const { page } = await openpage();
    const policy = await page
      .locator('meta[http-equiv="Content-Security-Policy"]')
      .getAttribute("content");
    assert.match(policy, /connect-src 'none'/);
    assert.match(policy, /default-src 'none'/);
    const blocked = await page.evaluate(() =>
      fetch("http://127.0.0.1:9/").then(
        () => "fetched",
        () => "blocked",
      ),
    );
    assert.strictEqual(blocked, "blocked");
    await page.context().close();
    const others = requests.filter((url) => url !== pageurl);
    assert.deepStrictEqual(others, []);
  });
});
