// Encoding in the page, as quelp-encode encodes: its texts and messages,
// a read that fails, and choices changed while a text is made.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import {
  EXAMPLES,
  QUELP_ENCODE,
  decodeNatively,
  fixture,
  noZeros,
  pseudoRandom,
  screenshot,
  settled,
  utf8,
  zeroFile,
} from './helpers.mjs';

export default {
  encodes_like_quelp_encode: {
    words: true,
    async run(t) {
      const page = await t.open();
      // The widths offered are the ones quelp-encode takes, which its module
      // tells the page.
      assert.equal(await page.textContent('label[for=encode-width]'), 'Line width (4 to 98)');
      assert.deepEqual(
        await page.evaluate(() => [
          document.getElementById('encode-width').min,
          document.getElementById('encode-width').max,
        ]),
        ['4', '98'],
      );
      const payloads = [
        ['the example', 'quelp.bmp', readFileSync(join(EXAMPLES, 'quelp.bmp')), { width: 76, lf: false }],
        ['LF and the narrowest lines', 'narrow.bin', readFileSync(join(EXAMPLES, 'quelp.bmp')), { width: 4, lf: true }],
        ['the widest lines', 'wide.bin', Buffer.alloc(5000, 7), { width: 98, lf: false }],
        [
          'zero runs',
          'zeros.bin',
          Buffer.concat([Buffer.alloc(200), Buffer.from([1, 2]), Buffer.alloc(65), Buffer.from([3])]),
          { width: 60, lf: false },
        ],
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
        const saved = await page.download('#encode-save');
        const pageText = saved.bytes;

        const folder = path.slice(0, path.lastIndexOf('/'));
        const args = [
          `--name=${options.nameLine ?? name}`,
          `--width=${options.width}`,
          ...(options.lf ? ['--lf'] : []),
          '--',
          name,
        ];
        const native = spawnSync(QUELP_ENCODE, args, {
          cwd: folder,
          encoding: 'buffer',
          timeout: 60000,
          maxBuffer: 1 << 30,
        });
        assert.equal(native.status, 0, label);
        assert.ok(pageText.equals(native.stdout), `${label}: the same text as quelp-encode`);
        assert.equal(message, utf8(native.stderr).trimEnd(), `${label}: the same messages as quelp-encode`);
        const shownNote = await page.textContent('#encode-name-note');
        const nativeWarning =
          utf8(native.stderr)
            .split('\n')
            .find((line) => line.includes('warning')) ?? '';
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

      // A name line quelp-encode refuses: its message, and the page's
      // sentence on what to change.
      const path = fixture('named.bin', Buffer.from('abc'));
      await page.setInputFiles('#encode-file', path);
      await page.fill('#encode-name', 'a/b');
      await page.click('#encode-start');
      assert.equal(await settled(page), 'error');
      const native = spawnSync(QUELP_ENCODE, ['--name=a/b', '--', 'named.bin'], {
        cwd: path.slice(0, path.lastIndexOf('/')),
        encoding: 'buffer',
        timeout: 60000,
      });
      assert.equal(native.status, 1);
      assert.equal(await page.textContent('#encode-message'), utf8(native.stderr).trimEnd());
      assert.match(await page.textContent('#encode-explain'), /^Change the name line/);
    },
  },

  reports_a_read_error: {
    needs: ['staleFileRefused'],
    async run(t) {
      // The file changed on the disk after it was chosen: the browser refuses
      // to read it, and the page says so as quelp-encode does, with nothing
      // offered; 5 MiB, so that the first chunk is read and the next refused.
      const page = await t.open();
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
  },

  async offers_no_text_made_with_changed_choices(t) {
    const page = await t.open();
    const large = zeroFile('large.bin');
    for (const [field, value] of [
      ['#encode-name', 'other.bin'],
      ['#encode-width', '20'],
    ]) {
      await page.setInputFiles('#encode-file', large);
      await page.click('#encode-start');
      await page.waitForSelector('#busy:not([hidden])', { timeout: 20000 });
      // Changed while the text is made: that text is not offered.
      await page.fill(field, value);
      assert.equal(await settled(page), 'cancelled', field);
      assert.ok(await page.isHidden('#encode-offer'), field);
      assert.match(await page.textContent('#encode-message'), /^Cancelled: the choices changed/);
      // Encode again: the text has the new choice.
      await page.setInputFiles('#encode-file', fixture('small.bin', Buffer.from('abc')));
      await page.fill(field, value);
      await page.click('#encode-start');
      assert.equal(await settled(page), 'encoded');
      const saved = (await page.download('#encode-save')).bytes.toString('latin1');
      assert.equal(saved.split('\r\n')[0], field === '#encode-name' ? 'other.bin' : 'small.bin', field);
      await page.fill('#encode-width', '76');
    }
  },
};
