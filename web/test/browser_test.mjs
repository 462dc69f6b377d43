// The page in the system's Chromium, used as a user uses it: files set on
// the real file inputs (or dropped on the page), the real buttons pressed,
// the real downloads taken. What it gives is compared with what the native
// programs give for the same files.
//
//   node browser_test.mjs CASE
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
import { createReadStream, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { chromium } from 'playwright-core';

const env = (name) => {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set`);
  return value;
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

// Chromium as the tests need it: headless, quiet on a closed network, in a
// fresh profile (Playwright makes one for each launch). Its sandbox needs
// an ordinary user; as root it must be off.
async function launch() {
  return chromium.launch({
    executablePath: env('QUELP_CHROMIUM'),
    headless: true,
    chromiumSandbox: process.getuid() !== 0,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
    timeout: 60000,
  });
}

// The page opened from file://, ready once its worker has started; every
// request it makes, and every error in it, noted.
async function openPage(browser, viewport = { width: 1000, height: 900 }) {
  const context = await browser.newContext({ acceptDownloads: true, viewport });
  const page = await context.newPage();
  page.requests = [];
  page.errors = [];
  context.on('request', (request) => page.requests.push(request.url()));
  page.on('pageerror', (error) => page.errors.push(error.message));
  page.on('console', (message) => {
    if (message.type() === 'error') page.errors.push(message.text());
  });
  page.on('worker', (worker) => worker.on('console', (message) => page.errors.push(`worker: ${message.text()}`)));
  if (WORKER) await page.addInitScript((name) => (window.quelpWorkerName = name), WORKER);
  await page.goto(PAGE);
  await page.waitForSelector('body[data-ready=yes]', { timeout: 20000 });
  const asked = WORKER.split(' ');
  assert.deepEqual(await page.evaluate(() => window.quelpWorkerKind()), {
    steps: asked.includes('words') ? 'words' : 'simd',
    reads: asked.includes('sync') ? 'sync' : 'ahead',
  });
  return page;
}

async function screenshot(page, name) {
  mkdirSync(SCREENSHOTS, { recursive: true });
  await page.screenshot({ path: join(SCREENSHOTS, `${name}.png`), fullPage: true });
}

async function settled(page, timeout = 60000) {
  await page.waitForSelector('body:not([data-state=busy])', { timeout });
  return page.evaluate(() => document.body.dataset.state);
}

// The download the link offers, as the browser saves it.
async function download(page, link) {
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
    const dataTransfer = await page.evaluateHandle(([base64, fileName]) => {
      const transfer = new DataTransfer();
      const raw = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      transfer.items.add(new File([raw], fileName));
      return transfer;
    }, [bytes, name]);
    await page.dispatchEvent('#decode', 'drop', { dataTransfer });
  } else {
    await page.setInputFiles('#decode-file', path);
  }
  const state = await settled(page);
  const result = { state, message: await page.textContent('#decode-message') };
  if (state === 'decoded') {
    result.name = await page.inputValue('#decode-name');
    const saved = await download(page, '#decode-save');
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
// it (by its own name, not a path).
const said = (native, path) => utf8(Buffer.concat([native.stdout, native.stderr])).replaceAll(path.toUpperCase(), path.split('/').pop().toUpperCase()).trimEnd();

function sameAsQuelp(inPage, path, label) {
  const native = decodeNatively(path);
  assert.equal(inPage.message, said(native, path), `${label}: the same messages`);
  assert.equal(inPage.state, native.status === 0 ? 'decoded' : 'error', `${label}: the same outcome`);
  if (native.status === 0) {
    // The page offers the name as quelp's message shows it, invisible
    // characters as "?", in the case the name line gives it.
    const shown = /^Converting .* into (.*)$/m.exec(utf8(native.stdout))[1];
    assert.equal(inPage.name.replace(/[a-z]/g, (c) => c.toUpperCase()), shown, `${label}: the name as quelp shows it`);
    if (!shown.includes('?')) assert.equal(inPage.name, utf8(native.name), `${label}: the same name`);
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
  async decodes_the_example(browser) {
    const page = await openPage(browser);
    await screenshot(page, 'empty');
    const result = await decodeInPage(page, join(EXAMPLES, 'quelp.txt'));
    assert.equal(result.state, 'decoded');
    assert.equal(result.message, 'Converting QUELP.TXT into QUELP.BMP');
    assert.equal(result.name, 'quelp.bmp');
    assert.ok(result.bytes.equals(readFileSync(join(EXAMPLES, 'quelp.bmp'))), 'the example decodes byte for byte');
    await screenshot(page, 'decoded');
    // The name the user types is the download's name.
    await page.fill('#decode-name', 'picture.bmp');
    const renamed = await download(page, '#decode-save');
    assert.equal(renamed.name, 'picture.bmp');
    assert.ok(readFileSync(renamed.path).equals(readFileSync(join(EXAMPLES, 'quelp.bmp'))));
    assert.deepEqual(page.errors, []);

    // With the keyboard alone, on a phone's width: Tab to the picker, Space
    // to open it, then Tab past the name to the link and Enter.
    const phone = await openPage(browser, { width: 360, height: 740 });
    // Listening first turns on the browser's interception of the picker
    // before any key is sent: a wait begun with the key press may be too
    // late for it.
    const chosen = new Promise((resolve) => phone.once('filechooser', resolve));
    await phone.keyboard.press('Tab');
    assert.equal(await phone.evaluate(() => document.activeElement.id), 'decode-file');
    await phone.keyboard.press('Space');
    const chooser = await chosen;
    await chooser.setFiles(join(EXAMPLES, 'quelp.txt'));
    assert.equal(await settled(phone), 'decoded');
    await phone.keyboard.press('Tab');
    assert.equal(await phone.evaluate(() => document.activeElement.id), 'decode-name');
    await phone.keyboard.press('Tab');
    const [taken] = await Promise.all([phone.waitForEvent('download'), phone.keyboard.press('Enter')]);
    const byKeyboard = join(scratch, 'keyboard.bmp');
    await taken.saveAs(byKeyboard);
    assert.ok(readFileSync(byKeyboard).equals(readFileSync(join(EXAMPLES, 'quelp.bmp'))));
    // Nothing is wider than the phone's screen.
    assert.ok(await phone.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth));
    await screenshot(phone, 'decoded-phone');
    assert.deepEqual(phone.errors, []);
  },

  async decodes_like_quelp(browser) {
    // A page for each case: Chromium holds back a tab's downloads after
    // some in a row.
    for (const [label, content] of DECODING_CASES) {
      const page = await openPage(browser);
      const path = fixture(`${label.replaceAll(' ', '-')}.txt`, typeof content === 'string' ? text(content) : content);
      sameAsQuelp(await decodeInPage(page, path), path, label);
      assert.deepEqual(page.errors, []);
      await page.close();
    }
    const page = await openPage(browser);
    // A file dropped on the page, and a binary file given to the decoder.
    const dropped = fixture('dropped.txt', text('dropped.bin\r\nB6TQ~3oooo\r\n'));
    sameAsQuelp(await decodeInPage(page, dropped, { drop: true }), dropped, 'a dropped file');
    const binary = fixture('quelp.bmp', readFileSync(join(EXAMPLES, 'quelp.bmp')));
    sameAsQuelp(await decodeInPage(page, binary), binary, 'a binary file');
    assert.deepEqual(page.errors, []);
  },

  async reports_errors_as_quelp(browser) {
    const page = await openPage(browser, { width: 390, height: 844 });
    for (const [label, content] of ERROR_CASES) {
      const path = fixture(`${label.replaceAll(' ', '-')}.txt`, text(content));
      const result = await decodeInPage(page, path);
      sameAsQuelp(result, path, label);
      assert.equal(result.state, 'error', label);
      assert.notEqual(result.explanation, '', `${label}: a sentence of explanation`);
    }
    await screenshot(page, 'error');
    // A file that can't be read any more: removed after it was chosen.
    const gone = fixture('gone.txt', text('gone.bin\r\nB6TQ\r\n'));
    // The page empties its picker once it has the file: the test keeps the
    // file as it is chosen, before the page's own listener runs.
    await page.evaluate(() => {
      document.addEventListener('change', (event) => {
        window.chosen = event.target.files[0];
      }, true);
    });
    await page.setInputFiles('#encode-file', gone);
    rmSync(gone);
    const transfer = await page.evaluateHandle(() => {
      const dropped = new DataTransfer();
      dropped.items.add(window.chosen);
      return dropped;
    });
    await page.dispatchEvent('#decode', 'drop', { dataTransfer: transfer });
    assert.equal(await settled(page), 'error');
    assert.equal(await page.textContent('#decode-message'), 'Error : Cannot read input file GONE.TXT');
    assert.notEqual(await page.textContent('#decode-explain'), '');
    await page.click('#encode-start');
    assert.equal(await settled(page), 'error');
    assert.equal(await page.textContent('#encode-message'), 'quelp-encode: gone.txt: read error');
    assert.deepEqual(page.errors, []);
  },

  async encodes_like_quelp_encode(browser) {
    const page = await openPage(browser);
    const payloads = [
      ['the example', 'quelp.bmp', readFileSync(join(EXAMPLES, 'quelp.bmp')), { width: 76, lf: false }],
      ['LF and the narrowest lines', 'narrow.bin', readFileSync(join(EXAMPLES, 'quelp.bmp')), { width: 4, lf: true }],
      ['the widest lines', 'wide.bin', Buffer.alloc(5000, 7), { width: 98, lf: false }],
      ['zero runs', 'zeros.bin', Buffer.concat([Buffer.alloc(200), Buffer.from([1, 2]), Buffer.alloc(65), Buffer.from([3])]), { width: 60, lf: false }],
      ['zero bytes added at the end', 'hello.bin', Buffer.from('hello'), { width: 76, lf: false }],
      ['an empty file', 'empty.bin', Buffer.alloc(0), { width: 76, lf: true }],
      ['a name DOS could not create', 'a-long-name.data', Buffer.from('some bytes!!'), { width: 76, lf: false }],
      ['a name line typed in', 'typed.bin', Buffer.from('abcdef'), { width: 76, lf: false, nameLine: 'OTHER.BIN' }],
      // No run of four zero bytes: the encoder reads it back from its end
      // before it reads it from its start, across the page's read chunks.
      ['17 MiB without zero bytes', 'large.bin', noZeros(pseudoRandom((17 << 20) + 3, 11)), { width: 76, lf: false }],
    ];
    let shot = false;
    for (const [label, name, bytes, options] of payloads) {
      const path = fixture(name, bytes);
      await page.setInputFiles('#encode-file', path);
      assert.equal(await page.inputValue('#encode-name'), name, `${label}: the name line is the file's name`);
      if (options.nameLine) await page.fill('#encode-name', options.nameLine);
      await page.fill('#encode-width', String(options.width));
      await page.check(options.lf ? '#encode-lf' : '#encode-crlf');
      await page.click('#encode-start');
      assert.equal(await settled(page), 'encoded', label);
      const message = await page.textContent('#encode-message');
      const saved = await download(page, '#encode-save');
      const pageText = readFileSync(saved.path);

      const folder = path.slice(0, path.lastIndexOf('/'));
      const args = [`--name=${options.nameLine ?? name}`, `--width=${options.width}`, ...(options.lf ? ['--lf'] : []), '--', name];
      const native = spawnSync(QUELP_ENCODE, args, { cwd: folder, encoding: 'buffer', timeout: 60000, maxBuffer: 1 << 30 });
      assert.equal(native.status, 0, label);
      assert.ok(pageText.equals(native.stdout), `${label}: the same text as quelp-encode`);
      assert.equal(message, utf8(native.stderr).trimEnd(), `${label}: the same messages as quelp-encode`);
      const shownNote = await page.textContent('#encode-name-note');
      const nativeWarning = utf8(native.stderr).split('\n').find((line) => line.includes('warning')) ?? '';
      assert.equal(shownNote, nativeWarning, `${label}: the name line's note`);

      // quelp decodes the page's text to the bytes, and the zeros announced.
      const textPath = fixture('text.txt', pageText);
      const decoded = decodeNatively(textPath);
      assert.equal(decoded.status, 0, label);
      const added = /with (\d+) zero bytes? added/.exec(message);
      const expected = Buffer.concat([bytes, Buffer.alloc(added ? Number(added[1]) : 0)]);
      assert.ok(decoded.bytes.equals(expected), `${label}: quelp decodes the text to the bytes`);
      if (!shot && added) {
        await screenshot(page, 'encoded');
        shot = true;
      }
    }
    assert.ok(shot);
    assert.deepEqual(page.errors, []);
  },

  async reports_a_read_error(browser) {
    // The file changed on the disk after it was chosen: the browser refuses
    // to read it, and the page says so as quelp-encode does, with nothing
    // offered; 5 MiB, so that the first chunk is read and the next refused.
    const page = await openPage(browser);
    const path = fixture('changing.bin', Buffer.alloc(5 << 20, 5));
    await page.setInputFiles('#encode-file', path);
    // A later modification time, which the browser checks.
    await new Promise((resolve) => setTimeout(resolve, 1100));
    writeFileSync(path, Buffer.alloc(6 << 20, 6));
    await page.click('#encode-start');
    assert.equal(await settled(page), 'error');
    assert.equal(await page.textContent('#encode-message'), 'quelp-encode: changing.bin: read error');
    assert.ok(await page.isHidden('#encode-save'), 'nothing to download');
  },

  async cancels_and_keeps_its_memory(browser) {
    const page = await openPage(browser);
    const before = await page.evaluate(() => window.quelpModuleMemory());
    assert.ok(before > 0);
    // 256 MiB of output from 17 MiB of text: a line of groups, then a line
    // of zero runs, over and over.
    const groups = 'B6TQ'.repeat(19);
    const zeros = '~o'.repeat(38);
    const pairBytes = 57 + 38 * 63;
    const pairs = Math.ceil((256 << 20) / pairBytes);
    const path = fixture('big.txt', text(`big.bin\r\n${`${groups}\r\n${zeros}\r\n`.repeat(pairs)}`));
    // A long run, cancelled half way with the Cancel button, then with
    // Escape; then the 256 MiB file decoded to its end. The long run is of
    // empty lines, so that its output, which a cancelled worker leaves to be
    // collected, takes none of the room the browser has for Blobs; and each
    // line is a step of its own, so that it lasts some seconds.
    const long = fixture('long.txt', Buffer.concat([text('long.bin\r\n'), Buffer.alloc(512 << 20, '\r\n', 'latin1')]));
    await page.setInputFiles('#decode-file', long);
    await page.waitForSelector('#busy:not([hidden])', { timeout: 20000 });
    await screenshot(page, 'busy');
    await page.click('#busy-cancel');
    assert.equal(await settled(page), 'cancelled');
    assert.equal(await page.textContent('#decode-message'), 'Cancelled.');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'decode-file');
    // The same file again, as a user tries once more.
    await page.setInputFiles('#decode-file', long);
    await page.waitForSelector('#busy:not([hidden])', { timeout: 20000 });
    await page.keyboard.press('Escape');
    assert.equal(await settled(page), 'cancelled');
    await page.waitForSelector('body[data-ready=yes]');
    await page.setInputFiles('#decode-file', path);
    assert.equal(await settled(page, 240000), 'decoded');
    assert.equal(await page.evaluate(() => window.quelpModuleMemory()), before, 'the module\'s memory is the same');
    const saved = await download(page, '#decode-save');
    const native = decodeNatively(path);
    const digest = async (file) => {
      const hash = createHash('sha256');
      for await (const chunk of createReadStream(file)) hash.update(chunk);
      return hash.digest('hex');
    };
    assert.equal(native.bytes.length, pairs * pairBytes);
    assert.equal(await digest(saved.path), createHash('sha256').update(native.bytes).digest('hex'));
    assert.deepEqual(page.errors, []);
  },

  async makes_no_request(browser) {
    const page = await openPage(browser);
    await decodeInPage(page, join(EXAMPLES, 'quelp.txt'));
    // A connection tried from the page is refused by its policy, before
    // any request is made.
    const refusedBy = await page.evaluate(async () => {
      const violation = new Promise((resolve) => {
        document.addEventListener('securitypolicyviolation', (event) => resolve(event.effectiveDirective));
      });
      try {
        await fetch('http://127.0.0.1:9/');
        return 'nothing';
      } catch {
        return violation;
      }
    });
    assert.equal(refusedBy, 'connect-src', 'a fetch is refused by the policy');
    // And from a worker made as the page makes its own, which has the
    // page's policy.
    const workerRefusedBy = await page.evaluate(() => new Promise((resolve) => {
      const source = "self.addEventListener('securitypolicyviolation', (e) => postMessage(e.effectiveDirective));" +
        "fetch('http://127.0.0.1:9/').catch(() => {});";
      const worker = new Worker(URL.createObjectURL(new Blob([source], { type: 'text/javascript' })));
      worker.onmessage = (event) => resolve(event.data);
    }));
    assert.equal(workerRefusedBy, 'connect-src', 'a fetch from a worker is refused by the policy');
    const others = page.requests.filter((url) => url !== PAGE && !url.startsWith('blob:'));
    assert.deepEqual(others, [], 'no request beyond the page itself');
    assert.ok(page.requests.includes(PAGE));
  },
};

const name = process.argv[2];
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
