// What the engines' adapters share.
"use strict";
const fs = require("node:fs");
const path = require("node:path");

// "Control+d" as its modifiers and its key.
function keyParts(key) {
  const parts = key.split("+");
  return { modifiers: parts.slice(0, -1), key: parts[parts.length - 1] };
}

// The one file a download leaves in `folder`, once it is complete: an
// engine writes it under another name first (Firefox's .part) or grows it.
async function waitForFile(folder, timeout = 30000) {
  const started = Date.now();
  let last = null;
  for (;;) {
    const names = fs.readdirSync(folder).filter((name) => !name.startsWith("."));
    if (names.length === 1 && !/\.(part|download)$/.test(names[0])) {
      const file = path.join(folder, names[0]);
      const size = fs.statSync(file).size;
      if (last && last.name === names[0] && last.size === size) {
        return { name: names[0], bytes: fs.readFileSync(file) };
      }
      last = { name: names[0], size };
    }
    if (Date.now() - started > timeout) {
      throw new Error(`no download in ${folder} after ${timeout} ms: ${names.join(", ")}`);
    }
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

// What `page` (Playwright's or Puppeteer's, which name their events alike)
// reports as it runs: { errors, requests }, the console's errors and the
// page's uncaught ones, and every URL it requests.
function watch(page) {
  const errors = [];
  const requests = [];
  page.on("pageerror", (error) => errors.push("page error: " + error.message));
  page.on("console", (message) => {
    if (message.type() === "error") errors.push("console error: " + message.text());
  });
  page.on("request", (request) => requests.push(request.url()));
  return { errors, requests };
}

// Types `text` with `keyboard` (Playwright's or Puppeteer's), each line end
// as a press of Enter.
async function typeLines(keyboard, text) {
  for (const line of text.split(/(\n)/)) {
    if (line === "\n") await keyboard.press("Enter");
    else if (line) await keyboard.type(line);
  }
}

module.exports = { keyParts, typeLines, waitForFile, watch };
