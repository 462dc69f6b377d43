// The page for everyone: names as a browser saves them, the keyboard and
// a screen reader, and text that reads well in both colour schemes.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { EXAMPLES, decodeInPage, emptyLines, fixture, listen, screenshot, settled, text } from './helpers.mjs';

// Run in the page: every element showing text, or holding text to edit,
// whose contrast with what lies behind it is under 4.5:1 (WCAG AA), each
// as its text, its ratio and its colours.
function contrastFailures() {
  const parse = (colour) => {
    const [r, g, b, a = 1] = colour.match(/[\d.]+/g).map(Number);
    return { r, g, b, a };
  };
  const over = (top, bottom) => ({
    r: top.r * top.a + bottom.r * (1 - top.a),
    g: top.g * top.a + bottom.g * (1 - top.a),
    b: top.b * top.a + bottom.b * (1 - top.a),
    a: 1,
  });
  const behind = (element) => {
    const layers = [];
    for (let at = element; at; at = at.parentElement) {
      const colour = parse(getComputedStyle(at).backgroundColor);
      if (colour.a > 0) layers.push(colour);
      if (colour.a === 1) break;
    }
    // Below every layer, the canvas: the page's root sets it.
    return layers.reverse().reduce((bottom, top) => over(top, bottom), { r: 255, g: 255, b: 255, a: 1 });
  };
  const luminance = ({ r, g, b }) => {
    const channel = (value) => {
      const c = value / 255;
      return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
    };
    return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
  };
  const failures = [];
  for (const element of document.body.querySelectorAll('*')) {
    const ownText = [...element.childNodes].some(
      (node) => node.nodeType === Node.TEXT_NODE && node.textContent.trim() !== '',
    );
    const editable = element.matches('input[type=text], input[type=number]') && element.value !== '';
    if (!ownText && !editable) continue;
    if (element.closest('[hidden], script, style, .spoken') || element.getClientRects().length === 0) continue;
    const style = getComputedStyle(element);
    let opacity = 1;
    for (let at = element; at; at = at.parentElement) opacity *= Number(getComputedStyle(at).opacity);
    const back = behind(element);
    const fore = over({ ...parse(style.color), a: parse(style.color).a * opacity }, back);
    const [light, dark] = [luminance(fore), luminance(back)].sort((x, y) => y - x);
    const ratio = (light + 0.05) / (dark + 0.05);
    if (ratio < 4.5)
      failures.push(
        `${(element.value || element.textContent).trim().slice(0, 40)}: ${ratio.toFixed(2)} (${style.color} on ${JSON.stringify(back)})`,
      );
  }
  return failures;
}

export default {
  async names_as_chromium_saves(t) {
    // Name lines that Chromium saves under another name, and some it keeps.
    const names = [
      'evil?txt.exe',
      '  two words .bin ',
      'a?b<c>:d"e|f*g~h.bin',
      '~tilde~',
      '.hidden',
      'x.bin.',
      ' . ',
      'tab\there.bin',
      'café.bin',
      'zero\u200bwidth.bin',
      'plain.bin',
      'a..b',
      'x~y.bin',
      // Firefox drops the blanks after the last dot, and makes blanks in a
      // row one: the name shown must be the one it saves.
      'a name. A first line',
      'two  blanks.bin',
    ];
    const keptButInFirefox = ['a name. A first line', 'two  blanks.bin'];
    for (const name of names) {
      const page = await t.open();
      const path = fixture('named.txt', Buffer.concat([Buffer.from(`${name}\r\n`, 'utf8'), text('B6TQ\r\n')]));
      const result = await decodeInPage(page, path);
      assert.equal(result.state, 'decoded', name);
      assert.equal(result.name, result.savedName, `${JSON.stringify(name)}: the name shown is the name saved`);
      const note = await page.textContent('#decode-name-note');
      const kept =
        name === 'plain.bin' ||
        name === 'a..b' ||
        name === 'x~y.bin' ||
        name === 'café.bin' ||
        (t.engine !== 'firefox' && keptButInFirefox.includes(name));
      assert.equal(note === '', kept, `${JSON.stringify(name)}: a note where the name changed`);
      // A name typed in is saved as shown, once it is left.
      await page.fill('#decode-name', 'my:file?.bin');
      await page.focus('#decode-name');
      await page.press('Tab');
      assert.equal(await page.inputValue('#decode-name'), 'my_file_.bin');
      const typed = await page.download('#decode-save');
      assert.equal(typed.name, 'my_file_.bin');
      await page.close();
    }
    // An empty name, or one of dots, is refused: no download.
    const page = await t.open();
    await decodeInPage(page, join(EXAMPLES, 'quelp.txt'));
    // The download links the page clicks, as the driver's probe notes them.
    const before = await page.evaluate(() => window.quelpTest.downloads.length);
    for (const refused of ['', '...']) {
      await page.fill('#decode-name', refused);
      await page.click('#decode-save');
      assert.equal(await page.textContent('#decode-name-note'), 'Type a name to save the file under.');
      assert.equal(await page.activeId(), 'decode-name');
    }
    // A download that was made would have been seen by the time a new one is.
    await page.fill('#decode-name', 'after.bmp');
    assert.equal((await page.download('#decode-save')).name, 'after.bmp');
    assert.equal(
      await page.evaluate(() => window.quelpTest.downloads.length),
      before + 1,
      'only the named file was downloaded',
    );

    // The text is offered under a name of its own, never the input's.
    for (const [input, offered] of [
      ['hello.bin', 'hello.bin.txt'],
      ['notes.txt', 'notes.txt.txt'],
      ['NOTES.ENC', 'NOTES.ENC.txt'],
    ]) {
      await page.setInputFiles('#encode-file', fixture(input, Buffer.from('hello')));
      await page.click('#encode-start');
      assert.equal(await settled(page), 'encoded');
      assert.equal(await page.inputValue('#encode-save-name'), offered);
      assert.equal((await page.download('#encode-save')).name, offered);
    }
    assert.match(await page.textContent('#encode-why-name'), /can't replace/);
  },

  async works_by_keyboard_and_screen_reader(t) {
    const page = await t.open();
    // Each result is spoken once, from a region that is always there.
    await listen(page);
    assert.equal(await page.getAttribute('#announce', 'role'), 'status');
    await decodeInPage(page, join(EXAMPLES, 'quelp.txt'));
    await page.waitForFunction(() => window.spoken.length > 0);
    assert.deepEqual(await page.evaluate(() => window.spoken), [
      'Converting QUELP.TXT into QUELP.BMP Decoded: 822 bytes',
    ]);
    // The chosen file's line describes its picker.
    const described = await page.evaluate(() =>
      document
        .getElementById('decode-file')
        .getAttribute('aria-describedby')
        .split(' ')
        .map((id) => document.getElementById(id).textContent)
        .join(' '),
    );
    assert.match(described, /^quelp\.txt: 327 bytes /);
    // Space and Enter on the download button, and Enter in the name, save.
    for (const [where, key] of [
      ['#decode-save', 'Space'],
      ['#decode-save', 'Enter'],
      ['#decode-name', 'Enter'],
    ]) {
      await page.focus(where);
      const taken = await page.downloadByKey(key);
      assert.equal(taken.name, 'quelp.bmp', `${key} on ${where}`);
    }
    // Space on a check box, and the encode button by Enter.
    await page.setInputFiles('#encode-file', fixture('keys.bin', Buffer.from('abc')));
    await page.focus('#encode-exact');
    await page.press('Space');
    assert.ok(await page.isChecked('#encode-exact'));
    await page.focus('#encode-start');
    await page.press('Enter');
    assert.equal(await settled(page), 'encoded');
    await page.focus('#encode-save');
    assert.equal((await page.downloadByKey('Space')).name, 'keys.bin.txt');
    // Editing the name line takes the old result away.
    await page.focus('#encode-name');
    await page.type('X');
    assert.ok(await page.isHidden('#encode-result'), 'the result made with the old name line is gone');

    // A long run: a progress bar with its value, and a few spoken steps.
    const long = emptyLines(640 << 20);
    await page.evaluate(() => {
      window.spoken = [];
    });
    await page.setInputFiles('#decode-file', long);
    // The bar, shown, named by its label.
    await page.waitForFunction(
      () => {
        const bar = document.getElementById('busy-progress');
        const label = document.getElementById(bar.getAttribute('aria-labelledby'));
        return window.quelpTest.visible(bar) && label.textContent === 'Decoding long.txt';
      },
      null,
      { timeout: 20000 },
    );
    await page.waitForFunction(() => Number(document.getElementById('busy-progress').value) > 0);
    assert.ok(
      await page.evaluate(() => !document.getElementById('busy').closest('[aria-live]')),
      'the changing numbers are not read out',
    );
    assert.equal(await settled(page, 120000), 'decoded');
    // The result is spoken a moment after the run ends (see announce()).
    await page.waitForFunction(() => /^Converting /.test(window.spoken.at(-1) ?? ''), null, { timeout: 5000 });
    const steps = await page.evaluate(() => window.spoken);
    // Its start is spoken as it shows, then a few steps.
    assert.equal(steps[0], 'Decoding long.txt: begun. Cancel stops it.');
    assert.ok(steps.length <= 5, `a few spoken steps: ${JSON.stringify(steps)}`);
    assert.equal(steps.at(-1), 'Converting LONG.TXT into LONG.BIN Decoded: 0 bytes');
    assert.ok(
      steps.slice(1, -1).every((step) => /^Decoding long\.txt: (25|50|75)%$/.test(step)),
      JSON.stringify(steps),
    );

    // Several files dropped: the first is taken, and the page says so.
    const three = ['one.txt', 'two.txt', 'three.txt'].map((name) => ({ name, bytes: text(`${name}.bin\r\nB6TQ\r\n`) }));
    await page.drop('#decode', three);
    assert.equal(await settled(page), 'decoded');
    assert.equal(await page.textContent('#decode-message'), 'Converting ONE.TXT into ONE.TXT.BIN');
    assert.match(
      await page.textContent('#decode-chosen'),
      /^one\.txt: 19 bytes \(the first of the 3 files dropped: the other 2 were left, as the page takes one file at a time/,
    );
    await page.drop('#encode', three);
    // The name comes once the module has shown it.
    await page.waitForFunction(() => document.getElementById('encode-chosen').textContent.startsWith('one.txt: '));
    assert.match(await page.textContent('#encode-chosen'), /^one\.txt: 19 bytes \(the first of the 3 files dropped/);
  },

  reads_well_in_both_schemes: {
    needs: ['colorScheme'],
    async run(t) {
      for (const colorScheme of ['light', 'dark']) {
        const page = await t.open();
        await page.emulateColorScheme(colorScheme);
        // Every kind of text on screen at once: a result, an error, a
        // warning, notes, hints, a disabled button.
        await decodeInPage(page, fixture('odd.txt', text('odd?.bin\r\nB6T!\r\n')));
        await page.setInputFiles('#encode-file', fixture('a-long-name.data', Buffer.from('abcd')));
        await page.click('#encode-start');
        await settled(page);
        await page.waitForFunction(() => document.getElementById('encode-name-note').textContent !== '');
        const failing = await page.evaluate(contrastFailures);
        assert.deepEqual(failing, [], `${colorScheme}: every text has 4.5:1`);
        await page.fill('#encode-width', '2');
        await page.click('#encode-start');
        await page.evaluate(() => {
          document.getElementById('encode-start').disabled = true;
        });
        assert.deepEqual(
          await page.evaluate(contrastFailures),
          [],
          `${colorScheme}: the error and a disabled button too`,
        );
        await screenshot(page, `contrast-${colorScheme}`);
        await page.close();
      }
    },
  },
};
