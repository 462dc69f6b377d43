// Puts the page together as one file: the page, its style and script, and
// the worker's script with the WebAssembly modules inlined in it (the one
// with the word steps, then the one with vector steps). The
// Content-Security-Policy allows only that script and style, by their
// hashes, and the worker made from the page: no connection at all.
//
//   node make_page.mjs WORDS_MODULE.js SIMD_MODULE.js VERSION OUTPUT.html
//   node make_page.mjs --list      (the files it reads, for the build)
import { createHash } from 'node:crypto';
import { readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

// The page's script and the worker's, each the files of its concepts in
// the order they are joined: a file uses only what those before it define,
// and the last one starts the rest.
const PAGE_SCRIPTS = [
  'worker.js',
  'dom.js',
  'sizes.js',
  'names.js',
  'speech.js',
  'kinds.js',
  'preview.js',
  'offers.js',
  'result.js',
  'job.js',
  'chosen.js',
  'decode.js',
  'encode.js',
  'start.js',
].map((name) => `page/${name}`);
const WORKER_SCRIPTS = ['worker/module.js', 'worker/reading.js', 'worker/output.js', 'worker/loop.js'];

const PAGE_PARTS = ['page.html', 'page.css', ...PAGE_SCRIPTS, ...WORKER_SCRIPTS];

const [wordsModulePath, simdModulePath, version, outputPath] = process.argv.slice(2);
if (wordsModulePath === '--list') {
  console.log(PAGE_PARTS.join('\n'));
  process.exit(0);
}
const here = dirname(fileURLToPath(import.meta.url));
const read = (name) => readFileSync(join(here, name), 'utf8');
const joined = (texts) => texts.join('\n');

const script = joined(PAGE_SCRIPTS.map(read));
const style = read('page.css');
const worker = joined([
  ...[wordsModulePath, simdModulePath].map((path) => readFileSync(path, 'utf8')),
  ...WORKER_SCRIPTS.map(read),
]);
for (const [what, text] of [
  ['the script', script],
  ['the worker', worker],
  ['the style', style],
]) {
  if (/<\/script|<\/style|<!--/i.test(text)) throw new Error(`${what} holds text that would end its element early`);
}

const hash = (text) => `'sha256-${createHash('sha256').update(text).digest('base64')}'`;
// The policy allows each inline script and style by the hash of exactly
// the text between its tags in the page as filled in, whatever line ends
// or spaces page.html puts around it. A script element of type text/plain
// holds data (the worker's source), which the browser never runs.
const hashesOf = (page, tag) =>
  [...page.matchAll(new RegExp(`<${tag}(\\s[^>]*)?>([\\s\\S]*?)</${tag}>`, 'g'))]
    .filter(([, attributes = '']) => !/\btype="text\/plain"/.test(attributes))
    .map(([, attributes = '', text]) => {
      if (/\bsrc=/.test(attributes)) throw new Error(`page.html loads a ${tag} from elsewhere`);
      return hash(text);
    })
    .join(' ');
const policy = (page) =>
  [
    "default-src 'none'",
    `script-src ${hashesOf(page, 'script')} 'wasm-unsafe-eval'`,
    `style-src ${hashesOf(page, 'style')}`,
    // The preview of a decoded image, from the download's own Blob.
    'img-src blob:',
    'worker-src blob:',
    "base-uri 'none'",
    "form-action 'none'",
  ].join('; ');

// The page tells its own size, so its size is settled by trying.
const fill = (size) => {
  const page = read('page.html')
    .replace('@VERSION@', () => version)
    .replace('@STYLE@', () => style)
    .replace('@SCRIPT@', () => script)
    .replace('@WORKER@', () => worker)
    .replace('@SIZE@', () => size);
  return page.replace('@CSP@', () => policy(page));
};
const kb = (page) => `${Math.ceil(Buffer.byteLength(page) / 1024)} KB`;
let page = fill('000 KB');
for (let size = kb(page); ; size = kb(page)) {
  page = fill(size);
  if (kb(page) === size) break;
}
writeFileSync(outputPath, page);
