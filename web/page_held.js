// What the page holds as data, which no browser runs: the program's wasm, in
// base64, and the libraries of the terminal (xterm.js) and of the chart
// (uPlot), as text, each in an element of its own (build_page.js). Each
// library is run when it is first needed, as a script of the page's own,
// which its policy lets run.

// Decoded by the browser where it can, else by atob and a plain loop, many
// times quicker than a mapping function called for every byte.
export function fromBase64(text) {
  if (Uint8Array.fromBase64) return Uint8Array.fromBase64(text);
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

// The bytes held in the element `id`, in base64.
export const held = (id) => fromBase64(document.getElementById(id).textContent);

// Runs the library held as text in the element `id`, once.
export function runLibrary(id) {
  const text = document.getElementById(id);
  if (!text) return;
  const script = document.createElement("script");
  script.textContent = text.textContent;
  text.remove();
  document.head.appendChild(script);
}
