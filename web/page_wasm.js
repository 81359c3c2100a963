// The program's wasm, held in the page, is unpacked and compiled as the page
// starts, while the browser goes on reading it; the session (page.js) starts
// the program with it once it can.
import { unpack } from "./page_held.js";

export const program = unpack("planner-wasm").then((bytes) => WebAssembly.compile(bytes));
program.catch(() => {}); // a failure is reported where page.js waits for it
