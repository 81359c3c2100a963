// The lint rules for the JavaScript of the tree (the page, its builder, the
// node host and the browser tests): ESLint's recommended rules, with the
// globals each file really has. The packages are the page's, in web/.
"use strict";
const js = require("./web/node_modules/@eslint/js");
const globals = require("./web/node_modules/globals");

module.exports = [
  { ignores: ["build*/", "dist/", "**/node_modules/"] },
  js.configs.recommended,
  {
    languageOptions: { sourceType: "script", ecmaVersion: 2022 },
    rules: {
      // Names as JavaScript writes them: drawChart, keepModel. Properties
      // are the program's and the libraries' own.
      camelcase: ["error", { properties: "never" }],
      "no-unused-vars": ["error", { caughtErrors: "none" }],
      eqeqeq: ["error", "always"],
      "prefer-const": "error",
      "no-var": "error",
      "no-empty": ["error", { allowEmptyCatch: true }],
      // A module may name what it requires as node names its globals.
      "no-redeclare": ["error", { builtinGlobals: false }],
    },
  },
  {
    // Programs for node: the tests and this file.
    files: ["eslint.config.js", "tests/**/*.js"],
    languageOptions: { globals: globals.node },
  },
  {
    // The browser tests and the page's benchmark hand functions to the page,
    // which runs them there.
    files: ["tests/browser/**/*.js", "bench/**/*.js"],
    languageOptions: { globals: { ...globals.node, ...globals.browser } },
  },
  {
    // The page's builder and its bundler: modules for node.
    files: ["web/build_page.js", "web/bundle.js"],
    languageOptions: { sourceType: "module", globals: globals.node },
  },
  {
    // The page's modules, bundled into its one script (web/bundle.js), with
    // the libraries the page runs as scripts of their own beside them.
    files: [
      "web/page.js",
      "web/test_hook.js",
      "web/program/*.js",
      "web/run/*.js",
      "web/views/*.js",
    ],
    languageOptions: {
      sourceType: "module",
      globals: { ...globals.browser, Terminal: "readonly", uPlot: "readonly" },
    },
    // Each module a concern a reader takes in whole, each function one step.
    rules: {
      "max-lines": ["error", { max: 450, skipBlankLines: false, skipComments: false }],
      "max-lines-per-function": ["error", { max: 80, skipBlankLines: false, skipComments: false }],
    },
  },
  {
    // Emscripten puts it in front of the program for node: node's globals
    // and the Module the program is built around.
    files: ["web/node_host.js"],
    languageOptions: { globals: { ...globals.node, Module: "writable" } },
  },
];
