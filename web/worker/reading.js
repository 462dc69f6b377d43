// The run's input: the chosen file, read in chunks as plain promises of
// `file.slice(a, b).arrayBuffer()`, several ahead of the one in use in the
// direction the reads go, so that the browser reads while the module works.
// Where the worker can't read the file (WebKit, the page opened from disk,
// refuses a worker every Blob with NotReadableError), the page's main
// thread reads the chunks and hands them over (web/page/worker.js).
'use strict';

const CHUNK = 4 << 20; // bytes read from the file at once
const AHEAD = 8; // chunks asked for ahead of the one in use

// What the worker asks the page to do (a read, a part of a download made),
// by number: each resolves with the page's answer.
const asked = new Map();
let askedCount = 0;

function askPage(message, moved = []) {
  const id = ++askedCount;
  const answered = new Promise((resolve) => asked.set(id, resolve));
  postMessage({ ...message, id }, moved);
  return answered;
}

function pageAnswered(answer) {
  asked.get(answer.id)?.(answer);
  asked.delete(answer.id);
}

// Whether the page has read what this worker was refused: from then on the
// page reads for it.
let pageReadsAll = false;

// The bytes of `blob` from `start` to `end`, an ArrayBuffer; null where
// neither this worker nor the page can read them.
async function readBytes(blob, start, end) {
  if (!pageReadsAll) {
    try {
      return await blob.slice(start, end).arrayBuffer();
    } catch (error) {
      if (error.name !== 'NotReadableError') return null;
    }
  }
  const { buffer } = await askPage({ type: 'read', file: blob, start, end });
  pageReadsAll ||= buffer !== null;
  return buffer;
}

// The chunks from `index` to AHEAD past it, in order.
const aheadOf = (index) => Array.from({ length: AHEAD + 1 }, (_, at) => index + at);

class Input {
  constructor(file) {
    this.file = file;
    this.chunks = new Map(); // by index: {bytes: undefined until read, then a Uint8Array or null, arrived: a promise}
    this.index = -1; // of the chunk in use
    this.position = 0; // where the next Read begins (the loop moves it)
    this.lastOffset = -1;
    this.backwards = false;
    this.readMilliseconds = 0; // spent waiting for chunks
  }

  // Asks for the chunk at `index` and those ahead of it, and lets go of
  // those behind but the one just left. Backwards (an encoding's plan,
  // which reads a little of the file's end, then the whole file from its
  // start) only the chunk before is asked for ahead, with the file's first
  // chunks, so that the browser reads what comes next and no more of the
  // end; the chunks of the end are kept for when the reads get there.
  moveTo(index) {
    this.index = index;
    const wanted = this.backwards ? [index, index - 1, ...aheadOf(0)] : aheadOf(index);
    const behind = (held) => (this.backwards ? held > index + 1 && held > AHEAD : held < index - 1);
    for (const held of this.chunks.keys()) if (behind(held)) this.chunks.delete(held);
    for (const at of wanted) {
      if (at < 0 || at * CHUNK >= this.file.size || this.chunks.has(at)) continue;
      const chunk = { bytes: undefined };
      const read = readBytes(this.file, at * CHUNK, Math.min((at + 1) * CHUNK, this.file.size));
      chunk.arrived = read.then((buffer) => (chunk.bytes = buffer && new Uint8Array(buffer)));
      this.chunks.set(at, chunk);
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
      const piece = chunk.bytes.subarray(offset + count - index * CHUNK).subarray(0, view.length - count);
      if (piece.length === 0) break; // the file is shorter than it said
      view.set(piece, count);
      count += piece.length;
    }
    return count;
  }
}
