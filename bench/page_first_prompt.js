// How soon the page's first prompt is on the screen: planner.html opened
// from the disk in headless Chromium, RUNS times in fresh browser profiles.
// The time is taken inside the page, from the start of the navigation to the
// moment the terminal shows the first prompt; the opening screens' two
// pauses (0.2 s each) are in it, and are also given as taken off. Prints
// every run and the best.
//
//   node page_first_prompt.js PAGE [RUNS]
//
// Chromium is found on PATH, or given by the variable CHROMIUM.
"use strict";
const path = require("node:path");
const { pathToFileURL } = require("node:url");
const { chromium } = require(path.join(__dirname, "../web/node_modules/playwright-core"));
const { findchromium } = require(path.join(__dirname, "../tests/browser/chromium.js"));

const PROMPT = "Starting year (1987) :";
const PAUSES_MS = 2 * 200;

const [pagepath, runtext] = process.argv.slice(2);
if (!pagepath) {
  console.error("usage: node page_first_prompt.js PAGE [RUNS]");
  process.exit(2);
}
const runs = Number(runtext || 5);

// Runs in the page before its own scripts: notes when the prompt appears.
function watchforprompt(prompt) {
  const observer = new MutationObserver(() => {
    const terminal = document.getElementById("terminal");
    if (terminal && terminal.textContent.includes(prompt)) {
      window.firstprompt = performance.now();
      observer.disconnect();
    }
  });
  observer.observe(document, { childList: true, subtree: true, characterData: true });
}

async function main() {
  const browser = await chromium.launch({
    executablePath: findchromium(),
    args: ["--disable-gpu", "--disable-background-networking", "--no-first-run"],
  });
  const times = [];
  for (let run = 0; run < runs; run++) {
    const context = await browser.newContext({ viewport: { width: 1400, height: 900 } });
    const page = await context.newPage();
    await page.addInitScript(watchforprompt, PROMPT);
    await page.goto(pathToFileURL(path.resolve(pagepath)).href);
    await page.waitForFunction(() => window.firstprompt !== undefined, null, { timeout: 30000 });
    const ms = await page.evaluate(() => window.firstprompt);
    times.push(ms);
    console.log(`run ${run + 1}: first prompt at ${ms.toFixed(0)} ms`);
    await context.close();
  }
  await browser.close();
  const best = Math.min(...times);
  console.log(
    `best: ${best.toFixed(0)} ms, ${(best - PAUSES_MS).toFixed(0)} ms without the two pauses`,
  );
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
