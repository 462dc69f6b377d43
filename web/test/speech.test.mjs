// What a screen reader hears: one region speaks, each step once.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { EXAMPLES, emptyLines, fixture, listen, settled } from './helpers.mjs';

// What was said since last asked, once the page has said nothing more for
// a while (it says one thing at a time).
async function spokenNow(page) {
  for (let count = -1; ;) {
    await new Promise((resolve) => setTimeout(resolve, 400));
    const now = await page.evaluate(() => window.spoken.length);
    if (now === count) break;
    count = now;
  }
  return page.evaluate(() => window.spoken.splice(0));
}

export default {
  async speaks_from_one_region(t) {
    const page = await t.open();
    assert.deepEqual(
      await page.evaluate(() =>
        [...document.querySelectorAll('[aria-live], [role=status], [role=alert]')].map((element) => element.id),
      ),
      ['announce'],
    );
  },

  says_what_comes_next_when_saving_straight_to_a_file: {
    needs: ['savePicker'],
    async run(t) {
      const page = await t.open();
      await listen(page);
      await page.check('#decode-direct');
      await page.setInputFiles('#decode-file', join(EXAMPLES, 'quelp.txt'));
      assert.deepEqual(await spokenNow(page), [
        'quelp.txt chosen. Choose where to save it and decode: the button after this.',
      ]);
    },
  },

  async says_the_files_dropped_were_left(t) {
    const page = await t.open();
    await listen(page);
    const files = Array.from({ length: 20 }, (_, i) => ({
      name: `f${i + 1}.txt`,
      bytes: Buffer.from(`f${i + 1}.bin\r\nB6TQ\r\n`),
    }));
    await page.drop('#decode', files);
    assert.equal(await settled(page), 'decoded');
    const dropped = await spokenNow(page);
    assert.equal(dropped.length, 1, JSON.stringify(dropped));
    assert.match(
      dropped[0],
      /the first of the 20 files dropped: the other 19 were left.* Converting F1\.TXT into F1\.BIN/,
    );
    // On the Encode side nothing runs until Encode is pressed: it is said
    // as they are dropped.
    await page.drop('#encode', files);
    await page.waitForFunction(() => window.spoken.length > 0);
    const left = await spokenNow(page);
    assert.equal(left.length, 1, JSON.stringify(left));
    assert.match(left[0], /^f1\.txt chosen \(the first of the 20 files dropped: the other 19 were left/);
  },

  async speaks_a_warning_once(t) {
    // quelp-encode's warning of a name DOS can't take, spoken once: of a
    // file chosen, shown at once and said with the result; of a name typed
    // key by key, said once the typing has settled, not again with the
    // result.
    for (const [name, typed] of [
      ['a-long-name.data', ''],
      ['x', 'longfilename.text'],
    ]) {
      const page = await t.open();
      await listen(page);
      await page.setInputFiles('#encode-file', fixture(name, Buffer.from('abc')));
      await page.waitForFunction((line) => document.getElementById('encode-name').value === line, name);
      if (typed) {
        await page.focus('#encode-name');
        await page.evaluate(() => document.getElementById('encode-name').setSelectionRange(99, 99));
        await page.type(typed);
        await page.waitForFunction(() => window.spoken.some((said) => said.includes('not an 8.3 name')));
      }
      await page.waitForFunction(() => document.getElementById('encode-name-note').textContent !== '');
      await page.click('#encode-start');
      assert.equal(await settled(page), 'encoded');
      const spoken = (await spokenNow(page)).join('\n');
      assert.equal((spoken.match(/not an 8\.3 name/g) ?? []).length, 1, `${name}${typed}: ${spoken}`);
      await page.close();
    }
  },

  async says_a_long_run_has_begun_and_not_its_end_as_a_step(t) {
    // A run long enough to show its progress: its start is spoken as it
    // shows, then a few steps, never 100% (the result says the end).
    const page = await t.open();
    await listen(page);
    await page.setInputFiles('#decode-file', emptyLines(384 << 20));
    await page.waitForSelector('#busy:not([hidden])', { timeout: 20000 });
    assert.equal(await settled(page, 120000), 'decoded');
    const spoken = await spokenNow(page);
    assert.equal(spoken[0], 'Decoding long.txt: begun. Cancel stops it.');
    assert.equal(spoken.at(-1), 'Converting LONG.TXT into LONG.BIN Decoded: 0 bytes');
    assert.ok(
      spoken.slice(1, -1).every((step) => /^Decoding long\.txt: (25|50|75)%$/.test(step)),
      JSON.stringify(spoken),
    );
  },
};
