// Words and numbers as the page writes them, from what the program told
// it: counts, sizes and money in words, the program's output shown as text,
// the numbers it stored as a person writes them, a CSV record. Nothing here
// touches a page: node runs it too.

export const count = (n) => n.toLocaleString("en-US");
export const countOf = (n, one, many) => count(n) + " " + (n === 1 ? one : many);
export const megabytes = (bytes) =>
  (bytes / (1024 * 1024)).toFixed(bytes < 10 * 1024 * 1024 ? 1 : 0);
export const money = (value) =>
  (value < 0 ? "-$" : "$") + Math.abs(Math.round(value)).toLocaleString("en-US");

// The program's output as text for the terminal: it holds no controls but
// line ends and tabs (and must not), and should it ever, they are shown,
// never obeyed: C0 controls and DEL as ^X, C1 controls as U+FFFD.
// eslint-disable-next-line no-control-regex -- the controls are what it finds
const CONTROL = /[\x00-\x08\x0b-\x1f\x7f-\x9f]/g;
export function printable(text) {
  return text.replace(CONTROL, (c) => {
    const code = c.charCodeAt(0);
    return code < 0x80 ? "^" + String.fromCharCode(code ^ 0x40) : "\ufffd";
  });
}

// ---- Numbers the program stored ---------------------------------------------

// The shortest decimal that reads back as `value`, a single-precision number
// the program stored (widened to a double): the value as a person would
// write it, 0.099999994 for the single just below 0.1.
export function singleText(value) {
  if (!Number.isFinite(value)) return String(value);
  if (Object.is(value, -0)) return "-0";
  for (let digits = 1; digits < 10; digits++) {
    const text = String(Number(value.toPrecision(digits)));
    if (Math.fround(Number(text)) === value) return text;
  }
  return String(value);
}

// An answer's value as the program stored it, in its own words where it
// gave them (as the prompt shows the value), else as the shortest decimal.
export const shownValue = (answer) =>
  answer.valueText !== undefined ? answer.valueText : singleText(answer.value);

// One record of RFC 4180: each cell quoted where it holds a comma, a quote
// or a line end, and CR LF at its end.
const csvCell = (text) => {
  const cell = String(text);
  return /[",\r\n]/.test(cell) ? '"' + cell.replace(/"/g, '""') + '"' : cell;
};
export const csvRecord = (cells) => cells.map(csvCell).join(",") + "\r\n";
