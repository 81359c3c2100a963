// What every part of the page uses: its elements by id, numbers in words,
// and the libraries it holds as text until it needs them (build_page.js).
(function (planner) {
  "use strict";

  const $ = (id) => document.getElementById(id);
  const count = (n) => n.toLocaleString("en-US");
  const countOf = (n, one, many) => count(n) + " " + (n === 1 ? one : many);
  const megabytes = (bytes) => (bytes / (1024 * 1024)).toFixed(bytes < 10 * 1024 * 1024 ? 1 : 0);
  const money = (value) =>
    (value < 0 ? "-$" : "$") + Math.abs(Math.round(value)).toLocaleString("en-US");

  // Runs the library held as text in the element `id`, once: a script of the
  // page's own, which its policy lets run.
  function loadLibrary(id) {
    const held = $(id);
    if (!held) return;
    const script = document.createElement("script");
    script.textContent = held.textContent;
    held.remove();
    document.head.appendChild(script);
  }

  planner.dom = { $, count, countOf, megabytes, money, loadLibrary };
})(window.planner);
