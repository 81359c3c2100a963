// What the page holds as data, which no browser runs: the program's wasm and
// the libraries of the terminal (xterm.js) and of the chart (uPlot), each
// deflated and in base64 in an element of its own (build_page.js). Each is
// unpacked once, with the browser's own DecompressionStream; the libraries
// after the program has started, and each is run when it is first needed,
// as a script of the page's own, which its policy lets run.

// Decoded by the browser where it can, else by atob and a plain loop, many
// times quicker than a mapping function called for every byte.
export function fromBase64(text) {
  if (Uint8Array.fromBase64) return Uint8Array.fromBase64(text);
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

// The bytes held in the element `id`, unpacked; the element goes.
export async function unpack(id) {
  const held = document.getElementById(id);
  if (!held) throw new Error("the page holds no " + id);
  const packed = fromBase64(held.textContent);
  held.remove();
  const stream = new Blob([packed]).stream().pipeThrough(new DecompressionStream("deflate"));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

const LIBRARIES = ["xterm", "uplot"];
const texts = new Map(); // of the libraries unpacked and not yet run
let unpacking = null;

// Unpacks the libraries, once: settled when both can run.
export function unpackLibraries() {
  if (!unpacking) {
    const utf8 = new TextDecoder();
    unpacking = Promise.all(
      LIBRARIES.map(async (id) => texts.set(id, utf8.decode(await unpack(id)))),
    );
  }
  return unpacking;
}

// Runs the library `id`, once it is unpacked and if it has not run yet.
export function runLibrary(id) {
  const text = texts.get(id);
  if (text === undefined) return;
  texts.delete(id);
  const script = document.createElement("script");
  script.textContent = text;
  document.head.appendChild(script);
}
