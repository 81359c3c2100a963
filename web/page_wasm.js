// The program's wasm, held in the page as base64 just before this script, is
// compiled here, while the browser goes on reading the page; the session
// (page.js) starts the program with planner.wasm.module once it runs.
// planner.wasm.fromBase64 decodes base64 for the page too. The page's
// scripts share one object, window.planner, which this first one makes.
(function () {
  "use strict";

  // Decoded by the browser where it can, else by atob and a plain loop, many
  // times quicker than a mapping function called for every byte.
  function fromBase64(text) {
    if (Uint8Array.fromBase64) return Uint8Array.fromBase64(text);
    const binary = atob(text);
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }

  const module = WebAssembly.compile(
    fromBase64(document.getElementById("planner-wasm").textContent),
  );
  module.catch(() => {}); // a failure is reported where page.js waits for it
  const planner = (window.planner = window.planner || {});
  planner.wasm = { fromBase64, module };
})();
