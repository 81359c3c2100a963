// What the program says, for a person who does not watch the terminal and
// for a screen reader: the log (#log, role=log), one entry for what comes
// together; the page's own word on the session (#state); and what the page no
// longer keeps (#limits).
//
// A screen reader speaks a log's entries as they come, and of entries that
// come within moments of each other Orca speaks only the last. So what the
// program says up to its next question (a notice, a table's arrival, its
// verdict) is held and becomes one entry with that question, the question
// last (the program's word on MODEL.DAT so comes with its first question);
// what no question follows is said after a moment.

import { $ } from "./page_dom.js";

const LOG_KEPT = 200; // entries of the log
const SAY_WITHIN = 300; // ms that what is held waits for a question
const MODEL_WITHIN = 5000; // the same, for the program's word on MODEL.DAT

const held = { parts: [], timer: 0 };

// Holds `text`, of `kind` ("question", "notice", "note", "table",
// "verdict", "model", "error"), for the next entry; a question ends the
// entry. The program's word on MODEL.DAT waits longer for the first
// question: however slowly the program starts, they are one entry.
export function say(kind, text) {
  if (!text) return;
  held.parts.push({ kind, text });
  if (kind === "question") sayHeld();
  else if (!held.timer) {
    held.timer = setTimeout(sayHeld, kind === "model" ? MODEL_WITHIN : SAY_WITHIN);
  }
}

// `text` as an entry of its own.
export function sayAlone(kind, text) {
  sayHeld();
  say(kind, text);
  sayHeld();
}

// What is held, as one entry.
export function sayHeld() {
  clearTimeout(held.timer);
  held.timer = 0;
  const parts = held.parts;
  held.parts = [];
  if (parts.length === 0) return;
  const log = $("log");
  const entry = document.createElement("p");
  parts.forEach(({ kind, text }, i) => {
    const part = document.createElement("span");
    part.className = kind;
    part.textContent = text;
    entry.append(i > 0 ? " " : "", part);
  });
  log.appendChild(entry);
  while (log.childElementCount > LOG_KEPT) log.firstElementChild.remove();
  log.scrollTop = log.scrollHeight;
}

export function clear() {
  clearTimeout(held.timer);
  held.timer = 0;
  held.parts = [];
  $("log").textContent = "";
  $("limits").textContent = "";
  shown.clear();
}

export function setState(text) {
  $("state").textContent = text;
}

// What the page no longer keeps, once for each `name`: a list in a live
// region (a list itself cannot be one), made with its first item. `text`
// is the words, or a function that gives them, called only the first time.
const shown = new Set();
export function limit(name, text) {
  if (shown.has(name)) return;
  shown.add(name);
  if (typeof text === "function") text = text();
  const limits = $("limits");
  const list = limits.firstElementChild || limits.appendChild(document.createElement("ul"));
  const item = document.createElement("li");
  item.textContent =
    text + " To keep everything, run the program itself: planner < answers.txt > tables.txt";
  list.appendChild(item);
}
