// The page in the system's Chromium, used as a user uses it: files set on
// the real file inputs (or dropped on the page), the real buttons pressed,
// the real downloads taken. What it gives is compared with what the native
// programs give for the same files.
//
//   node browser_test.mjs CASE
//   node browser_test.mjs --list     (the cases, one a line, for CTest)
//
// The environment names the page (QUELP_PAGE), the programs
// (QUELP_PROGRAM, QUELP_ENCODE_PROGRAM), Chromium (QUELP_CHROMIUM), where
// the screenshots go (QUELP_SCREENSHOTS) and the examples (QUELP_EXAMPLES).
// QUELP_WORKER, where set, names the page's worker: "words" asks it for the
// module with word steps, as a browser without WebAssembly's vectors runs,
// "sync" for reads with FileReaderSync, as where a call can't be suspended;
// otherwise Chromium must run the vector steps and the reads ahead.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import {
  createReadStream,
  mkdirSync,
  mkdtempSync,
  readdirSync,
  readFileSync,
  rmSync,
  truncateSync,
  writeFileSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { chromium } from 'playwright-core';
import { chromiumOptions } from './chromium.mjs';

const listing = process.argv[2] === '--list';
const env = (name) => {
  const value = process.env[name];
  if (!value && !listing) throw new Error(`${name} is not set`);
  return value ?? '';
};
const PAGE = pathToFileURL(env('QUELP_PAGE')).href;
const QUELP = env('QUELP_PROGRAM');
const QUELP_ENCODE = env('QUELP_ENCODE_PROGRAM');
const SCREENSHOTS = env('QUELP_SCREENSHOTS');
const EXAMPLES = env('QUELP_EXAMPLES');
const WORKER = process.env.QUELP_WORKER ?? '';

const scratch = mkdtempSync(join(tmpdir(), 'quelp-web-'));
let fileCount = 0;

// A file of `bytes` named `name`, in a folder of its own.
function fixture(name, bytes) {
  const folder = join(scratch, `in${fileCount++}`);
  mkdirSync(folder);
  const path = join(folder, name);
  writeFileSync(path, bytes);
  return path;
}

const text = (string) => Buffer.from(string, 'latin1');

// A file of `size` zero bytes that costs the disk nothing (sparse): 2 GiB
// of it keeps an encoding going for a while however fast the machine.
function zeroFile(name, size = 2 ** 31) {
  const path = fixture(name, Buffer.alloc(0));
  truncateSync(path, size);
  return path;
}

// A text of empty lines after its name line, the slowest text to get
// through: its decoding goes on for a while however fast the machine.
function emptyLines(size) {
  return fixture('long.txt', Buffer.concat([text('long.bin\r\n'), Buffer.alloc(size, '\r\n', 'latin1')]));
}

// zeros.txt: a name line, then lines of 38 "~o", 2,394 zero bytes from
// each: a download of about `size` bytes from a text of 1/30 of it.
// Returns the path and the size the text decodes to.
function zeroRuns(size) {
  const lines = Math.ceil(size / 2394);
  const path = fixture(
    'zeros.txt',
    Buffer.concat([text('zeros.bin\r\n'), Buffer.alloc(lines * 78, `${'~o'.repeat(38)}\r\n`, 'latin1')]),
  );
  return { path, decoded: lines * 2394 };
}

// Keeps, as window.offeredBlob, the Blob of the last download the page
// offers, for the test to read in the page.
async function keepOfferedBlob(page) {
  await page.evaluate(() => {
    const make = URL.createObjectURL;
    URL.createObjectURL = (blob) => {
      window.offeredBlob = blob;
      return make(blob);
    };
  });
}

// Chromium as the tests need it (chromium.mjs), waiting a minute at most.
const LAUNCH = { ...chromiumOptions(env('QUELP_CHROMIUM')), timeout: 60000 };
async function launch() {
  return chromium.launch(LAUNCH);
}

// The page opened from file://, ready once its worker has started; every
// request it makes, and every error in it, noted.
async function openPage(browser, viewport = { width: 1000, height: 900 }, { picker = true, served = false } = {}) {
  // A private file system of more than a GiB needs a profile on disk: a
  // fresh one, in the scratch folder.
  const context = served
    ? await chromium.launchPersistentContext(mkdtempSync(join(scratch, 'profile-')), {
        ...LAUNCH,
        acceptDownloads: true,
        viewport,
      })
    : await browser.newContext({ acceptDownloads: true, viewport });
  const page = await context.newPage();
  if (!picker) await page.addInitScript(() => delete window.showSaveFilePicker);
  if (served) {
    // The page as from a web server, at an origin of its own that has a
    // private file system; the save picker answers with a file there.
    await page.route('https://quelp.test/**', (route) =>
      route.fulfill({ contentType: 'text/html', body: readFileSync(env('QUELP_PAGE')) }),
    );
    await page.addInitScript(() => {
      window.showSaveFilePicker = async ({ suggestedName }) => {
        window.pickerAsked = suggestedName;
        const folder = await navigator.storage.getDirectory();
        window.pickedFile = await folder.getFileHandle('chosen.bin', { create: true });
        return window.pickedFile;
      };
    });
  }
  page.requests = [];
  page.errors = [];
  context.on('request', (request) => page.requests.push(request.url()));
  page.on('pageerror', (error) => page.errors.push(error.message));
  page.on('console', (message) => {
    if (message.type() === 'error') page.errors.push(message.text());
  });
  page.on('worker', (worker) => worker.on('console', (message) => page.errors.push(`worker: ${message.text()}`)));
  if (WORKER) await page.addInitScript((name) => (window.quelpWorkerName = name), WORKER);
  await page.goto(served ? 'https://quelp.test/quelp.html' : PAGE);
  await page.waitForSelector('body[data-ready=yes]', { timeout: 20000 });
  const asked = WORKER.split(' ');
  assert.deepEqual(await page.evaluate(() => window.quelpWorkerKind()), {
    steps: asked.includes('words') ? 'words' : 'simd',
    reads: asked.includes('sync') ? 'sync' : 'ahead',
  });
  return page;
}

// Run in the page: every element showing text, or holding text to edit,
// whose contrast with what lies behind it is under 4.5:1 (WCAG AA), each
// as its text, its ratio and its colours.
function contrastFailures() {
  const parse = (colour) => {
    const [r, g, b, a = 1] = colour.match(/[\d.]+/g).map(Number);
    return { r, g, b, a };
  };
  const over = (top, bottom) => ({
    r: top.r * top.a + bottom.r * (1 - top.a),
    g: top.g * top.a + bottom.g * (1 - top.a),
    b: top.b * top.a + bottom.b * (1 - top.a),
    a: 1,
  });
  const behind = (element) => {
    const layers = [];
    for (let at = element; at; at = at.parentElement) {
      const colour = parse(getComputedStyle(at).backgroundColor);
      if (colour.a > 0) layers.push(colour);
      if (colour.a === 1) break;
    }
    // Below every layer, the canvas: the page's root sets it.
    return layers.reverse().reduce((bottom, top) => over(top, bottom), { r: 255, g: 255, b: 255, a: 1 });
  };
  const luminance = ({ r, g, b }) => {
    const channel = (value) => {
      const c = value / 255;
      return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
    };
    return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
  };
  const failures = [];
  for (const element of document.body.querySelectorAll('*')) {
    const ownText = [...element.childNodes].some(
      (node) => node.nodeType === Node.TEXT_NODE && node.textContent.trim() !== '',
    );
    const editable = element.matches('input[type=text], input[type=number]') && element.value !== '';
    if (!ownText && !editable) continue;
    if (element.closest('[hidden], script, style, .spoken') || element.getClientRects().length === 0) continue;
    const style = getComputedStyle(element);
    let opacity = 1;
    for (let at = element; at; at = at.parentElement) opacity *= Number(getComputedStyle(at).opacity);
    const back = behind(element);
    const fore = over({ ...parse(style.color), a: parse(style.color).a * opacity }, back);
    const [light, dark] = [luminance(fore), luminance(back)].sort((x, y) => y - x);
    const ratio = (light + 0.05) / (dark + 0.05);
    if (ratio < 4.5)
      failures.push(
        `${(element.value || element.textContent).trim().slice(0, 40)}: ${ratio.toFixed(2)} (${style.color} on ${JSON.stringify(back)})`,
      );
  }
  return failures;
}

async function screenshot(page, name) {
  mkdirSync(SCREENSHOTS, { recursive: true });
  await page.screenshot({ path: join(SCREENSHOTS, `${name}.png`), fullPage: true });
}

async function settled(page, timeout = 60000) {
  await page.waitForSelector('body:not([data-state=busy])', { timeout });
  return page.evaluate(() => document.body.dataset.state);
}

// The download the link offers, as the browser saves it. Chromium starts
// no more than 10 downloads a second from a page, and drops the rest
// without a word: a page's downloads here keep within that.
async function download(page, link) {
  page.downloadTimes ??= [];
  if (page.downloadTimes.length >= 10) {
    const wait = page.downloadTimes.shift() + 1100 - Date.now();
    if (wait > 0) await new Promise((resolve) => setTimeout(resolve, wait));
  }
  page.downloadTimes.push(Date.now());
  const [taken] = await Promise.all([page.waitForEvent('download'), page.click(link)]);
  const path = join(scratch, `download${fileCount++}`);
  await taken.saveAs(path);
  return { path, name: taken.suggestedFilename() };
}

// Decodes the file at `path` in the page, set on the file input or dropped
// on the decoding section.
async function decodeInPage(page, path, { drop = false } = {}) {
  if (drop) {
    const bytes = readFileSync(path).toString('base64');
    const name = path.split('/').pop();
    const dataTransfer = await page.evaluateHandle(
      ([base64, fileName]) => {
        const transfer = new DataTransfer();
        const raw = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
        transfer.items.add(new File([raw], fileName));
        return transfer;
      },
      [bytes, name],
    );
    await page.dispatchEvent('#decode', 'drop', { dataTransfer });
  } else {
    await page.setInputFiles('#decode-file', path);
  }
  return takeDecoded(page);
}

// What the page shows once a decoding has run: its outcome, its messages,
// the damage it warns of above the result (null where none) and whether it
// offers the repair; and what it offers, downloaded.
async function takeDecoded(page) {
  const state = await settled(page);
  const result = {
    state,
    message: await page.textContent('#decode-message'),
    warning: (await page.isVisible('#decode-warning')) ? await page.textContent('#decode-damage') : null,
    mendable: await page.isVisible('#decode-repair'),
  };
  if (state === 'decoded') {
    result.name = await page.inputValue('#decode-name');
    const saved = await download(page, '#decode-save');
    result.savedName = saved.name;
    result.bytes = readFileSync(saved.path);
    result.size = await page.textContent('#decode-size');
  } else {
    result.explanation = await page.textContent('#decode-explain');
  }
  return result;
}

// quelp on the file, run in an empty folder, as a user would: the name of
// the file it made, its bytes, what it said and its status.
function decodeNatively(path) {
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

const utf8 = (bytes) => new TextDecoder().decode(bytes);

// The messages of a run of quelp, with the input named as the page names
// it (by its own name, not a path), shown or in a command.
const said = (native, path) =>
  utf8(Buffer.concat([native.stdout, native.stderr]))
    .replaceAll(path.toUpperCase(), path.split('/').pop().toUpperCase())
    .replaceAll(path, path.split('/').pop())
    .trimEnd();

// What Chromium makes of a name, for the names of these tests: "?" and
// the other characters it can't save as "_", dots at the ends dropped.
const savedAs = (name) =>
  name
    .replace(/^\.+|\.+$/g, '')
    // The control characters are what is replaced.
    // eslint-disable-next-line no-control-regex
    .replace(/["*/:<>?\\|\x00-\x1f\x7f]/g, '_')
    .replace(/^[\s~]|[\s~]$/g, '_');

function sameAsQuelp(inPage, path, label) {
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
      savedAs(shown),
      `${label}: the name as quelp shows it`,
    );
    if (savedAs(shown) === shown && !shown.includes('?'))
      assert.equal(inPage.name, utf8(native.name), `${label}: the same name`);
    assert.ok(inPage.bytes.equals(native.bytes), `${label}: the same bytes`);
  }
}

// Encoded files, each showing one of the decoder's cases, with a name line
// each of its own.
const DECODING_CASES = [
  ['odd groups', 'odd.bin\r\nB6TQ0000oooo0/00p0000p00 !"#\r\n'],
  ['zero runs', 'runs.bin\r\n~5B6TQ~0~/~~oooo~\r\n~o~o\r\n'],
  ['CR anywhere', 'cr.bin\r\nB6\rTQ\r\r\r\n00\r00\r\n\r'],
  ['LF line ends', 'lf.bin\nB6TQ\noooo\n'],
  ['0x1A ends the input', 'eof.bin\r\nB6TQ\r\n\x1aoooooooo\r\n'],
  ['0x1A inside a line', 'eofline.bin\r\nB6TQoo\x1aoo\r\n'],
  ['a line of 99 characters', `long99.bin\r\n${'B6TQ'.repeat(24)}abc\r\n`],
  ['a line of 250 characters', `long250.bin\r\n${'0o0o'.repeat(62)}ab\r\n`],
  ['a last line without its LF', 'nolf.bin\r\nB6TQABC'],
  ['a zero byte inside a line', 'zero.bin\r\nB6\x00TQQQ\r\nB6TQ\r\n'],
  ['a name line with folders', 'dos\\dir/sub\\name.bin\r\nB6TQ\r\n'],
  ['a name line with control bytes', 'a\x01b\x1bc\x7f.bin\r\nB6TQ\r\n'],
  ['a name line of 99 characters', `${'n'.repeat(95)}.bin\r\nB6TQ\r\n`],
  ['a name line longer than 99 characters', `${'m'.repeat(120)}.bin\r\nB6TQ\r\n`],
  ['a UTF-8 name', Buffer.concat([Buffer.from('café.bin\r\n', 'utf8'), text('B6TQ\r\n')])],
  ['a text of 17 MiB', Buffer.concat([text('large.bin\r\n'), largeText(17 << 20)])],
];

// Bytes the same on every run, from a small generator of its own.
function noZeros(bytes) {
  for (let i = 0; i < bytes.length; i += 1) if (bytes[i] === 0) bytes[i] = 1;
  return bytes;
}

function pseudoRandom(size, seed) {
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
function largeText(size) {
  const chars = pseudoRandom(size, 7);
  for (let i = 0; i < size; i += 1) chars[i] = 0x30 + (chars[i] % 64);
  for (let i = 76; i < size; i += 78) {
    chars[i] = 0x0d;
    if (i + 1 < size) chars[i + 1] = 0x0a;
    if (i % 7 === 0) chars[i - 10] = 0x7e;
  }
  return chars;
}

// Inputs that quelp refuses, and binary files it decodes all the same.
const ERROR_CASES = [
  ['an empty name line', '\r\nB6TQ\r\n'],
  ['an empty file', ''],
  ['a name line of folders only', 'dir/\r\nB6TQ\r\n'],
  ['a name line of ..', '..\r\nB6TQ\r\n'],
  ['a name line that starts with a zero byte', '\x00name.bin\r\nB6TQ\r\n'],
];

const cases = {
  async names_as_chromium_saves(browser) {
    // Name lines that Chromium saves under another name, and some it keeps.
    const names = [
      'evil?txt.exe',
      '  two words .bin ',
      'a?b<c>:d"e|f*g~h.bin',
      '~tilde~',
      '.hidden',
      'x.bin.',
      ' . ',
      'tab\there.bin',
      'café.bin',
      'zero\u200bwidth.bin',
      'plain.bin',
      'a..b',
      'x~y.bin',
    ];
    for (const name of names) {
      const page = await openPage(browser);
      const path = fixture('named.txt', Buffer.concat([Buffer.from(`${name}\r\n`, 'utf8'), text('B6TQ\r\n')]));
      const result = await decodeInPage(page, path);
      assert.equal(result.state, 'decoded', name);
      assert.equal(result.name, result.savedName, `${JSON.stringify(name)}: the name shown is the name saved`);
      const note = await page.textContent('#decode-name-note');
      const kept = name === 'plain.bin' || name === 'a..b' || name === 'x~y.bin' || name === 'café.bin';
      assert.equal(note === '', kept, `${JSON.stringify(name)}: a note where the name changed`);
      // A name typed in is saved as shown, once it is left.
      await page.fill('#decode-name', 'my:file?.bin');
      await page.press('#decode-name', 'Tab');
      assert.equal(await page.inputValue('#decode-name'), 'my_file_.bin');
      const typed = await download(page, '#decode-save');
      assert.equal(typed.name, 'my_file_.bin');
      await page.close();
    }
    // An empty name, or one of dots, is refused: no download.
    const page = await openPage(browser);
    await decodeInPage(page, join(EXAMPLES, 'quelp.txt'));
    let downloads = 0;
    page.on('download', () => {
      downloads += 1;
    });
    for (const refused of ['', '...']) {
      await page.fill('#decode-name', refused);
      await page.click('#decode-save');
      assert.equal(await page.textContent('#decode-name-note'), 'Type a name to save the file under.');
      assert.equal(await page.evaluate(() => document.activeElement.id), 'decode-name');
    }
    // A download that was made would have been seen by the time a new one is.
    await page.fill('#decode-name', 'after.bmp');
    assert.equal((await download(page, '#decode-save')).name, 'after.bmp');
    assert.equal(downloads, 1, 'only the named file was downloaded');

    // The text is offered under a name of its own, never the input's.
    for (const [input, offered] of [
      ['hello.bin', 'hello.bin.txt'],
      ['notes.txt', 'notes.txt.txt'],
      ['NOTES.ENC', 'NOTES.ENC.txt'],
    ]) {
      await page.setInputFiles('#encode-file', fixture(input, Buffer.from('hello')));
      await page.click('#encode-start');
      assert.equal(await settled(page), 'encoded');
      assert.equal(await page.inputValue('#encode-save-name'), offered);
      assert.equal((await download(page, '#encode-save')).name, offered);
    }
    assert.match(await page.textContent('#encode-why-name'), /can't replace/);
    assert.deepEqual(page.errors, []);
  },

  async works_by_keyboard_and_screen_reader(browser) {
    const page = await openPage(browser);
    // Each result is spoken once, from a region that is always there.
    await page.evaluate(() => {
      window.spoken = [];
      new MutationObserver(() => {
        const said = document.getElementById('announce').textContent;
        if (said) window.spoken.push(said);
      }).observe(document.getElementById('announce'), { childList: true, characterData: true, subtree: true });
    });
    assert.equal(await page.getAttribute('#announce', 'role'), 'status');
    await decodeInPage(page, join(EXAMPLES, 'quelp.txt'));
    await page.waitForFunction(() => window.spoken.length > 0);
    assert.deepEqual(await page.evaluate(() => window.spoken), [
      'Converting QUELP.TXT into QUELP.BMP Decoded: 822 bytes',
    ]);
    // The chosen file's line describes its picker.
    const described = await page.evaluate(() =>
      document
        .getElementById('decode-file')
        .getAttribute('aria-describedby')
        .split(' ')
        .map((id) => document.getElementById(id).textContent)
        .join(' '),
    );
    assert.match(described, /^quelp\.txt: 327 bytes /);
    // Space and Enter on the download button, and Enter in the name, save.
    for (const [where, key] of [
      ['#decode-save', 'Space'],
      ['#decode-save', 'Enter'],
      ['#decode-name', 'Enter'],
    ]) {
      await page.focus(where);
      const [taken] = await Promise.all([page.waitForEvent('download'), page.keyboard.press(key)]);
      assert.equal(taken.suggestedFilename(), 'quelp.bmp', `${key} on ${where}`);
    }
    // Space on a check box, and the encode button by Enter.
    await page.setInputFiles('#encode-file', fixture('keys.bin', Buffer.from('abc')));
    await page.focus('#encode-exact');
    await page.keyboard.press('Space');
    assert.ok(await page.isChecked('#encode-exact'));
    await page.focus('#encode-start');
    await page.keyboard.press('Enter');
    assert.equal(await settled(page), 'encoded');
    await page.focus('#encode-save');
    const [text1] = await Promise.all([page.waitForEvent('download'), page.keyboard.press('Space')]);
    assert.equal(text1.suggestedFilename(), 'keys.bin.txt');
    // Editing the name line takes the old result away.
    await page.focus('#encode-name');
    await page.keyboard.type('X');
    assert.ok(await page.isHidden('#encode-result'), 'the result made with the old name line is gone');

    // A long run: a progress bar with its value, and a few spoken steps.
    const long = emptyLines(640 << 20);
    await page.evaluate(() => {
      window.spoken = [];
    });
    await page.setInputFiles('#decode-file', long);
    const bar = page.getByRole('progressbar', { name: 'Decoding long.txt' });
    await bar.waitFor({ timeout: 20000 });
    await page.waitForFunction(() => Number(document.getElementById('busy-progress').value) > 0);
    assert.ok(
      await page.evaluate(() => !document.getElementById('busy').closest('[aria-live]')),
      'the changing numbers are not read out',
    );
    assert.equal(await settled(page, 120000), 'decoded');
    // The result is spoken a moment after the run ends (see announce()).
    await page.waitForFunction(() => !/%$/.test(window.spoken.at(-1) ?? '%'), null, { timeout: 5000 });
    const steps = await page.evaluate(() => window.spoken);
    assert.ok(steps.length <= 4, `a few spoken steps: ${JSON.stringify(steps)}`);
    assert.equal(steps.at(-1), 'Converting LONG.TXT into LONG.BIN Decoded: 0 bytes');
    assert.ok(
      steps.slice(0, -1).every((step) => /^Decoding long\.txt: (25|50|75)%$/.test(step)),
      JSON.stringify(steps),
    );

    // Several files dropped: the first is taken, and the page says so.
    const dataTransfer = await page.evaluateHandle(() => {
      const transfer = new DataTransfer();
      for (const name of ['one.txt', 'two.txt', 'three.txt'])
        transfer.items.add(new File([`${name}.bin\r\nB6TQ\r\n`], name));
      return transfer;
    });
    await page.dispatchEvent('#decode', 'drop', { dataTransfer });
    assert.equal(await settled(page), 'decoded');
    assert.equal(await page.textContent('#decode-message'), 'Converting ONE.TXT into ONE.TXT.BIN');
    assert.match(
      await page.textContent('#decode-chosen'),
      /^one\.txt: 19 bytes \(the first of the 3 files dropped: the page takes one file at a time/,
    );
    await page.dispatchEvent('#encode', 'drop', { dataTransfer });
    assert.match(await page.textContent('#encode-chosen'), /^one\.txt: 19 bytes \(the first of the 3 files dropped/);
    assert.deepEqual(page.errors, []);
  },

  async reads_well_in_both_schemes(browser) {
    for (const colorScheme of ['light', 'dark']) {
      const page = await openPage(browser);
      await page.emulateMedia({ colorScheme });
      // Every kind of text on screen at once: a result, an error, a
      // warning, notes, hints, a disabled button.
      await decodeInPage(page, fixture('odd.txt', text('odd?.bin\r\nB6T!\r\n')));
      await page.setInputFiles('#encode-file', fixture('a-long-name.data', Buffer.from('abcd')));
      await page.click('#encode-start');
      await settled(page);
      await page.waitForFunction(() => document.getElementById('encode-name-note').textContent !== '');
      const failing = await page.evaluate(contrastFailures);
      assert.deepEqual(failing, [], `${colorScheme}: every text has 4.5:1`);
      await page.fill('#encode-width', '2');
      await page.click('#encode-start');
      await page.evaluate(() => {
        document.getElementById('encode-start').disabled = true;
      });
      assert.deepEqual(
        await page.evaluate(contrastFailures),
        [],
        `${colorScheme}: the error and a disabled button too`,
      );
      await screenshot(page, `contrast-${colorScheme}`);
      await page.close();
    }
  },

  async previews_and_warns(browser) {
    const page = await openPage(browser);
    // Images made by the browser itself, and the example's BMP.
    const made = await page.evaluate(async () => {
      const canvas = new OffscreenCanvas(24, 16);
      const context = canvas.getContext('2d');
      context.fillStyle = '#c33';
      context.fillRect(0, 0, 24, 16);
      context.fillStyle = '#33c';
      context.fillRect(4, 4, 8, 8);
      const bytes = async (type) =>
        Array.from(new Uint8Array(await (await canvas.convertToBlob({ type })).arrayBuffer()));
      return { png: await bytes('image/png'), jpeg: await bytes('image/jpeg') };
    });
    const png = Buffer.from(made.png);
    // An icon holding a PNG: its header, one entry, the image.
    const icoHeader = Buffer.alloc(22);
    icoHeader.writeUInt16LE(1, 2);
    icoHeader.writeUInt16LE(1, 4);
    icoHeader.writeUInt8(24, 6);
    icoHeader.writeUInt8(16, 7);
    icoHeader.writeUInt16LE(1, 10);
    icoHeader.writeUInt16LE(32, 12);
    icoHeader.writeUInt32LE(png.length, 14);
    icoHeader.writeUInt32LE(22, 18);
    // A GIF of one pixel: the header, a screen, a colour table, an image.
    const gif = Buffer.from('474946383961010001008000000000ffffff2c00000000010001000002024401003b', 'hex');
    const noise = (seed, length) =>
      Buffer.from(Array.from({ length }, (_, i) => (i * 73 + seed * 29 + (i >> 3)) & 0xff));
    const cases = [
      ['a BMP image', 'pic.bmp', readFileSync(join(EXAMPLES, 'quelp.bmp')), 16],
      ['a GIF image', 'pic.gif', gif, 1],
      ['a PNG image', 'pic.png', png, 24],
      ['a JPEG image', 'pic.jpg', Buffer.from(made.jpeg), 24],
      ['an icon (ICO)', 'pic.ico', Buffer.concat([icoHeader, png]), 24],
      ['a DOS or Windows program (MZ)', 'prog.exe', Buffer.concat([Buffer.from('MZ'), noise(1, 400)])],
      ['a ZIP archive', 'files.zip', Buffer.concat([Buffer.from('PK\x03\x04', 'latin1'), noise(2, 300)])],
      ['an ARC archive', 'files.arc', Buffer.concat([Buffer.from([0x1a, 0x08]), noise(3, 300)])],
      ['an LZH archive', 'files.lzh', Buffer.concat([Buffer.from([0x30, 0x00]), Buffer.from('-lh5-'), noise(4, 300)])],
      ['an ARJ archive', 'files.arj', Buffer.concat([Buffer.from([0x60, 0xea]), noise(5, 300)])],
      ['unknown', 'data.bin', Buffer.concat([Buffer.from([0x01, 0x02]), noise(6, 300)])],
    ];
    for (const [kind, name, bytes, width] of cases) {
      const path = fixture(name, bytes);
      const encoded = spawnSync(QUELP_ENCODE, ['--', name], {
        cwd: path.slice(0, path.lastIndexOf('/')),
        encoding: 'buffer',
        timeout: 60000,
      });
      assert.equal(encoded.status, 0, kind);
      const result = await decodeInPage(page, fixture(`${name}.txt`, encoded.stdout));
      assert.equal(result.state, 'decoded', kind);
      assert.ok(await page.isHidden('#decode-warning'), `${kind}: encoded text gets no warning`);
      if (width) {
        await page.waitForSelector('#decode-image:not([hidden])');
        assert.equal(await page.evaluate(() => document.getElementById('decode-image').naturalWidth), width, kind);
        assert.match(
          await page.textContent('#decode-kind'),
          new RegExp(`^It looks like ${kind.replace(/[()]/g, '\\$&')}, ${width} × \\d+:$`),
        );
      } else {
        const looks =
          kind === 'unknown' ? 'Its first bytes are of no kind of file this page knows.' : `It looks like ${kind}.`;
        assert.equal(await page.textContent('#decode-kind'), `${looks} Its first 256 bytes:`);
        const hex = await page.textContent('#decode-text');
        assert.equal(hex.split('\n').length, 16, `${kind}: 16 rows of 16`);
        assert.ok(
          hex.startsWith(
            `0000  ${Array.from(bytes.subarray(0, 16), (b) => b.toString(16).padStart(2, '0')).join(' ')}`,
          ),
          kind,
        );
      }
      if (kind === 'a PNG image') await screenshot(page, 'preview');
    }
    // Text: its first lines.
    const lines = Array.from({ length: 20 }, (_, i) => `Line ${i + 1} of the notes.`).join('\r\n');
    const notes = fixture('notes.txt', Buffer.from(lines));
    const encoded = spawnSync(QUELP_ENCODE, ['--', 'notes.txt'], {
      cwd: notes.slice(0, notes.lastIndexOf('/')),
      encoding: 'buffer',
      timeout: 60000,
    });
    await decodeInPage(page, fixture('notes.enc', encoded.stdout));
    assert.equal(await page.textContent('#decode-kind'), 'It looks like text. Its first lines:');
    assert.equal(await page.textContent('#decode-text'), lines.split('\r\n').slice(0, 12).join('\n'));
    await screenshot(page, 'preview-text');
    // Text that begins with a program's or a BMP's two letters is text.
    for (const start of ['MZ is the mark of a DOS program.', 'BMX bikes and their riders']) {
      const path = fixture('starts.txt', Buffer.from(`${start}\r\nThe second line.\r\n`));
      const made = spawnSync(QUELP_ENCODE, ['--', 'starts.txt'], {
        cwd: path.slice(0, path.lastIndexOf('/')),
        encoding: 'buffer',
        timeout: 60000,
      });
      await decodeInPage(page, fixture('starts.enc', made.stdout));
      assert.equal(await page.textContent('#decode-kind'), 'It looks like text. Its first lines:', start);
      assert.equal(await page.textContent('#decode-text'), `${start}\nThe second line.\n`, start);
    }

    // Text that doesn't look encoded: warned of, and decoded all the same.
    const odd = fixture(
      'odd.txt',
      text(`odd.bin\r\nB6TQ\r\nB6T!\r\nB6T\r\n${'0'.repeat(100)}\r\n~5oooo\r\n\r\n~\x7f00\r\n`),
    );
    const result = await decodeInPage(page, odd);
    assert.equal(result.state, 'decoded');
    assert.notEqual(result.warning, null);
    sameAsQuelp(result, odd, 'text that does not look encoded');
    // A program decoded as though it were text.
    const program = fixture('prog', Buffer.concat([Buffer.from('\x7fELF\x02\x01\x01\n', 'latin1'), noise(7, 3000)]));
    const programResult = await decodeInPage(page, program);
    assert.notEqual(programResult.warning, null);
    sameAsQuelp(programResult, program, 'a program');
    await screenshot(page, 'warned');
    // An empty file's text is its name line alone: no warning, nor with a
    // 0x1A after it, nor padded with 0x1A to a record of 128 bytes as DOS
    // tools did.
    for (const lf of [false, true]) {
      const path = fixture('empty.bin', Buffer.alloc(0));
      const made = spawnSync(QUELP_ENCODE, [...(lf ? ['--lf'] : []), '--', 'empty.bin'], {
        cwd: path.slice(0, path.lastIndexOf('/')),
        encoding: 'buffer',
        timeout: 60000,
      });
      for (const bytes of [
        made.stdout,
        Buffer.concat([made.stdout, Buffer.from([0x1a])]),
        Buffer.concat([made.stdout, Buffer.alloc(128 - made.stdout.length, 0x1a)]),
      ]) {
        const empty = await decodeInPage(page, fixture('empty.txt', bytes));
        assert.equal(empty.state, 'decoded');
        assert.equal(empty.warning, null, `${JSON.stringify(bytes.toString('latin1'))}: no warning`);
        assert.equal(await page.textContent('#decode-kind'), 'It is empty: the text stood for no bytes at all.');
      }
    }
    const line = fixture('line.txt', text('Just a line of words.'));
    sameAsQuelp(await decodeInPage(page, line), line, 'a line of words');
    // A first line of more than 99 characters: quelp decodes the rest of
    // it, and the decoded file is not empty.
    for (const [label, first] of [
      ['a long first line', `${'A first line of prose, longer than a name. '.repeat(4)}\r\nB6TQ\r\n`],
      [
        'a binary first line',
        Buffer.concat([Buffer.from('\x7fELF', 'latin1'), Buffer.alloc(150, 0xf4), Buffer.from([0x1a])]),
      ],
    ]) {
      const path = fixture('long-first', typeof first === 'string' ? text(first) : first);
      const decoded = await decodeInPage(page, path);
      sameAsQuelp(decoded, path, label);
      assert.ok(decoded.bytes.length > 0, label);
      assert.notEqual(decoded.warning, null, label);
    }
    // An image chosen to decode: its 0x1A byte ends the text at once.
    const image = fixture('wrong.png', png);
    const wrong = await decodeInPage(page, image);
    assert.notEqual(wrong.warning, null);
    assert.equal(await page.textContent('#decode-kind'), 'It is empty: the text stood for no bytes at all.');
    sameAsQuelp(wrong, image, 'an image chosen to decode');

    // Exact length or nothing, as quelp-encode --exact gives it.
    for (const [name, bytes] of [
      ['five.bin', Buffer.from('hello')],
      ['six.bin', Buffer.from('hello!')],
    ]) {
      const path = fixture(name, bytes);
      await page.setInputFiles('#encode-file', path);
      await page.check('#encode-exact');
      await page.click('#encode-start');
      const state = await settled(page);
      const native = spawnSync(QUELP_ENCODE, ['--exact', '--', name], {
        cwd: path.slice(0, path.lastIndexOf('/')),
        encoding: 'buffer',
        timeout: 60000,
      });
      assert.equal(state, native.status === 0 ? 'encoded' : 'error', name);
      assert.equal(await page.textContent('#encode-message'), utf8(native.stderr).trimEnd(), name);
      if (state === 'encoded')
        assert.ok(readFileSync((await download(page, '#encode-save')).path).equals(native.stdout), name);
      else assert.ok(await page.isHidden('#encode-offer'), `${name}: no text offered`);
    }
    assert.deepEqual(page.errors, []);
  },
};

const name = process.argv[2];
// The workers each case runs with, where not only the default. The
// decoding and encoding cases run again on the module with the word steps,
// which a browser without WebAssembly's vectors runs, and with the file
// read by FileReaderSync, as where a call can't be suspended. The test of
// the whole job's progress runs on FileReaderSync alone: it counts the
// bytes read where that reads them, and both ways of reading report
// progress through the same host.
const WORKERS = {};
if (listing) {
  rmSync(scratch, { recursive: true, force: true });
  for (const name of Object.keys(WORKERS)) assert.ok(cases[name], `no such case: ${name}`);
  // Each case, and the worker after a colon where it is not the default.
  const runs = (worker) => Object.keys(cases).filter((name) => (WORKERS[name] ?? ['']).includes(worker));
  console.log(
    ['', 'words', 'sync']
      .flatMap((worker) => runs(worker).map((name) => (worker ? `${name}:${worker}` : name)))
      .join('\n'),
  );
  process.exit(0);
}
if (!cases[name]) {
  console.error(`no such case: ${name}; the cases: ${Object.keys(cases).join(', ')}`);
  process.exit(2);
}
const browser = await launch();
try {
  await cases[name](browser);
  console.log(`${name}: passed`);
} finally {
  await browser.close();
  rmSync(scratch, { recursive: true, force: true });
}
