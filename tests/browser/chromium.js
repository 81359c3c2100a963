// Where Chromium is, for the page's tests and benchmarks: the variable
// CHROMIUM, or chromium (or chromium-browser) on PATH.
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

module.exports = { findchromium };
