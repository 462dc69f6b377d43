// The page on a phone: nothing wider than the screen, every control big
// enough for a finger.
import assert from 'node:assert/strict';
import { fixture, screenshot, settled, text } from './helpers.mjs';

export default {
  async fits_a_phone(t) {
    for (const width of [390, 320]) {
      const page = await t.open({ width, height: 800 });
      // A long run of a file with a long name, and its result.
      const name = `${'a-very-long-name-without-any-break'.repeat(4)}.txt`;
      const long = fixture(name, Buffer.concat([text('long.bin\r\n'), Buffer.alloc(256 << 20, '\r\n', 'latin1')]));
      await page.setInputFiles('#decode-file', long);
      await page.waitForSelector('#busy:not([hidden])', { timeout: 20000 });
      const fits = () => document.documentElement.scrollWidth <= window.innerWidth;
      assert.ok(await page.evaluate(fits), `${width} px: no sideways scroll while it runs`);
      assert.equal(await settled(page, 120000), 'decoded');
      assert.ok(await page.evaluate(fits), `${width} px: nor with its result`);
      // The picker names the file taken.
      assert.equal(await page.textContent('#decode-picked'), name);
      assert.match(
        await page.evaluate(() => document.querySelector('label[for=decode-file]').textContent),
        new RegExp(name),
      );
      await page.setInputFiles('#encode-file', fixture('x.bin', Buffer.from('x')));
      await page.click('#encode-start');
      assert.equal(await settled(page), 'encoded');
      assert.ok(await page.evaluate(fits), `${width} px: and with a text made`);
      // Every control there is, at least 24 by 24 (WCAG 2.5.8).
      const small = await page.evaluate(() =>
        [...document.querySelectorAll('input, button, select, textarea, a[href]')]
          .filter((control) => control.getClientRects().length > 0)
          .map((control) => [control.id, control.getBoundingClientRect()])
          .filter(([, box]) => box.width < 24 || box.height < 24)
          .map(([id, box]) => `${id}: ${box.width} × ${box.height}`),
      );
      assert.deepEqual(small, [], `${width} px`);
      await screenshot(page, `phone-${width}`);
      await page.close();
    }
  },
};
