// The preview of a decoded file: each kind told and shown as it is.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { QUELP_ENCODE, decodeInPage, fixture, sameAsQuelp, text } from './helpers.mjs';

// quelp-encode's text of `bytes`, decoded in the page: its bytes checked.
async function decodeOf(page, name, bytes) {
  const path = fixture(name, bytes);
  const made = spawnSync(QUELP_ENCODE, ['--', name], {
    cwd: path.slice(0, path.lastIndexOf('/')),
    encoding: 'buffer',
    timeout: 60000,
  });
  assert.equal(made.status, 0, name);
  const result = await decodeInPage(page, fixture(`${name}.txt`, made.stdout));
  assert.equal(result.state, 'decoded', name);
  assert.ok(result.bytes.subarray(0, bytes.length).equals(bytes), name);
  return result;
}

// A box of code page 437's lines, two lines of text.
const BOX = Buffer.from([0xc9, 0xcd, 0xcd, 0xbb, 0x0d, 0x0a, 0xba, 0x41, 0x42, 0xba, 0x0d, 0x0a]);

export default {
  async shows_an_image_in_proportion(t) {
    const page = await t.open();
    // An image taller than the preview: drawn smaller, in proportion.
    const png = await page.evaluate(async () => {
      const canvas = new OffscreenCanvas(1024, 768);
      const context = canvas.getContext('2d');
      context.fillStyle = '#3a6';
      context.fillRect(0, 0, 1024, 768);
      return Array.from(new Uint8Array(await (await canvas.convertToBlob({ type: 'image/png' })).arrayBuffer()));
    });
    await decodeOf(page, 'wide.png', Buffer.from(png));
    await page.waitForSelector('#decode-image:not([hidden])');
    const drawn = await page.evaluate(() => document.getElementById('decode-image').getBoundingClientRect().toJSON());
    assert.ok(drawn.height <= 256 && drawn.height > 100, JSON.stringify(drawn));
    assert.ok(Math.abs(drawn.width / drawn.height - 4 / 3) < 0.01, `drawn at ${drawn.width} × ${drawn.height}`);
    assert.equal(await page.textContent('#decode-kind'), 'It looks like a PNG image, 1024 × 768:');
  },

  async shows_each_kind_of_text_as_text(t) {
    const page = await t.open();
    // A UTF-8 text past the preview's 4 KiB, cut there inside a character.
    const french = Buffer.from(`x${'é'.repeat(3000)}`, 'utf8');
    assert.equal(french[4096] & 0xc0, 0x80, 'byte 4,096 is inside a character');
    await decodeOf(page, 'french.txt', french);
    assert.equal(await page.textContent('#decode-kind'), 'It looks like text. Its first lines:');
    assert.match(await page.textContent('#decode-text'), /^xé{2047}$/);
    // DOS text of code page 437: its box drawing shown as such.
    await decodeOf(page, 'box.txt', BOX);
    assert.equal(await page.textContent('#decode-kind'), 'It looks like DOS text (code page 437). Its first lines:');
    assert.equal(await page.textContent('#decode-text'), '╔══╗\n║AB║\n');
    // ANSI art: named, its colour codes left out of what is shown.
    const ansi = Buffer.concat([Buffer.from('\x1b[1;33m', 'latin1'), BOX, Buffer.from('\x1b[0m', 'latin1')]);
    await decodeOf(page, 'art.ans', ansi);
    assert.equal(
      await page.textContent('#decode-kind'),
      'It looks like ANSI art (DOS text with colour codes). Its first lines:',
    );
    assert.equal(await page.textContent('#decode-text'), '╔══╗\n║AB║\n');
    // An SVG: an image, shown as its text, never run.
    const svg = Buffer.from(
      '<?xml version="1.0"?>\n<svg xmlns="http://www.w3.org/2000/svg"><script>window.ran = 1</script></svg>\n',
    );
    await decodeOf(page, 'picture.svg', svg);
    assert.equal(
      await page.textContent('#decode-kind'),
      'It looks like an SVG image (shown as its text). Its first lines:',
    );
    assert.ok(await page.isHidden('#decode-image'));
    assert.match(await page.textContent('#decode-text'), /^<\?xml version="1\.0"\?>\n<svg /);
    assert.equal(await page.evaluate(() => window.ran ?? null), null);
  },

  async states_sizes_in_kib_from_1024_bytes(t) {
    const page = await t.open();
    // The last zero bytes even out the length, so that the text decodes to
    // exactly these.
    for (const [size, shown] of [
      [1023, '1,023 bytes'],
      [1024, '1.0 KiB (1,024 bytes)'],
    ]) {
      await decodeOf(page, `size${size}.bin`, Buffer.concat([Buffer.alloc(size - 4, 'q'), Buffer.alloc(4)]));
      assert.equal(await page.textContent('#decode-size'), shown);
    }
  },

  async warns_only_of_what_the_whole_text_holds(t) {
    const page = await t.open();
    // An empty file's text padded with 0x1A to a record of 128 bytes, as DOS
    // tools did: well-formed, and empty.
    const padded = fixture('padded.txt', Buffer.concat([text('empty.bin\r\n'), Buffer.alloc(117, 0x1a)]));
    const empty = await decodeInPage(page, padded);
    assert.equal(empty.state, 'decoded');
    assert.equal(empty.warning, null);
    assert.equal(await page.textContent('#decode-kind'), 'It is empty: the text stood for no bytes at all.');
    sameAsQuelp(empty, padded, 'an empty text padded with 0x1A');
    // More than 4 MiB of empty lines before its data: what quelp says of
    // the whole text, never that it has no data.
    const late = fixture(
      'late.txt',
      Buffer.concat([text('late.bin\r\n'), Buffer.alloc(5 << 20, '\r\n', 'latin1'), text('B6TQ\r\n'.repeat(1000))]),
    );
    const decoded = await decodeInPage(page, late);
    assert.equal(decoded.state, 'decoded');
    assert.equal(decoded.bytes.length, 3000);
    sameAsQuelp(decoded, late, 'data after 5 MiB of empty lines');
    assert.doesNotMatch(decoded.warning ?? '', /no data|empty/);
    // Data lines of 98 characters, the widest quelp-encode writes: well-formed;
    // one of 99 is not.
    // Runs of zero bytes among the others make lines of two-character tokens
    // too, so that some lines have 98 characters, not only 96.
    const payload = Buffer.from(Array.from({ length: 3000 }, (_, i) => (i % 50 < 10 ? 0 : (i * 7 + 1) % 256 || 1)));
    const made = spawnSync(QUELP_ENCODE, ['--width=98', '--', 'wide.bin'], {
      cwd: fixture('wide.bin', payload).replace(/\/wide\.bin$/, ''),
      encoding: 'buffer',
      timeout: 60000,
    });
    const lines = made.stdout.toString('latin1').split('\r\n');
    const at = lines.findIndex((line) => line.length === 98);
    assert.ok(at > 0, 'a data line of 98 characters');
    const widest = fixture('widest.txt', made.stdout);
    const wellFormed = await decodeInPage(page, widest);
    assert.equal(wellFormed.warning, null, 'lines of 98 characters');
    assert.ok(wellFormed.bytes.equals(payload));
    // A line of 99: the next line's first character joined to it.
    const longer = [
      ...lines.slice(0, at),
      lines[at] + lines[at + 1][0],
      lines[at + 1].slice(1),
      ...lines.slice(at + 2),
    ];
    const joined = fixture('joined.txt', text(longer.join('\r\n')));
    const tooLong = await decodeInPage(page, joined);
    sameAsQuelp(tooLong, joined, 'a line of 99 characters');
    assert.match(tooLong.warning ?? '', /longer than 98 characters/);
  },
};
