// WebKitGTK through WebKitWebDriver (Debian's webkit2gtk-driver), driven by
// selenium-webdriver; its display is the caller's (xvfb-run). The browser is
// webkit_browser.py, a WebKitGTK window of its own that writes the page's
// console to its standard streams (MiniBrowser's sessions write none). Each
// page has a driver, a browser and a home folder of its own, where the
// browser keeps its data and its downloads. See index.js for what a page
// offers.
"use strict";
const { spawn } = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { waitForFile } = require("./common.js");
const modules = path.join(__dirname, "../../../web/node_modules");
const { Builder, By, Capabilities, Key } = require(path.join(modules, "selenium-webdriver"));
const portprober = require(path.join(modules, "selenium-webdriver/net/portprober"));

const DRIVER = process.env.WEBKITWEBDRIVER || "/usr/bin/WebKitWebDriver";
const BROWSER = path.join(__dirname, "webkit_browser.py");
const KEYS = { Enter: Key.ENTER, Backspace: Key.BACK_SPACE, Control: Key.CONTROL, Tab: Key.TAB };
const PAPERS = { A4: "iso_a4", Letter: "na_letter" }; // GTK's names of them

// The driver on a free port of the loopback address, once it answers.
async function startDriver(home) {
  const port = await portprober.findFreePort("127.0.0.1");
  const downloads = path.join(home, "downloads");
  const prints = path.join(home, "prints");
  fs.mkdirSync(downloads);
  fs.mkdirSync(prints);
  const driver = spawn(DRIVER, ["--port=" + port, "--host=127.0.0.1"], {
    stdio: ["ignore", "pipe", "pipe"],
    env: {
      ...process.env,
      HOME: home,
      PLANNER_DOWNLOADS: downloads,
      PLANNER_PRINTS: prints,
    },
  });
  const url = `http://127.0.0.1:${port}/`;
  const started = Date.now();
  for (;;) {
    try {
      await fetch(url + "status");
      return { driver, url, downloads, prints };
    } catch (error) {
      if (driver.exitCode !== null || Date.now() - started > 10000) {
        driver.kill();
        throw new Error(`${DRIVER} does not answer on port ${port}`);
      }
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
  }
}

async function launch() {
  let version = "";
  return {
    get version() {
      return "WebKitGTK " + version;
    },
    async openPage(url, { width, height }) {
      const home = fs.mkdtempSync(path.join(os.tmpdir(), "planner-webkit-"));
      const { driver, url: server, downloads, prints } = await startDriver(home);
      // The console's messages, as WebKit writes them: "CONSOLE ERROR ..." for
      // console.error, "CONSOLE JS ERROR ..." for what the page raised, and
      // the source for others ("CONSOLE SECURITY ERROR ...").
      const errors = [];
      let pending = "";
      const read = (data) => {
        const lines = (pending + data).split("\n");
        pending = lines.pop();
        for (const line of lines) {
          const found = /CONSOLE (?:([A-Z-]+) )?ERROR (.*)$/.exec(line);
          if (!found) continue;
          const source = found[1] === "JS" ? "page" : (found[1] || "console").toLowerCase();
          errors.push(`${source} error: ${found[2]}`);
        }
      };
      driver.stdout.setEncoding("utf8").on("data", read);
      driver.stderr.setEncoding("utf8").on("data", read);
      const stopDriver = async () => {
        if (driver.exitCode === null && driver.signalCode === null) {
          const exited = new Promise((resolve) => driver.once("exit", resolve));
          driver.kill();
          await exited;
        }
        fs.rmSync(home, { recursive: true, force: true });
      };
      let session;
      try {
        session = await new Builder()
          .usingServer(server)
          .withCapabilities(
            new Capabilities({
              browserName: "planner-webkit",
              "webkitgtk:browserOptions": {
                binary: BROWSER,
                args: ["--automation", `--window-size=${width}x${height}`],
              },
            }),
          )
          .build();
        version = (await session.getCapabilities()).get("browserVersion");
        await session.get(url);
      } catch (error) {
        if (session) await session.quit().catch(() => {});
        await stopDriver();
        throw error;
      }
      const find = (selector) => session.findElement(By.css(selector));
      return {
        errors,
        requests: null, // WebDriver does not say
        click: async (selector) => (await find(selector)).click(),
        async press(key) {
          const parts = key.split("+").map((part) => KEYS[part] || part);
          const actions = session.actions();
          for (const modifier of parts.slice(0, -1)) actions.keyDown(modifier);
          actions.sendKeys(parts[parts.length - 1]);
          for (const modifier of parts.slice(0, -1).reverse()) actions.keyUp(modifier);
          await actions.perform();
        },
        type: (text) => session.actions().sendKeys(text.replace(/\n/g, Key.ENTER)).perform(),
        chooseFile: async (selector, file) => (await find(selector)).sendKeys(file),
        evaluate: (fn, arg) => session.executeScript(fn, arg),
        async waitFor(fn, arg, timeout) {
          await session.wait(() => session.executeScript(fn, arg), timeout, `waiting for ${fn}`);
        },
        async download(selector) {
          for (const name of fs.readdirSync(downloads)) fs.rmSync(path.join(downloads, name));
          await (await find(selector)).click();
          return waitForFile(downloads);
        },
        // As a person prints from the browser's menu: the browser prints
        // to a file (webkit_browser.py), on the paper named.
        async print(format) {
          for (const name of fs.readdirSync(prints)) fs.rmSync(path.join(prints, name));
          await session.executeScript(
            (paper) => window.webkit.messageHandlers.print.postMessage(paper),
            PAPERS[format],
          );
          return (await waitForFile(prints)).bytes;
        },
        resize: (size) => session.manage().window().setRect(size),
        zoom: (factor) =>
          session.executeScript(
            (level) => window.webkit.messageHandlers.zoom.postMessage(level),
            factor,
          ),
        async close() {
          try {
            await session.quit();
          } finally {
            await stopDriver();
          }
        },
      };
    },
    async close() {},
  };
}

module.exports = { launch };
