// The page's tests, in any of the three engines (driver.mjs), one test a
// run, for CTest:
//
//   node run.mjs ENGINE SUBJECT.TEST[:words]   one test in one engine
//   node run.mjs --list                         every test, one a line
//
// The tests are in the *.test.mjs files beside this one, one file a
// subject; each file's default export is an object of tests:
//
//   async name(t) { ... }                 a test, given the context t
//   name: { needs: ['colorScheme'], words: true, run: async (t) => ... }
//
// `needs` names what the test needs of an engine (driver.mjs, LACKS): an
// engine that lacks it skips the test with the reason printed (exit 77,
// which CTest counts as skipped). `words: true` runs it a second time on
// the module with the word steps, as a browser without WebAssembly's
// vectors does (the page opened with #words).
//
// t.open(options) opens the page from file:// in a fresh page and waits
// for it to be ready; after the test, each page it opened must have logged
// no error in its console and made no request beyond the page itself (a
// page opened with { expectErrors: true } is exempt from the first).
import assert from 'node:assert/strict';
import { readdirSync, readFileSync, rmSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { ENGINES, LACKS, launch } from './driver.mjs';
import { PAGE, PAGE_PATH, scratch } from './helpers.mjs';

const here = dirname(fileURLToPath(import.meta.url));

// Every test: { id: 'subject.name', words, needs, run }.
async function allTests() {
  const tests = [];
  for (const file of readdirSync(here)
    .filter((name) => name.endsWith('.test.mjs'))
    .sort()) {
    const subject = file.slice(0, -'.test.mjs'.length);
    const { default: cases } = await import(pathToFileURL(join(here, file)).href);
    for (const [name, test] of Object.entries(cases)) {
      const { run, needs = [], words = false } = typeof test === 'function' ? { run: test } : test;
      tests.push({ id: `${subject}.${name}`, run, needs, words });
    }
  }
  return tests;
}

const [first, second] = process.argv.slice(2);
const tests = await allTests();
if (first === '--list') {
  rmSync(scratch, { recursive: true, force: true });
  console.log(tests.flatMap(({ id, words }) => (words ? [id, `${id}:words`] : [id])).join('\n'));
  process.exit(0);
}

const engine = first;
const [id, variant = ''] = (second ?? '').split(':');
const test = tests.find((t) => t.id === id);
if (!ENGINES.includes(engine) || !test || !['', 'words'].includes(variant)) {
  console.error(`usage: node run.mjs ENGINE TEST[:words]; engines: ${ENGINES.join(', ')}; tests: --list`);
  process.exit(2);
}
const lacked = test.needs.filter((need) => LACKS[engine][need]);
if (lacked.length > 0) {
  rmSync(scratch, { recursive: true, force: true });
  console.log(`${id} skipped in ${engine}: ${lacked.map((need) => LACKS[engine][need]).join('; ')}`);
  process.exit(77);
}

const browser = await launch(engine, join(scratch, 'browser'));
const pages = [];
const t = {
  engine,
  lacks: (need) => Boolean(LACKS[engine][need]),
  // The page from file://, ready once its worker has started.
  // Before its own scripts, each of `initScripts` runs in the page; with
  // `serve`, the page is served at that URL (servedOrigin), in a context
  // whose profile is on disk.
  async open({
    width = 1000,
    height = 900,
    url = PAGE,
    ready = true,
    expectErrors = false,
    initScripts = [],
    serve = null,
  } = {}) {
    const page = await browser.newPage({ width, height, persistent: Boolean(serve) });
    for (const script of initScripts) await page.addInitScript(script);
    if (serve) {
      await page.serve(serve, readFileSync(PAGE_PATH));
      url = serve;
    }
    page.url = url;
    page.expectsErrors = expectErrors;
    pages.push(page);
    await page.goto(variant ? `${url}#${variant}` : url);
    if (ready) await page.waitForSelector('body[data-ready=yes]', { timeout: 20000 });
    return page;
  },
};

// The requests a page made beyond the page itself and the Blobs it made.
async function requested(page) {
  return (await page.requestsMade()).filter((url) => url.split('#')[0] !== page.url && !url.startsWith('blob:'));
}

let passed = false;
try {
  await test.run(t);
  for (const page of pages) {
    if (!page.expectsErrors) assert.deepEqual(await page.errors(), [], `${engine}: no error in the console`);
    assert.deepEqual(await requested(page), [], `${engine}: no request beyond the page`);
  }
  passed = true;
  console.log(`${id}${variant ? `:${variant}` : ''}: passed in ${engine}`);
} finally {
  await browser.close().catch((error) => console.error(`closing ${engine}: ${error.message}`));
  rmSync(scratch, { recursive: true, force: true });
}
process.exit(passed ? 0 : 1);
