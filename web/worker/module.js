// The module: the programs' own drivers built to WebAssembly (web/entry.cpp),
// loaded with the vector steps where the browser has them, and how a run
// is started, asked for its next request, and heard: what the module's host
// calls say (web/library.js) is kept by the run's Host, as data.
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
// The module's runtime makes it at once from its inlined bytes, without a
// fetch (which the page's policy would refuse), and hands back the module,
// whose `ready` settles once it has started.
const quelpLoaded = (steps === 'simd' ? createQuelp_simd() : createQuelp_words()).ready;

// What a run can ask (web/entry.cpp, WebRequest).
const READ = 0; // the next bytes of the input
const READ_AT = 1; // the bytes at `offset`
const WRITE = 2; // `size` bytes for the output

// The format's numbers, as the module knows them (web_format_fact).
function formatFacts(quelp) {
  const [shortestWidth, longestWidth, defaultWidth, longestNameLine, longestRead] = [0, 1, 2, 3, 4].map((which) =>
    quelp._web_format_fact(which),
  );
  return { shortestWidth, longestWidth, defaultWidth, longestNameLine, longestRead };
}

// The run's next request, read from the module's memory. The run goes on
// inside this call until it asks, and may end there instead (by throwing
// the Exit of its status).
function nextRequest(quelp) {
  const at = quelp._web_next();
  return {
    step: quelp.HEAP32[at >> 2],
    bytes: quelp.HEAPU32[(at + 4) >> 2],
    size: quelp.HEAPU32[(at + 8) >> 2],
    offset: quelp.HEAPF64[(at + 16) >> 3],
  };
}

// How a run ended: quelp_host_exit throws it out of whichever call is
// running.
class Exit {
  constructor(status) {
    this.status = status;
  }
}

const MESSAGES_KEPT = 64 << 10; // bytes of each standard stream kept

// What one run says besides its output, taken from the module's host calls
// (Module.host) as they come: `told` is what the page is told of it.
class Host {
  constructor(input, output) {
    this.input = input; // the run's Input (reading.js), or null
    this.output = output; // the run's sink (output.js), or null
    this.messages = { stdout: [], stderr: [] };
    this.told = { failure: null, nameLine: null, outputName: null, damage: null, padding: null };
  }

  inputSize() {
    return this.input.file.size;
  }

  create(name) {
    this.told.outputName = name;
    this.output?.empty();
  }

  empty() {
    this.output?.empty();
  }

  say(toError, bytes) {
    const kept = this.messages[toError ? 'stderr' : 'stdout'];
    if (kept.reduce((sum, piece) => sum + piece.length, 0) < MESSAGES_KEPT) kept.push(bytes);
    return true;
  }

  // The first failure is the one the run's message is about.
  failed(what) {
    this.told.failure ??= what;
  }

  damage(sentence, mendable) {
    this.told.damage = { sentence, mendable };
  }

  nameLine(name) {
    this.told.nameLine = name;
  }

  padding(count, whole, stopped) {
    this.told.padding = { count, whole, stopped };
  }

  exit(status) {
    throw new Exit(status);
  }

  // What was said on 'stdout' or 'stderr', as text.
  text(stream) {
    return new TextDecoder().decode(new Uint8Array(this.messages[stream].flatMap((piece) => [...piece])));
  }
}

// A string put on the module's stack as UTF-8, for a call's argument.
function onStack(quelp, string) {
  const size = quelp.lengthBytesUTF8(string) + 1;
  const at = quelp.stackAlloc(size);
  quelp.stringToUTF8(string, at, size);
  return at;
}

// A name as quelp shows it, every invisible character a "?" (web_show_name).
function shownName(quelp, name) {
  const stack = quelp.stackSave();
  try {
    const at = quelp._web_show_name(onStack(quelp, name));
    return new TextDecoder().decode(quelp.HEAPU8.subarray(at, quelp.HEAPU8.indexOf(0, at)));
  } finally {
    quelp.stackRestore(stack);
  }
}
