// Firefox ESR (Debian's firefox-esr), headless, driven by puppeteer-core over
// WebDriver BiDi. Each page is opened in a browser context of its own, so
// that nothing one test keeps (local storage) reaches the next; downloads go
// to a folder of the browser's, which is emptied before each one. See
// index.js for what a page offers.
"use strict";
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { keyParts, typeLines, waitForFile, watch } = require("./common.js");
const puppeteer = require(path.join(__dirname, "../../../web/node_modules/puppeteer-core"));

const FIREFOX = process.env.FIREFOX || "/usr/bin/firefox-esr";
// Firefox left to itself connects to services of its own: these preferences
// turn them off, and send what is left to a proxy that is not there.
const OFFLINE = require(path.join(__dirname, "firefox_prefs.json"));

async function launch() {
  const downloads = fs.mkdtempSync(path.join(os.tmpdir(), "planner-firefox-"));
  const browser = await puppeteer.launch({
    browser: "firefox",
    protocol: "webDriverBiDi",
    executablePath: FIREFOX,
    headless: true,
    extraPrefsFirefox: {
      ...OFFLINE,
      // A download is saved in `downloads` without a question, and without
      // the downloads panel, which would take the focus from the page.
      "browser.download.folderList": 2,
      "browser.download.dir": downloads,
      "browser.download.useDownloadDir": true,
      "browser.download.always_ask_before_handling_new_types": false,
      "browser.download.start_downloads_in_tmp_dir": false,
      "browser.download.alwaysOpenPanel": false,
    },
  });
  return {
    version: await browser.version(),
    async openPage(url, { width, height }) {
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      await page.setViewport({ width, height });
      let window = { width, height };
      const { errors, requests } = watch(page);
      await page.goto(url);
      return {
        errors,
        requests,
        click: (selector) => page.click(selector),
        async press(key) {
          const parts = keyParts(key);
          for (const modifier of parts.modifiers) await page.keyboard.down(modifier);
          await page.keyboard.press(parts.key);
          for (const modifier of parts.modifiers.reverse()) await page.keyboard.up(modifier);
        },
        type: (text) => typeLines(page.keyboard, text),
        async chooseFile(selector, file) {
          await (await page.$(selector)).uploadFile(file);
        },
        evaluate: (fn, arg) => page.evaluate(fn, arg),
        async waitFor(fn, arg, timeout) {
          await page.waitForFunction(fn, { timeout, polling: 50 }, arg);
        },
        async download(selector) {
          for (const name of fs.readdirSync(downloads)) fs.rmSync(path.join(downloads, name));
          await page.click(selector);
          return waitForFile(downloads);
        },
        // Over WebDriver BiDi's print, which prints as the browser does.
        print: (format) => page.pdf({ format }),
        async resize(size) {
          window = size;
          await page.setViewport(size);
        },
        zoom: (factor) =>
          page.setViewport({
            width: Math.round(window.width / factor),
            height: Math.round(window.height / factor),
            deviceScaleFactor: factor,
          }),
        close: () => context.close(),
      };
    },
    async close() {
      await browser.close();
      fs.rmSync(downloads, { recursive: true, force: true });
    },
  };
}

module.exports = { launch };
