// What the page's tests share: the environment, fixtures made for each
// test, the native programs run on the same files, and the steps a user
// takes that most tests take (decoding a file in the page, waiting for the
// run's end).
//
// The environment names the page (QUELP_PAGE), the programs
// (QUELP_PROGRAM, QUELP_ENCODE_PROGRAM), where the screenshots go
// (QUELP_SCREENSHOTS) and the examples (QUELP_EXAMPLES); driver.mjs says
// which names the browsers.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, truncateSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

const listing = process.argv[2] === '--list';
export const env = (name) => {
  const value = process.env[name];
  if (!value && !listing) throw new Error(`${name} is not set`);
  return value ?? '';
};
export const PAGE_PATH = env('QUELP_PAGE');
export const PAGE = PAGE_PATH && pathToFileURL(PAGE_PATH).href;
export const QUELP = env('QUELP_PROGRAM');
export const QUELP_ENCODE = env('QUELP_ENCODE_PROGRAM');
export const EXAMPLES = env('QUELP_EXAMPLES');
const SCREENSHOTS = env('QUELP_SCREENSHOTS');

export const scratch = mkdtempSync(join(tmpdir(), 'quelp-web-'));
let fileCount = 0;

// A file of `bytes` named `name`, in a folder of its own.
export function fixture(name, bytes) {
  const folder = join(scratch, `in${fileCount++}`);
  mkdirSync(folder);
  const path = join(folder, name);
  writeFileSync(path, bytes);
  return path;
}

export const text = (string) => Buffer.from(string, 'latin1');

// A file of `size` zero bytes that costs the disk nothing (sparse): 2 GiB
// of it keeps an encoding going for a while however fast the machine.
export function zeroFile(name, size = 2 ** 31) {
  const path = fixture(name, Buffer.alloc(0));
  truncateSync(path, size);
  return path;
}

// A text of empty lines after its name line, the slowest text to get
// through: its decoding goes on for a while however fast the machine.
export function emptyLines(size) {
  return fixture('long.txt', Buffer.concat([text('long.bin\r\n'), Buffer.alloc(size, '\r\n', 'latin1')]));
}

// zeros.txt: a name line, then lines of 38 "~o", 2,394 zero bytes from
// each: a download of about `size` bytes from a text of 1/30 of it.
// Returns the path and the size the text decodes to.
export function zeroRuns(size) {
  const lines = Math.ceil(size / 2394);
  const path = fixture(
    'zeros.txt',
    Buffer.concat([text('zeros.bin\r\n'), Buffer.alloc(lines * 78, `${'~o'.repeat(38)}\r\n`, 'latin1')]),
  );
  return { path, decoded: lines * 2394 };
}

// A screenshot of the page as it is, in the screenshots' folder of its
// engine.
export async function screenshot(page, name) {
  const folder = join(SCREENSHOTS, page.engine);
  mkdirSync(folder, { recursive: true });
  await page.screenshot(join(folder, `${name}.png`));
}

// The page's state once its run has ended.
export async function settled(page, timeout = 60000) {
  await page.waitForFunction(() => document.body.dataset.state !== 'busy', null, { timeout });
  return page.evaluate(() => document.body.dataset.state);
}

// Decodes the file at `path` in the page, chosen on the file input or
// dropped on the decoding section.
export async function decodeInPage(page, path, { drop = false } = {}) {
  if (drop) await page.drop('#decode', [{ name: path.split('/').pop(), bytes: readFileSync(path) }]);
  else await page.setInputFiles('#decode-file', path);
  return takeDecoded(page);
}

// What the page shows once a decoding has run: its outcome, its messages,
// the damage it warns of above the result (null where none) and whether it
// offers the repair; and what it offers, downloaded.
export async function takeDecoded(page) {
  const state = await settled(page);
  const result = {
    engine: page.engine,
    state,
    message: await page.textContent('#decode-message'),
    warning: (await page.isVisible('#decode-warning')) ? await page.textContent('#decode-damage') : null,
    mendable: await page.isVisible('#decode-repair'),
  };
  if (state === 'decoded') {
    result.name = await page.inputValue('#decode-name');
    const saved = await page.download('#decode-save');
    result.savedName = saved.name;
    result.bytes = saved.bytes;
    result.size = await page.textContent('#decode-size');
  } else {
    result.explanation = await page.textContent('#decode-explain');
  }
  return result;
}

// quelp on the file, run in an empty folder, as a user would: the name of
// the file it made, its bytes, what it said and its status.
export function decodeNatively(path) {
  const folder = mkdtempSync(join(scratch, 'native-'));
  const run = spawnSync(QUELP, [path], { cwd: folder, input: '', encoding: 'buffer', timeout: 60000 });
  assert.equal(run.error, undefined);
  const made = readdirSync(folder, { encoding: 'buffer' });
  const result = { status: run.status, stdout: run.stdout, stderr: run.stderr };
  if (made.length === 1) {
    result.name = made[0];
    result.bytes = readFileSync(Buffer.concat([Buffer.from(`${folder}/`), made[0]]));
  }
  assert.ok(made.length <= 1, 'quelp made one file at most');
  return result;
}

export const utf8 = (bytes) => new TextDecoder().decode(bytes);

// The messages of a run of quelp, with the input named as the page names
// it (by its own name, not a path), shown or in a command.
export const said = (native, path) =>
  utf8(Buffer.concat([native.stdout, native.stderr]))
    .replaceAll(path.toUpperCase(), path.split('/').pop().toUpperCase())
    .replaceAll(path, path.split('/').pop())
    .trimEnd();

// What Chromium makes of a name, for the names of these tests: "?" and
// the other characters it can't save as "_", dots at the ends dropped;
// and Firefox, on top, blanks in a row as one, none after the last dot.
export function savedAs(name, engine = 'chromium') {
  const saved = name
    .replace(/^\.+|\.+$/g, '')
    // The control characters are what is replaced.
    // eslint-disable-next-line no-control-regex
    .replace(/["*/:<>?\\|\x00-\x1f\x7f]/g, '_')
    .replace(/^[\s~]|[\s~]$/g, '_');
  if (engine !== 'firefox') return saved;
  const spaced = saved.replace(/ {2,}/g, ' ');
  const dot = spaced.lastIndexOf('.');
  return dot < 0 ? spaced : spaced.slice(0, dot + 1) + spaced.slice(dot + 1).replaceAll(' ', '');
}

export function sameAsQuelp(inPage, path, label) {
  const native = decodeNatively(path);
  assert.equal(inPage.message, said(native, path), `${label}: the same messages`);
  // The damage quelp warns of, in its words, and its repair where it offers one.
  const warned = /is not a well-formed encoded text: (.*)$/m.exec(utf8(native.stderr));
  assert.equal(inPage.warning, warned ? warned[1] : null, `${label}: the same warning`);
  assert.equal(inPage.mendable, /^To repair it: /m.test(utf8(native.stderr)), `${label}: the repair offered`);
  assert.equal(inPage.state, native.status === 0 ? 'decoded' : 'error', `${label}: the same outcome`);
  if (native.status === 0) {
    // The page offers the name as quelp's message shows it, invisible
    // characters as "?", in the case the name line gives it, and as the
    // browser saves it: the "?" and what else it replaces as "_".
    const shown = /^Converting .* into (.*)$/m.exec(utf8(native.stdout))[1];
    assert.equal(inPage.name, inPage.savedName, `${label}: the name shown is the name saved`);
    assert.equal(
      inPage.name.replace(/[a-z]/g, (c) => c.toUpperCase()),
      savedAs(shown, inPage.engine),
      `${label}: the name as quelp shows it`,
    );
    if (savedAs(shown, inPage.engine) === shown && !shown.includes('?'))
      assert.equal(inPage.name, utf8(native.name), `${label}: the same name`);
    assert.ok(inPage.bytes.equals(native.bytes), `${label}: the same bytes`);
  }
}

// Bytes the same on every run, from a small generator of its own.
export function noZeros(bytes) {
  for (let i = 0; i < bytes.length; i += 1) if (bytes[i] === 0) bytes[i] = 1;
  return bytes;
}

export function pseudoRandom(size, seed) {
  const bytes = Buffer.alloc(size);
  let state = seed;
  for (let i = 0; i < size; i += 1) {
    state = (Math.imul(state, 1103515245) + 12345) >>> 0;
    bytes[i] = state >>> 24;
  }
  return bytes;
}

// `size` bytes of data lines past the page's read chunks (4 MiB read ahead,
// 16 MiB by FileReaderSync), so that lines lie across the chunks' ends:
// lines of 76 characters, CR LF, of groups and a zero run now and then.
export function largeText(size) {
  const chars = pseudoRandom(size, 7);
  for (let i = 0; i < size; i += 1) chars[i] = 0x30 + (chars[i] % 64);
  for (let i = 76; i < size; i += 78) {
    chars[i] = 0x0d;
    if (i + 1 < size) chars[i + 1] = 0x0a;
    if (i % 7 === 0) chars[i - 10] = 0x7e;
  }
  return chars;
}

// Notes each thing the page's one spoken region says, from now on, in
// `window.spoken`.
export async function listen(page) {
  await page.evaluate(() => {
    window.spoken = [];
    new MutationObserver(() => {
      const said = document.getElementById('announce').textContent;
      if (said) window.spoken.push(said);
    }).observe(document.getElementById('announce'), { childList: true, characterData: true, subtree: true });
  });
}

// Makes the save picker answer as a user who closes it without choosing.
export async function declineSavePicker(page) {
  await page.evaluate(() => {
    window.showSaveFilePicker = async () => {
      throw new DOMException('The user aborted a request.', 'AbortError');
    };
  });
}
