// What every part of the page uses: its elements by id, and numbers in words.

export const $ = (id) => document.getElementById(id);
export const count = (n) => n.toLocaleString("en-US");
export const countOf = (n, one, many) => count(n) + " " + (n === 1 ? one : many);
export const megabytes = (bytes) =>
  (bytes / (1024 * 1024)).toFixed(bytes < 10 * 1024 * 1024 ? 1 : 0);
export const money = (value) =>
  (value < 0 ? "-$" : "$") + Math.abs(Math.round(value)).toLocaleString("en-US");
