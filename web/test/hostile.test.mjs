// The page as a hostile user meets it: files chosen while the other side
// runs, names that would turn a line round, runs started again another
// way. Each test is a fault once found.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { EXAMPLES, fixture, settled, text, zeroFile } from './helpers.mjs';

// A name whose U+202E would turn the line round, and how quelp shows it.
const TURNING = 'a\u202Etxt.exe';
const SHOWN = 'a?txt.exe';

// Notes, in the page, every text that the busy line shows and the live
// region takes, so that a name shown for a moment is seen too.
function noteWhatIsShown() {
  window.shownTexts = [];
  const busy = document.getElementById('busy');
  const observer = new MutationObserver(() => {
    if (!busy.hidden) window.shownTexts.push(document.getElementById('busy-label').textContent);
    window.shownTexts.push(document.getElementById('announce').textContent);
  });
  observer.observe(busy, { attributes: true, childList: true, characterData: true, subtree: true });
  observer.observe(document.getElementById('announce'), { childList: true, characterData: true, subtree: true });
}

async function assertNeverRaw(page) {
  const raw = (await page.evaluate(() => window.shownTexts)).filter((said) => said.includes('\u202E'));
  assert.deepEqual(raw, [], 'the name is never shown or said raw');
}

export default {
  async names_the_file_chosen_while_the_other_side_runs(t) {
    const page = await t.open();
    // An encoding that lasts, cancelled by the file chosen to decode: the
    // worker ended with it must not take the new file's name with it.
    await page.setInputFiles('#encode-file', zeroFile('long.bin'));
    await page.waitForFunction(() => document.getElementById('encode-name').value !== '');
    await page.click('#encode-start');
    await page.waitForSelector('#busy:not([hidden])', { timeout: 20000 });
    await page.setInputFiles('#decode-file', fixture(TURNING, readFileSync(join(EXAMPLES, 'quelp.txt'))));
    assert.equal(await settled(page), 'decoded');
    await page.waitForFunction(
      (shown) => document.getElementById('decode-chosen').textContent.startsWith(shown),
      SHOWN,
    );
    assert.equal(await page.textContent('#decode-chosen'), `${SHOWN}: 327 bytes`);
  },

  async names_a_long_run_and_a_repair_as_shown(t) {
    const page = await t.open();
    await page.evaluate(noteWhatIsShown);
    // A run long enough to be shown and said to have begun.
    await page.setInputFiles(
      '#decode-file',
      fixture(TURNING, Buffer.concat([text('long.bin\r\n'), Buffer.alloc(512 << 20, '\r\n', 'latin1')])),
    );
    await page.waitForFunction(() => window.shownTexts.some((said) => said.endsWith('begun. Cancel stops it.')), null, {
      timeout: 20000,
    });
    await page.press('Escape');
    assert.equal(await settled(page), 'cancelled');
    // A text quoted as a reply quotes it, which the repair undoes.
    const quoted = readFileSync(join(EXAMPLES, 'quelp.txt'), 'latin1').replace(/^/gm, '> ');
    await page.setInputFiles('#decode-file', fixture(TURNING, text(quoted)));
    assert.equal(await settled(page), 'decoded');
    assert.ok(await page.isVisible('#decode-repair'), 'the repair is offered');
    await page.click('#decode-repair');
    assert.equal(await settled(page), 'decoded');
    assert.equal(await page.textContent('#busy-label'), `Repairing and decoding ${SHOWN}`);
    await assertNeverRaw(page);
  },

  names_a_run_to_a_file_as_shown: {
    needs: ['savePicker', 'servedOrigin'],
    async run(t) {
      const page = await t.open({ serve: 'https://quelp.test/quelp.html' });
      await page.evaluate(noteWhatIsShown);
      // The picker answers with a file of the origin's private file system.
      await page.evaluate(async () => {
        const file = await (await navigator.storage.getDirectory()).getFileHandle('chosen.bin', { create: true });
        window.showSaveFilePicker = async () => file;
      });
      await page.check('#decode-direct');
      await page.setInputFiles('#decode-file', fixture(TURNING, readFileSync(join(EXAMPLES, 'quelp.txt'))));
      await page.waitForFunction(
        (shown) => document.getElementById('decode-chosen').textContent.startsWith(shown),
        SHOWN,
      );
      await page.click('#decode-ask-save');
      await page.waitForFunction(() => document.body.dataset.state === 'decoded');
      assert.equal(await page.textContent('#busy-label'), `Decoding ${SHOWN}`);
      assert.equal(await page.textContent('#decode-size'), '822 bytes, saved to chosen.bin');
      await assertNeverRaw(page);
    },
  },

  suggests_the_repaired_name_for_a_repair_saved_to_a_file: {
    needs: ['savePicker', 'servedOrigin'],
    async run(t) {
      const page = await t.open({ serve: 'https://quelp.test/quelp.html' });
      await page.evaluate(async () => {
        const file = await (await navigator.storage.getDirectory()).getFileHandle('chosen.bin', { create: true });
        window.showSaveFilePicker = async ({ suggestedName }) => ((window.suggested = suggestedName), file);
      });
      // A text quoted "> " line by line, as a mail reply quotes it.
      const quoted = readFileSync(join(EXAMPLES, 'quelp.txt'), 'latin1').replace(/^/gm, '> ');
      await page.setInputFiles('#decode-file', fixture('quoted.txt', Buffer.from(quoted, 'latin1')));
      await settled(page);
      await page.waitForSelector('#decode-repair:not([hidden])');
      await page.check('#decode-direct');
      await page.click('#decode-repair');
      await page.click('#decode-ask-save');
      await page.waitForFunction(() => document.body.dataset.state === 'decoded');
      assert.match(await page.evaluate(() => window.suggested), /^quelp\.bmp$/i);
    },
  },

  async goes_on_when_encode_is_pressed_twice(t) {
    const page = await t.open();
    await page.evaluate(noteWhatIsShown);
    await page.setInputFiles('#encode-file', zeroFile('long.bin'));
    await page.waitForFunction(() => document.getElementById('encode-name').value !== '');
    // A double click: the run it started goes on, neither cancelled nor
    // begun again.
    await page.evaluate(() => {
      const button = document.getElementById('encode-start');
      button.click();
      button.click();
    });
    await page.waitForSelector('#busy:not([hidden])', { timeout: 20000 });
    assert.ok(await page.isHidden('#encode-result'), 'no result, no word of a cancel');
    const said = await page.evaluate(() => window.shownTexts);
    assert.ok(!said.some((words) => words.startsWith('Cancelled')), JSON.stringify(said));
    await page.press('Escape');
    assert.equal(await settled(page), 'cancelled');
  },
};
