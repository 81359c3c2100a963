// How long an answers file takes in the page against the planner itself: a
// file of LINES lines of one answer each (the suggestions, one a line, cycle
// after cycle) run through "Run an answers file" in headless Chromium, and
// the same file through PLANNER natively, output to /dev/null. Prints both
// times and their ratio.
//
//   node page_answers_file.js PAGE PLANNER [LINES]
//
// PAGE is the tests' page, planner-testing.html, whose hook says when the
// run has ended. Chromium is found on PATH, or given by the variable CHROMIUM.
"use strict";
const { execFileSync } = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { pathToFileURL } = require("node:url");
const { chromium } = require(path.join(__dirname, "../web/node_modules/playwright-core"));
const { findchromium } = require(path.join(__dirname, "../tests/browser/chromium.js"));

const [pagePath, planner, linesText] = process.argv.slice(2);
if (!pagePath || !planner) {
  console.error("usage: node page_answers_file.js PAGE PLANNER [LINES]");
  process.exit(2);
}
const lines = Number(linesText || 1000000);

async function main() {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "planner-answers-"));
  try {
    const answers = path.join(folder, "answers.txt");
    const suggested = fs
      .readFileSync(path.join(__dirname, "../tests/transcripts/suggested_with_model.in"), "latin1")
      .trim()
      .split(/\s+/);
    const out = fs.openSync(answers, "w");
    const cycle = suggested.join("\n") + "\n";
    const cycles = Math.floor(lines / suggested.length);
    const block = cycle.repeat(1000);
    for (let done = 0; done < cycles; done += 1000) {
      fs.writeSync(out, done + 1000 <= cycles ? block : cycle.repeat(cycles - done));
    }
    fs.closeSync(out);

    const nativeStarted = Date.now();
    execFileSync("sh", ["-c", '"$0" < "$1" > /dev/null', path.resolve(planner), answers], {
      cwd: folder,
    });
    const native = (Date.now() - nativeStarted) / 1000;

    const browser = await chromium.launch({
      executablePath: findchromium(),
      args: ["--disable-gpu", "--disable-background-networking", "--no-first-run"],
    });
    const page = await browser.newPage();
    await page.goto(pathToFileURL(path.resolve(pagePath)).href);
    await page.waitForFunction(() => !document.querySelector("#answer").disabled, null, {
      timeout: 60000,
    });
    const started = Date.now();
    await page.setInputFiles("#answers-file", answers);
    await page.waitForFunction(() => window.plannerPage.ended(), null, {
      timeout: 3600 * 1000,
      polling: 25,
    });
    const inPage = (Date.now() - started) / 1000;
    const tables = await page.evaluate(() => window.plannerPage.tables());
    await browser.close();
    console.log(
      `${lines.toLocaleString("en-US")} lines (${cycles.toLocaleString("en-US")} cycles): ` +
        `natively ${native.toFixed(2)} s, in the page ${inPage.toFixed(2)} s ` +
        `(${(inPage / native).toFixed(2)} times), ${tables.toLocaleString("en-US")} tables`,
    );
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
