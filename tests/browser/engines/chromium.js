// Chromium (Debian's), headless, driven by Playwright, as the page's own
// Chromium suite drives it. Each page is opened in a browser context of its
// own. See index.js for what a page offers.
"use strict";
const fs = require("node:fs");
const path = require("node:path");
const { chromium } = require(path.join(__dirname, "../../../web/node_modules/playwright-core"));
const { CHROMIUM_ARGS, findchromium } = require(path.join(__dirname, "../chromium.js"));
const { typeLines, watch } = require("./common.js");

async function launch() {
  const browser = await chromium.launch({
    executablePath: findchromium(),
    args: CHROMIUM_ARGS,
  });
  return {
    version: "Chromium " + browser.version(),
    async openPage(url, { width, height }) {
      const context = await browser.newContext({
        viewport: { width, height },
        acceptDownloads: true,
      });
      const page = await context.newPage();
      const { errors, requests } = watch(page);
      await page.goto(url);
      let window = { width, height };
      const cdp = await context.newCDPSession(page);
      return {
        errors,
        requests,
        click: (selector) => page.click(selector),
        press: (key) => page.keyboard.press(key),
        type: (text) => typeLines(page.keyboard, text),
        chooseFile: (selector, file) => page.setInputFiles(selector, file),
        evaluate: (fn, arg) => page.evaluate(fn, arg),
        async waitFor(fn, arg, timeout) {
          await page.waitForFunction(fn, arg, { timeout });
        },
        async download(selector) {
          const [file] = await Promise.all([page.waitForEvent("download"), page.click(selector)]);
          return { name: file.suggestedFilename(), bytes: fs.readFileSync(await file.path()) };
        },
        print: (format) => page.pdf({ format }),
        async resize(size) {
          window = size;
          await page.setViewportSize(size);
        },
        zoom: (factor) =>
          cdp.send("Emulation.setDeviceMetricsOverride", {
            width: Math.round(window.width / factor),
            height: Math.round(window.height / factor),
            deviceScaleFactor: factor,
            mobile: false,
          }),
        close: () => context.close(),
      };
    },
    close: () => browser.close(),
  };
}

module.exports = { launch };
