// The page's module in node, driven by its requests as the page's worker
// drives it (web_next, then web_got or web_wrote, until the run's exit
// throws), on files made here: what it gives, the output's bytes, the
// status, the messages and the facts its host is told, is compared with
// what the native programs give for the same files, case by case.
//
//   node module_test.mjs MODULE_SCRIPT QUELP QUELP_ENCODE
//
// MODULE_SCRIPT is one of the module's scripts (quelp_module_words.js or
// quelp_module_simd.js); QUELP and QUELP_ENCODE the native programs.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, join, resolve } from 'node:path';

const [moduleScript, QUELP, QUELP_ENCODE] = process.argv.slice(2).map((path) => resolve(path));
if (process.argv.length !== 5) throw new Error('usage: node module_test.mjs MODULE_SCRIPT QUELP QUELP_ENCODE');

// The module's script is made for a worker: it finds its place in `self`
// and never fetches (its bytes are inlined).
globalThis.self = globalThis;
globalThis.location = { href: 'blob:null/module-test' };
globalThis.fetch = () => {
  throw new Error('the module fetched');
};
const steps = basename(moduleScript).includes('simd') ? 'simd' : 'words';
const create = new Function(`${readFileSync(moduleScript, 'utf8')}; return createQuelp_${steps};`)();
const quelp = await create();

const REQUEST_READ = 0;
const REQUEST_READ_AT = 1;
const REQUEST_WRITE = 2;

class Exit {
  constructor(status) {
    this.status = status;
  }
}

function inMemory(text) {
  const size = quelp.lengthBytesUTF8(text) + 1;
  const address = quelp.stackAlloc(size);
  quelp.stringToUTF8(text, address, size);
  return address;
}

const textAt = (address) => new TextDecoder().decode(quelp.HEAPU8.subarray(address, quelp.HEAPU8.indexOf(0, address)));

// One run in the module on `input`'s bytes: `start` calls the export that
// starts it. A read past `failReadAt`, and a write past `failWriteAt`
// bytes of output, fail.
function runInModule(input, start, { failReadAt = Infinity, failWriteAt = Infinity } = {}) {
  const run = { output: [], stdout: [], stderr: [], told: {}, created: null, status: null, requests: 0 };
  const tell = (what, value) => {
    assert.equal(run.told[what], undefined, `${what} told twice`);
    run.told[what] = value;
  };
  quelp.host = {
    inputSize: () => input.length,
    create: (name) => {
      run.created = name;
      run.output = [];
    },
    empty: () => {
      run.output = [];
    },
    say: (toError, bytes) => {
      (toError ? run.stderr : run.stdout).push(Buffer.from(bytes));
      return true;
    },
    failed: (what) => tell('failed', what),
    damage: (sentence, mendable) => tell('damage', { sentence, mendable }),
    nameLine: (name) => tell('nameLine', name),
    padding: (count, whole, stopped) => tell('padding', { count, whole, stopped }),
    exit: (status) => {
      throw new Exit(status);
    },
  };
  let position = 0;
  let written = 0;
  const stack = quelp.stackSave();
  try {
    start();
    quelp.stackRestore(stack);
    for (;;) {
      const request = quelp._web_next();
      run.requests += 1;
      const step = quelp.HEAP32[request >> 2];
      const bytes = quelp.HEAPU32[(request + 4) >> 2];
      const size = quelp.HEAPU32[(request + 8) >> 2];
      if (step === REQUEST_WRITE) {
        const kept = written + size <= failWriteAt;
        if (kept) run.output.push(Buffer.from(quelp.HEAPU8.subarray(bytes, bytes + size)));
        written += size;
        quelp._web_wrote(kept ? 1 : 0);
        continue;
      }
      assert.ok(step === REQUEST_READ || step === REQUEST_READ_AT, `a request of step ${step}`);
      const from = step === REQUEST_READ ? position : quelp.HEAPF64[(request + 16) >> 3];
      if (from + size > failReadAt) {
        quelp._web_got(-1);
        continue;
      }
      const chunk = input.subarray(from, Math.min(from + size, input.length));
      quelp.HEAPU8.set(chunk, bytes);
      if (step === REQUEST_READ) position += chunk.length;
      quelp._web_got(chunk.length);
    }
  } catch (thrown) {
    if (!(thrown instanceof Exit)) throw thrown;
    run.status = thrown.status;
  }
  quelp.stackRestore(stack);
  return {
    ...run,
    output: Buffer.concat(run.output),
    stdout: Buffer.concat(run.stdout).toString('latin1'),
    stderr: Buffer.concat(run.stderr).toString('latin1'),
  };
}

const scratch = mkdtempSync(join(tmpdir(), 'quelp-module-'));
let folders = 0;

// The native program run with `args` in a folder of its own that holds the
// input alone, under `name`: what it says, and the one file it makes.
function runNatively(program, name, input, args) {
  const folder = join(scratch, `run${folders++}`);
  mkdirSync(folder);
  writeFileSync(join(folder, name), input);
  const ran = spawnSync(program, args, { cwd: folder, input: '', timeout: 60000 });
  const made = readdirSync(folder).filter((file) => file !== name);
  assert.ok(made.length <= 1, `the native run made ${made}`);
  const run = {
    status: ran.status,
    stdout: ran.stdout.toString('latin1'),
    stderr: ran.stderr.toString('latin1'),
    created: made.length ? made[0] : null,
    output: made.length ? readFileSync(join(folder, made[0])) : null,
  };
  rmSync(folder, { recursive: true });
  return run;
}

const decode = (name) => () => quelp._web_decode(inMemory(name));
const encode = (name, nameLine, output, width, lf, exact) => () =>
  quelp._web_encode(inMemory(name), inMemory(nameLine), inMemory(output), width, lf ? 1 : 0, exact ? 1 : 0);
const repair = (name, output) => () => quelp._web_repair(inMemory(name), inMemory(output));

// Bytes that no generator of text would make, the same in every run.
function pseudoRandom(size, seed) {
  const bytes = Buffer.alloc(size);
  let state = seed;
  for (let i = 0; i < size; i++) {
    state = (state * 1103515245 + 12345) >>> 0;
    bytes[i] = state >>> 24;
  }
  return bytes;
}

const text = (string) => Buffer.from(string, 'latin1');
const RANDOM = pseudoRandom(300001, 7);
const ZEROS = Buffer.concat([pseudoRandom(1000, 3), Buffer.alloc(70000), pseudoRandom(5, 4)]);

// The texts of files, as the native quelp-encode makes them.
function encodedNatively(bytes, args = []) {
  const run = runNatively(QUELP_ENCODE, 'in.bin', bytes, ['-n', 'OUT.BIN', ...args, '-o', 'out.txt', 'in.bin']);
  assert.equal(run.status, 0, run.stderr);
  return run.output;
}

// Each case: the input's name and bytes, the module's run, the same run's
// command line for the native program, and what the module's host is to be
// told (`told`: the facts, as data).
const ENCODINGS = [
  ['random bytes', 'r.bin', RANDOM, ['N.BIN', 'out.txt', 76, false, false], ['-n', 'N.BIN', '-o', 'out.txt']],
  [
    'two bytes, one zero byte added',
    'ab.bin',
    text('AB'),
    ['AB.BIN', 'o.txt', 76, false, false],
    ['-n', 'AB.BIN', '-o', 'o.txt'],
  ],
  [
    'the widest lines, LF',
    'z.bin',
    ZEROS,
    ['Z', 'z.txt', 98, true, false],
    ['-n', 'Z', '-w', '98', '--lf', '-o', 'z.txt'],
  ],
  ['the narrowest lines', 'z.bin', ZEROS, ['Z', 'z.txt', 4, false, false], ['-n', 'Z', '-w', '4', '-o', 'z.txt']],
  ['exact, which it can be', 'z.bin', ZEROS, ['Z', 'z.txt', 76, false, true], ['-n', 'Z', '--exact', '-o', 'z.txt']],
  [
    'exact, which it cannot be',
    'ab.bin',
    text('AB'),
    ['AB', 'o.txt', 76, false, true],
    ['-n', 'AB', '--exact', '-o', 'o.txt'],
  ],
  ['an empty file', 'e.bin', Buffer.alloc(0), ['E', 'e.txt', 76, false, false], ['-n', 'E', '-o', 'e.txt']],
  [
    'a name line with warnings',
    'r.bin',
    RANDOM.subarray(0, 999),
    ['a b.', 'o.txt', 76, false, false],
    ['-n', 'a b.', '-o', 'o.txt'],
  ],
  [
    'a name line refused',
    'r.bin',
    RANDOM.subarray(0, 99),
    ['a\tb', 'o.txt', 76, false, false],
    ['-n', 'a\tb', '-o', 'o.txt'],
  ],
];

const ENCODED = encodedNatively(RANDOM.subarray(0, 5000));
const DECODINGS = [
  ['a text', 'enc.txt', ENCODED],
  [
    'a text with CR LF and LF mixed',
    'enc.txt',
    Buffer.from(ENCODED.toString('latin1').replace(/\r\n(.)/g, '\n$1'), 'latin1'),
  ],
  [
    'a text whose name line is empty',
    'enc.txt',
    Buffer.concat([text('\r\n'), ENCODED.subarray(ENCODED.indexOf(10) + 1)]),
  ],
  ['a text cut inside a group', 'enc.txt', ENCODED.subarray(0, 3001)],
  ['a text with prose after its data', 'enc.txt', Buffer.concat([ENCODED, text('Thanks, and see you soon.\r\n')])],
  // The line reader stops for good at a 0x1A, within the module's read-ahead
  // and with some 100 KB of output gathered: what is gathered still goes out
  // before the run closes its output.
  [
    'a long text ended by a 0x1A before its end',
    'enc.txt',
    (() => {
      const long = encodedNatively(RANDOM);
      return Buffer.concat([long.subarray(0, 140_000), Buffer.from([0x1a]), long.subarray(140_000)]);
    })(),
  ],
  [
    'a text padded with 0x1A to 128 bytes',
    'pad.txt',
    (() => {
      const padded = Buffer.alloc(128, 0x1a);
      encodedNatively(Buffer.alloc(0)).copy(padded);
      return padded;
    })(),
  ],
  ['an empty file', 'empty.txt', Buffer.alloc(0)],
  ['random bytes after a name line', 'r.txt', Buffer.concat([text('R.BIN\r\n'), RANDOM.subarray(0, 20000)])],
];

const REPAIRS = [
  [
    'a text quoted in a reply',
    'q.txt',
    Buffer.from(ENCODED.toString('latin1').replace(/^/gm, '> ').replace(/> $/, ''), 'latin1'),
  ],
  [
    'a text with blanks at line ends',
    'b.txt',
    Buffer.from(ENCODED.toString('latin1').replace(/\r\n/g, '  \r\n'), 'latin1'),
  ],
  ['a text that cannot be mended', 'r.txt', RANDOM.subarray(0, 3000)],
];

// What the module's run and the native run must share.
function assertSame(inModule, natively, label) {
  assert.equal(inModule.status, natively.status, `${label}: status`);
  assert.equal(inModule.stdout, natively.stdout, `${label}: standard output`);
  assert.equal(inModule.stderr, natively.stderr, `${label}: standard error`);
  if (natively.output === null) {
    assert.ok(inModule.created === null || inModule.output.length === 0, `${label}: an output where there is none`);
  } else {
    assert.equal(inModule.created, natively.created, `${label}: the output's name`);
    assert.ok(inModule.output.equals(natively.output), `${label}: the output's bytes`);
  }
}

for (const [label, name, input, args, nativeArgs] of ENCODINGS) {
  const inModule = runInModule(input, encode(name, ...args));
  const natively = runNatively(QUELP_ENCODE, name, input, [...nativeArgs, '--', name]);
  assertSame(inModule, natively, `encode ${label}`);
  const padding = /it (will|would) be (\d+) bytes? longer/.exec(natively.stderr);
  assert.deepEqual(
    inModule.told.padding ?? null,
    padding ? { count: Number(padding[2]), whole: true, stopped: padding[1] === 'would' } : null,
    `encode ${label}: the padding told`,
  );
}

for (const [label, name, input] of DECODINGS) {
  const inModule = runInModule(input, decode(name));
  const natively = runNatively(QUELP, name, input, [name]);
  assertSame(inModule, natively, `decode ${label}`);
  const warnings = natively.stdout + natively.stderr;
  const warned = warnings.includes('is not a well-formed encoded text: ');
  assert.equal(inModule.told.damage !== undefined, warned, `decode ${label}: the damage told`);
  if (warned) assert.ok(warnings.includes(`: ${inModule.told.damage.sentence}\n`), `decode ${label}: its words`);
  if (natively.created !== null)
    assert.equal(inModule.told.nameLine, natively.created, `decode ${label}: the name line`);
}

for (const [label, name, input] of REPAIRS) {
  const inModule = runInModule(input, repair(name, 'repaired.txt'));
  const natively = runNatively(QUELP_ENCODE, name, input, ['--repair', '--output=repaired.txt', '--', name]);
  assertSame(inModule, natively, `repair ${label}`);
}

// Reads and writes that fail, at the start, further on and at the last:
// the run stops with the program's own failure, and the host is told which
// of its reads failed. Each case: the run, its input, where its reads or
// writes fail, and what it says.
const LARGE = encodedNatively(RANDOM);
const FAILURES = [];
for (const at of [0, 1000, RANDOM.length]) {
  const encodeRandom = encode('r.bin', 'N', 'o.txt', 76, false, false);
  FAILURES.push([
    `encode, a read failing at ${at}`,
    RANDOM,
    encodeRandom,
    { failReadAt: at },
    'quelp-encode: r.bin: read error\n',
  ]);
  FAILURES.push([
    `encode, a write failing at ${at}`,
    RANDOM,
    encodeRandom,
    { failWriteAt: at },
    'quelp-encode: o.txt: write error\n',
  ]);
}
for (const [at, last] of [
  [0, 0],
  [1000, 1000],
  [LARGE.length, RANDOM.length - 1],
]) {
  const decodeLarge = decode('enc.txt');
  FAILURES.push([
    `decode, a read failing at ${at}`,
    LARGE,
    decodeLarge,
    { failReadAt: at },
    'Error : Cannot read input file ENC.TXT\n',
  ]);
  FAILURES.push([
    `decode, a write failing at ${last}`,
    LARGE,
    decodeLarge,
    { failWriteAt: last },
    'Error : Unable to write output file OUT.BIN\n',
  ]);
}
for (const [label, input, start, failing, stderr] of FAILURES) {
  const run = runInModule(input, start, failing);
  assert.equal(run.status, 1, `${label}: status`);
  assert.equal(run.stderr, stderr, `${label}: standard error`);
  assert.equal(run.told.failed, failing.failReadAt === undefined ? undefined : 'read', `${label}: the failure told`);
}

// Facts the page takes from the module rather than writes again.
assert.deepEqual(
  [0, 1, 2, 3, 4].map((which) => quelp._web_format_fact(which)),
  [4, 98, 76, 98, 99],
);
function shown(name) {
  const stack = quelp.stackSave();
  const text = textAt(quelp._web_show_name(inMemory(name)));
  quelp.stackRestore(stack);
  return text;
}
assert.equal(shown('a\u202etxt.exe'), 'a?txt.exe');
assert.equal(shown('plain é.txt'), 'plain é.txt');

rmSync(scratch, { recursive: true });
console.log(`${steps}: the module runs as the programs run`);
