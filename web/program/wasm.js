// The program's wasm, held in the page, is unpacked and compiled as the page
// starts, while the browser goes on reading it; the page (page.js) starts
// the program with it once it can.
import { unpack } from "./held.js";

export const compiled = unpack("planner-wasm").then((bytes) => WebAssembly.compile(bytes));
compiled.catch(() => {}); // a failure is reported where page.js waits for it
