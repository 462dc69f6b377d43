// The module: the programs' own drivers built to WebAssembly (web/entry.cpp),
// loaded with the vector steps where the browser has them; a run's start,
// its requests, and its Host, which keeps as data what the module's host
// calls (web/library.js) say.
'use strict';

// A browser refuses a module whole if it holds one instruction it does not
// know: this small one, which splats a byte and counts its bits, tells
// whether the module with WebAssembly's 128-bit vectors will be taken. A
// worker named "words" (the page's option #words, for the tests) takes the
// word steps anyway.
const SIMD_PROBE = new Uint8Array([
  0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10, 10, 1, 8, 0, 65, 0, 253, 15, 253, 98, 11,
]);
const steps = self.name !== 'words' && WebAssembly.validate(SIMD_PROBE) ? 'simd' : 'words';
// The runtime makes the module at once from its inlined bytes, without a
// fetch (which the page's policy would refuse); `ready` settles once it runs.
const quelpLoaded = (steps === 'simd' ? createQuelp_simd() : createQuelp_words()).ready;

// What a run asks (web/entry.cpp, WebRequest): the next bytes of the input,
// the bytes at `offset`, or `size` bytes for the output.
const READ_AT = 1;
const WRITE = 2;

// The format's numbers, as the module knows them (web_format_fact).
function formatFacts(quelp) {
  const names = ['shortestWidth', 'longestWidth', 'defaultWidth', 'longestNameLine', 'longestRead'];
  return Object.fromEntries(names.map((name, which) => [name, quelp._web_format_fact(which)]));
}

// The run's next request, read from the module's memory. The run goes on
// inside web_next until it asks, or ends there (throwing its Exit).
function nextRequest(quelp) {
  const at = quelp._web_next();
  const [step, bytes, size] = [quelp.HEAP32[at >> 2], quelp.HEAPU32[(at + 4) >> 2], quelp.HEAPU32[(at + 8) >> 2]];
  return { step, view: quelp.HEAPU8.subarray(bytes, bytes + size), offset: quelp.HEAPF64[(at + 16) >> 3] };
}

// How a run ended: quelp_host_exit throws it out of the call running.
class Exit {
  constructor(status) {
    this.status = status;
  }
}

// A string put on the module's stack: its address.
function onStack(quelp, string) {
  const size = quelp.lengthBytesUTF8(string) + 1;
  const at = quelp.stackAlloc(size);
  quelp.stringToUTF8(string, at, size);
  return at;
}

// Calls `body` with `args` as the module takes them: each string on its
// stack, by its address (kept there until `body` settles), each number as
// it is.
async function withArgs(quelp, args, body) {
  const stack = quelp.stackSave();
  try {
    return await body(args.map((arg) => (typeof arg === 'string' ? onStack(quelp, arg) : arg)));
  } finally {
    quelp.stackRestore(stack);
  }
}

// Runs `body` as withArgs does, with `host` hearing the module's host
// calls (the run may read its strings at any step): the status the run
// ended with, or `body`'s own value.
async function inRun(quelp, host, args, body) {
  quelp.host = host;
  try {
    return await withArgs(quelp, args, body);
  } catch (error) {
    if (error instanceof Exit) return error.status;
    throw error;
  } finally {
    quelp.host = null;
  }
}

// A name as quelp shows it (web_show_name), which any moment may ask, a
// run going on or not: it touches nothing of a run's, and is done before
// the run's next step (its stack is put back at once).
function shownName(quelp, name) {
  const stack = quelp.stackSave();
  try {
    const shown = quelp._web_show_name(onStack(quelp, name));
    return new TextDecoder().decode(quelp.HEAPU8.subarray(shown, quelp.HEAPU8.indexOf(0, shown)));
  } finally {
    quelp.stackRestore(stack);
  }
}

const MESSAGES_KEPT = 64 << 10; // bytes kept of each standard stream

// What the module's host calls tell of one run besides its output (each
// called by web/library.js), kept for the page in `told`.
function newHost(input, output) {
  const messages = { stdout: [], stderr: [] };
  const told = { failure: null, nameLine: null, outputName: null, damage: null, padding: null };
  return {
    input, // the run's Input (reading.js), or null
    output, // where the output goes (output.js), or null
    told,
    inputSize: () => input.file.size,
    create(name) {
      told.outputName = name;
      output.empty();
    },
    empty: () => output.empty(),
    say(toError, bytes) {
      const kept = messages[toError ? 'stderr' : 'stdout'];
      if (kept.reduce((sum, piece) => sum + piece.length, 0) < MESSAGES_KEPT) kept.push(bytes);
      return true;
    },
    // The first failure is the one the run's message is about.
    failed: (what) => (told.failure ??= what),
    damage: (sentence, mendable) => (told.damage = { sentence, mendable }),
    nameLine: (name) => (told.nameLine = name),
    padding: (count, whole, stopped) => (told.padding = { count, whole, stopped }),
    exit(status) {
      throw new Exit(status);
    },
    // What was said on 'stdout' or 'stderr', as text.
    text: (stream) => new TextDecoder().decode(new Uint8Array(messages[stream].flatMap((piece) => [...piece]))),
  };
}
