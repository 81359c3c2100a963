// Builds the page: web/page.html with every style and script and the
// program's wasm inlined, and a Content-Security-Policy that lets the page run
// exactly those scripts and connect nowhere. The output depends on its inputs
// alone.
//
//   node build_page.js OUTPUT PLANNER_WEB_JS PAGE_CONSTANTS_JS VERSION
//
// PAGE_CONSTANTS_JS is the program for node that prints what the page takes
// from the program (web/page_constants.cc).
"use strict";
const { execFileSync } = require("child_process");
const crypto = require("crypto");
const fs = require("fs");
const path = require("path");

const [output, program, constantsProgram, version] = process.argv.slice(2);
if (!output || !program || !constantsProgram || !version) {
  console.error("usage: node build_page.js OUTPUT PLANNER_WEB_JS PAGE_CONSTANTS_JS VERSION");
  process.exit(2);
}
const constants = JSON.parse(
  execFileSync(process.execPath, [constantsProgram], { encoding: "utf8" }),
);
const here = __dirname;
const modules = path.join(here, "node_modules");
const read = (file) => fs.readFileSync(file, "utf8");

const styles = [
  path.join(modules, "@xterm/xterm/css/xterm.css"),
  path.join(modules, "uplot/dist/uPlot.min.css"),
  path.join(here, "page.css"),
];
// The scripts, in the order they run, after the program's wasm, which the
// first of them starts compiling (and which makes window.planner, where the
// others meet). The libraries of the terminal and
// of the chart are held as text, and page.js runs each when it first needs
// it: the terminal's once the program has started and written its opening
// lines, so that the browser reads it during the pause that follows them,
// and the chart's when the first chart is drawn.
const scripts = [
  path.join(here, "page_wasm.js"),
  path.join(modules, "xterm-pty/index.js"),
  program,
].concat(
  // The page's own parts, each on its concern, the session last.
  [
    "page_core.js",
    "page_dom.js",
    "page_terminal.js",
    "page_log.js",
    "page_field.js",
    "page_tables.js",
    "page_chart.js",
    "page_files.js",
    "page_output.js",
    "page_views.js",
    "page_choices.js",
    "page_host.js",
    "page.js",
  ].map((name) => path.join(here, name)),
);
const later = {
  xterm: path.join(modules, "@xterm/xterm/lib/xterm.js"),
  uplot: path.join(modules, "uplot/dist/uPlot.iife.min.js"),
};

// Inside an inline script, these would end it or change how HTML reads it.
function inlinable(file, text, element) {
  const closing = "</" + element;
  if (text.toLowerCase().includes(closing) || text.includes("<!--")) {
    throw new Error(file + " holds " + closing + " or <!--: it cannot be inlined");
  }
  // Source map comments would point at files the page does not have.
  return text.replace(/\n\/\/# sourceMappingURL=\S+\s*$/, "\n");
}

const digest = (text) =>
  "'sha256-" + crypto.createHash("sha256").update(text).digest("base64") + "'";
const scripttexts = scripts.map((file) => inlinable(file, read(file), "script"));
// What the page takes from the program, after the script that starts the
// wasm's compiling.
scripttexts.splice(
  1,
  0,
  inlinable(
    constantsProgram,
    "window.planner.constants = " + JSON.stringify(constants) + ";",
    "script",
  ),
);
const latertexts = Object.entries(later).map(([id, file]) => [
  id,
  inlinable(file, read(file), "script"),
]);
const styletext = styles.map((file) => inlinable(file, read(file), "style")).join("\n");

// The program's wasm, as data that no browser runs; page.js hands it over.
const wasm = fs.readFileSync(program.replace(/\.js$/, ".wasm"));
const wasmdata =
  '<script type="application/octet-stream" id="planner-wasm">' +
  wasm.toString("base64") +
  "</script>";

const csp = [
  "default-src 'none'",
  "script-src " +
    scripttexts
      .concat(latertexts.map(([, text]) => text))
      .map(digest)
      .join(" ") +
    " 'wasm-unsafe-eval'",
  // xterm.js sets styles of its own as the terminal changes.
  "style-src 'unsafe-inline'",
  "connect-src 'none'",
  "img-src 'none'",
  "font-src 'none'",
  "object-src 'none'",
  "worker-src 'none'",
  "frame-src 'none'",
  "base-uri 'none'",
  "form-action 'none'",
].join("; ");

// The licences of everything the page holds, in a comment at its top.
const notices = [
  ["the planner", path.join(here, "../LICENSE")],
  ["xterm.js (@xterm/xterm)", path.join(modules, "@xterm/xterm/LICENSE")],
  ["xterm-pty", path.join(modules, "xterm-pty/LICENSE.txt")],
  ["uPlot", path.join(modules, "uplot/LICENSE")],
];
const licences =
  "<!--\nplanner " +
  version +
  ": the planner in one page. What it holds, and under which licence:\n\n" +
  notices.map(([name, file]) => "== " + name + " ==\n\n" + read(file).trim() + "\n").join("\n") +
  "\n== The program's runtime ==\n\nCompiled with Emscripten (MIT licence), whose runtime " +
  "includes musl (MIT licence) and LLVM's libc++\n(Apache-2.0 WITH LLVM-exception).\n-->\n";
if (licences.slice(4, -4).includes("--")) {
  throw new Error("a licence text holds --, which would end the comment");
}

const page = read(path.join(here, "page.html"))
  .replace("@LICENCES@", () => licences)
  .replace("@CSP@", () => csp)
  .replace(/@VERSION@/g, () => version)
  .replace(/@MODEL_FILE@/g, () => constants.modelFileName)
  .replace("@STYLES@", () => "<style>\n" + styletext + "\n</style>")
  .replace("@SCRIPTS@", () =>
    [wasmdata]
      .concat(
        scripttexts.map((text) => "<script>" + text + "</script>"),
        latertexts.map(
          ([id, text]) => '<script type="text/plain" id="' + id + '">' + text + "</script>",
        ),
      )
      .join("\n"),
  );
fs.writeFileSync(output, page);
