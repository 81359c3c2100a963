// Builds the page: web/page.html with every style and script and the
// program's wasm inlined, and a Content-Security-Policy that lets the page run
// exactly those scripts and connect nowhere. The output depends on its inputs
// alone, byte for byte.
//
//   node build_page.js [--testing] OUTPUT PLANNER_WEB_JS PAGE_CONSTANTS_JS VERSION [DEPFILE]
//
// With --testing it is the page the tests open: the same, and the tests' hook
// into it (test_hook.js), which the page itself never holds.
//
// PAGE_CONSTANTS_JS is the program for node that prints what the page takes
// from the program (web/page_constants.cc). DEPFILE, if given, is written
// as make writes dependencies: OUTPUT and every file the page was made of,
// for the build to make it anew when one of them changes.
import { execFileSync } from "node:child_process";
import crypto from "node:crypto";
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import zlib from "node:zlib";
import * as esbuild from "esbuild";
import { bundle } from "./bundle.js";

const args = process.argv.slice(2);
const testing = args[0] === "--testing";
const [output, program, constantsProgram, version, depfile] = testing ? args.slice(1) : args;
if (!output || !program || !constantsProgram || !version) {
  console.error(
    "usage: node build_page.js [--testing] OUTPUT PLANNER_WEB_JS PAGE_CONSTANTS_JS VERSION [DEPFILE]",
  );
  process.exit(2);
}
const constants = JSON.parse(
  execFileSync(process.execPath, [constantsProgram], { encoding: "utf8" }),
);
const here = path.dirname(fileURLToPath(import.meta.url));
const modules = path.join(here, "node_modules");
const files = new Set([fileURLToPath(import.meta.url), path.join(here, "bundle.js")]);
const readBytes = (file) => {
  files.add(path.resolve(file));
  return fs.readFileSync(file);
};
const read = (file) => readBytes(file).toString("utf8");
// What it is built with: the npm packages as package-lock.json pins them.
files.add(path.join(here, "package-lock.json"));

const styles = [
  path.join(modules, "@xterm/xterm/css/xterm.css"),
  path.join(modules, "uplot/dist/uPlot.min.css"),
  path.join(here, "page.css"),
];
// The page's own modules, from page.js along its imports, with the
// program's glue and constants (bundle.js), as one script. The libraries of
// the terminal and of the chart are held packed, as is the program's wasm,
// and page.js runs each when it first needs it: the terminal's once the
// program has started and written its opening lines, so that the browser
// unpacks it during the pause that follows them, and the chart's when the
// first chart is drawn.
const entry = path.join(here, testing ? "test_hook.js" : "page.js");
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
  return text;
}
// Source map comments would point at files the page does not have.
const unmapped = (text) => text.replace(/\n\/\/# sourceMappingURL=\S+\s*$/, "\n");

const digest = (text) =>
  "'sha256-" + crypto.createHash("sha256").update(text).digest("base64") + "'";

const bundled = await bundle({ entry, glue: program, constants });
for (const file of bundled.files) files.add(file);
const scripttext = inlinable(entry, bundled.code, "script");
const latertexts = Object.entries(later).map(([id, file]) => [id, unmapped(read(file))]);
// The styles minified, as the scripts are: each file on its own, so that
// one's rules cannot change how another's read.
const minified = async (file) =>
  (await esbuild.transform(read(file), { loader: "css", minify: true })).code;
const styletext = (
  await Promise.all(styles.map(async (file) => inlinable(file, await minified(file), "style")))
).join("\n");

// What the page holds as data, which no browser runs, deflated and in
// base64: program/held.js unpacks it. zlib at its highest level gives the same
// bytes for the same input.
const held = (id, bytes) =>
  '<script type="application/octet-stream" id="' +
  id +
  '">' +
  zlib.deflateSync(bytes, { level: 9 }).toString("base64") +
  "</script>";
const helddata = [held("planner-wasm", readBytes(program.replace(/\.js$/, ".wasm")))].concat(
  latertexts.map(([id, text]) => held(id, Buffer.from(text, "utf8"))),
);

// The scripts that run: the bundle, and each library as program/held.js runs
// it, unpacked.
const csp = [
  "default-src 'none'",
  "script-src " +
    [scripttext]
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
  .replace("@SCRIPTS@", () => helddata.concat("<script>" + scripttext + "</script>").join("\n"));
fs.writeFileSync(output, page);

if (depfile) {
  const escaped = (file) => file.replace(/[ #]/g, "\\$&").replace(/\$/g, "$$$$");
  fs.writeFileSync(
    depfile,
    escaped(output) + ": " + [...files].sort().map(escaped).join(" \\\n  ") + "\n",
  );
}
