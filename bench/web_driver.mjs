// The page's half of bench/web.py: in one run, round by round, quelp
// decodes the text natively and then the page decodes it in Chromium, and
// quelp-encode encodes the payload natively and then the page encodes it.
// Prints the times as JSON: the native program's wall and user CPU seconds
// (from bench/measure) and the seconds the page's worker took for the run,
// with the time it waited for the browser's reads and for its Blob parts,
// and the wall time from choosing the file to the result shown.
//
//   node web_driver.mjs PAGE CHROMIUM MEASURE QUELP QUELP_ENCODE TEXT PAYLOAD FOLDER ROUNDS
import { spawnSync } from 'node:child_process';
import { rmSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { chromium } from 'playwright-core';
import { chromiumOptions } from '../web/test/chromium.mjs';

const [page_, chromiumPath, measure, quelp, quelpEncode, textPath, payloadPath, folder, roundsText] =
  process.argv.slice(2);
const rounds = Number(roundsText);

// The native program's times in a round, from bench/measure (wall, user
// and system seconds, peak KiB) over NATIVE_RUNS runs: the median wall
// time, and the mean user time, since the kernel splits a short run's CPU
// time between user and system by the ticks that fell in each, which
// varies from run to run by a good part of it.
const NATIVE_RUNS = 5;
function native(argv) {
  const walls = [];
  let users = 0;
  for (let i = 0; i < NATIVE_RUNS; i += 1) {
    for (const arg of argv) if (arg.includes('/out.')) rmSync(arg, { force: true });
    const run = spawnSync(measure, ['-o', join(folder, 'out.stdout'), ...argv], { encoding: 'utf8' });
    if (run.status !== 0) throw new Error(`${argv[0]} ended with status ${run.status}: ${run.stderr}`);
    const [wall, user] = run.stdout.trim().split(/\s+/).map(Number);
    walls.push(wall);
    users += user;
  }
  walls.sort((a, b) => a - b);
  return { wall: walls[NATIVE_RUNS >> 1], user: users / NATIVE_RUNS };
}

const browser = await chromium.launch(chromiumOptions(chromiumPath));
const page = await browser.newPage();
// QUELP_WORKER_NAME names the page's worker, to ask it for its word steps
// or its reads with FileReaderSync (see web/host.js).
if (process.env.QUELP_WORKER_NAME) {
  await page.addInitScript((name) => (window.quelpWorkerName = name), process.env.QUELP_WORKER_NAME);
}
await page.goto(pathToFileURL(page_).href);
await page.waitForSelector('body[data-ready=yes]');

async function inPage(action) {
  const started = Date.now();
  await action();
  await page.waitForSelector('body:not([data-state=busy])', { timeout: 600000 });
  const wall = (Date.now() - started) / 1000;
  const state = await page.evaluate(() => document.body.dataset.state);
  if (state !== 'decoded' && state !== 'encoded') throw new Error(`the page ended in state ${state}`);
  const run = await page.evaluate(() => window.quelpLastRun());
  return {
    worker: run.milliseconds / 1000,
    reads: run.readMilliseconds / 1000,
    gather: run.gatherMilliseconds / 1000,
    steps: run.steps,
    reading: run.reads,
    wall,
  };
}

const decodedSize = async () => page.textContent('#decode-size');
const results = { decode: [], encode: [] };
await page.setInputFiles('#encode-file', payloadPath);
for (let round = 0; round <= rounds; round += 1) {
  const decode = {
    native: native([quelp, textPath, join(folder, 'out.bin')]),
    page: await inPage(() => page.setInputFiles('#decode-file', textPath)),
  };
  if (round === 0 && !(await decodedSize()).includes(statSync(payloadPath).size.toLocaleString('en'))) {
    throw new Error('the page decoded another size');
  }
  const encode = {
    native: native([quelpEncode, '-o', join(folder, 'out.txt'), payloadPath]),
    page: await inPage(() => page.click('#encode-start')),
  };
  if (round > 0) {
    results.decode.push(decode);
    results.encode.push(encode);
  }
}
await browser.close();
console.log(JSON.stringify(results));
