// The program's record (src/viewer/record.h), decoded by the layout the
// program prints of it (its constants' "record"): each entry by the name of
// its kind, each field by its name. Nothing of an entry is known here by its
// place: a field is read by the word its type is named with, and a word no
// reader knows fails the page loudly.
//
// An entry is a plain object of its fields, with `kind`: counts and numbers
// as numbers, flags as booleans, texts as strings, numbers as a
// Float64Array, texts as an array, an answer's outcome by its name; a
// table's series as a Series (by the series' names), its cells as Cells.
// Whatever an entry holds is its own: the record may be a view of the
// program's memory, which the program writes again.

const UTF8 = new TextDecoder();
const LATIN1 = new TextDecoder("latin1"); // a table's texts: what the program printed

// The bytes `start` to `end` of `bytes` as UTF-8: a short text of ASCII
// alone, as most are, without the decoder, which costs more to call.
function decodeText(bytes, start, end) {
  if (end - start > 12) return UTF8.decode(bytes.subarray(start, end));
  let text = "";
  for (let i = start; i < end; i++) {
    const byte = bytes[i];
    if (byte >= 0x80) return UTF8.decode(bytes.subarray(start, end));
    text += String.fromCharCode(byte);
  }
  return text;
}

// A table's rows' values, row after row: value(id, i) is the series `id`'s
// value of row `i`, of(id) the whole series.
export class Series {
  constructor(all, rows, places) {
    this.all = all;
    this.rows = rows;
    this.places = places; // each series' place, by its name
    this.stride = places.size;
  }

  value(id, i) {
    return this.all[i * this.stride + this.places.get(id)];
  }

  of(id) {
    const series = new Float64Array(this.rows);
    for (let i = 0, at = this.places.get(id); i < this.rows; i++, at += this.stride) {
      series[i] = this.all[at];
    }
    return series;
  }
}

// A table's texts as printed, cell by cell, a row's cells in the order of
// the program's columns.
export class Cells {
  constructor(offsets, bytes) {
    this.offsets = offsets; // where each cell's text starts and ends in `bytes`
    this.bytes = bytes;
  }

  // The texts of the `count` cells from cell `first` on, each from one
  // decoding of the bytes that hold them all.
  texts(first, count) {
    const from = this.offsets[2 * first];
    const line = LATIN1.decode(this.bytes.subarray(from, this.offsets[2 * (first + count) - 1]));
    const texts = new Array(count);
    for (let n = 0; n < count; n++) {
      const cell = first + n;
      texts[n] = line.slice(this.offsets[2 * cell] - from, this.offsets[2 * cell + 1] - from);
    }
    return texts;
  }
}

// How each type is read from `view` (a DataView of the entry's bytes,
// `bytes`) at `at`, into `entry`: the next place. By the words the layout
// names the types with.
const READERS = {
  count(view, at, entry, name) {
    entry[name] = view.getUint32(at, true);
    return at + 4;
  },
  number(view, at, entry, name) {
    entry[name] = view.getFloat64(at, true);
    return at + 8;
  },
  flag(view, at, entry, name) {
    entry[name] = view.getUint8(at) !== 0;
    return at + 1;
  },
  text(view, at, entry, name, bytes) {
    const size = view.getUint32(at, true);
    entry[name] = decodeText(bytes, at + 4, at + 4 + size);
    return at + 4 + size;
  },
  numbers(view, at, entry, name) {
    const count = view.getUint32(at, true);
    const values = new Float64Array(count);
    for (let i = 0; i < count; i++) values[i] = view.getFloat64(at + 4 + 8 * i, true);
    entry[name] = values;
    return at + 4 + 8 * count;
  },
  texts(view, at, entry, name, bytes) {
    const count = view.getUint32(at, true);
    const texts = [];
    let next = at + 4;
    for (let i = 0; i < count; i++) {
      const size = view.getUint32(next, true);
      texts.push(decodeText(bytes, next + 4, next + 4 + size));
      next += 4 + size;
    }
    entry[name] = texts;
    return next;
  },
  // Aligned from the entry's start, which is 8-aligned in `bytes`.
  series(view, at, entry, name, bytes, start, layout) {
    at = start + Math.ceil((at - start) / 8) * 8;
    const count = entry.rows * layout.series.length;
    entry[name] = new Series(
      new Float64Array(bytes.buffer, bytes.byteOffset + at, count),
      entry.rows,
      places(layout),
    );
    return at + 8 * count;
  },
  cells(view, at, entry, name, bytes, start, layout) {
    at = start + Math.ceil((at - start) / 4) * 4;
    const size = view.getUint32(at, true);
    const count = 2 * entry.rows * layout.cellsPerRow;
    const from = at + 4;
    entry[name] = new Cells(
      new Uint32Array(bytes.buffer, bytes.byteOffset + from, count),
      bytes.subarray(from + 4 * count, from + 4 * count + size),
    );
    return from + 4 * count + size;
  },
};

// Each series' place among a table's series, by its name, made once.
const placesOf = new WeakMap();
function places(layout) {
  let place = placesOf.get(layout);
  if (!place) placesOf.set(layout, (place = new Map(layout.series.map((id, i) => [id, i]))));
  return place;
}

// The layout's entries, each with its fields' readers, made once.
const compiled = new WeakMap();
function compile(layout) {
  let kinds = compiled.get(layout);
  if (!kinds) {
    kinds = layout.entries.map(({ name, fields }) => ({
      name,
      fields: fields.map(([field, type]) => {
        const reader = READERS[type];
        if (!reader)
          throw new Error("the program's record holds a field of no known type: " + type);
        return [field, reader];
      }),
    }));
    compiled.set(layout, kinds);
  }
  return kinds;
}

// The entries of `record` (bytes), decoded by `layout`; `owned` says that
// the record is the page's own already, and need not be copied for what
// its entries keep of it.
export function readRecord(record, layout, owned = false) {
  const kinds = compile(layout);
  // A table's series are viewed where they lie: in a copy of the record
  // whose start is 8-aligned, and its own, unless it is already.
  const bytes = owned && record.byteOffset % 8 === 0 ? record : record.slice();
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const entries = [];
  let at = 0;
  while (at < bytes.length) {
    const start = at;
    const kind = kinds[bytes[at++]];
    if (!kind) throw new Error("the program's record holds an entry of no known kind");
    const entry = { kind: kind.name };
    for (const [name, reader] of kind.fields) {
      at = reader(view, at, entry, name, bytes, start, layout);
      if (at > bytes.length) throw new Error("the program's record ends within an entry");
    }
    if (entry.outcome !== undefined) entry.outcome = layout.outcomes[entry.outcome];
    entries.push(entry);
  }
  return entries;
}
