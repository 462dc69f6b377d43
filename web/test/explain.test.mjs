// The sentence beside quelp-encode's words: what the zero bytes added
// mean, what to change in a name line it refuses; and every word it said.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { QUELP_ENCODE, fixture, settled, utf8 } from './helpers.mjs';

// Encodes `bytes` as `name` in the page, under `nameLine` where given:
// what the page shows, and what quelp-encode says of the same file.
async function encodeInPage(page, name, bytes, nameLine) {
  const path = fixture(name, bytes);
  await page.setInputFiles('#encode-file', path);
  await page.waitForFunction(() => document.getElementById('encode-name').value !== '');
  if (nameLine !== undefined) await page.fill('#encode-name', nameLine);
  await page.click('#encode-start');
  const state = await settled(page);
  const native = spawnSync(QUELP_ENCODE, [`--name=${nameLine ?? name}`, '--', name], {
    cwd: path.slice(0, path.lastIndexOf('/')),
    encoding: 'buffer',
    timeout: 60000,
  });
  return {
    state,
    message: await page.textContent('#encode-message'),
    explained: (await page.isVisible('#encode-explain')) ? await page.textContent('#encode-explain') : null,
    native: { status: native.status, said: utf8(native.stderr).trimEnd() },
  };
}

export default {
  async explains_the_zero_bytes_added(t) {
    const page = await t.open();
    for (const [bytes, explained] of [
      ['AB', /^The decoded file will be this file with those zero bytes at its end/],
      ['hello', /^The decoded file will be this file with those zero bytes at its end/],
      ['abc', /^The text decodes back to exactly this file\.$/],
    ]) {
      const result = await encodeInPage(page, 'ab.bin', Buffer.from(bytes));
      assert.equal(result.state, 'encoded', bytes);
      assert.equal(result.message, result.native.said, bytes);
      assert.match(result.explained ?? '', explained, bytes);
    }
  },

  async keeps_every_warning(t) {
    const page = await t.open();
    // Two warnings of one name line, both kept as quelp-encode says them.
    const result = await encodeInPage(page, 'two.bin', Buffer.from('abc'), 'a b.');
    assert.equal(result.state, 'encoded');
    assert.equal(result.native.said.split('\n').length, 2);
    assert.equal(result.message, result.native.said);
    assert.equal(await page.textContent('#encode-name-note'), result.native.said);
  },

  async explains_a_refused_name_line(t) {
    const page = await t.open();
    const result = await encodeInPage(page, 'named.bin', Buffer.from('abc'), 'a/b');
    assert.equal(result.state, 'error');
    assert.equal(result.native.status, 1);
    assert.equal(result.message, result.native.said);
    assert.match(result.explained ?? '', /^Change the name line/);
  },
};
