// What the browser tests read of a saved session (the bytes Save session
// gives), in every engine.
"use strict";
const assert = require("node:assert");

// Fails, naming the first line that differs, unless the saved session
// `actual` is `expected` byte for byte.
function assertSame(actual, expected, what) {
  if (!actual.equals(expected)) {
    const a = actual.toString("latin1").split("\n");
    const e = expected.toString("latin1").split("\n");
    const line = a.findIndex((text, i) => text !== e[i]);
    assert.fail(
      `${what}: line ${line + 1} differs\n  expected: ${JSON.stringify(e[line])}\n` +
        `  saved:    ${JSON.stringify(a[line])}`,
    );
  }
}

// The rows of every table of a saved session, each as its columns, read
// here on its own: the lines after a "year age" header up to a blank line.
function rowsOf(session) {
  const tables = [];
  let rows = null;
  for (const line of session.toString("latin1").split("\n")) {
    if (line.startsWith("year age ")) {
      rows = [];
      tables.push(rows);
    } else if (rows && line.trim() === "") {
      rows = null;
    } else if (rows) {
      rows.push(line.trim().split(/ +/));
    }
  }
  return tables;
}

module.exports = { assertSame, rowsOf };
