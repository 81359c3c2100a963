// One way to drive the page in every engine, so that one set of tests runs in
// each: Chromium (Playwright), Firefox ESR (puppeteer-core over WebDriver
// BiDi) and WebKitGTK (selenium-webdriver and WebKitWebDriver). Every action
// is one a person takes: real key events into the focused element, clicks,
// a file chosen for a file input; what is read back is evaluated in the page.
//
//   const browser = await launch(name);   // "chromium", "firefox" or "webkit"
//   browser.version                       // the engine and its version
//   const page = await browser.openPage(url, { width, height });
//   await browser.close();
//
// A page, opened afresh (nothing kept from an earlier one) at that size:
//   click(selector)          a click on the element's middle
//   press(key)               "Enter", "Backspace", "Control+d", "a" ...
//   type(text)               key by key into the focused element, "\n" as Enter
//   chooseFile(selector, f)  the file at path f chosen for a file input
//   evaluate(fn, arg)        fn(arg) run in the page, its (awaited) result
//   waitFor(fn, arg, ms)     until fn(arg) in the page is true, at most ms
//   download(selector)       a click that downloads: { name, bytes }
//   print(format)            the page printed on paper "A4" or "Letter", with
//                            the events a print sends: the PDF's bytes
//   resize({ width, height })  the window's inside made that size
//   zoom(factor)             the page zoomed to `factor` (1 is none) in the
//                            window as it is: its CSS pixels `factor` device
//                            pixels each, as a zoom makes them (WebKitGTK's
//                            own zoom; Chromium and Firefox, whose drivers
//                            cannot zoom, as the same device scale and a
//                            viewport `factor` times smaller)
//   errors                   the console's errors and the page's uncaught ones
//   requests                 every URL the page requested, or null where the
//                            engine's driver does not say
//   close()
"use strict";
const path = require("node:path");

const ENGINES = ["chromium", "firefox", "webkit"];

async function launch(name) {
  if (!ENGINES.includes(name)) {
    throw new Error(`no engine ${name}: one of ${ENGINES.join(", ")}`);
  }
  return require(path.join(__dirname, name + ".js")).launch();
}

module.exports = { ENGINES, launch };
