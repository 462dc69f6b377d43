// What the page shows of a result before it is saved: a preview of its
// kind, and a warning where the text doesn't look encoded.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import {
  EXAMPLES,
  QUELP_ENCODE,
  decodeInPage,
  fixture,
  sameAsQuelp,
  screenshot,
  settled,
  text,
  utf8,
} from './helpers.mjs';

export default {
  async previews_and_warns(t) {
    const page = await t.open();
    // Images made by the browser itself, and the example's BMP.
    const made = await page.evaluate(async () => {
      const canvas = new OffscreenCanvas(24, 16);
      const context = canvas.getContext('2d');
      context.fillStyle = '#c33';
      context.fillRect(0, 0, 24, 16);
      context.fillStyle = '#33c';
      context.fillRect(4, 4, 8, 8);
      const bytes = async (type) =>
        Array.from(new Uint8Array(await (await canvas.convertToBlob({ type })).arrayBuffer()));
      return { png: await bytes('image/png'), jpeg: await bytes('image/jpeg') };
    });
    const png = Buffer.from(made.png);
    // An icon holding a PNG: its header, one entry, the image.
    const icoHeader = Buffer.alloc(22);
    icoHeader.writeUInt16LE(1, 2);
    icoHeader.writeUInt16LE(1, 4);
    icoHeader.writeUInt8(24, 6);
    icoHeader.writeUInt8(16, 7);
    icoHeader.writeUInt16LE(1, 10);
    icoHeader.writeUInt16LE(32, 12);
    icoHeader.writeUInt32LE(png.length, 14);
    icoHeader.writeUInt32LE(22, 18);
    // A GIF of one pixel: the header, a screen, a colour table, an image.
    const gif = Buffer.from('474946383961010001008000000000ffffff2c00000000010001000002024401003b', 'hex');
    const noise = (seed, length) =>
      Buffer.from(Array.from({ length }, (_, i) => (i * 73 + seed * 29 + (i >> 3)) & 0xff));
    const cases = [
      ['a BMP image', 'pic.bmp', readFileSync(join(EXAMPLES, 'quelp.bmp')), 16],
      ['a GIF image', 'pic.gif', gif, 1],
      ['a PNG image', 'pic.png', png, 24],
      ['a JPEG image', 'pic.jpg', Buffer.from(made.jpeg), 24],
      ['an icon (ICO)', 'pic.ico', Buffer.concat([icoHeader, png]), 24],
      ['a DOS or Windows program (MZ)', 'prog.exe', Buffer.concat([Buffer.from('MZ'), noise(1, 400)])],
      ['a ZIP archive', 'files.zip', Buffer.concat([Buffer.from('PK\x03\x04', 'latin1'), noise(2, 300)])],
      ['an ARC archive', 'files.arc', Buffer.concat([Buffer.from([0x1a, 0x08]), noise(3, 300)])],
      ['an LZH archive', 'files.lzh', Buffer.concat([Buffer.from([0x30, 0x00]), Buffer.from('-lh5-'), noise(4, 300)])],
      ['an ARJ archive', 'files.arj', Buffer.concat([Buffer.from([0x60, 0xea]), noise(5, 300)])],
      ['unknown', 'data.bin', Buffer.concat([Buffer.from([0x01, 0x02]), noise(6, 300)])],
    ];
    for (const [kind, name, bytes, width] of cases) {
      const path = fixture(name, bytes);
      const encoded = spawnSync(QUELP_ENCODE, ['--', name], {
        cwd: path.slice(0, path.lastIndexOf('/')),
        encoding: 'buffer',
        timeout: 60000,
      });
      assert.equal(encoded.status, 0, kind);
      const result = await decodeInPage(page, fixture(`${name}.txt`, encoded.stdout));
      assert.equal(result.state, 'decoded', kind);
      assert.ok(await page.isHidden('#decode-warning'), `${kind}: encoded text gets no warning`);
      if (width) {
        await page.waitForSelector('#decode-image:not([hidden])').catch((error) => {
          throw new Error(`${kind}: no image shown: ${error.message}`);
        });
        assert.equal(await page.evaluate(() => document.getElementById('decode-image').naturalWidth), width, kind);
        assert.match(
          await page.textContent('#decode-kind'),
          new RegExp(`^It looks like ${kind.replace(/[()]/g, '\\$&')}, ${width} × \\d+:$`),
        );
      } else {
        const looks =
          kind === 'unknown' ? 'Its first bytes are of no kind of file this page knows.' : `It looks like ${kind}.`;
        assert.equal(await page.textContent('#decode-kind'), `${looks} Its first 256 bytes:`);
        const hex = await page.textContent('#decode-text');
        assert.equal(hex.split('\n').length, 16, `${kind}: 16 rows of 16`);
        assert.ok(
          hex.startsWith(
            `0000  ${Array.from(bytes.subarray(0, 16), (b) => b.toString(16).padStart(2, '0')).join(' ')}`,
          ),
          kind,
        );
      }
      if (kind === 'a PNG image') await screenshot(page, 'preview');
    }
    // Text: its first lines.
    const lines = Array.from({ length: 20 }, (_, i) => `Line ${i + 1} of the notes.`).join('\r\n');
    const notes = fixture('notes.txt', Buffer.from(lines));
    const encoded = spawnSync(QUELP_ENCODE, ['--', 'notes.txt'], {
      cwd: notes.slice(0, notes.lastIndexOf('/')),
      encoding: 'buffer',
      timeout: 60000,
    });
    await decodeInPage(page, fixture('notes.enc', encoded.stdout));
    assert.equal(await page.textContent('#decode-kind'), 'It looks like text. Its first lines:');
    assert.equal(await page.textContent('#decode-text'), lines.split('\r\n').slice(0, 12).join('\n'));
    await screenshot(page, 'preview-text');
    // Text that begins with a program's or a BMP's two letters is text.
    for (const start of ['MZ is the mark of a DOS program.', 'BMX bikes and their riders']) {
      const path = fixture('starts.txt', Buffer.from(`${start}\r\nThe second line.\r\n`));
      const made = spawnSync(QUELP_ENCODE, ['--', 'starts.txt'], {
        cwd: path.slice(0, path.lastIndexOf('/')),
        encoding: 'buffer',
        timeout: 60000,
      });
      await decodeInPage(page, fixture('starts.enc', made.stdout));
      assert.equal(await page.textContent('#decode-kind'), 'It looks like text. Its first lines:', start);
      assert.equal(await page.textContent('#decode-text'), `${start}\nThe second line.\n`, start);
    }

    // Text that doesn't look encoded: warned of, and decoded all the same.
    const odd = fixture(
      'odd.txt',
      text(`odd.bin\r\nB6TQ\r\nB6T!\r\nB6T\r\n${'0'.repeat(100)}\r\n~5oooo\r\n\r\n~\x7f00\r\n`),
    );
    const result = await decodeInPage(page, odd);
    assert.equal(result.state, 'decoded');
    assert.notEqual(result.warning, null);
    sameAsQuelp(result, odd, 'text that does not look encoded');
    // A program decoded as though it were text.
    const program = fixture('prog', Buffer.concat([Buffer.from('\x7fELF\x02\x01\x01\n', 'latin1'), noise(7, 3000)]));
    const programResult = await decodeInPage(page, program);
    assert.notEqual(programResult.warning, null);
    sameAsQuelp(programResult, program, 'a program');
    await screenshot(page, 'warned');
    // An empty file's text is its name line alone: no warning, nor with a
    // 0x1A after it, nor padded with 0x1A to a record of 128 bytes as DOS
    // tools did.
    for (const lf of [false, true]) {
      const path = fixture('empty.bin', Buffer.alloc(0));
      const made = spawnSync(QUELP_ENCODE, [...(lf ? ['--lf'] : []), '--', 'empty.bin'], {
        cwd: path.slice(0, path.lastIndexOf('/')),
        encoding: 'buffer',
        timeout: 60000,
      });
      for (const bytes of [
        made.stdout,
        Buffer.concat([made.stdout, Buffer.from([0x1a])]),
        Buffer.concat([made.stdout, Buffer.alloc(128 - made.stdout.length, 0x1a)]),
      ]) {
        const empty = await decodeInPage(page, fixture('empty.txt', bytes));
        assert.equal(empty.state, 'decoded');
        assert.equal(empty.warning, null, `${JSON.stringify(bytes.toString('latin1'))}: no warning`);
        assert.equal(await page.textContent('#decode-kind'), 'It is empty: the text stood for no bytes at all.');
      }
    }
    const line = fixture('line.txt', text('Just a line of words.'));
    sameAsQuelp(await decodeInPage(page, line), line, 'a line of words');
    // A first line of more than 99 characters: quelp decodes the rest of
    // it, and the decoded file is not empty.
    for (const [label, first] of [
      ['a long first line', `${'A first line of prose, longer than a name. '.repeat(4)}\r\nB6TQ\r\n`],
      [
        'a binary first line',
        Buffer.concat([Buffer.from('\x7fELF', 'latin1'), Buffer.alloc(150, 0xf4), Buffer.from([0x1a])]),
      ],
    ]) {
      const path = fixture('long-first', typeof first === 'string' ? text(first) : first);
      const decoded = await decodeInPage(page, path);
      sameAsQuelp(decoded, path, label);
      assert.ok(decoded.bytes.length > 0, label);
      assert.notEqual(decoded.warning, null, label);
    }
    // An image chosen to decode: its 0x1A byte ends the text at once.
    const image = fixture('wrong.png', png);
    const wrong = await decodeInPage(page, image);
    assert.notEqual(wrong.warning, null);
    assert.equal(await page.textContent('#decode-kind'), 'It is empty: the text stood for no bytes at all.');
    sameAsQuelp(wrong, image, 'an image chosen to decode');

    // Exact length or nothing, as quelp-encode --exact gives it.
    for (const [name, bytes] of [
      ['five.bin', Buffer.from('hello')],
      ['six.bin', Buffer.from('hello!')],
    ]) {
      const path = fixture(name, bytes);
      await page.setInputFiles('#encode-file', path);
      await page.check('#encode-exact');
      await page.click('#encode-start');
      const state = await settled(page);
      const native = spawnSync(QUELP_ENCODE, ['--exact', '--', name], {
        cwd: path.slice(0, path.lastIndexOf('/')),
        encoding: 'buffer',
        timeout: 60000,
      });
      assert.equal(state, native.status === 0 ? 'encoded' : 'error', name);
      assert.equal(await page.textContent('#encode-message'), utf8(native.stderr).trimEnd(), name);
      if (state === 'encoded') assert.ok((await page.download('#encode-save')).bytes.equals(native.stdout), name);
      else assert.ok(await page.isHidden('#encode-offer'), `${name}: no text offered`);
    }
  },
};
