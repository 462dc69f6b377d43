// The page's Web Worker: runs quelp's module on the file the page sends,
// reading it in chunks with FileReaderSync, and gathers the output as a
// Blob of parts, or writes it to the file the user chose as it is made, so
// that the module's memory is the same whatever the file's size. Follows
// the module's own script (createQuelp) in the worker.
'use strict';

const CHUNK = 16 << 20; // bytes taken from the file at once
const PART = 4 << 20; // output bytes gathered before they become a Blob part
const MESSAGES_KEPT = 64 << 10;
const PROGRESS_EVERY_MS = 100;
// The most output a download can be: Chromium gives up on a Blob of a
// little more (2,244,339,552 bytes fail, 2,084,029,584 save), and other
// browsers hold it in memory.
const DOWNLOAD_MOST = 2000 << 20;
const FILE_PART = 8 << 20; // output bytes written to a file at once
const HEAD = 4096; // output bytes kept for the page's preview

class Exit {
  constructor(status) {
    this.status = status;
  }
}

// The output has passed what a download can hold: the run stops.
class TooBig {}

// One run's input, output and messages.
class Host {
  constructor(file, total, { encoding = false, writable = null } = {}) {
    this.file = file;
    this.reader = new FileReaderSync();
    this.chunk = new Uint8Array(0);
    this.chunkAt = 0;
    this.total = total;
    this.done = 0;
    this.lastProgress = 0;
    this.outputName = null;
    this.parts = [];
    this.part = new Uint8Array(PART);
    this.partFill = 0;
    this.outputSize = 0;
    this.messages = { 1: [], 2: [] };
    // An encoding reads the file backwards from its end (the planner), then
    // forwards: its progress counts both passes, the first up to where it
    // stopped.
    this.encoding = encoding;
    this.planning = encoding;
    this.planned = 0;
    this.lastOffset = Infinity;
    this.head = new Uint8Array(HEAD);
    this.headFill = 0;
    this.writable = writable;
    this.truncate = false;
    if (writable) this.part = new Uint8Array(FILE_PART);
  }

  inputSize() {
    return this.file.size;
  }

  read(view, offset) {
    if (this.planning && offset >= this.lastOffset) this.planning = false;
    this.lastOffset = offset;
    if (offset < this.chunkAt || offset >= this.chunkAt + this.chunk.length) {
      if (offset >= this.file.size) return 0;
      // The encoder plans from the file's end, reading back towards its
      // start: a read before the chunk held takes the chunk that ends where
      // the read does, so that each byte is taken from the file once.
      const backwards = offset < this.chunkAt;
      const start = backwards ? Math.max(0, offset + view.length - CHUNK) : offset;
      try {
        this.chunk = new Uint8Array(this.reader.readAsArrayBuffer(this.file.slice(start, start + CHUNK)));
      } catch (error) {
        return -1;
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
    if (this.planning) this.planned += count;
    const now = Date.now();
    if (now - this.lastProgress < PROGRESS_EVERY_MS) return;
    this.lastProgress = now;
    postMessage({ type: 'progress', done: this.done, total: this.jobTotal() });
  }

  // What the whole job reads: the planner may read the whole file, until
  // it stops; then what it read and the file once more.
  jobTotal() {
    if (!this.encoding) return this.total;
    return this.planning ? 2 * this.total : this.planned + this.total;
  }

  create(name) {
    this.outputName = name;
    this.empty();
  }

  empty() {
    this.parts = [];
    this.partFill = 0;
    this.outputSize = 0;
    this.headFill = 0;
    // A file is emptied before the next write to it.
    if (this.writable) this.truncate = true;
  }

  write(file, bytes) {
    if (file === 1 || file === 2) {
      const kept = this.messages[file];
      if (kept.reduce((sum, piece) => sum + piece.length, 0) < MESSAGES_KEPT) kept.push(bytes.slice());
      return true;
    }
    if (!this.writable && this.outputSize + bytes.length > DOWNLOAD_MOST) {
      // What was gathered is let go at once, not kept for a download that
      // can't be.
      this.parts = [];
      throw new TooBig();
    }
    this.outputSize += bytes.length;
    if (this.headFill < HEAD) {
      const count = Math.min(bytes.length, HEAD - this.headFill);
      this.head.set(bytes.subarray(0, count), this.headFill);
      this.headFill += count;
    }
    const size = this.part.length;
    let from = 0;
    let pending = null;
    while (from < bytes.length) {
      const count = Math.min(bytes.length - from, size - this.partFill);
      this.part.set(bytes.subarray(from, from + count), this.partFill);
      this.partFill += count;
      from += count;
      if (this.partFill === size) {
        if (!this.writable) {
          this.endPart();
        } else {
          // The module's bytes are copied already: it waits while the part
          // goes to the file. One piece from the module fills one part at
          // most, as a part is larger than a piece.
          pending = this.writePart();
        }
      }
    }
    return pending || true;
  }

  endPart() {
    this.parts.push(new Blob([this.part.subarray(0, this.partFill)]));
    this.partFill = 0;
  }

  async writePart() {
    try {
      if (this.truncate) {
        await this.writable.truncate(0);
        this.truncate = false;
      }
      if (this.partFill > 0) await this.writable.write(this.part.subarray(0, this.partFill));
      this.partFill = 0;
      return true;
    } catch (error) {
      this.writeError = String(error && error.message ? error.message : error);
      this.partFill = 0;
      return false;
    }
  }

  exit(status) {
    throw new Exit(status);
  }

  text(file) {
    return new TextDecoder().decode(concat(this.messages[file]));
  }

  async result(status) {
    let output = null;
    if (this.writable) {
      // The file is kept only when the run made it whole; otherwise it is
      // left as it was.
      if (status === 0 && this.outputName !== null && (await this.writePart()) && !this.writeError) {
        await this.writable.close();
      } else {
        await this.writable.abort();
      }
    } else {
      if (this.partFill > 0) this.endPart();
      if (this.outputName !== null) output = new Blob(this.parts, { type: 'application/octet-stream' });
    }
    return {
      type: 'done',
      status,
      stdout: this.text(1),
      stderr: this.text(2),
      outputName: this.outputName === null ? null : new TextDecoder().decode(this.outputName),
      output,
      toFile: Boolean(this.writable),
      writeError: this.writeError || null,
      head: this.head.slice(0, this.headFill),
      outputSize: this.outputSize,
      memory: moduleMemory(),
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
// exit status that process_exit gave, or null when the output grew past
// what a download can hold. A host that writes to a file makes the module
// wait for each write: the call is then made through WebAssembly.promising.
async function run(host, call, types, args) {
  quelp.host = host;
  const stack = quelp.stackSave();
  try {
    if (host.writable) {
      const waiting = `_${call}_waiting`;
      if (!quelp[waiting]) {
        const table = Object.values(quelp.asm).find((value) => value instanceof WebAssembly.Table);
        const address = quelp.ccall('web_call_address', 'number', ['number'], [call === 'web_decode' ? 0 : 1]);
        quelp[waiting] = WebAssembly.promising(table.get(address));
      }
      await quelp.ccall(`${call}_waiting`, null, types, args);
    } else {
      quelp.ccall(call, null, types, args);
    }
    return 0;
  } catch (error) {
    if (error instanceof Exit) return error.status;
    if (error instanceof TooBig) return null;
    throw error;
  } finally {
    quelp.stackRestore(stack);
    quelp.host = null;
  }
}

const ready = createQuelp().then((module) => {
  quelp = module;
  postMessage({ type: 'ready', memory: moduleMemory() });
});

// The jobs are taken one after another: a run that waits for its file
// must not have another run into the module meanwhile.
let queue = ready;
onmessage = (event) => {
  queue = queue.then(() => work(event.data)).catch((error) => {
    // Not one of quelp's own endings: the page says so and starts anew.
    postMessage({ type: 'failed', reason: String(error && error.message ? error.message : error) });
  });
};

async function work(job) {
  if (job.type === 'check') {
    const host = new Host(null, 0);
    const status = await run(host, 'web_check_name', ['string'], [job.nameLine]);
    postMessage({ type: 'checked', nameLine: job.nameLine, status, stderr: host.text(2) });
    return;
  }
  const writable = job.saveTo ? await job.saveTo.createWritable() : null;
  const host = new Host(job.file, job.file.size, { encoding: job.type === 'encode', writable });
  const started = performance.now();
  let status;
  if (job.type === 'decode') {
    status = await run(host, 'web_decode', ['string'], [job.file.name]);
  } else {
    status = await run(host, 'web_encode', ['string', 'string', 'string', 'number', 'number', 'number'], [
      job.file.name, job.nameLine, job.outputName, job.width, job.lf ? 1 : 0, job.exact ? 1 : 0,
    ]);
  }
  if (status === null) {
    postMessage({ type: 'too-big', most: DOWNLOAD_MOST, memory: moduleMemory() });
    return;
  }
  postMessage({ ...(await host.result(status)), milliseconds: performance.now() - started });
}
