// The program's wasm, held in the page, is compiled as the page starts,
// while the browser goes on reading it; the session (page.js) starts the
// program with it once it can.
import { held } from "./page_held.js";

export const program = WebAssembly.compile(held("planner-wasm"));
program.catch(() => {}); // a failure is reported where page.js waits for it
