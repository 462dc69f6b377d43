// Decoding in the page, as quelp decodes: the example, the decoder's
// cases, the errors quelp reports, and the repair of a damaged text.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { readFileSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import {
  EXAMPLES,
  QUELP_ENCODE,
  decodeInPage,
  decodeNatively,
  fixture,
  largeText,
  pseudoRandom,
  said,
  sameAsQuelp,
  screenshot,
  settled,
  takeDecoded,
  text,
  utf8,
} from './helpers.mjs';

// Encoded files, each showing one of the decoder's cases, with a name line
// each of its own.
const DECODING_CASES = [
  ['odd groups', 'odd.bin\r\nB6TQ0000oooo0/00p0000p00 !"#\r\n'],
  ['zero runs', 'runs.bin\r\n~5B6TQ~0~/~~oooo~\r\n~o~o\r\n'],
  ['CR anywhere', 'cr.bin\r\nB6\rTQ\r\r\r\n00\r00\r\n\r'],
  ['LF line ends', 'lf.bin\nB6TQ\noooo\n'],
  ['0x1A ends the input', 'eof.bin\r\nB6TQ\r\n\x1aoooooooo\r\n'],
  ['0x1A inside a line', 'eofline.bin\r\nB6TQoo\x1aoo\r\n'],
  ['a line of 99 characters', `long99.bin\r\n${'B6TQ'.repeat(24)}abc\r\n`],
  ['a line of 250 characters', `long250.bin\r\n${'0o0o'.repeat(62)}ab\r\n`],
  ['a last line without its LF', 'nolf.bin\r\nB6TQABC'],
  ['a zero byte inside a line', 'zero.bin\r\nB6\x00TQQQ\r\nB6TQ\r\n'],
  ['a name line with folders', 'dos\\dir/sub\\name.bin\r\nB6TQ\r\n'],
  ['a name line with control bytes', 'a\x01b\x1bc\x7f.bin\r\nB6TQ\r\n'],
  ['a name line of 99 characters', `${'n'.repeat(95)}.bin\r\nB6TQ\r\n`],
  ['a name line longer than 99 characters', `${'m'.repeat(120)}.bin\r\nB6TQ\r\n`],
  ['a UTF-8 name', Buffer.concat([Buffer.from('café.bin\r\n', 'utf8'), text('B6TQ\r\n')])],
  ['a text of 17 MiB', Buffer.concat([text('large.bin\r\n'), largeText(17 << 20)])],
];

// Inputs that quelp refuses, and binary files it decodes all the same.
const ERROR_CASES = [
  ['an empty name line', '\r\nB6TQ\r\n'],
  ['an empty file', ''],
  ['a name line of folders only', 'dir/\r\nB6TQ\r\n'],
  ['a name line of ..', '..\r\nB6TQ\r\n'],
  ['a name line that starts with a zero byte', '\x00name.bin\r\nB6TQ\r\n'],
];

export default {
  async decodes_the_example(t) {
    const page = await t.open();
    const result = await decodeInPage(page, join(EXAMPLES, 'quelp.txt'));
    assert.equal(result.state, 'decoded');
    assert.equal(result.message, 'Converting QUELP.TXT into QUELP.BMP');
    assert.equal(result.name, 'quelp.bmp');
    assert.ok(result.bytes.equals(readFileSync(join(EXAMPLES, 'quelp.bmp'))), 'the example decodes byte for byte');
    await screenshot(page, 'decoded');
    // The name the user types is the download's name.
    await page.fill('#decode-name', 'picture.bmp');
    const renamed = await page.download('#decode-save');
    assert.equal(renamed.name, 'picture.bmp');
    assert.ok(renamed.bytes.equals(readFileSync(join(EXAMPLES, 'quelp.bmp'))));
  },

  decodes_by_keyboard_on_a_phone: {
    needs: ['fileChooser'],
    async run(t) {
      // With the keyboard alone, on a phone's width: Tab to the picker, Space
      // to open it, then Tab past the name to the link and Enter.
      const phone = await t.open({ width: 360, height: 740 });
      await phone.press('Tab');
      assert.equal(await phone.activeId(), 'decode-file');
      await phone.answerFileChooser(() => phone.press('Space'), join(EXAMPLES, 'quelp.txt'));
      assert.equal(await settled(phone), 'decoded');
      // Past the choice of saving straight to a file, where the browser has it.
      await phone.press('Tab');
      if ((await phone.activeId()) === 'decode-direct') await phone.press('Tab');
      assert.equal(await phone.activeId(), 'decode-name');
      await phone.press('Tab');
      const byKeyboard = await phone.downloadByKey('Enter');
      assert.ok(byKeyboard.bytes.equals(readFileSync(join(EXAMPLES, 'quelp.bmp'))));
      // Nothing is wider than the phone's screen.
      assert.ok(await phone.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth));
      await screenshot(phone, 'decoded-phone');
    },
  },

  decodes_like_quelp: {
    words: true,
    async run(t) {
      // A page for each case: Chromium holds back a tab's downloads after
      // some in a row.
      for (const [label, content] of DECODING_CASES) {
        const page = await t.open();
        const path = fixture(
          `${label.replaceAll(' ', '-')}.txt`,
          typeof content === 'string' ? text(content) : content,
        );
        sameAsQuelp(await decodeInPage(page, path), path, label);
        await page.close();
      }
      const page = await t.open();
      // A file dropped on the page, and a binary file given to the decoder.
      const dropped = fixture('dropped.txt', text('dropped.bin\r\nB6TQ~3oooo\r\n'));
      sameAsQuelp(await decodeInPage(page, dropped, { drop: true }), dropped, 'a dropped file');
      const binary = fixture('quelp.bmp', readFileSync(join(EXAMPLES, 'quelp.bmp')));
      sameAsQuelp(await decodeInPage(page, binary), binary, 'a binary file');
    },
  },

  async reports_errors_as_quelp(t) {
    const page = await t.open({ width: 390, height: 844 });
    for (const [label, content] of ERROR_CASES) {
      const path = fixture(`${label.replaceAll(' ', '-')}.txt`, text(content));
      const result = await decodeInPage(page, path);
      sameAsQuelp(result, path, label);
      assert.equal(result.state, 'error', label);
      assert.match(result.explanation, /^The first line of this file/, `${label}: a sentence of explanation`);
    }
    await screenshot(page, 'error');
    // A file that can't be read any more: removed after it was chosen.
    const gone = fixture('gone.txt', text('gone.bin\r\nB6TQ\r\n'));
    // The page empties its picker once it has the file: the test keeps the
    // file as it is chosen, before the page's own listener runs.
    await page.evaluate(() => {
      document.addEventListener(
        'change',
        (event) => {
          window.chosen = event.target.files[0];
        },
        true,
      );
    });
    await page.setInputFiles('#encode-file', gone);
    rmSync(gone);
    await page.evaluate(() => {
      const transfer = new DataTransfer();
      transfer.items.add(window.chosen);
      for (const type of ['dragenter', 'dragover', 'drop'])
        document
          .getElementById('decode')
          .dispatchEvent(new DragEvent(type, { dataTransfer: transfer, bubbles: true, cancelable: true }));
    });
    assert.equal(await settled(page), 'error');
    assert.equal(await page.textContent('#decode-message'), 'Error : Cannot read input file GONE.TXT');
    assert.match(await page.textContent('#decode-explain'), /^The browser could not read the file/);
    await page.click('#encode-start');
    assert.equal(await settled(page), 'error');
    assert.equal(await page.textContent('#encode-message'), 'quelp-encode: gone.txt: read error');
    assert.match(await page.textContent('#encode-explain'), /^The browser could not read the file/);
  },

  async repairs_a_damaged_text(t) {
    const page = await t.open();
    // A payload with zero runs, whose text quelp-encode makes, then re-wrapped
    // at 60 characters as mail does, cutting anywhere, inside tokens too.
    const payload = Buffer.concat([pseudoRandom(6000, 5), Buffer.alloc(300), pseudoRandom(999, 9)]);
    const encode = (args, name, bytes) => {
      const path = fixture(name, bytes);
      const made = spawnSync(QUELP_ENCODE, [...args, '--', name], {
        cwd: path.slice(0, path.lastIndexOf('/')),
        encoding: 'buffer',
        timeout: 60000,
      });
      assert.equal(made.status, 0, utf8(made.stderr));
      return made;
    };
    const [nameLine, ...data] = encode([], 'payload.bin', payload).stdout.toString('latin1').split('\r\n');
    const rewrapped = fixture(
      'rewrapped.txt',
      text(
        `${nameLine}\r\n${data
          .join('')
          .match(/.{1,60}/g)
          .join('\r\n')}\r\n`,
      ),
    );
    // Warned of in quelp's words above the result, which is offered too.
    const damaged = await decodeInPage(page, rewrapped);
    sameAsQuelp(damaged, rewrapped, 'a re-wrapped text');
    assert.match(damaged.warning, /re-wrapped/);
    assert.ok(damaged.mendable);
    assert.ok(
      await page.evaluate(() =>
        Boolean(
          document.getElementById('decode-warning').compareDocumentPosition(document.getElementById('decode-offer')) &
          Node.DOCUMENT_POSITION_FOLLOWING,
        ),
      ),
      'the warning comes before the download',
    );
    await screenshot(page, 'damaged');
    // Repaired, then decoded: the payload, and what quelp-encode --repair
    // then quelp give, with both their messages.
    await page.click('#decode-repair');
    const repaired = await takeDecoded(page);
    assert.equal(repaired.state, 'decoded', repaired.message);
    assert.equal(repaired.warning, null);
    assert.ok(repaired.bytes.equals(payload), 'the payload, byte for byte');
    const mended = encode(['--repair'], 'rewrapped.txt', readFileSync(rewrapped));
    const mendedText = fixture('rewrapped.txt', mended.stdout);
    const native = decodeNatively(mendedText);
    assert.ok(repaired.bytes.equals(native.bytes), 'what quelp-encode --repair then quelp give');
    assert.equal(repaired.message, `${utf8(mended.stderr)}${said(native, mendedText)}`);
    // A well-formed text, of the widest data lines, is not warned of.
    const widest = fixture('widest.txt', encode(['--width=98'], 'widest.bin', payload).stdout);
    const wellFormed = await decodeInPage(page, widest);
    assert.equal(wellFormed.warning, null);
    assert.ok(wellFormed.bytes.equals(payload));
  },
};
