// What the page takes from the program (web/page_constants.cc), as the
// build beside a page prints it: the tests find the table's columns by their
// ids and count them from there, as the page does, instead of restating them.
"use strict";
const { execFileSync } = require("node:child_process");
const path = require("node:path");

// The constants of the build that made the page at `page`, whose
// page_constants.js is beside it.
function constantsBeside(page) {
  const program = path.join(path.dirname(path.resolve(page)), "page_constants.js");
  return JSON.parse(execFileSync(process.execPath, [program], { encoding: "utf8" }));
}

module.exports = { constantsBeside };
