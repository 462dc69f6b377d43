// The page's half of bench/web.py: in one run, engine by engine and round by
// round, quelp decodes the text natively and then the page decodes it, and
// quelp-encode encodes the payload natively and then the page encodes it;
// then the page decodes a text of 512 MiB of output while its memory is
// sampled. Prints the times as JSON: the native program's wall and user CPU
// seconds (from bench/measure), the page's wall time from choosing the file
// to the result shown and, where the page tells it, its worker's time for
// the run; and the memory: the JavaScript heaps of the page and its workers
// where the engine tells them (Chromium), and the resident memory of the
// browser's processes in every engine.
//
//   node web_driver.mjs PAGE MEASURE QUELP QUELP_ENCODE TEXT PAYLOAD BIG FOLDER ROUNDS ENGINE...
//
// The environment names the browsers as for the tests (web/test/driver.mjs).
import { spawnSync } from 'node:child_process';
import { copyFileSync, readdirSync, readFileSync, rmSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { launch } from '../web/test/driver.mjs';

const [pagePath, measure, quelp, quelpEncode, textPath, payloadPath, bigPath, folder, roundsText, ...engines] =
  process.argv.slice(2);
const rounds = Number(roundsText);
// The text under two names, chosen by turns: a browser may not tell the
// page of the very file chosen again (Firefox fires no change for it).
const texts = [textPath, join(folder, 'again.txt')];
copyFileSync(textPath, texts[1]);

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

// The resident memory of a process and all its descendants, in bytes.
function treeResident(root) {
  const children = new Map();
  for (const name of readdirSync('/proc').filter((entry) => /^\d+$/.test(entry))) {
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push(Number(name));
    } catch {
      // The process ended meanwhile.
    }
  }
  let total = 0;
  for (const stack = [root]; stack.length > 0;) {
    const pid = stack.pop();
    try {
      const line = readFileSync(`/proc/${pid}/status`, 'utf8').match(/^VmRSS:\s+(\d+) kB/m);
      if (line) total += Number(line[1]) * 1024;
    } catch {
      // The process ended meanwhile.
    }
    stack.push(...(children.get(pid) ?? []));
  }
  return total;
}

// The run's end, its wall time from `action`, and what the page tells of
// its worker's time where it does.
async function inPage(page, action) {
  const started = Date.now();
  await action();
  await page.waitForFunction(() => document.body.dataset.state !== 'busy', null, {
    timeout: 600000,
    interval: 10,
  });
  const wall = (Date.now() - started) / 1000;
  const state = await page.evaluate(() => document.body.dataset.state);
  if (state !== 'decoded' && state !== 'encoded') {
    const said = await page.evaluate(() =>
      [...document.querySelectorAll('[id$=-message]')].map((element) => element.textContent).join(' '),
    );
    throw new Error(`the page ended in state ${state}: ${said}`);
  }
  const run = await page.evaluate(() => (typeof window.quelpLastRun === 'function' ? window.quelpLastRun() : null));
  return { wall, worker: run && run.milliseconds !== undefined ? run.milliseconds / 1000 : null };
}

// The page's memory as a 512 MiB decode goes: sampled every 200 ms.
async function memoryDuring(browser, page) {
  const sample = async () => ({
    resident: treeResident(browser.pid()),
    heap: page.heapUsed ? await page.heapUsed() : null,
  });
  const before = await sample();
  const samples = [];
  let done = false;
  const sampling = (async () => {
    while (!done) {
      samples.push(await sample());
      await new Promise((resolve) => setTimeout(resolve, 200));
    }
  })();
  await inPage(page, () => page.setInputFiles('#decode-file', bigPath));
  done = true;
  await sampling;
  const after = await sample();
  const peak = (key) => (before[key] === null ? null : Math.max(...samples.map((s) => s[key]), after[key]));
  return {
    heap: before.heap === null ? null : { before: before.heap, peak: peak('heap'), after: after.heap },
    resident: { before: before.resident, peak: peak('resident'), after: after.resident },
  };
}

async function measureEngine(engine) {
  const browser = await launch(engine, join(folder, `browser-${engine}`));
  try {
    const page = await browser.newPage();
    await page.goto(pathToFileURL(pagePath).href);
    await page.waitForSelector('body[data-ready=yes]', { timeout: 60000 });
    const results = { version: await browser.version(), decode: [], encode: [] };
    await page.setInputFiles('#encode-file', payloadPath);
    for (let round = 0; round <= rounds; round += 1) {
      const decode = {
        native: native([quelp, textPath, join(folder, 'out.bin')]),
        page: await inPage(page, () => page.setInputFiles('#decode-file', texts[round % 2])),
      };
      if (round === 0) {
        const size = await page.textContent('#decode-size');
        if (!size.includes(statSync(payloadPath).size.toLocaleString('en')))
          throw new Error(`the page decoded another size: ${size}`);
      }
      const encode = {
        native: native([quelpEncode, '-o', join(folder, 'out.txt'), payloadPath]),
        page: await inPage(page, () => page.click('#encode-start')),
      };
      if (round > 0) {
        results.decode.push(decode);
        results.encode.push(encode);
      }
    }
    results.memory = await memoryDuring(browser, page);
    return results;
  } catch (error) {
    return { version: await browser.version().catch(() => '?'), failed: error.message.split('\n')[0] };
  } finally {
    await browser.close();
  }
}

const results = {};
for (const engine of engines) results[engine] = await measureEngine(engine);
console.log(JSON.stringify(results));
