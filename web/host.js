// The page's Web Worker: runs quelp's module on the file the page sends,
// reading it in chunks, and gathers the output as a Blob of parts, or
// writes it to the file the user chose as it is made, so that the module's
// memory is the same whatever the file's size. Follows the module's own
// scripts (createQuelp_words, createQuelp_simd) in the worker.
//
// Where the browser can suspend a WebAssembly call while a promise settles
// (JavaScript Promise Integration), two workers of its own work beside
// this one: one reads the file ahead, several chunks at once, while this
// one decodes (the browser reads a file faster with more than one read
// under way, and a read makes progress only while the thread that asked
// for it is idle, so reads asked for here would wait for the module's
// work); the other makes the output's parts Blobs (which costs the browser
// about as much as the module's work). Elsewhere this worker reads the
// chunks itself with FileReaderSync, one at a time, and makes the parts
// itself.
'use strict';

const CHUNK = 16 << 20; // bytes FileReaderSync takes from the file at once
const AHEAD_CHUNK = 4 << 20; // bytes the reading worker takes at once
const AHEAD = 4; // chunks the reading worker is asked for ahead of the one in use
const PART = 8 << 20; // output bytes gathered before they become a Blob part
const PARTS_AWAY = 4; // parts the gathering worker may hold at once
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

// The output has passed what a download can hold, or what the browser
// could keep of it: the run stops.
class TooBig {}

// Whether the browser holds the bytes of `blob`: one it has no room for
// yet it makes all the same, broken, and says so only when it is read.
async function readable(blob) {
  try {
    if (blob.size > 0) await blob.slice(0, 1).arrayBuffer();
    return true;
  } catch (error) {
    return false;
  }
}

// readable, where a worker can't wait for a promise.
function readableNow(blob) {
  try {
    if (blob.size > 0) new FileReaderSync().readAsArrayBuffer(blob.slice(0, 1));
    return true;
  } catch (error) {
    return false;
  }
}

// The file read in chunks of CHUNK with FileReaderSync. The encoder plans
// from the file's end, reading back towards its start: a read before the
// chunk held takes the chunk that ends where the read does, so that each
// byte is taken from the file once.
class SyncInput {
  constructor(file) {
    this.file = file;
    this.reader = new FileReaderSync();
    this.chunk = new Uint8Array(0);
    this.chunkAt = 0;
    this.readMilliseconds = 0;
  }

  read(view, offset) {
    if (offset < this.chunkAt || offset >= this.chunkAt + this.chunk.length) {
      if (offset >= this.file.size) return 0;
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
    return count;
  }
}

// The reading worker's script: reads each chunk it is asked for as soon as
// asked, and hands it over, its buffer moved, not copied.
function readingWorker() {
  let file = null;
  let run = -1;
  onmessage = async (event) => {
    const request = event.data;
    if (request.file) {
      file = request.file;
      run = request.run;
      return;
    }
    if (request.run !== run) return;
    try {
      const buffer = await file.slice(request.start, request.end).arrayBuffer();
      postMessage({ run: request.run, index: request.index, buffer }, [buffer]);
    } catch (error) {
      postMessage({ run: request.run, index: request.index, buffer: null });
    }
  };
}

// A worker of this worker's own that runs `script`, a function given by
// its source, called with the functions `given` (by their sources too);
// `answered` takes each message it sends.
function startHelper(script, answered, given = []) {
  const source = `(${script.toString()})(${given.map((f) => f.toString()).join(', ')})`;
  const url = URL.createObjectURL(new Blob([source], { type: 'text/javascript' }));
  const helper = new Worker(url);
  URL.revokeObjectURL(url);
  helper.onmessage = (event) => answered(event.data);
  return helper;
}

// One reading worker serves every run of this worker; its answers are for
// the latest run's AheadInput.
let reading = null;
let readingRun = 0;
let readingInput = null;

function startReading(input) {
  reading ??= startHelper(readingWorker, (answer) => {
    if (readingInput === null || answer.run !== readingRun) return;
    const chunk = readingInput.chunks.get(answer.index);
    if (chunk) chunk.got(answer.buffer);
  });
  readingRun += 1;
  readingInput = input;
  reading.postMessage({ run: readingRun, file: input.file });
}

// The file read in chunks of AHEAD_CHUNK by the reading worker, which is
// asked for the next AHEAD chunks in the direction the reads go (the
// encoder's plan reads back from the end); a read of a chunk not yet here
// returns a promise, and the module's call waits for it, suspended.
class AheadInput {
  constructor(file, { encoding = false } = {}) {
    this.file = file;
    this.chunks = new Map(); // by index: { bytes (null until here), failed, arrived (a promise), got }
    this.last = -1;
    // An encoding's plan reads the file's end, then the encoding reads it
    // from its start: the chunks up to this one are asked for with the
    // end's, and kept until the start is read; and the last chunk is kept
    // for the encoding to end with.
    this.startKept = encoding ? AHEAD : -1;
    this.endKept = encoding ? Math.ceil(file.size / AHEAD_CHUNK) - 1 : -1;
    this.readMilliseconds = 0;
    startReading(this);
  }

  ask(index) {
    if (index < 0 || index * AHEAD_CHUNK >= this.file.size || this.chunks.has(index)) return;
    const chunk = { bytes: null, failed: false };
    chunk.arrived = new Promise((resolve) => {
      chunk.got = (buffer) => {
        if (buffer === null) chunk.failed = true;
        else chunk.bytes = new Uint8Array(buffer);
        resolve();
      };
    });
    this.chunks.set(index, chunk);
    const start = index * AHEAD_CHUNK;
    reading.postMessage({ run: readingRun, index, start, end: start + AHEAD_CHUNK });
  }

  // On coming to a new chunk: asks for it and those after it in the
  // direction of travel, and lets go of those behind but the one just left.
  moveTo(index) {
    const step = index < this.last ? -1 : 1;
    this.last = index;
    if (index === 0) this.startKept = -1;
    for (const held of this.chunks.keys()) {
      const along = (held - index) * step;
      if ((along < -1 || along > AHEAD) && held > this.startKept && held !== this.endKept) this.chunks.delete(held);
    }
    for (let ahead = 0; ahead <= AHEAD; ahead += 1) this.ask(index + step * ahead);
    for (let start = 0; start <= this.startKept; start += 1) this.ask(start);
  }

  read(view, offset) {
    if (offset >= this.file.size) return 0;
    const index = Math.floor(offset / AHEAD_CHUNK);
    if (index !== this.last) this.moveTo(index);
    const chunk = this.chunks.get(index);
    if (chunk.bytes !== null || chunk.failed) return this.take(chunk, index, view, offset);
    const waiting = performance.now();
    return chunk.arrived.then(() => {
      this.readMilliseconds += performance.now() - waiting;
      return this.take(chunk, index, view, offset);
    });
  }

  take(chunk, index, view, offset) {
    if (chunk.failed) return -1;
    const start = offset - index * AHEAD_CHUNK;
    const count = Math.min(view.length, chunk.bytes.length - start);
    view.set(chunk.bytes.subarray(start, start + count));
    return count;
  }
}

// The gathering worker's script: makes each part's bytes a Blob, and hands
// back the Blob (null if the browser could not keep it: see readable) and
// the buffer, moved, for a later part. The browser makes room for Blobs at
// its own pace, and a part that comes faster comes out broken (past some
// 500 MiB made in a burst): it is made again a moment later, and again,
// waiting longer each time, for some 6 s in all.
function gatheringWorker(readable) {
  onmessage = async (event) => {
    const { run, index, buffer, size } = event.data;
    let part = null;
    try {
      const bytes = new Uint8Array(buffer, 0, size);
      for (let wait = 25; part === null && wait <= 3200; wait *= 2) {
        part = new Blob([bytes]);
        if (!(await readable(part))) {
          part = null;
          await new Promise((resolve) => setTimeout(resolve, wait));
        }
      }
    } finally {
      postMessage({ run, index, part, buffer }, [buffer]);
    }
  };
}

// One gathering worker serves every run of this worker; its answers are
// for the latest run's Gathering.
let gatherer = null;
let gatheringRun = 0;
let gatheringNow = null;

function startGathering(gathering) {
  gatherer ??= startHelper(
    gatheringWorker,
    (answer) => {
      if (gatheringNow !== null && answer.run === gatheringRun) gatheringNow.got(answer);
    },
    [readable],
  );
  gatheringRun += 1;
  gatheringNow = gathering;
  return gatheringRun;
}

// A download's parts, made Blobs by the gathering worker while the module
// goes on. A part's buffer goes there and back moved, never copied; while
// PARTS_AWAY parts are away, the module's write waits, suspended, for one
// to come back. The time it waits is the browser's, as a read's is.
class Gathering {
  constructor() {
    this.run = startGathering(this);
    this.parts = []; // by index, null while away
    this.firstKept = 0; // the parts before it hold output since dropped
    this.away = 0;
    this.spare = [];
    this.failed = false;
    this.cameBack = null;
    this.waitMilliseconds = 0;
  }

  // A buffer for the next part.
  buffer() {
    return this.spare.pop() ?? new Uint8Array(PART);
  }

  // Sends the first `size` bytes of `part` away, its buffer with them.
  send(part, size) {
    this.parts.push(null);
    this.away += 1;
    gatherer.postMessage({ run: this.run, index: this.parts.length - 1, buffer: part.buffer, size }, [part.buffer]);
  }

  got({ index, part, buffer }) {
    this.away -= 1;
    this.spare.push(new Uint8Array(buffer));
    if (index >= this.firstKept) {
      if (part === null) this.failed = true;
      else this.parts[index] = part;
    }
    if (this.cameBack) this.cameBack();
  }

  // Lets go of every part so far, and of those still away when they come.
  drop() {
    this.parts.fill(null);
    this.firstKept = this.parts.length;
    this.failed = false;
  }

  // Resolves, with whether every part so far was made, once no more than
  // `most` parts are away.
  async until(most) {
    const waiting = performance.now();
    while (this.away > most) await new Promise((resolve) => (this.cameBack = resolve));
    this.cameBack = null;
    this.waitMilliseconds += performance.now() - waiting;
    return !this.failed;
  }

  // The download, once every part is back; null if one could not be made.
  async blob() {
    if (!(await this.until(0))) return null;
    return new Blob(this.parts.slice(this.firstKept), { type: 'application/octet-stream' });
  }
}

// One run's input, output and messages. A job of two runs counts its
// progress over both: the second starts from what the first `done`.
class Host {
  constructor(file, total, { encoding = false, writable = null, done = 0 } = {}) {
    this.file = file;
    this.input = file === null ? null : suspends ? new AheadInput(file, { encoding }) : new SyncInput(file);
    this.total = total;
    this.done = done;
    this.lastProgress = 0;
    this.outputName = null;
    this.parts = [];
    // Where calls can be suspended, a download's parts are made Blobs by
    // the gathering worker, else here.
    this.gathering = file !== null && writable === null && suspends ? new Gathering() : null;
    // The part being filled; none for the name line's check, which has no
    // output.
    this.part = null;
    if (this.gathering) this.part = this.gathering.buffer();
    else if (file !== null) this.part = new Uint8Array(writable ? FILE_PART : PART);
    this.partFill = 0;
    this.outputSize = 0;
    this.messages = { stdout: [], stderr: [] };
    // The first of the host's calls that failed (see failed).
    this.failure = null;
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
    this.kept = null; // see tooBig
    this.damageSeen = null; // see damage
  }

  inputSize() {
    return this.file.size;
  }

  // The count of bytes read, 0 at the end, -1 on a failure; or, from an
  // AheadInput, a promise of it.
  read(view, offset) {
    if (this.planning && offset >= this.lastOffset) this.planning = false;
    this.lastOffset = offset;
    const got = this.input.read(view, offset);
    if (typeof got === 'number') {
      if (got > 0) this.progress(got);
      return got;
    }
    return got.then((count) => {
      if (count > 0) this.progress(count);
      return count;
    });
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
    if (this.gathering) this.gathering.drop();
    this.partFill = 0;
    this.outputSize = 0;
    this.headFill = 0;
    // A file is emptied before the next write to it.
    if (this.writable) this.truncate = true;
  }

  // What failed: 'open' or 'read' (the input), 'create' (the output).
  failed(what) {
    this.failure ??= what;
  }

  // What quelp's warning of damage said was seen, and whether
  // quelp-encode --repair mends it, for the page to show apart.
  damage(sentence, mendable) {
    this.damageSeen = { sentence, mendable };
  }

  // A message, for standard error or standard output.
  say(toError, bytes) {
    const kept = this.messages[toError ? 'stderr' : 'stdout'];
    if (kept.reduce((sum, piece) => sum + piece.length, 0) < MESSAGES_KEPT) kept.push(bytes.slice());
    return true;
  }

  // Stops the run whose output a download can't hold: what was gathered
  // is let go at once, not kept for a download that can't be. `kept` is
  // the output so far when the browser could not keep it, null when the
  // output passed DOWNLOAD_MOST.
  tooBig(kept = null) {
    this.parts = [];
    if (this.gathering) this.gathering.drop();
    this.kept = kept;
    return new TooBig();
  }

  write(bytes) {
    if (!this.writable && this.outputSize + bytes.length > DOWNLOAD_MOST) throw this.tooBig();
    if (this.gathering && this.gathering.failed) throw this.tooBig(this.outputSize);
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
        if (this.gathering) {
          this.gathering.send(this.part, this.partFill);
          this.part = this.gathering.buffer();
          this.partFill = 0;
          if (this.gathering.away >= PARTS_AWAY) {
            // A rejection stops the module where it waits, as an exit does.
            pending = this.gathering.until(PARTS_AWAY - 1).then((kept) => {
              if (!kept) throw this.tooBig(this.outputSize);
              return true;
            });
          }
        } else if (!this.writable) {
          if (!this.endPart()) throw this.tooBig(this.outputSize);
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

  // Whether a write may answer with a promise, for the module to wait: to
  // a file, or to the gathering worker.
  outputWaits() {
    return this.writable !== null || this.gathering !== null;
  }

  // Makes the part a Blob here, where calls can't be suspended: read back
  // and made again as the gathering worker does (see gatheringWorker), the
  // waits spent here, as nothing else can go on meanwhile. False when the
  // browser never kept it.
  endPart() {
    const bytes = this.part.subarray(0, this.partFill);
    let part = null;
    for (let wait = 25; part === null && wait <= 3200; wait *= 2) {
      part = new Blob([bytes]);
      if (!readableNow(part)) {
        part = null;
        const until = performance.now() + wait;
        while (performance.now() < until);
      }
    }
    this.partFill = 0;
    if (part === null) return false;
    this.parts.push(part);
    return true;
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

  // What was said on 'stdout' or 'stderr'.
  text(stream) {
    return new TextDecoder().decode(concat(this.messages[stream]));
  }

  // What the run made, for the page; null when the browser could not keep
  // the download (see kept).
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
    } else if (this.gathering) {
      if (this.partFill > 0) this.gathering.send(this.part, this.partFill);
      this.part = null;
      this.partFill = 0;
      const gathered = await this.gathering.blob();
      if (gathered === null) {
        this.tooBig(this.outputSize);
        return null;
      }
      if (this.outputName !== null) output = gathered;
    } else {
      if (this.partFill > 0 && !this.endPart()) {
        this.tooBig(this.outputSize);
        return null;
      }
      if (this.outputName !== null) output = new Blob(this.parts, { type: 'application/octet-stream' });
    }
    return {
      type: 'done',
      status,
      stdout: this.text('stdout'),
      stderr: this.text('stderr'),
      outputName: this.outputName === null ? null : new TextDecoder().decode(this.outputName),
      output,
      toFile: Boolean(this.writable),
      writeError: this.writeError || null,
      failure: this.failure,
      damage: this.damageSeen,
      head: this.head.slice(0, this.headFill),
      outputSize: this.outputSize,
      memory: moduleMemory(),
      readMilliseconds: this.input === null ? 0 : this.input.readMilliseconds,
      gatherMilliseconds: this.gathering === null ? 0 : this.gathering.waitMilliseconds,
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
// what a download can hold. A call that reads the file is made through its
// suspending form where there is one, which also lets a write to a file
// the user chose wait; elsewhere a host that writes to a file makes the
// call through WebAssembly.promising. Only one call runs at a time (see
// onmessage): a suspended call's frames stay on the module's stack.
async function run(host, call, types, args) {
  quelp.host = host;
  const stack = quelp.stackSave();
  const ended = (error) => {
    if (error instanceof Exit) return error.status;
    if (error instanceof TooBig) return null;
    throw error;
  };
  const done = () => {
    quelp.stackRestore(stack);
    quelp.host = null;
  };
  if (suspends && call !== 'web_check_name') {
    const pointers = args.map((arg, i) => (types[i] === 'string' ? onStack(arg) : arg));
    return suspending[call](...pointers)
      .then(() => 0, ended)
      .finally(done);
  }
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
    return ended(error);
  } finally {
    done();
  }
}

// A string put on the module's stack as UTF-8, for a call's argument.
function onStack(string) {
  const size = quelp.lengthBytesUTF8(string) + 1;
  const pointer = quelp.stackAlloc(size);
  quelp.stringToUTF8(string, pointer, size);
  return pointer;
}

// The module with vector steps where the browser takes WebAssembly's
// 128-bit vectors, else the one with word steps: a module is refused whole
// where a single instruction in it is unknown, so this small one, which
// splats a byte and counts its bits, is asked first. A worker whose name
// holds "words" (the tests') takes the word steps anyway.
const SIMD_PROBE = new Uint8Array([
  0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10, 10, 1, 8, 0, 65, 0, 253, 15, 253, 98, 11,
]);
const asked = self.name.split(' ');
const steps = !asked.includes('words') && WebAssembly.validate(SIMD_PROBE) ? 'simd' : 'words';
const createQuelp = steps === 'simd' ? createQuelp_simd : createQuelp_words;

// Where the browser can suspend a call (and a worker can start one of its
// own), the module's read of the file may wait for a promise: its import
// is made suspending, and the calls that read are taken in the form that
// can be suspended. A worker whose name holds "sync" (the tests') reads
// with FileReaderSync anyway.
const suspends =
  !asked.includes('sync') && typeof WebAssembly.Suspending === 'function' && typeof Worker === 'function';
const suspending = {};

// Makes the module's instance with its read of the file suspending, and
// the calls that read in their suspending form: the module's own loader
// makes the instance, through WebAssembly.instantiate, which is wrapped for
// that one call. The module's imports and exports keep their names (see
// web/CMakeLists.txt).
function suspendingQuelp() {
  const instantiate = WebAssembly.instantiate;
  WebAssembly.instantiate = async (binary, imports) => {
    WebAssembly.instantiate = instantiate;
    imports.env.quelp_host_read = new WebAssembly.Suspending(imports.env.quelp_host_read);
    const made = await instantiate(binary, imports);
    for (const call of ['web_decode', 'web_encode', 'web_repair'])
      suspending[call] = WebAssembly.promising(made.instance.exports[call]);
    return made;
  };
  return createQuelp().finally(() => {
    WebAssembly.instantiate = instantiate;
  });
}

const ready = (suspends ? suspendingQuelp() : createQuelp()).then((module) => {
  quelp = module;
  const widths = [0, 1].map((longest) => quelp.ccall('web_width_limit', 'number', ['number'], [longest]));
  postMessage({ type: 'ready', memory: moduleMemory(), steps, reads: suspends ? 'ahead' : 'sync', widths });
});

// The jobs in the order they came, each begun when the one before has
// ended: a run that waits for a read, suspended, still holds the module.
let jobs = ready;
onmessage = (event) => {
  jobs = jobs.then(async () => {
    try {
      await work(event.data);
    } catch (error) {
      // Not one of quelp's own endings: the page says so and starts anew.
      postMessage({ type: 'failed', reason: String(error && error.message ? error.message : error) });
    }
  });
};

async function work(job) {
  if (job.type === 'check') {
    const host = new Host(null, 0);
    const status = await run(host, 'web_check_name', ['string'], [job.nameLine]);
    postMessage({ type: 'checked', nameLine: job.nameLine, status, stderr: host.text('stderr') });
    return;
  }
  const started = performance.now();
  // A text to repair is first made well-formed by quelp-encode --repair,
  // held here whole, read twice (it is checked before it is written); what
  // is decoded is that text, under the chosen file's name.
  let input = job.file;
  let total = job.file.size;
  let repairing = null;
  if (job.repair) {
    total = 3 * job.file.size;
    repairing = new Host(job.file, total);
    const status = await run(repairing, 'web_repair', ['string', 'string'], [job.file.name, 'repaired.txt']);
    const repaired = status === null ? null : await repairing.result(status);
    if (repaired === null) {
      postMessage({ type: 'too-big', most: DOWNLOAD_MOST, kept: repairing.kept, memory: moduleMemory() });
      return;
    }
    if (status !== 0) {
      postMessage({ ...repaired, output: null, outputName: null, milliseconds: performance.now() - started });
      return;
    }
    input = new File([repaired.output], job.file.name);
  }
  const writable = job.saveTo ? await job.saveTo.createWritable() : null;
  const host = new Host(input, total, {
    encoding: job.type === 'encode',
    writable,
    done: repairing === null ? 0 : repairing.done,
  });
  let status;
  if (job.type === 'decode') {
    status = await run(host, 'web_decode', ['string'], [input.name]);
  } else {
    status = await run(
      host,
      'web_encode',
      ['string', 'string', 'string', 'number', 'number', 'number'],
      [job.file.name, job.nameLine, job.outputName, job.width, job.lf ? 1 : 0, job.exact ? 1 : 0],
    );
  }
  const result = status === null ? null : await host.result(status);
  if (result === null) {
    postMessage({ type: 'too-big', most: DOWNLOAD_MOST, kept: host.kept, memory: moduleMemory() });
    return;
  }
  // An encoding that failed on its name line, as quelp-encode's own check
  // of the name says.
  if (
    job.type === 'encode' &&
    status !== 0 &&
    result.failure === null &&
    (await run(new Host(null, 0), 'web_check_name', ['string'], [job.nameLine])) !== 0
  ) {
    result.failure = 'name';
  }
  // What the repair said it mended comes before the decoding's messages.
  if (repairing !== null) result.repaired = repairing.text('stderr');
  postMessage({ ...result, milliseconds: performance.now() - started });
}
