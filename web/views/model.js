// What the page says of MODEL.DAT (#model-status), by the buttons that
// choose and forget it: the words run/model_file.js gives.

export class ModelView {
  constructor(root) {
    this.root = root;
  }

  show(words) {
    this.root.textContent = words;
  }
}
