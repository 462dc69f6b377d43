// The page's Web Worker: runs quelp's module on the file the page sends,
// reading it in chunks with FileReaderSync, and gathers the output as a
// Blob of parts, so that the module's memory is the same whatever the
// file's size. Follows the module's own script (createQuelp) in the worker.
'use strict';

const CHUNK = 16 << 20; // bytes taken from the file at once
const PART = 4 << 20; // output bytes gathered before they become a Blob part
const MESSAGES_KEPT = 64 << 10;
const PROGRESS_EVERY_MS = 100;

class Exit {
  constructor(status) {
    this.status = status;
  }
}

// One run's input, output and messages.
class Host {
  constructor(file, total) {
    this.file = file;
    this.reader = new FileReaderSync();
    this.chunk = new Uint8Array(0);
    this.chunkAt = 0;
    this.total = total;
    this.done = 0;
    this.lastProgress = 0;
    this.readMilliseconds = 0; // in the browser's reads of the file, timed apart from the module's work
    this.outputName = null;
    this.parts = [];
    this.part = new Uint8Array(PART);
    this.partFill = 0;
    this.outputSize = 0;
    this.messages = { 1: [], 2: [] };
  }

  inputSize() {
    return this.file.size;
  }

  read(view, offset) {
    if (offset < this.chunkAt || offset >= this.chunkAt + this.chunk.length) {
      if (offset >= this.file.size) return 0;
      // The encoder plans from the file's end, reading back towards its
      // start: a read before the chunk held takes the chunk that ends where
      // the read does, so that each byte is taken from the file once.
      const backwards = offset < this.chunkAt;
      const start = backwards ? Math.max(0, offset + view.length - CHUNK) : offset;
      const reading = performance.now();
      try {
        this.chunk = new Uint8Array(this.reader.readAsArrayBuffer(this.file.slice(start, start + CHUNK)));
      } catch (error) {
        return -1;
      } finally {
        this.readMilliseconds += performance.now() - reading;
      }
      this.chunkAt = start;
      if (this.chunk.length <= offset - start) return 0;
    }
    const start = offset - this.chunkAt;
    const count = Math.min(view.length, this.chunk.length - start);
    view.set(this.chunk.subarray(start, start + count));
    this.progress(count);
    return count;
  }

  progress(count) {
    this.done += count;
    const now = Date.now();
    if (now - this.lastProgress < PROGRESS_EVERY_MS) return;
    this.lastProgress = now;
    postMessage({ type: 'progress', done: this.done, total: this.total });
  }

  create(name) {
    this.outputName = name;
    this.empty();
  }

  empty() {
    this.parts = [];
    this.partFill = 0;
    this.outputSize = 0;
  }

  write(file, bytes) {
    if (file === 1 || file === 2) {
      const kept = this.messages[file];
      if (kept.reduce((sum, piece) => sum + piece.length, 0) < MESSAGES_KEPT) kept.push(bytes.slice());
      return true;
    }
    this.outputSize += bytes.length;
    let from = 0;
    while (from < bytes.length) {
      const count = Math.min(bytes.length - from, PART - this.partFill);
      this.part.set(bytes.subarray(from, from + count), this.partFill);
      this.partFill += count;
      from += count;
      if (this.partFill === PART) this.endPart();
    }
    return true;
  }

  endPart() {
    this.parts.push(new Blob([this.part.subarray(0, this.partFill)]));
    this.partFill = 0;
  }

  exit(status) {
    throw new Exit(status);
  }

  text(file) {
    return new TextDecoder().decode(concat(this.messages[file]));
  }

  result(status) {
    if (this.partFill > 0) this.endPart();
    return {
      type: 'done',
      status,
      stdout: this.text(1),
      stderr: this.text(2),
      outputName: this.outputName === null ? null : new TextDecoder().decode(this.outputName),
      output: this.outputName === null ? null : new Blob(this.parts, { type: 'application/octet-stream' }),
      outputSize: this.outputSize,
      memory: moduleMemory(),
      readMilliseconds: this.readMilliseconds,
    };
  }
}

function concat(pieces) {
  const all = new Uint8Array(pieces.reduce((sum, piece) => sum + piece.length, 0));
  let at = 0;
  for (const piece of pieces) {
    all.set(piece, at);
    at += piece.length;
  }
  return all;
}

let quelp = null;

function moduleMemory() {
  return quelp.HEAPU8.buffer.byteLength;
}

// Runs one of the module's calls with `host` as its platform; returns the
// exit status that process_exit gave.
function run(host, call, types, args) {
  quelp.host = host;
  const stack = quelp.stackSave();
  try {
    quelp.ccall(call, null, types, args);
    return 0;
  } catch (error) {
    if (error instanceof Exit) return error.status;
    throw error;
  } finally {
    quelp.stackRestore(stack);
    quelp.host = null;
  }
}

// The module with vector steps where the browser takes WebAssembly's
// 128-bit vectors, else the one with word steps: a module is refused whole
// where a single instruction in it is unknown, so this small one, which
// splats a byte and counts its bits, is asked first. A worker named "words"
// (by the tests) takes the word steps anyway.
const SIMD_PROBE = new Uint8Array([
  0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10, 10, 1, 8, 0, 65, 0, 253, 15, 253, 98, 11,
]);
const steps = self.name !== 'words' && WebAssembly.validate(SIMD_PROBE) ? 'simd' : 'words';
const createQuelp = steps === 'simd' ? createQuelp_simd : createQuelp_words;

const ready = createQuelp().then((module) => {
  quelp = module;
  postMessage({ type: 'ready', memory: moduleMemory(), steps });
});

onmessage = async (event) => {
  await ready;
  try {
    work(event.data);
  } catch (error) {
    // Not one of quelp's own endings: the page says so and starts anew.
    postMessage({ type: 'failed', reason: String(error && error.message ? error.message : error) });
  }
};

function work(job) {
  if (job.type === 'check') {
    const host = new Host(null, 0);
    const status = run(host, 'web_check_name', ['string'], [job.nameLine]);
    postMessage({ type: 'checked', nameLine: job.nameLine, status, stderr: host.text(2) });
    return;
  }
  const host = new Host(job.file, job.file.size);
  const started = performance.now();
  let status;
  if (job.type === 'decode') {
    status = run(host, 'web_decode', ['string'], [job.file.name]);
  } else {
    status = run(host, 'web_encode', ['string', 'string', 'string', 'number', 'number'], [
      job.file.name, job.nameLine, job.outputName, job.width, job.lf ? 1 : 0,
    ]);
  }
  postMessage({ ...host.result(status), milliseconds: performance.now() - started });
}
