// The answers file a person gives the page, which the program reads as its
// standard input: read from the disk a block at a time, and given to the
// program a little at a time, as its run (run/run.js) asks for it.

// Bytes of an answers file one read takes: from a line, as long as the
// program prints little for what it is given, up to as much as it asks
// for; a read after which it printed much is one line again, so that no
// read keeps the page from drawing for long.
const FILE_READ_LEAST = 64;
const PRINTED_LITTLE = 256 * 1024; // bytes printed for a read
const FILE_BLOCK = 1 << 20; // bytes of an answers file read from the disk at a time

export class AnswersFile {
  constructor(file) {
    this.blob = file;
    this.name = file.name;
    this.size = file.size;
    this.at = 0; // bytes given to the program
    this.block = new Uint8Array(0);
    this.blockAt = 0;
    this.loading = false;
    this.failed = null; // { at, why } when the disk would not give it
    this.read = FILE_READ_LEAST; // bytes the next read takes at most
    this.written = 0; // the program's output when it was last given some
  }

  // Whether what comes next is still to be read from the disk (load).
  get unread() {
    return this.at >= this.blockAt + this.block.length && this.at < this.size;
  }

  // How much of the file the program has been given, from 0 to 1.
  get fraction() {
    return this.size ? this.at / this.size : 1;
  }

  // Reads the next block from the disk: settled once it is read, or once
  // the disk would not give it (the file changed or went), which `failed`
  // then says.
  load() {
    this.loading = true;
    const from = this.at;
    return this.blob
      .slice(from, from + FILE_BLOCK)
      .arrayBuffer()
      .then(
        (buffer) => {
          this.loading = false;
          this.block = new Uint8Array(buffer);
          this.blockAt = from;
        },
        (error) => {
          this.loading = false;
          this.failed = { at: from, why: error.message || String(error) };
        },
      );
  }

  // The next of the file for a read of at most `size` bytes, the program
  // having written `written` bytes in all: at first a line at a time
  // (FILE_READ_LEAST bytes at most), then twice as much at each read while
  // the reads before printed little, so that no read can make the program
  // print more than a few tables.
  next(size, written) {
    const printed = written - this.written;
    this.written = written;
    this.read = printed < PRINTED_LITTLE ? Math.min(size, this.read * 2) : FILE_READ_LEAST;
    const start = this.at - this.blockAt;
    const rest = this.block.subarray(start, start + this.read);
    // Whole lines where there are some: the last line end in what it takes.
    const lf = this.read === FILE_READ_LEAST ? rest.indexOf(10) : rest.lastIndexOf(10);
    const chunk = rest.slice(0, lf < 0 ? rest.length : lf + 1);
    this.at += chunk.length;
    return chunk;
  }
}

// Whether the first bytes of `file` look like text: none of the controls
// that no text holds. A NUL or the like names a program or an image.
export async function looksLikeText(file) {
  const head = new Uint8Array(await file.slice(0, 4096).arrayBuffer());
  return !head.some((b) => b < 0x20 && b !== 0x09 && b !== 0x0a && b !== 0x0d && b !== 0x0c);
}
