// How the page's modules become its one script (web/bundle.js), under node:
// the bundle holds all that the program's constants hold, names every file
// it was made of (the build makes the page anew when one changes), and
// fails on modules that import each other in a circle.
//
//   node page_bundle_test.js
"use strict";
const assert = require("node:assert");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { after, before, describe, test } = require("node:test");
const { pathToFileURL } = require("node:url");

const web = path.join(__dirname, "../../web");
let bundler;
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "planner-bundle-"));

before(async () => {
  bundler = await import(pathToFileURL(path.join(web, "bundle.js")).href);
});
after(() => fs.rmSync(scratch, { recursive: true, force: true }));

// Writes the modules of `files` ({ name: text }) to a folder of their own.
function fixture(name, files) {
  const folder = path.join(scratch, name);
  fs.mkdirSync(folder);
  for (const [file, text] of Object.entries(files)) fs.writeFileSync(path.join(folder, file), text);
  return folder;
}

// A stand-in for Emscripten's glue: a script that sets module.exports.
const glue = () =>
  fixture("glue", {
    "glue.js":
      "var createPlanner = (options) => options;\n" +
      "if (typeof module === 'object') module.exports = createPlanner;\n",
  });

describe("the page's bundle", () => {
  test("the page's own modules: every file named, the constants whole, no module loader", async () => {
    const program = path.join(glue(), "glue.js");
    const constants = { modelFileName: "MODEL.DAT", columns: [{ id: "savings-in-words" }] };
    const { code, files } = await bundler.bundle({
      entry: path.join(web, "page.js"),
      glue: program,
      constants,
    });
    // Every module of the page is among the files, found from page.js alone:
    // the page, and each of its three layers' modules.
    const modules = ["page.js"].concat(
      ...["program", "run", "views"].map((layer) =>
        fs.readdirSync(path.join(web, layer)).map((name) => path.join(layer, name)),
      ),
    );
    assert.ok(modules.length > 20, modules.join(" "));
    for (const name of modules) assert.ok(files.includes(path.join(web, name)), name);
    assert.ok(files.includes(program), "the glue");
    assert.ok(files.some((file) => file.endsWith(path.join("xterm-pty", "index.mjs"))));
    assert.ok(files.every((file) => path.isAbsolute(file) && fs.existsSync(file)));
    // What the program says goes into the page whole, even what no module reads.
    assert.ok(code.includes("savings-in-words"), "a constant left out");
    assert.ok(!/\bimport\s*\(|\brequire\(["']/.test(code), "a module is loaded at run time");
    assert.doesNotMatch(code, /window\.planner\b/);
    // The tests' hook is theirs alone (test_hook.js).
    assert.doesNotMatch(code, /plannerPage/);
  });

  test("modules that import each other in a circle fail the bundle, naming the circle", async () => {
    const folder = fixture("circle", {
      "main.js": 'import { a } from "./a.js";\nconsole.log(a);\n',
      "a.js": 'import { b } from "./b.js";\nexport const a = () => b;\n',
      "b.js": 'import { a } from "./a.js";\nexport const b = () => a;\n',
    });
    await assert.rejects(
      bundler.bundle({ entry: path.join(folder, "main.js"), glue: "", constants: {} }),
      /import each other in a circle: (a\.js -> b\.js -> a|b\.js -> a\.js -> b)\.js$/,
    );
  });

  test("a circle is found however the imports run", () => {
    const metafile = (graph) => ({
      inputs: Object.fromEntries(
        Object.entries(graph).map(([name, imports]) => [
          name,
          { imports: imports.map((imported) => ({ path: imported })) },
        ]),
      ),
    });
    const cases = [
      ["none", { main: ["a", "b"], a: ["c"], b: ["c"], c: [] }, null],
      ["a module that imports itself", { main: ["a"], a: ["a"] }, ["a", "a"]],
      ["three round", { main: ["a"], a: ["b"], b: ["c"], c: ["a"] }, ["a", "b", "c", "a"]],
      [
        "past a module seen already",
        { main: ["c", "a"], a: ["c", "b"], b: ["a"], c: [] },
        ["a", "b", "a"],
      ],
    ];
    for (const [name, graph, circle] of cases) {
      assert.deepStrictEqual(bundler.circleOf(metafile(graph)), circle, name);
    }
  });
});
