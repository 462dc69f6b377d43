// The preview of a decoded file: each kind told and shown as it is.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { QUELP_ENCODE, decodeInPage, fixture } from './helpers.mjs';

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
};
