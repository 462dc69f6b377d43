// The worker's loop (web/worker/*.js) and the page's half of it
// (web/page/worker.js), joined as make_page.mjs joins them, driven in node
// against a small stand-in for the module: the ways a browser behaves that
// a test in a browser can't bring about at will. A worker refused every
// read (WebKit from file://), a Blob part the browser makes broken, a
// download past what one can hold, a saved file whose write fails midway.
//
//   node web/test/worker_test.mjs
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import vm from 'node:vm';

const web = join(dirname(fileURLToPath(import.meta.url)), '..');
const WORKER_SCRIPTS = ['module.js', 'reading.js', 'output.js', 'loop.js'].map((name) => join(web, 'worker', name));

// The module's stand-in: quelp's run as requests, copying its input to its
// output in reads and writes of 128 KiB, and its messages and exit as the
// host calls carry them.
function standIn() {
  const memory = new ArrayBuffer(4 << 20);
  const quelp = { HEAPU8: new Uint8Array(memory), HEAP32: new Int32Array(memory), HEAPU32: new Uint32Array(memory) };
  quelp.HEAPF64 = new Float64Array(memory);
  let top = 1 << 20;
  Object.assign(quelp, {
    stackSave: () => top,
    stackRestore: (at) => (top = at),
    stackAlloc: (size) => (top -= (size + 7) & ~7),
    lengthBytesUTF8: (text) => Buffer.byteLength(text),
    stringToUTF8: (text, at) => quelp.HEAPU8.set([...Buffer.from(text), 0], at),
  });
  const [REQUEST, BYTES, BLOCK] = [2 << 20, (2 << 20) + 64, 128 << 10];
  const ask = (step, size) => {
    quelp.HEAP32[REQUEST >> 2] = step;
    quelp.HEAPU32[(REQUEST + 4) >> 2] = BYTES;
    quelp.HEAPU32[(REQUEST + 8) >> 2] = size;
    return REQUEST;
  };
  const say = (text) => quelp.host.say(true, Buffer.from(text));
  const fail = (what) => {
    say(`${what} error\n`);
    quelp.host.exit(1);
  };
  let running, got, kept;
  function* copy() {
    quelp.host.create('OUT.BIN');
    for (;;) {
      yield ask(0, BLOCK);
      if (got < 0) fail('read');
      if (got === 0) quelp.host.exit(0);
      yield ask(2, got);
      if (!kept) fail('write');
    }
  }
  Object.assign(quelp, {
    _web_decode: () => (running = copy()),
    _web_next: () => running.next().value,
    _web_got(count) {
      got = count;
      if (count < 0) quelp.host.failed('read'); // as web/entry.cpp tells it
    },
    _web_wrote: (ok) => (kept = ok),
    _web_format_fact: () => 0,
  });
  quelp.ready = Promise.resolve(quelp);
  return quelp;
}

// A worker and the page's half of it, each in a context of its own, their
// messages passed as a browser passes them, but for a file the worker is
// refused (RefusedFile), which the page gets as a file it may read. `page`
// replaces what the page's context has (its Blob, say); `most` the most a
// download holds. Resolves with the messages the page hears, once `jobs`
// have ended.
function run(jobs, { page = {}, most } = {}) {
  const heard = [];
  return new Promise((resolve) => {
    const later = (f) => setTimeout(f, 0);
    const common = { Blob, File, TextDecoder, setTimeout, performance, console };
    const workerSide = vm.createContext({ ...common, self: { name: '' }, WebAssembly });
    const pageSide = vm.createContext({
      ...common,
      document: { getElementById: () => ({ textContent: '' }) },
      location: { hash: '' },
      URL: { createObjectURL: () => 'blob:', revokeObjectURL() {} },
      Worker: class {
        constructor() {
          const cloned = (data) => (data.file?.forPage ? { ...data, file: data.file.forPage } : data);
          workerSide.postMessage = (data) => later(() => this.onmessage({ data: cloned(data) }));
        }
        postMessage(data) {
          later(() => workerSide.onmessage({ data }));
        }
      },
      ...page,
    });
    workerSide.createQuelp_words = workerSide.createQuelp_simd = standIn;
    let source = WORKER_SCRIPTS.map((path) => readFileSync(path, 'utf8')).join('\n');
    if (most) source = source.replace('const DOWNLOAD_MOST = 2000 << 20;', `const DOWNLOAD_MOST = ${most};`);
    vm.runInContext(source, workerSide);
    vm.runInContext(readFileSync(join(web, 'page', 'worker.js'), 'utf8'), pageSide);
    const ends = new Set(['done', 'too-big', 'failed']);
    const target = pageSide.startWorker((message) => {
      heard.push(message);
      if (heard.filter(({ type }) => ends.has(type)).length === jobs.length) resolve(heard);
    });
    for (const job of jobs) target.postMessage(job);
  });
}

const SIZE = 20_000_123; // some chunks and parts, the last of each short
const INPUT = Buffer.alloc(SIZE);
for (let i = 0; i < SIZE; i += 1) INPUT[i] = (i * 7 + (i >> 11)) & 255;
const file = () => new File([INPUT], 'in.txt');
const refused = () => Promise.reject(Object.assign(new Error('refused'), { name: 'NotReadableError' }));
// A Blob that may not be read, as WebKit's worker may read none from file://.
class RefusedBlob extends Blob {
  slice(...range) {
    return Object.assign(super.slice(...range), { arrayBuffer: refused });
  }
}
// A file the worker is refused, which the page reads (as `forPage`), or not.
function refusedFile({ pageReads }) {
  const refusedHere = new File([INPUT], 'in.txt');
  refusedHere.slice = (...range) =>
    Object.assign(File.prototype.slice.apply(refusedHere, range), { arrayBuffer: refused });
  if (pageReads) refusedHere.forPage = file();
  return refusedHere;
}
const endOf = (messages) => messages.find(({ type }) => type !== 'ready' && type !== 'progress');
async function bytesOf(blob) {
  return Buffer.from(await blob.arrayBuffer());
}

// Each case: what it shows, the jobs, the contexts' stand-ins, and what the
// page must hear at the end.
const saved = [];
const handle = (failPast) => ({
  createWritable: async () => {
    let written = 0;
    return {
      write: async (bytes) => {
        written += bytes.length;
        if (written > failPast) throw new Error('the disk is full');
      },
      truncate: async () => {},
      close: async () => saved.push('closed'),
      abort: async () => saved.push('aborted'),
    };
  },
});
let refusals = 0;
// A part the browser makes broken the first three times it is made.
class BrittleBlob extends Blob {
  slice(...range) {
    const piece = super.slice(...range);
    if (this.size < 8 << 20 || refusals === 3) return piece;
    refusals += 1;
    return Object.assign(piece, { arrayBuffer: refused });
  }
}
const CASES = [
  [
    'a file the worker reads itself, into a download',
    [{ type: 'decode', file: file() }],
    {},
    async (end) => assert.ok((await bytesOf(end.output)).equals(INPUT)),
  ],
  [
    'a file the worker is refused: the page reads it',
    [{ type: 'decode', file: refusedFile({ pageReads: true }) }],
    {},
    async (end) => assert.ok((await bytesOf(end.output)).equals(INPUT)),
  ],
  [
    'a file neither can read: the run says it could not be read',
    [{ type: 'decode', file: refusedFile({ pageReads: false }) }],
    {},
    async (end) => assert.deepEqual([end.status, end.failure, end.stderr], [1, 'read', 'read error\n']),
  ],
  [
    'parts the browser makes broken are made again, after waits',
    [{ type: 'decode', file: file() }],
    { page: { Blob: BrittleBlob } },
    async (end) => assert.ok(refusals === 3 && (await bytesOf(end.output)).equals(INPUT)),
  ],
  [
    'a download past the most one holds is stopped, its parts let go',
    [{ type: 'decode', file: file() }],
    { most: 10 << 20 },
    async (end) => assert.deepEqual([end.type, end.kept, end.most], ['too-big', null, 10 << 20]),
  ],
  [
    'a part the browser never holds stops the download',
    [{ type: 'decode', file: file() }],
    { page: { Blob: RefusedBlob } },
    async (end) => assert.deepEqual([end.type, end.kept], ['too-big', SIZE]),
  ],
  [
    'a saved file written whole is closed',
    [{ type: 'decode', file: file(), saveTo: handle(Infinity) }],
    {},
    async (end) => assert.deepEqual([end.status, end.toFile, saved.pop()], [0, true, 'closed']),
  ],
  [
    'a saved file whose write fails midway is aborted, left as it was',
    [{ type: 'decode', file: file(), saveTo: handle(9 << 20) }],
    {},
    async (end) =>
      assert.deepEqual(
        [end.status, end.stderr, end.toFile, end.writeError, saved.pop()],
        [1, 'write error\n', false, 'the disk is full', 'aborted'],
      ),
  ],
  [
    'a saved file whose run fails on a read is aborted, left as it was',
    [{ type: 'decode', file: refusedFile({ pageReads: false }), saveTo: handle(Infinity) }],
    {},
    async (end) => assert.deepEqual([end.status, end.toFile, saved.pop()], [1, false, 'aborted']),
  ],
];

for (const [label, jobs, contexts, check] of CASES) {
  const end = endOf(await run(jobs, contexts));
  await check(end).catch((error) => {
    error.message = `${label}: ${error.message}`;
    throw error;
  });
}
console.log(`${CASES.length} passed, 0 failed`);
