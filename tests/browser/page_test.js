// The page in a real browser: headless Chromium, driven by Playwright, on
// the page opened straight from the disk. Answers are typed key by key or
// pasted, and what the page saves must equal the native transcript.
//
//   node page_test.js PAGE TRANSCRIPTS SCREENSHOT
//
// PAGE is planner.html, TRANSCRIPTS the folder of the transcript cases,
// SCREENSHOT where to write a picture of a finished table and its chart.
// Chromium is found on PATH, or given by the variable CHROMIUM.
"use strict";
const assert = require("node:assert");
const { execFileSync } = require("node:child_process");
const fs = require("node:fs");
const path = require("node:path");
const { after, before, test } = require("node:test");
const { pathToFileURL } = require("node:url");
const { chromium } = require(path.join(__dirname, "../../web/node_modules/playwright-core"));

const [pagepath, transcripts, screenshot] = process.argv.slice(2);
if (!pagepath || !transcripts || !screenshot) {
  console.error("usage: node page_test.js PAGE TRANSCRIPTS SCREENSHOT");
  process.exit(2);
}
const pageurl = pathToFileURL(path.resolve(pagepath)).href;
const transcript = (name, ending) => fs.readFileSync(path.join(transcripts, name + ending));

const PROMPT = "Starting year (1987) :";

// What a session prints up to and including `text`, the first time it does:
// the start of the worked example's transcript.
function openingupto(text) {
  const whole = transcript("suggested_two_cycles", ".out").toString();
  return whole.slice(0, whole.indexOf(text) + text.length);
}
const SECONDS = 1000;

function findchromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ["chromium", "chromium-browser"]) {
    try {
      return execFileSync("which", [name], { encoding: "utf8" }).trim();
    } catch (ignored) {}
  }
  throw new Error("chromium is not on PATH; set CHROMIUM to its path");
}

let browser;
const requests = []; // every request of every page, for the privacy test

before(async () => {
  browser = await chromium.launch({
    executablePath: findchromium(),
    args: [
      "--disable-gpu",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      "--no-first-run",
    ],
  });
});

after(async () => {
  if (browser) await browser.close();
});

// A fresh browser profile with the page open and its program waiting for
// the first answer. Returns the page and how long the first prompt took.
async function openpage() {
  const context = await browser.newContext({
    viewport: { width: 1400, height: 900 },
    acceptDownloads: true,
  });
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (error) => errors.push(error.message));
  page.on("request", (request) => requests.push(request.url()));
  page.errors = errors;
  const started = Date.now();
  await page.goto(pageurl);
  await waitfor(page, PROMPT);
  return { page, firstprompt: Date.now() - started };
}

const screentext = (page) => page.locator("#terminal").innerText();

async function waitfor(page, text) {
  await page.waitForFunction(
    (wanted) => document.querySelector("#terminal").innerText.includes(wanted),
    text,
    { timeout: 30 * SECONDS },
  );
}

async function waitforend(page) {
  await page.waitForFunction(
    () => document.querySelector("#state").innerText.includes("ended"),
    null,
    {
      timeout: 60 * SECONDS,
    },
  );
}

// Types `text` key by key, as a person would: Enter for a line break.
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

async function endinput(page) {
  await page.keyboard.press("Control+D");
  await waitforend(page);
}

// What the Save button saves.
async function saved(page) {
  const [download] = await Promise.all([page.waitForEvent("download"), page.click("#save")]);
  assert.strictEqual(download.suggestedFilename(), "planner-session.txt");
  return fs.readFileSync(await download.path());
}

function assertsame(actual, expected, what) {
  if (!actual.equals(expected)) {
    const a = actual.toString("latin1").split("\n");
    const e = expected.toString("latin1").split("\n");
    const line = a.findIndex((text, i) => text !== e[i]);
    assert.fail(
      `${what}: line ${line + 1} differs\n  expected: ${JSON.stringify(e[line])}\n` +
        `  saved:    ${JSON.stringify(a[line])}`,
    );
  }
}

test("the worked example typed key by key saves the native transcript", async () => {
  const { page, firstprompt } = await openpage();
  console.log(`first prompt ${firstprompt} ms after the page was opened`);
  await type(page, transcript("suggested_two_cycles", ".in").toString());
  await endinput(page);
  assertsame(await saved(page), transcript("suggested_two_cycles", ".out"), "saved session");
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

test("a chosen marked MODEL.DAT gives the worked example, and is remembered", async () => {
  const { page } = await openpage();
  assert.match(await screentext(page), /MODEL\.DAT load failed/);
  await page.setInputFiles("#model", {
    name: "MODEL.DAT",
    mimeType: "application/octet-stream",
    buffer: transcript("suggested_with_model", ".model"),
  });
  await waitfor(page, PROMPT);
  assert.doesNotMatch(await screentext(page), /MODEL\.DAT load failed/);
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

  // A new visit finds the file again; forgetting it brings the notice back.
  await page.reload();
  await waitfor(page, PROMPT);
  assert.doesNotMatch(await screentext(page), /MODEL\.DAT load failed/);
  assert.match(await page.locator("#model-status").innerText(), /MODEL\.DAT/);
  await page.click("#forget");
  await waitfor(page, "MODEL.DAT load failed");
  await page.context().close();
});

test("pasted answers run several cycles, and the chart has a line for each table", async () => {
  const { page } = await openpage();
  await paste(page, transcript("brokeat_carries_over", ".in").toString());
  await page.waitForFunction(() => window.plannerPage.tables().length === 3, null, {
    timeout: 60 * SECONDS,
  });
  await endinput(page);
  assertsame(await saved(page), transcript("brokeat_carries_over", ".out"), "saved session");
  assert.strictEqual(await page.evaluate(() => window.plannerPage.series()), 3);
  assert.strictEqual(await page.locator("#chart .u-legend .u-series").count(), 3);
  const summary = await page.locator("#chart-summary").innerText();
  assert.strictEqual(summary.split("\n").filter((line) => line.startsWith("Table")).length, 3);
  assert.match(summary, /savings at age 72: -?\$[\d,]+/);
  await page.screenshot({ path: screenshot });

  // Beyond five tables, the latest five are drawn.
  await page.click("#restart");
  await waitfor(page, PROMPT);
  const cycle = "1987 31 14000 3800 12 6 3.25 90 750 10\n";
  await paste(
    page,
    [1000, 2000, 3000, 4000, 5000, 6000].map((s) => cycle.replace("3800", s)).join(""),
  );
  await page.waitForFunction(() => window.plannerPage.tables().length === 6, null, {
    timeout: 60 * SECONDS,
  });
  assert.strictEqual(await page.evaluate(() => window.plannerPage.series()), 5);
  const legend = await page.locator("#chart .u-legend").innerText();
  assert.match(legend, /yearly savings 6000/);
  assert.doesNotMatch(legend, /yearly savings 1000\b/);
  await page.context().close();
});

test("Ctrl-D ends the input, and Enter starts again", async () => {
  const { page } = await openpage();
  await type(page, "1987\n");
  await endinput(page);
  assert.strictEqual(
    (await saved(page)).toString(),
    openingupto("How old are you? ( 31 years) :") + "\n",
  );
  assert.match(await page.locator("#restart").getAttribute("class"), /invite/);
  await page.click("#terminal");
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => !document.querySelector("#state").innerText.includes("ended"));
  await waitfor(page, PROMPT);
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
