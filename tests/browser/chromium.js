// Where Chromium is, for the page's tests and benchmarks: the variable
// CHROMIUM, or chromium (or chromium-browser) on PATH; and how they start it.
"use strict";
const { execFileSync } = require("node:child_process");

function findchromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ["chromium", "chromium-browser"]) {
    try {
      return execFileSync("which", [name], { encoding: "utf8" }).trim();
    } catch (ignored) {}
  }
  throw new Error("chromium is not on PATH; set CHROMIUM to its path");
}

// Chromium as the tests run it: without a GPU, and without the services it
// would otherwise reach for.
const CHROMIUM_ARGS = [
  "--disable-gpu",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
  "--no-first-run",
];

module.exports = { CHROMIUM_ARGS, findchromium };
