// Runs as a user meets them: cancelled, shown while they go, and a second
// file chosen while the first runs.
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import {
  EXAMPLES,
  decodeInPage,
  decodeNatively,
  emptyLines,
  fixture,
  screenshot,
  settled,
  text,
  zeroFile,
} from './helpers.mjs';

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export default {
  async cancels_and_keeps_its_memory(t) {
    const page = await t.open();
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
    const long = emptyLines(512 << 20);
    await page.setInputFiles('#decode-file', long);
    await page.waitForSelector('#busy:not([hidden])', { timeout: 20000 });
    await screenshot(page, 'busy');
    await page.click('#busy-cancel');
    assert.equal(await settled(page), 'cancelled');
    assert.equal(await page.textContent('#decode-message'), 'Cancelled.');
    assert.equal(await page.activeId(), 'decode-file');
    // The same file again, as a user tries once more.
    await page.setInputFiles('#decode-file', long);
    await page.waitForSelector('#busy:not([hidden])', { timeout: 20000 });
    await page.press('Escape');
    assert.equal(await settled(page), 'cancelled');
    await page.waitForSelector('body[data-ready=yes]');
    await page.setInputFiles('#decode-file', path);
    assert.equal(await settled(page, 240000), 'decoded');
    assert.equal(await page.evaluate(() => window.quelpModuleMemory()), before, "the module's memory is the same");
    const saved = await page.download('#decode-save', { digest: true });
    const native = decodeNatively(path);
    assert.equal(native.bytes.length, pairs * pairBytes);
    assert.equal(saved.size, native.bytes.length);
    assert.equal(saved.sha256, createHash('sha256').update(native.bytes).digest('hex'));
  },

  async shows_the_whole_job(t) {
    const page = await t.open();
    // The bar's value, noted each time it changes, shown yet or not.
    await page.evaluate(() => {
      window.shown = [];
      const bar = document.getElementById('busy-progress');
      setInterval(() => {
        const value = Number(bar.value);
        if (bar.hasAttribute('value') && value !== window.shown.at(-1)) window.shown.push(value);
      }, 10);
    });
    // 384 MiB without a run of four zero bytes: the planner reads it all
    // from its end, then the encoder from its start, and the bar shows the
    // whole job, both reads.
    const size = 384 << 20;
    const path = fixture('dense.bin', Buffer.alloc(size, 'quelp'));
    await page.setInputFiles('#encode-file', path);
    await page.click('#encode-start');
    assert.equal(await settled(page, 120000), 'encoded');
    const shown = await page.evaluate(() => window.shown);
    assert.ok(shown.length >= 4, `progress was shown: ${JSON.stringify(shown)}`);
    assert.ok(
      shown.some((value) => value > 0.75),
      'the bar goes on to the end',
    );
    assert.ok(
      shown.every((value, i) => i === 0 || value >= shown[i - 1]),
      `the bar never goes back: ${JSON.stringify(shown)}`,
    );
  },

  async leaves_no_progress_after_a_short_run(t) {
    const page = await t.open();
    await decodeInPage(page, join(EXAMPLES, 'quelp.txt'));
    // Well past the moment a long run would show its progress.
    await sleep(2000);
    assert.ok(await page.isHidden('#busy'), 'no progress bar once the run is over');
    await page.setInputFiles('#encode-file', fixture('short.bin', Buffer.from('short')));
    await page.click('#encode-start');
    assert.equal(await settled(page), 'encoded');
    await sleep(2000);
    assert.ok(await page.isHidden('#busy'));
  },

  async takes_the_file_chosen_last(t) {
    const page = await t.open();
    // Runs still going when the second file comes.
    const long = emptyLines(512 << 20);
    const first = zeroFile('first.bin');
    for (const input of ['#decode-file', '#encode-file']) {
      await page.setInputFiles('#decode-file', long);
      await page.waitForSelector('#busy:not([hidden])', { timeout: 20000 });
      if (input === '#decode-file') {
        // A second file chosen while the first is decoded: the second's
        // result, under its line, and the first's never.
        const result = await decodeInPage(page, join(EXAMPLES, 'quelp.txt'));
        assert.equal(result.message, 'Converting QUELP.TXT into QUELP.BMP');
        assert.ok(result.bytes.equals(readFileSync(join(EXAMPLES, 'quelp.bmp'))));
        assert.equal(await page.textContent('#decode-chosen'), 'quelp.txt: 327 bytes');
      } else {
        await page.setInputFiles('#encode-file', first);
        await page.click('#encode-start');
        await page.waitForSelector('#busy:not([hidden])', { timeout: 20000 });
        await page.setInputFiles('#encode-file', fixture('second.bin', Buffer.from('abc')));
        await page.click('#encode-start');
        assert.equal(await settled(page), 'encoded');
        assert.equal(await page.inputValue('#encode-save-name'), 'second.bin.txt');
        assert.equal(await page.textContent('#encode-chosen'), 'second.bin: 3 bytes');
      }
      // Nothing from the first run arrives later.
      await page.waitForSelector('body[data-ready=yes]');
      await sleep(1000);
      assert.ok(
        !(await page.textContent(input === '#decode-file' ? '#decode-message' : '#encode-message')).includes('LONG'),
      );
    }
  },

  stops_the_first_run_for_the_file_chosen_last: {
    needs: ['savePicker'],
    async run(t) {
      const page = await t.open();
      // Empty lines, the slowest text to get through, so that the run is
      // still going when the second file comes, however fast the machine.
      const long = emptyLines(512 << 20);
      await page.setInputFiles('#decode-file', long);
      await page.waitForSelector('#busy:not([hidden])', { timeout: 20000 });
      // The second file waits for where to save it: the first run stops, and
      // its result never shows under the second file's line.
      await page.check('#decode-direct');
      await page.setInputFiles('#decode-file', join(EXAMPLES, 'quelp.txt'));
      await page.waitForSelector('#decode-ask:not([hidden])');
      assert.ok(await page.isHidden('#busy'));
      // No run goes on: nothing of it shows a moment later.
      await sleep(1000);
      assert.ok(await page.isHidden('#busy'));
      assert.notEqual(await page.evaluate(() => document.body.dataset.state), 'busy');
      assert.ok(await page.isHidden('#decode-result'));
      assert.equal(await page.textContent('#decode-chosen'), 'quelp.txt: 327 bytes');
    },
  },
};
