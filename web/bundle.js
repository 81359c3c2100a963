// Bundles the page's modules into one script, with esbuild: from web/page.js
// along its imports, as one function that runs once (no module loader in the
// page), minified. Two imports are the program's: "program:glue", the
// script Emscripten made beside the program's wasm, which makes it; and
// "program:constants", what the page takes from the program, as the
// program printed it (web/page_constants.cc), the whole object as the
// module's default export. The modules may not import each other in a
// circle: the bundle fails, naming it.
import path from "node:path";
import * as esbuild from "esbuild";

// The modules of `metafile` (esbuild's) as a map of each to those it
// imports.
function importsOf(metafile) {
  return new Map(
    Object.entries(metafile.inputs).map(([name, input]) => [
      name,
      input.imports.map((imported) => imported.path),
    ]),
  );
}

// A circle of imports in `metafile`, as the modules along it, the first
// again at its end; or null when there is none.
export function circleOf(metafile) {
  const imports = importsOf(metafile);
  const state = new Map(); // of each module: "open" while its imports are walked, then "done"
  const trail = [];
  const walk = (name) => {
    if (state.get(name) === "done") return null;
    if (state.get(name) === "open") return trail.slice(trail.indexOf(name)).concat(name);
    state.set(name, "open");
    trail.push(name);
    for (const next of imports.get(name) || []) {
      const circle = walk(next);
      if (circle) return circle;
    }
    trail.pop();
    state.set(name, "done");
    return null;
  };
  for (const name of imports.keys()) {
    const circle = walk(name);
    if (circle) return circle;
  }
  return null;
}

// The program's two modules, for esbuild.
const programModules = (glue, constants) => ({
  name: "program",
  setup(build) {
    build.onResolve({ filter: /^program:glue$/ }, () => ({ path: path.resolve(glue) }));
    build.onResolve({ filter: /^program:constants$/ }, () => ({
      path: "constants",
      namespace: "program",
    }));
    build.onLoad({ filter: /.*/, namespace: "program" }, () => ({
      contents: JSON.stringify(constants),
      loader: "json",
    }));
  },
});

// Bundles the module `entry` and what it imports, with `glue` (a file) and
// `constants` (an object) as the program's. Returns { code, files }: the
// script, and every file it was made of (absolute paths).
export async function bundle({ entry, glue, constants }) {
  const folder = path.dirname(path.resolve(entry));
  const result = await esbuild.build({
    entryPoints: [path.resolve(entry)],
    absWorkingDir: folder,
    bundle: true,
    format: "iife",
    minify: true,
    legalComments: "none", // the page's licences are at its top (build_page.js)
    write: false,
    metafile: true,
    logLevel: "silent",
    plugins: [programModules(glue, constants)],
  });
  const circle = circleOf(result.metafile);
  if (circle) {
    throw new Error("the page's modules import each other in a circle: " + circle.join(" -> "));
  }
  const files = Object.keys(result.metafile.inputs)
    .filter((name) => !name.startsWith("program:"))
    .map((name) => path.resolve(folder, name));
  return { code: result.outputFiles[0].text, files };
}
