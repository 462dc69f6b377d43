// Saving what a run made: one click on the button saves under the name
// shown; a declined picker leaves the page where it was; a run that fails
// leaves the file chosen as it was.
import assert from 'node:assert/strict';
import { readFileSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { join } from 'node:path';
import { EXAMPLES, PAGE_PATH, declineSavePicker, decodeInPage, fixture, settled, text, zeroRuns } from './helpers.mjs';

// The page served from the loopback, where it has a private file system of
// its own (a page from file:// has none): its address, and the server's end.
async function servePage() {
  const server = createServer((request, response) => {
    response.writeHead(200, { 'content-type': 'text/html' });
    response.end(readFileSync(PAGE_PATH));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { url: `http://127.0.0.1:${server.address().port}/quelp.html`, end: () => server.close() };
}

export default {
  async saves_with_one_click_after_the_name_is_typed(t) {
    const page = await t.open();
    await decodeInPage(page, join(EXAMPLES, 'quelp.txt'));
    await page.setInputFiles('#encode-file', fixture('one.bin', Buffer.from('one')));
    await page.click('#encode-start');
    assert.equal(await settled(page), 'encoded');
    for (const [label, field, button, typed, saved] of [
      ['Save the decoded file as', 'decode-name', '#decode-save', 'my:file?.bmp', 'my_file_.bmp'],
      ['Save the text as', 'encode-save-name', '#encode-save', 'my*text.txt', 'my_text.txt'],
    ]) {
      // The two fields are told apart by their names.
      assert.equal(await page.evaluate((id) => document.querySelector(`label[for=${id}]`).textContent, field), label);
      // Typed, then the button clicked once: that click saves, under the
      // name shown.
      await page.fill(`#${field}`, typed);
      const taken = await page.download(button);
      if (!t.lacks('savedName')) assert.equal(taken.name, saved);
      assert.equal(await page.inputValue(`#${field}`), saved);
    }
  },

  goes_back_where_the_picker_is_declined: {
    needs: ['savePicker'],
    async run(t) {
      const page = await t.open();
      await declineSavePicker(page);
      await page.check('#decode-direct');
      await page.setInputFiles('#decode-file', join(EXAMPLES, 'quelp.txt'));
      await page.click('#decode-ask-save');
      await page.waitForSelector('#decode-declined:not([hidden])');
      assert.equal(await page.evaluate(() => document.body.dataset.state), 'empty');
      assert.ok(await page.isVisible('#decode-ask-save'), 'the button is still there');
      assert.equal(await page.activeId(), 'decode-ask-save');
      assert.equal(await page.textContent('#decode-declined'), 'No file was chosen to save to: nothing was started.');
    },
  },

  leaves_the_chosen_file_as_it_was_when_the_run_fails: {
    needs: ['savePicker'],
    async run(t) {
      // A text that can't be read to its end, decoded straight to a file
      // of the page's own private file system, which the picker answers
      // with: the file keeps what it held.
      const served = await servePage();
      const page = await t.open({ url: served.url });
      await page.evaluate(async () => {
        const folder = await navigator.storage.getDirectory();
        const file = await folder.getFileHandle('chosen.bin', { create: true });
        const writable = await file.createWritable();
        await writable.write('what it held');
        await writable.close();
        window.showSaveFilePicker = async () => file;
      });
      // Mostly empty lines, slow to get through, and now and then a data
      // line: some output written, in a run that lasts.
      const stretch = `${'\r\n'.repeat(450)}${'B6TQ'.repeat(24)}\r\n`;
      const path = fixture(
        'changing.txt',
        Buffer.concat([text('out.bin\r\n'), Buffer.alloc(384 << 20, stretch, 'latin1')]),
      );
      await page.check('#decode-direct');
      await page.setInputFiles('#decode-file', path);
      await page.click('#decode-ask-save');
      await page.waitForSelector('#busy:not([hidden])', { timeout: 20000 });
      // Changed on the disk while it is read: the browser refuses the rest.
      writeFileSync(path, text('changed\r\n'));
      assert.equal(await settled(page, 120000), 'error');
      assert.match(await page.textContent('#decode-message'), /Cannot read input file CHANGING\.TXT/);
      const held = await page.evaluate(async () =>
        (await (await (await navigator.storage.getDirectory()).getFileHandle('chosen.bin')).getFile()).text(),
      );
      assert.equal(held, 'what it held');
      served.end();
    },
  },

  async offers_two_large_results_in_a_row(t) {
    // 1.5 GiB decoded twice in a fresh page: the first result is let go
    // when the second run starts, so the browser has room for the second.
    const big = zeroRuns(1.5 * 2 ** 30);
    const page = await t.open();
    for (const run of [1, 2]) {
      await page.setInputFiles('#decode-file', big.path);
      assert.equal(await settled(page, 240000), 'decoded', `run ${run}: ${await page.textContent('#decode-message')}`);
      assert.equal(await page.textContent('#decode-size'), `1.5 GiB (${big.decoded.toLocaleString('en')} bytes)`);
    }
    const saved = await page.download('#decode-save', { digest: true });
    assert.equal(saved.size, big.decoded);
  },
};
