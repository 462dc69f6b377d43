// One way to drive the page in each of the three engines Debian ships: a
// browser started for a test, and pages in it that the tests use as a user
// does, through the page's file inputs, buttons, keys and downloads.
//
//   chromium  Debian's Chromium, through puppeteer-core (DevTools protocol)
//   firefox   Debian's Firefox ESR, through puppeteer-core (WebDriver BiDi)
//   webkit    WebKitGTK's MiniBrowser, through WebKitWebDriver (WebDriver),
//             on an X server of its own (Xvfb)
//
// Each engine gives the same calls (the Page below); what one engine can't
// do, it says (LACKS, and `t.lacks` in a test), and the tests that need it are skipped
// there with that reason. Every page notes its console's errors and the
// requests it makes, which the runner checks after each test.
import { spawn } from 'node:child_process';
import { createHash } from 'node:crypto';
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { join } from 'node:path';
import puppeteer from 'puppeteer-core';

export const ENGINES = ['chromium', 'firefox', 'webkit'];

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// What each engine can't do through its driver, each with the reason a
// test that needs it is skipped there.
export const LACKS = {
  chromium: {},
  firefox: {
    colorScheme: 'Firefox over WebDriver BiDi has no emulation of the colour scheme',
    savePicker: 'Firefox has no save-file picker (showSaveFilePicker)',
    servedOrigin: 'the tests serve the page at an origin of its own through Chromium alone',
    staleFileRefused:
      'Firefox reads a file that changed on the disk after it was chosen, where Chromium refuses it: there is no read error to see',
  },
  webkit: {
    consoleWhileLoading:
      "WebDriver doesn't show WebKit's console: the page's own probe notes its errors, from the moment the page has loaded",
    colorScheme: 'WebDriver has no emulation of the colour scheme',
    fileChooser: "WebDriver can't answer the file picker opened from the keyboard",
    savePicker: 'WebKit has no save-file picker (showSaveFilePicker)',
    servedOrigin: 'the tests serve the page at an origin of its own through Chromium alone',
    initScript: "WebDriver runs no script in WebKit's page before the page's own",
    savedName:
      "WebDriver can't take a download from WebKit: the tests read the link's Blob back in the page, which gives the name the page offers, not the one the browser would save",
  },
};

// A free port on the loopback, for WebKitWebDriver.
async function freePort() {
  const server = createServer();
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  await new Promise((resolve) => server.close(resolve));
  return port;
}

// Run in the page: the helpers the tests' calls use, under one name.
// Everything here reads the page; nothing changes it but the probe of
// errors and of the Blobs behind blob: URLs (for WebKit's downloads).
function pageHelpers() {
  if (window.quelpTest) return;
  const test = {
    errors: [],
    blobs: new Map(),
    visible(element) {
      return Boolean(
        element && element.getClientRects().length > 0 && getComputedStyle(element).visibility !== 'hidden',
      );
    },
  };
  window.quelpTest = test;
  addEventListener('error', (event) => test.errors.push(`uncaught: ${event.message}`));
  addEventListener('unhandledrejection', (event) => test.errors.push(`unhandled rejection: ${event.reason}`));
  document.addEventListener('securitypolicyviolation', (event) =>
    test.errors.push(`policy: ${event.effectiveDirective} blocked ${event.blockedURI}`),
  );
  const error = console.error;
  console.error = (...args) => {
    test.errors.push(args.map(String).join(' '));
    error.apply(console, args);
  };
  // Reports made before this ran too (buffered): a violation of the policy
  // while the page loaded.
  if (typeof ReportingObserver === 'function')
    new ReportingObserver(
      (reports) => {
        for (const report of reports)
          if (report.type === 'csp-violation')
            test.errors.push(`policy: ${report.body.effectiveDirective} blocked ${report.body.blockedURL}`);
      },
      { types: ['csp-violation'], buffered: true },
    ).observe();
  // Each download link the page clicks, in the page or made for the click.
  test.downloads = [];
  const noteLink = (link) => {
    if (link.hasAttribute('download')) test.downloads.push({ href: link.href, name: link.download });
  };
  const click = HTMLAnchorElement.prototype.click;
  HTMLAnchorElement.prototype.click = function clickNoted() {
    noteLink(this);
    return click.call(this);
  };
  document.addEventListener(
    'click',
    (event) => {
      const link = event.target.closest?.('a[download]');
      if (link && !event.defaultPrevented) noteLink(link);
    },
    true,
  );
  const make = URL.createObjectURL;
  URL.createObjectURL = (object) => {
    const url = make(object);
    if (object instanceof Blob) {
      test.blobs.set(url, object);
      test.lastBlob = object;
    }
    return url;
  };
  // A URL let go lets its Blob go here too, as the page means it to.
  const revoke = URL.revokeObjectURL;
  URL.revokeObjectURL = (url) => {
    if (test.lastBlob === test.blobs.get(url)) test.lastBlob = null;
    test.blobs.delete(url);
    revoke(url);
  };
}

// The calls every engine's page has, in terms of the few each engine makes
// its own way (evaluate, setFiles, click, keys, download, screenshot).
class Page {
  constructor(engine) {
    this.engine = engine;
    this.downloadTimes = [];
  }

  async waitForFunction(fn, arg, { timeout = 30000, interval = 50 } = {}) {
    const until = Date.now() + timeout;
    for (;;) {
      const value = await this.evaluate(fn, arg);
      if (value) return value;
      if (Date.now() > until)
        throw new Error(`waited ${timeout} ms in ${this.engine} for ${fn} (${JSON.stringify(arg)})`);
      await sleep(interval);
    }
  }

  // Waits for an element that matches `selector`, and for it to be shown
  // where the selector asks for nothing else.
  async waitForSelector(selector, { timeout = 30000 } = {}) {
    await this.waitForFunction((s) => Boolean(document.querySelector(s)), selector, { timeout });
  }

  textContent(selector) {
    return this.evaluate((s) => document.querySelector(s)?.textContent ?? null, selector);
  }

  inputValue(selector) {
    return this.evaluate((s) => document.querySelector(s).value, selector);
  }

  getAttribute(selector, name) {
    return this.evaluate(([s, n]) => document.querySelector(s).getAttribute(n), [selector, name]);
  }

  isVisible(selector) {
    return this.evaluate((s) => window.quelpTest.visible(document.querySelector(s)), selector);
  }

  async isHidden(selector) {
    return !(await this.isVisible(selector));
  }

  isChecked(selector) {
    return this.evaluate((s) => document.querySelector(s).checked, selector);
  }

  activeId() {
    return this.evaluate(() => document.activeElement?.id ?? null);
  }

  async focus(selector) {
    await this.evaluate((s) => document.querySelector(s).focus(), selector);
  }

  async check(selector) {
    if (!(await this.isChecked(selector))) await this.click(selector);
  }

  async uncheck(selector) {
    if (await this.isChecked(selector)) await this.click(selector);
  }

  // Files dropped on the element, as a user drags them from a file manager:
  // each { name, bytes }.
  async drop(selector, files) {
    const sent = files.map(({ name, bytes }) => [name, Buffer.from(bytes).toString('base64')]);
    await this.evaluate(
      ([s, list]) => {
        const transfer = new DataTransfer();
        for (const [name, base64] of list)
          transfer.items.add(new File([Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))], name));
        const target = document.querySelector(s);
        for (const type of ['dragenter', 'dragover', 'drop'])
          target.dispatchEvent(new DragEvent(type, { dataTransfer: transfer, bubbles: true, cancelable: true }));
      },
      [selector, sent],
    );
  }

  // The file the link or button at `selector` offers, taken as a user
  // takes it: { name, bytes }, or with `{ digest: true }`, { name, size,
  // sha256 } (for a file too big to hold twice). Chromium starts no more
  // than 10 downloads a second from a page, and drops the rest without a
  // word: a page's downloads here keep within that.
  async download(selector, { digest = false } = {}) {
    if (this.downloadTimes.length >= 10) {
      const wait = this.downloadTimes.shift() + 1100 - Date.now();
      if (wait > 0) await sleep(wait);
    }
    this.downloadTimes.push(Date.now());
    return this.takeDownload(() => this.click(selector), { digest });
  }

  // The same, of the download that pressing `key` on the focused element
  // starts.
  downloadByKey(key, { digest = false } = {}) {
    return this.takeDownload(() => this.press(key), { digest });
  }

  // The errors noted in the page's console, with those the page's own
  // probe saw; once the page is closed, those it had then.
  async errors() {
    if (this.final) return this.final.errors;
    const probed = await this.evaluate(() => window.quelpTest?.errors ?? []).catch(() => []);
    return [...this.noted, ...probed];
  }

  // Every request the page made, the page's own load among them.
  async requestsMade() {
    if (this.final) return this.final.requests;
    return this.requests;
  }

  async close() {
    if (this.final) return;
    this.final = { errors: await this.errors(), requests: await this.requestsMade() };
    await this.end();
  }
}

// A download saved in the browser's download folder, which holds nothing
// else between two downloads: once the browser has finished, the one file
// there, read and removed.
async function takeFromFolder(folder, start, { digest, timeout = 120000 }) {
  for (const name of readdirSync(folder)) rmSync(join(folder, name), { force: true, recursive: true });
  await start();
  const until = Date.now() + timeout;
  for (;;) {
    const names = readdirSync(folder);
    const partial = names.some((name) => /\.(crdownload|part)$/.test(name) || name.startsWith('.com.google.'));
    const done = names.filter((name) => !/\.(crdownload|part)$/.test(name));
    if (!partial && done.length === 1) {
      const path = join(folder, done[0]);
      // Firefox makes the file before it renames its .part over it.
      const size = statSync(path).size;
      await sleep(100);
      if (statSync(path).size === size && readdirSync(folder).length === 1) {
        const bytes = readFileSync(path);
        rmSync(path);
        if (digest)
          return { name: done[0], size: bytes.length, sha256: createHash('sha256').update(bytes).digest('hex') };
        return { name: done[0], bytes };
      }
    }
    if (Date.now() > until) throw new Error(`no download finished in ${timeout} ms: ${names.join(', ')}`);
    await sleep(50);
  }
}

// Puppeteer's pages, for Chromium and Firefox.
class PuppeteerPage extends Page {
  constructor(engine, page, folder) {
    super(engine);
    this.page = page;
    this.folder = folder;
    this.noted = [];
    this.requests = [];
    page.on('pageerror', (error) => this.noted.push(`uncaught: ${error.message}`));
    page.on('console', (message) => {
      if (message.type() === 'error') this.noted.push(message.text());
    });
    page.on('request', (request) => this.requests.push(request.url()));
  }

  // A script run in the page before its own, at each load.
  async addInitScript(fn) {
    await this.page.evaluateOnNewDocument(fn);
  }

  // Answers the page's requests under `prefix` with `body`, as a web
  // server there would (an origin of the page's own, which file:// is not).
  async serve(prefix, body) {
    await this.page.setRequestInterception(true);
    this.page.on('request', (request) => {
      if (request.url().startsWith(prefix)) request.respond({ status: 200, contentType: 'text/html', body });
      else request.continue();
    });
  }

  async goto(url) {
    await this.page.evaluateOnNewDocument(pageHelpers);
    await this.page.goto(url);
    await this.evaluate(pageHelpers);
  }

  evaluate(fn, arg) {
    return this.page.evaluate(fn, arg);
  }

  async setInputFiles(selector, paths) {
    const input = await this.page.$(selector);
    await input.uploadFile(...[paths].flat());
  }

  async click(selector) {
    await this.page.click(selector);
  }

  async fill(selector, value) {
    await this.page.locator(selector).fill(value);
  }

  async press(key) {
    await this.page.keyboard.press(key === 'Space' ? ' ' : key);
  }

  async type(text) {
    await this.page.keyboard.type(text);
  }

  async emulateColorScheme(scheme) {
    await this.page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: scheme }]);
  }

  // The file picker the page opens (from the keyboard), answered with `paths`.
  async answerFileChooser(open, paths) {
    const [chooser] = await Promise.all([this.page.waitForFileChooser({ timeout: 20000 }), open()]);
    await chooser.accept([paths].flat());
  }

  takeDownload(start, { digest }) {
    return takeFromFolder(this.folder, start, { digest });
  }

  async screenshot(path) {
    await this.page.screenshot({ path, fullPage: true });
  }

  // The JavaScript heaps in use, of the page and of its workers, in bytes
  // (Chromium's DevTools protocol alone tells them; for the benchmark).
  async heapUsed() {
    if (this.engine !== 'chromium') return null;
    let total = (await this.page.metrics()).JSHeapUsedSize;
    for (const worker of this.page.workers())
      total += (await worker.client.send('Runtime.getHeapUsage').catch(() => ({ usedSize: 0 }))).usedSize;
    return total;
  }

  async end() {
    await this.page.close();
  }
}

class PuppeteerBrowser {
  constructor(engine, browser, scratch) {
    this.engine = engine;
    this.browser = browser;
    this.scratch = scratch;
  }

  // A page in a fresh context (Chromium's, with a download folder of its
  // own), or a new tab (Firefox, which saves to the one folder its
  // preferences name).
  async newPage({ width = 1000, height = 900, persistent = false } = {}) {
    let page;
    let folder = this.downloads;
    if (this.engine === 'chromium' && persistent) {
      // The browser's own context, whose profile is on disk.
      page = await this.browser.defaultBrowserContext().newPage();
    } else if (this.engine === 'chromium') {
      folder = mkdtempSync(join(this.scratch, 'downloads-'));
      const context = await this.browser.createBrowserContext({
        downloadBehavior: { policy: 'allow', downloadPath: folder },
      });
      page = await context.newPage();
    } else {
      page = await this.browser.newPage();
    }
    await page.setViewport({ width, height });
    return new PuppeteerPage(this.engine, page, folder);
  }

  // The browser's first process, whose descendants are all of its own.
  pid() {
    return this.browser.process().pid;
  }

  async version() {
    return this.browser.version();
  }

  async close() {
    await this.browser.close();
  }
}

async function launchChromium(executablePath, scratch) {
  // Chromium's sandbox needs an ordinary user; as root it must be off.
  const browser = await puppeteer.launch({
    executablePath,
    headless: true,
    timeout: 60000,
    protocolTimeout: 300000,
    args: [
      ...(process.getuid() === 0 ? ['--no-sandbox'] : []),
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
  });
  return new PuppeteerBrowser('chromium', browser, scratch);
}

async function launchFirefox(executablePath, scratch) {
  const downloads = mkdtempSync(join(scratch, 'downloads-'));
  const browser = await puppeteer.launch({
    browser: 'firefox',
    protocol: 'webDriverBiDi',
    executablePath,
    headless: true,
    timeout: 60000,
    protocolTimeout: 300000,
    extraPrefsFirefox: {
      // Downloads saved without a question, in the test's folder.
      'browser.download.dir': downloads,
      'browser.download.folderList': 2,
      'browser.download.useDownloadDir': true,
      'browser.download.always_ask_before_handling_new_types': false,
      'browser.download.manager.showWhenStarting': false,
      'browser.download.alwaysOpenPanel': false,
      'browser.download.start_downloads_in_tmp_dir': false,
      // Quiet on a closed network.
      'app.update.enabled': false,
      'browser.safebrowsing.malware.enabled': false,
      'browser.safebrowsing.phishing.enabled': false,
      'network.captive-portal-service.enabled': false,
      'network.connectivity-service.enabled': false,
    },
  });
  const wrapped = new PuppeteerBrowser('firefox', browser, scratch);
  wrapped.downloads = downloads;
  return wrapped;
}

// WebDriver, as WebKitWebDriver speaks it, over HTTP on the loopback.
class WebDriverSession {
  constructor(base) {
    this.base = base;
  }

  async send(method, path, body) {
    const response = await fetch(`${this.base}${path}`, {
      method,
      headers: { 'content-type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const { value } = await response.json();
    if (value && value.error) throw new Error(`WebDriver ${method} ${path}: ${value.error}: ${value.message}`);
    return value;
  }
}

const WEBDRIVER_KEYS = { Escape: '\uE00C', Tab: '\uE004', Enter: '\uE007', Space: ' ', Backspace: '\uE003' };
const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';

class WebKitPage extends Page {
  constructor(driver, session, window, viewport) {
    super('webkit');
    this.driver = driver;
    this.session = {
      // Each page is a window of the one session: the session's commands
      // go to the page's window.
      send: async (method, path, body) => {
        await driver.switchTo(window);
        return session.send(method, path, body);
      },
    };
    this.window = window;
    this.viewport = viewport;
    // WebKitWebDriver shows neither the console nor the requests: the
    // page's probe (pageHelpers) and its timing of what it loaded stand for
    // them.
    this.noted = [];
  }

  async goto(url) {
    await this.session.send('POST', '/url', { url });
    await this.evaluate(pageHelpers);
    // The window as big as its page should be: the window's frame and the
    // browser's bar take what the page is then short of.
    const { width, height } = this.viewport;
    for (let tries = 0; ; tries += 1) {
      const inner = await this.evaluate(() => [innerWidth, innerHeight]);
      if (inner[0] === width && inner[1] === height) break;
      if (tries === 3) {
        // MiniBrowser's bar keeps its window from getting narrower.
        console.log(`webkit: the page is ${inner[0]} × ${inner[1]} px, not ${width} × ${height}`);
        break;
      }
      const rect = await this.session.send('GET', '/window/rect');
      await this.session.send('POST', '/window/rect', {
        width: rect.width + width - inner[0],
        height: rect.height + height - inner[1],
      });
    }
  }

  // The function run in the page with its argument, its promise waited for.
  async evaluate(fn, arg) {
    const script = `const done = arguments[1];
      Promise.resolve().then(() => (${fn})(arguments[0])).then(
        (value) => done({ value: value === undefined ? null : value }),
        (error) => done({ error: String(error && error.stack || error) }));`;
    const result = await this.session.send('POST', '/execute/async', { script, args: [arg ?? null] });
    if (result.error !== undefined) throw new Error(`in the page: ${result.error}`);
    return result.value;
  }

  async addInitScript() {
    throw new Error(LACKS.webkit.initScript);
  }

  async element(selector) {
    const found = await this.session.send('POST', '/element', { using: 'css selector', value: selector });
    return found[ELEMENT];
  }

  async setInputFiles(selector, paths) {
    const id = await this.element(selector);
    await this.session.send('POST', `/element/${id}/value`, { text: [paths].flat().join('\n') });
  }

  async click(selector) {
    const id = await this.element(selector);
    await this.session.send('POST', `/element/${id}/click`, {});
  }

  async fill(selector, value) {
    const id = await this.element(selector);
    await this.session.send('POST', `/element/${id}/clear`, {});
    if (value !== '') await this.session.send('POST', `/element/${id}/value`, { text: value });
  }

  async keys(values) {
    const actions = values.flatMap((value) => [
      { type: 'keyDown', value },
      { type: 'keyUp', value },
    ]);
    await this.session.send('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions }] });
    await this.session.send('DELETE', '/actions');
  }

  async press(key) {
    await this.keys([WEBDRIVER_KEYS[key] ?? key]);
  }

  async type(text) {
    await this.keys([...text]);
  }

  // WebDriver takes no download from WebKit: the link the page clicked to
  // offer it (noted by the probe, pageHelpers), its blob: URL's Blob read
  // back in the page, under the name the link offers.
  async takeDownload(start, { digest }) {
    const before = await this.evaluate(() => window.quelpTest.downloads.length);
    await start();
    const link = await this.waitForFunction((count) => window.quelpTest.downloads[count] ?? null, before, {
      timeout: 20000,
    });
    if (!(await this.evaluate((href) => window.quelpTest.blobs.has(href), link.href)))
      throw new Error(`the page's download link names no Blob it made: ${link.href}`);
    if (digest) {
      const { size, sha256 } = await this.evaluate(async (href) => {
        const blob = window.quelpTest.blobs.get(href);
        const bytes = await blob.arrayBuffer();
        const hash = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
        return { size: blob.size, sha256: [...hash].map((b) => b.toString(16).padStart(2, '0')).join('') };
      }, link.href);
      return { name: link.name, size, sha256 };
    }
    const parts = [];
    const size = await this.evaluate((href) => window.quelpTest.blobs.get(href).size, link.href);
    for (let at = 0; at < size; at += 4 << 20) {
      const base64 = await this.evaluate(
        async ([href, from]) => {
          const blob = window.quelpTest.blobs.get(href).slice(from, from + (4 << 20));
          const bytes = new Uint8Array(await blob.arrayBuffer());
          let binary = '';
          for (let i = 0; i < bytes.length; i += 0x8000)
            binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
          return btoa(binary);
        },
        [link.href, at],
      );
      parts.push(Buffer.from(base64, 'base64'));
    }
    return { name: link.name, bytes: Buffer.concat(parts) };
  }

  async screenshot(path) {
    const base64 = await this.session.send('GET', '/screenshot');
    writeFileSync(path, Buffer.from(base64, 'base64'));
  }

  // What the page loaded, by its own timing of resources (the page's
  // probe sees no more than that of its requests).
  async requestsMade() {
    if (this.final) return this.final.requests;
    return this.evaluate(() => performance.getEntriesByType('resource').map((entry) => entry.name)).catch(() => []);
  }

  async end() {
    await this.driver.endWindow(this.window);
  }
}

// WebKitWebDriver on an X server of its own: Xvfb picks a free display
// (-displayfd), which lets tests run side by side where `xvfb-run -a`
// can pick the same one twice. One session, a fresh
// MiniBrowser for a test, each of its pages a window.
class WebKitBrowser {
  constructor(minibrowser, scratch) {
    this.engine = 'webkit';
    this.minibrowser = minibrowser;
    this.scratch = scratch;
    this.windows = [];
  }

  async start() {
    this.xvfb = spawn(
      process.env.QUELP_XVFB || 'Xvfb',
      ['-displayfd', '3', '-nolisten', 'tcp', '-screen', '0', '1600x1200x24'],
      {
        stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
      },
    );
    const display = await new Promise((resolve, reject) => {
      let said = '';
      this.xvfb.stdio[3].on('data', (data) => {
        said += data;
        if (said.includes('\n')) resolve(said.trim());
      });
      this.xvfb.on('exit', (code) => reject(new Error(`Xvfb ended (${code})`)));
    });
    this.port = await freePort();
    this.driver = spawn(process.env.QUELP_WEBKITWEBDRIVER || 'WebKitWebDriver', [`--port=${this.port}`], {
      env: { ...process.env, DISPLAY: `:${display}` },
      stdio: ['ignore', 'ignore', 'inherit'],
    });
    const until = Date.now() + 20000;
    for (;;) {
      try {
        const status = await (await fetch(`http://127.0.0.1:${this.port}/status`)).json();
        if (status.value) break;
      } catch {
        // Not listening yet.
      }
      if (Date.now() > until) throw new Error('WebKitWebDriver did not start');
      await sleep(100);
    }
    return this;
  }

  // A page: the session's first window, then a new window for each.
  async newPage({ width = 1000, height = 900 } = {}) {
    let window;
    if (!this.session) {
      const created = await new WebDriverSession(`http://127.0.0.1:${this.port}`).send('POST', '/session', {
        capabilities: {
          alwaysMatch: {
            'webkitgtk:browserOptions': { binary: this.minibrowser, args: ['--automation'] },
            timeouts: { script: 300000, pageLoad: 60000 },
          },
        },
      });
      this.session = new WebDriverSession(`http://127.0.0.1:${this.port}/session/${created.sessionId}`);
      this.browserVersion = `${created.capabilities.browserName} ${created.capabilities.browserVersion}`;
      window = await this.session.send('GET', '/window');
    } else {
      ({ handle: window } = await this.session.send('POST', '/window/new', { type: 'window' }));
    }
    this.windows.push(window);
    return new WebKitPage(this, this.session, window, { width, height });
  }

  // WebKitWebDriver's process, whose descendants are the browser's.
  pid() {
    return this.driver.pid;
  }

  async version() {
    return this.browserVersion ?? 'WebKitGTK';
  }

  async switchTo(window) {
    if (this.current === window) return;
    await this.session.send('POST', '/window', { handle: window });
    this.current = window;
  }

  async endWindow(window) {
    if (!this.windows.includes(window)) return;
    this.windows = this.windows.filter((w) => w !== window);
    if (this.windows.length === 0) return;
    await this.switchTo(window);
    await this.session.send('DELETE', '/window');
    this.current = null;
  }

  async close() {
    await this.session?.send('DELETE', '').catch(() => {});
    this.driver?.kill();
    this.xvfb?.kill();
  }
}

// The engine's browser, from the environment: QUELP_CHROMIUM,
// QUELP_FIREFOX, QUELP_MINIBROWSER, QUELP_WEBKITWEBDRIVER and QUELP_XVFB
// name the programs.
export async function launch(engine, scratch) {
  mkdirSync(scratch, { recursive: true });
  if (engine === 'chromium') return launchChromium(process.env.QUELP_CHROMIUM, scratch);
  if (engine === 'firefox') return launchFirefox(process.env.QUELP_FIREFOX, scratch);
  if (engine === 'webkit') return new WebKitBrowser(process.env.QUELP_MINIBROWSER, scratch).start();
  throw new Error(`no such engine: ${engine} (${ENGINES.join(', ')})`);
}
