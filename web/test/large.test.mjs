// Large results: downloads the browser could not keep, a large one kept
// whole, and what past 2 GiB becomes (stopped, or saved to a file).
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { EXAMPLES, QUELP_ENCODE, declineSavePicker, fixture, settled, text, utf8, zeroRuns } from './helpers.mjs';

// A name line, then lines of 49 "~~": 3,822 zero bytes from each, 2.25 GiB
// in all from 59 MiB of text.
function pastTwoGiB() {
  const lines = Math.ceil((2.25 * 2 ** 30) / 3822);
  const big = fixture(
    'big.txt',
    Buffer.concat([text('big.bin\r\n'), Buffer.alloc(lines * 100, `${'~~'.repeat(49)}\r\n`, 'latin1')]),
  );
  return { big, size: lines * 3822 };
}

// Run in the page before its own script: a browser without the save
// picker, as most are.
function withoutSavePicker() {
  delete window.showSaveFilePicker;
}

// Run in the page before its own script: the save picker answers with a
// file in the origin's private file system, which the real picker's files
// share their writer with.
function pickerInThePrivateFileSystem() {
  window.showSaveFilePicker = async ({ suggestedName }) => {
    window.pickerAsked = suggestedName;
    const folder = await navigator.storage.getDirectory();
    window.pickedFile = await folder.getFileHandle('chosen.bin', { create: true });
    return window.pickedFile;
  };
}

export default {
  async offers_no_download_it_could_not_keep(t) {
    // Runs of 300 MiB each, one after another in one page, more than the
    // browser holds in memory for Blobs: each run either offers a download
    // that can be read whole, or stops and says the browser could not hold
    // it; never a download the browser dropped.
    const big = zeroRuns(300 << 20);
    const page = await t.open();
    const ends = [];
    for (let run = 1; run <= 6; run += 1) {
      await page.evaluate(() => (window.quelpTest.lastBlob = null));
      await page.setInputFiles('#decode-file', big.path);
      const state = await settled(page, 120000);
      if (state === 'error') {
        assert.match(
          await page.textContent('#decode-message'),
          /^Stopped: this browser could not hold [\d.]+ [MG]iB \([\d,]+ bytes\) of the decoded file for a download: .*Nothing was saved\.$/,
          `run ${run}`,
        );
        assert.ok(await page.isHidden('#decode-offer'), `run ${run}: nothing offered`);
        await page.waitForSelector('body[data-ready=yes]');
        ends.push('stopped');
        continue;
      }
      assert.equal(state, 'decoded', `run ${run}`);
      const read = await page.evaluate(async () => {
        const blob = window.quelpTest.lastBlob;
        try {
          const last = new Uint8Array(await blob.slice(blob.size - 4096).arrayBuffer());
          return { size: blob.size, zeros: last.length === 4096 && last.every((byte) => byte === 0) };
        } catch (error) {
          return { size: blob.size, error: String(error) };
        }
      });
      assert.deepEqual(read, { size: big.decoded, zeros: true }, `run ${run}`);
      ends.push('decoded');
    }
    assert.equal(ends[0], 'decoded', 'the first run, in an empty room, is kept');
  },

  async keeps_a_large_download(t) {
    // 600 MiB decoded in a fresh page, faster than the browser takes Blob
    // parts in: the part it had no room for yet is made again, and the
    // download offered is whole.
    const big = zeroRuns(600 << 20);
    const page = await t.open();
    await page.setInputFiles('#decode-file', big.path);
    assert.equal(await settled(page, 120000), 'decoded', await page.textContent('#decode-message'));
    const read = await page.evaluate(async () => {
      const reader = window.quelpTest.lastBlob.stream().getReader();
      let size = 0;
      let zeros = true;
      try {
        for (let got = await reader.read(); !got.done; got = await reader.read()) {
          size += got.value.length;
          zeros &&= got.value.every((byte) => byte === 0);
        }
        return { size, zeros };
      } catch (error) {
        return { size, error: String(error) };
      }
    });
    assert.deepEqual(read, { size: big.decoded, zeros: true });
  },

  async stops_past_what_a_download_holds(t) {
    const { big } = pastTwoGiB();

    // Where the browser can't write to a file: stopped, plainly, with
    // nothing offered, as soon as the output passes what a download holds,
    // or, first, what the browser can hold, which depends on the machine.
    const plain = await t.open({ initScripts: t.lacks('savePicker') ? [] : [withoutSavePicker] });
    const before = await plain.evaluate(() => window.quelpModuleMemory());
    await plain.setInputFiles('#decode-file', big);
    assert.equal(await settled(plain, 240000), 'error');
    assert.match(
      await plain.textContent('#decode-message'),
      /^Stopped: (the decoded file is larger than 2,000 MiB \(2,097,152,000 bytes\), |this browser could not hold [\d.]+ [MG]iB \([\d,]+ bytes\) of the decoded file for a download: ).*Nothing was saved\.$/,
    );
    assert.match(await plain.textContent('#decode-explain'), /Chromium/);
    assert.ok(await plain.isHidden('#decode-offer'), 'no download is offered');
    assert.ok(await plain.isHidden('#decode-direct-again'));
    await plain.waitForSelector('body[data-ready=yes]');
    assert.equal(await plain.evaluate(() => window.quelpModuleMemory()), before);
  },

  saves_past_2_gib: {
    needs: ['savePicker', 'servedOrigin'],
    async run(t) {
      const { big, size } = pastTwoGiB();
      // Where it can: the same stop, then the run again, written straight to
      // the file chosen. The test's file is in the origin's private file
      // system, which the real picker's files share their writer with.
      // A profile on disk holds a download's Blobs up to the limit.
      const page = await t.open({
        initScripts: [pickerInThePrivateFileSystem],
        serve: 'https://quelp.test/quelp.html',
      });
      await page.setInputFiles('#decode-file', big);
      assert.equal(await settled(page, 240000), 'error');
      assert.match(
        await page.textContent('#decode-message'),
        /^Stopped: the decoded file is larger than 2,000 MiB \(2,097,152,000 bytes\), .*Nothing was saved\.$/,
      );
      assert.ok(await page.isVisible('#decode-direct-again'));
      await page.click('#decode-direct-again');
      assert.equal(await settled(page, 240000), 'decoded');
      assert.equal(await page.evaluate(() => window.pickerAsked), 'big.bin', 'the name line is the name suggested');
      assert.equal(
        await page.textContent('#decode-size'),
        `2.3 GiB (${size.toLocaleString('en')} bytes), saved to chosen.bin`,
      );
      assert.ok(await page.isHidden('#decode-saving'), 'nothing to download: it is saved');
      assert.equal(await page.textContent('#decode-message'), 'Converting BIG.TXT into BIG.BIN');
      // The file holds every byte, all of them zero.
      const written = await page.evaluate(async () => {
        const file = await window.pickedFile.getFile();
        let count = 0;
        let nonzero = 0;
        for (const reader = file.stream().getReader(); ;) {
          const { done, value } = await reader.read();
          if (done) break;
          count += value.length;
          if (value.some((byte) => byte !== 0)) nonzero += 1;
        }
        return { size: file.size, count, nonzero };
      });
      assert.deepEqual(written, { size, count: size, nonzero: 0 });

      // Asked for before the run: the example, straight to a file, byte for
      // byte, its image previewed from the file.
      await page.check('#decode-direct');
      await page.setInputFiles('#decode-file', join(EXAMPLES, 'quelp.txt'));
      await page.click('#decode-ask-save');
      assert.equal(await settled(page), 'decoded');
      assert.equal(await page.evaluate(() => window.pickerAsked), 'quelp.bmp');
      const bytes = await page.evaluate(async () =>
        Array.from(new Uint8Array(await (await window.pickedFile.getFile()).arrayBuffer())),
      );
      assert.ok(Buffer.from(bytes).equals(readFileSync(join(EXAMPLES, 'quelp.bmp'))));
      await page.waitForSelector('#decode-image:not([hidden])');
      // Cancelled: the chosen file gets nothing of the run.
      await page.setInputFiles('#decode-file', big);
      await page.click('#decode-ask-save');
      await page.waitForSelector('#busy:not([hidden])', { timeout: 20000 });
      await page.click('#busy-cancel');
      assert.equal(await settled(page), 'cancelled');
      assert.equal(await page.textContent('#decode-message'), 'Cancelled. Nothing was written to chosen.bin.');
      await page.waitForSelector('body[data-ready=yes]');
      await page.uncheck('#decode-direct');
      // The encoder's text, written to a file the same way (as the offer
      // after a text too big for a download does), is quelp-encode's.
      const payload = fixture(
        'payload.bin',
        Buffer.concat([readFileSync(join(EXAMPLES, 'quelp.bmp')), Buffer.from('!')]),
      );
      await page.setInputFiles('#encode-file', payload);
      await page.click('#encode-start');
      assert.equal(await settled(page), 'encoded');
      // The button the page shows after a text too big for a download, which
      // runs the same again, written to a file.
      await page.evaluate(() => document.getElementById('encode-direct-again').click());
      assert.equal(await settled(page), 'encoded');
      assert.equal(await page.evaluate(() => window.pickerAsked), 'payload.bin.txt');
      const encodedBytes = await page.evaluate(async () =>
        Array.from(new Uint8Array(await (await window.pickedFile.getFile()).arrayBuffer())),
      );
      const native = spawnSync(QUELP_ENCODE, ['--', 'payload.bin'], {
        cwd: payload.slice(0, payload.lastIndexOf('/')),
        encoding: 'buffer',
        timeout: 60000,
      });
      assert.ok(Buffer.from(encodedBytes).equals(native.stdout), "the text written to the file is quelp-encode's");
      assert.equal(await page.textContent('#encode-message'), utf8(native.stderr).trimEnd());
      // Declined: nothing runs, nothing changes.
      await declineSavePicker(page);
      await page.check('#decode-direct');
      await page.setInputFiles('#decode-file', join(EXAMPLES, 'quelp.txt'));
      await page.click('#decode-ask-save');
      assert.ok(await page.isHidden('#decode-result'));
    },
  },
};
