// The file just chosen: named as quelp names what it shows, and its run
// stopped by Escape at once.
import assert from 'node:assert/strict';
import { emptyLines, fixture, settled, text } from './helpers.mjs';

export default {
  async cancels_by_escape_at_once(t) {
    const page = await t.open();
    await page.setInputFiles('#decode-file', emptyLines(512 << 20));
    await page.press('Escape');
    assert.equal(await settled(page), 'cancelled');
    assert.equal(await page.textContent('#decode-message'), 'Cancelled.');
  },

  async shows_its_name_as_quelp_shows_names(t) {
    const page = await t.open();
    // A name whose U+202E would turn the line round.
    const name = 'invoice\u202Etxt.exe';
    await page.setInputFiles('#encode-file', fixture(name, Buffer.from('abc')));
    await page.waitForFunction(() => document.getElementById('encode-name').value !== '');
    assert.equal(await page.textContent('#encode-chosen'), 'invoice?txt.exe: 3 bytes');
    assert.equal(await page.inputValue('#encode-name'), 'invoice?txt.exe');
    await page.setInputFiles('#decode-file', fixture(name, text('a.bin\r\nB6TQ\r\n')));
    assert.equal(await settled(page), 'decoded');
    assert.equal(await page.textContent('#decode-chosen'), 'invoice?txt.exe: 13 bytes');
  },
};
