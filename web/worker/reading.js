// The run's input: the chosen file, read in chunks as plain promises of
// `file.slice(a, b).arrayBuffer()`, several ahead of the one in use in the
// direction the reads go, so that the browser reads while the module works.
// Where the worker can't read the file (WebKit, the page opened from disk:
// the read rejects with NotReadableError), the page's main thread reads the
// chunks and hands them over (web/page/worker.js); so it does for a
// repaired text, which is a Blob.
'use strict';

const CHUNK = 4 << 20; // bytes read from the file at once
const AHEAD = 8; // chunks asked for ahead of the one in use

// The page's answers to the reads asked of it, by their number.
const pageReads = new Map();
let pageReadsAsked = 0;

function readByPage(blob, start, end) {
  const id = ++pageReadsAsked;
  const answered = new Promise((resolve) => pageReads.set(id, resolve));
  postMessage({ type: 'read', id, file: blob, start, end });
  return answered;
}

// The page's answer to a read: the chunk's buffer, or null if it failed.
function pageRead({ id, buffer }) {
  const resolve = pageReads.get(id);
  pageReads.delete(id);
  if (resolve) resolve(buffer);
}

// Whether the page has read what this worker was refused: from then on the
// page reads for it. (WebKit refuses a worker every Blob, even one it made.)
let pageReadsAll = false;

// The bytes of `blob` from `start` to `end`, as an ArrayBuffer; null where
// neither this worker nor the page can read them.
async function readBytes(blob, start, end) {
  if (!pageReadsAll) {
    try {
      return await blob.slice(start, end).arrayBuffer();
    } catch (error) {
      if (error.name !== 'NotReadableError') return null;
    }
  }
  const buffer = await readByPage(blob, start, end);
  if (buffer !== null) pageReadsAll = true;
  return buffer;
}

// A count, or a promise of one, with `then` applied.
const whenCounted = (count, then) => (typeof count === 'number' ? then(count) : count.then(then));

class Input {
  constructor(file) {
    this.file = file;
    this.chunks = new Map(); // by index: {bytes: undefined until read, then a Uint8Array or null, arrived: a promise}
    this.index = -1; // of the chunk in use
    this.position = 0; // where the next Read begins
    this.lastOffset = -1;
    this.backwards = false;
    this.given = 0; // bytes handed to the run
    this.readMilliseconds = 0; // spent waiting for chunks
  }

  // The chunk at `index`, asked for now.
  fetch(index) {
    const start = index * CHUNK;
    const chunk = { bytes: undefined };
    chunk.arrived = readBytes(this.file, start, Math.min(start + CHUNK, this.file.size)).then((buffer) => {
      chunk.bytes = buffer === null ? null : new Uint8Array(buffer);
    });
    return chunk;
  }

  // Asks for the chunk at `index` and those ahead of it, and lets go of
  // those behind but the one just left.
  moveTo(index) {
    this.index = index;
    const step = this.backwards ? -1 : 1;
    for (const held of this.chunks.keys()) {
      const along = (held - index) * step;
      if (along < -1 || along > AHEAD) this.chunks.delete(held);
    }
    for (let ahead = 0; ahead <= AHEAD; ahead += 1) {
      const at = index + step * ahead;
      if (at >= 0 && at * CHUNK < this.file.size && !this.chunks.has(at)) this.chunks.set(at, this.fetch(at));
    }
  }

  // Puts the bytes from `offset` into `view`: the count, fewer than asked
  // only at the file's end, -1 if the file can't be read; a promise of it
  // while a chunk is on its way. A read that ends within a chunk of where
  // the one before began goes backwards (as the encoder plans a file, from
  // its end); any other goes forwards.
  readAt(view, offset) {
    const backwards = offset < this.lastOffset && offset + CHUNK >= this.lastOffset;
    if (backwards !== this.backwards) this.index = -1;
    this.backwards = backwards;
    this.lastOffset = offset;
    return this.copy(view, offset, 0);
  }

  copy(view, offset, count) {
    while (count < view.length && offset + count < this.file.size) {
      const index = Math.floor((offset + count) / CHUNK);
      if (index !== this.index) this.moveTo(index);
      const chunk = this.chunks.get(index);
      if (chunk.bytes === undefined) {
        const waiting = performance.now();
        return chunk.arrived.then(() => {
          this.readMilliseconds += performance.now() - waiting;
          return this.copy(view, offset, count);
        });
      }
      if (chunk.bytes === null) return -1;
      const from = offset + count - index * CHUNK;
      const piece = chunk.bytes.subarray(from, from + view.length - count);
      if (piece.length === 0) break; // the file is shorter than it said
      view.set(piece, count);
      count += piece.length;
    }
    this.given += count;
    return count;
  }

  // The next bytes of the input, from where the last of these ended.
  read(view) {
    return whenCounted(this.readAt(view, this.position), (count) => {
      if (count > 0) this.position += count;
      return count;
    });
  }
}
