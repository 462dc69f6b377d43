// The page opened from disk: it shows its form, runs under its policy, and
// asks nothing of the network.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { EXAMPLES, PAGE_PATH, decodeInPage, fixture, screenshot } from './helpers.mjs';

export default {
  async opens_from_disk_and_shows_its_form(t) {
    const page = await t.open();
    assert.equal(await page.evaluate(() => document.title), 'quelp: decode and encode DOS-era text files');
    for (const control of ['#decode-file', '#encode-file', '#encode-start'])
      assert.ok(await page.isVisible(control), `${control} is shown`);
    assert.notEqual(await page.evaluate(() => document.body.dataset.state ?? null), 'busy', 'nothing runs yet');
    await screenshot(page, 'empty');
  },

  async runs_its_scripts_under_its_policy(t) {
    const page = await t.open();
    // The style is applied: it sets the body's width, which no browser does.
    assert.notEqual(await page.evaluate(() => getComputedStyle(document.body).maxWidth), 'none');

    // The same page with a line end more inside its script and its style:
    // the policy blocks both, which this test sees.
    const html = readFileSync(PAGE_PATH, 'latin1');
    const changed = html.replace(/<script>/, '<script>\n').replace(/<style>/, '<style>\n');
    assert.notEqual(changed, html);
    const path = fixture('changed.html', Buffer.from(changed, 'latin1'));
    const blocked = await t.open({ url: pathToFileURL(path).href, ready: false, expectErrors: true });
    await blocked.waitForFunction(() => document.readyState === 'complete');
    assert.notEqual(await blocked.evaluate(() => document.body.dataset.ready ?? null), 'yes');
    assert.equal(await blocked.evaluate(() => getComputedStyle(document.body).maxWidth), 'none');
    // And says so in the console, where the driver shows what the page
    // logs as it loads.
    if (!t.lacks('consoleWhileLoading')) {
      const errors = (await blocked.errors()).join('\n');
      assert.match(errors, /script/i, 'the script blocked, in the console');
      assert.match(errors, /style/i, 'the style blocked, in the console');
    }
  },

  async makes_no_request(t) {
    const page = await t.open();
    await decodeInPage(page, join(EXAMPLES, 'quelp.txt'));
    // A connection tried from the page is refused by its policy, before
    // any request is made; and from a worker made as the page makes its
    // own, which has the page's policy.
    const refused = await page.evaluate(async () => {
      const violations = [];
      document.addEventListener('securitypolicyviolation', (event) => violations.push(event.effectiveDirective));
      let fetched = 'refused';
      try {
        await fetch('http://127.0.0.1:9/');
        fetched = 'fetched';
      } catch {
        // Refused, as it should be.
      }
      const fromWorker = await new Promise((resolve) => {
        const source =
          "self.addEventListener('securitypolicyviolation', (e) => postMessage(e.effectiveDirective));" +
          "fetch('http://127.0.0.1:9/').then(() => postMessage('fetched'), () => setTimeout(() => postMessage('refused'), 100));";
        const worker = new Worker(URL.createObjectURL(new Blob([source], { type: 'text/javascript' })));
        worker.onmessage = (event) => resolve(event.data);
      });
      // The violations are told after the fetch has failed.
      await new Promise((resolve) => setTimeout(resolve, 100));
      // The probe's note of these two, made on purpose, is let go.
      window.quelpTest.errors = window.quelpTest.errors.filter((error) => !error.includes('127.0.0.1:9'));
      return { fetched, violations, fromWorker };
    });
    // An engine that tells a worker of the violation tells it first.
    assert.deepEqual(refused, {
      fetched: 'refused',
      violations: ['connect-src'],
      fromWorker: t.engine === 'webkit' ? 'refused' : 'connect-src',
    });
    page.expectsErrors = true;
    const errors = (await page.errors()).filter((error) => !/127\.0\.0\.1:9/.test(error));
    assert.deepEqual(errors, [], 'no error but the two refusals made on purpose');
  },
};
