// WebKit for the web page's tests: the system's WebKitGTK, its WebDriver (WebKitWebDriver)
// and its MiniBrowser, on a virtual screen of its own (Xvfb), driven over the W3C WebDriver
// protocol by the small client here (fetch, no package). A page of it answers what the
// shared helpers of page-driver.mjs and input-paths.mjs ask: evaluate() and the keyboard.
// Without WebKit `kWebKitMissing` says what to install, and the tests are skipped with it.
import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { createServer } from 'node:net';
import { join } from 'node:path';
import { onPath } from './programs.mjs';

// The MiniBrowser of the WebKitGTK API the driver was built with (Debian keeps it out of PATH).
function miniBrowserPath() {
  if (process.env.WEBKIT_BROWSER) return process.env.WEBKIT_BROWSER;
  for (const lib of ['/usr/lib/x86_64-linux-gnu', '/usr/lib/aarch64-linux-gnu', '/usr/lib', '/usr/libexec']) {
    for (const api of ['webkitgtk-6.0', 'webkit2gtk-4.1', 'webkit2gtk-4.0']) {
      if (existsSync(join(lib, api, 'MiniBrowser'))) return join(lib, api, 'MiniBrowser');
    }
  }
  return null;
}

const kDriver = process.env.WEBKIT_DRIVER || onPath('WebKitWebDriver');
const kBrowser = miniBrowserPath();
const kXvfb = onPath('Xvfb');

export const kWebKitMissing = [
  kDriver === null && 'WebKitWebDriver (Debian: webkit2gtk-driver)',
  kBrowser === null && 'its MiniBrowser (Debian: webkit2gtk-driver)',
  kXvfb === null && 'Xvfb (Debian: xvfb)',
].filter(Boolean).join(', ') || false;

export const webKitSkip = kWebKitMissing && `no WebKit: install ${kWebKitMissing}`;

// A port no one listens on now, for the driver (which takes no port 0).
function freePort() {
  return new Promise((resolve, reject) => {
    const probe = createServer();
    probe.once('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// A virtual screen on a display number the server picks itself: { display, stop() }.
export function startXvfb(width = 1600, height = 1200) {
  return new Promise((resolve, reject) => {
    const xvfb = spawn(kXvfb, ['-displayfd', '3', '-screen', '0', `${width}x${height}x24`, '-nolisten', 'tcp'],
      { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
    xvfb.once('error', reject);
    xvfb.once('exit', (code) => reject(new Error(`Xvfb ended with ${code}`)));
    let said = '';
    xvfb.stdio[3].on('data', (data) => {
      said += data.toString();
      if (said.includes('\n')) {
        resolve({
          display: `:${said.trim()}`,
          stop: () => new Promise((done) => {
            if (xvfb.exitCode !== null) done();
            xvfb.once('exit', done);
            xvfb.kill();
          }),
        });
      }
    });
  });
}

// The W3C WebDriver names of the keys the tests press (the rest are characters).
const kKeys = {
  Enter: '\uE007', Backspace: '\uE003', Escape: '\uE00C', Tab: '\uE004', Pause: '\uE00B',
  ArrowLeft: '\uE012', ArrowUp: '\uE013', ArrowRight: '\uE014', ArrowDown: '\uE015',
  Home: '\uE011', End: '\uE010', Insert: '\uE016', Delete: '\uE017', F1: '\uE031', F5: '\uE035',
  Shift: '\uE008', Control: '\uE009', Alt: '\uE00A', Backslash: '\\',
};
const keyValue = (key) => kKeys[key] ?? key;

class WebDriverError extends Error {}

// One session: a MiniBrowser of its own, so that no state is shared between two pages.
class Page {
  constructor(driver, id) {
    this.driver = driver;
    this.url = `${driver.url}/session/${id}`;
    this.keyboard = {
      press: (key) => this.keys(key.split('+').filter((k, i, all) => k !== '' || i === all.length - 1)
        .map((k) => (k === '' ? '+' : k))),
      type: async (text) => {
        for (const character of text) await this.keys([character]);
      },
      down: (key) => this.actions([{ type: 'keyDown', value: keyValue(key) }]),
      up: (key) => this.actions([{ type: 'keyUp', value: keyValue(key) }]),
    };
  }

  async call(method, path, body) {
    const response = await fetch(`${this.url}${path}`, {
      method,
      headers: { 'content-type': 'application/json; charset=utf-8' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const answer = await response.json();
    if (!response.ok) throw new WebDriverError(`${method} ${path}: ${answer.value?.error}: ${answer.value?.message}`);
    return answer.value;
  }

  actions(keyActions) {
    return this.call('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions: keyActions }] });
  }

  // Keys held down in order, then let go in the reverse order: 'Control+d' is ['Control', 'd'].
  keys(names) {
    const values = names.map(keyValue);
    return this.actions([...values.map((value) => ({ type: 'keyDown', value })),
      ...values.reverse().map((value) => ({ type: 'keyUp', value }))]);
  }

  // Runs `fn(arg)` in the page, awaited there; its value comes back as JSON.
  async evaluate(fn, arg) {
    const script = `const done = arguments[arguments.length - 1];
      Promise.resolve().then(() => (${fn})(arguments[0])).then(
        (value) => done({ value: value === undefined ? null : value }),
        (error) => done({ error: String(error && error.stack || error) }));`;
    const answer = await this.call('POST', '/execute/async', { script, args: [arg ?? null] });
    if (answer.error !== undefined) throw new Error(`in the page: ${answer.error}`);
    return answer.value;
  }

  goto(url) {
    return this.call('POST', '/url', { url });
  }

  reload() {
    return this.call('POST', '/refresh', {});
  }

  click(selector) {
    return this.evaluate((s) => document.querySelector(s).click(), selector);
  }

  // The view (innerWidth by innerHeight, in CSS pixels): the window less the browser's own bars.
  async setViewport({ width, height }) {
    let rect = { width, height };
    for (let tries = 0; tries < 4; ++tries) {
      await this.call('POST', '/window/rect', rect);
      const [w, h] = await this.evaluate(() => [innerWidth, innerHeight]);
      if (w === width && h === height) return;
      rect = { width: rect.width + width - w, height: rect.height + height - h };
    }
    throw new Error(`WebKit's view did not take ${width}x${height}`);
  }

  async close() {
    await this.call('DELETE', '');
  }
}

// The virtual screen, the driver and its pages: { newPage(), close() }. `env` adds to the
// browser's environment (LANGUAGE names its first language).
export async function startWebKit({ env = {} } = {}) {
  const screen = await startXvfb();
  const port = await freePort();
  const driver = spawn(kDriver, [`--port=${port}`, '--host=127.0.0.1'], {
    env: { ...process.env, DISPLAY: screen.display, ...env },
    stdio: 'ignore',
  });
  const url = `http://127.0.0.1:${port}`;
  const ready = async () => {
    for (let tries = 0; tries < 100; ++tries) {
      if (driver.exitCode !== null) throw new Error(`WebKitWebDriver ended with ${driver.exitCode}`);
      try {
        if ((await fetch(`${url}/status`)).ok) return;
      } catch {
        // not listening yet
      }
      await pause(50);
    }
    throw new Error('WebKitWebDriver did not answer');
  };
  await ready();
  const pages = new Set();
  const self = { url };
  return {
    display: screen.display,
    // A page in a new browser: the driver holds one session at a time, so the page before
    // it is closed (a test that failed may have left it).
    async newPage({ width = 860, height = 620 } = {}) {
      for (const page of [...pages]) await page.close().catch(() => pages.delete(page));
      const response = await fetch(`${url}/session`, {
        method: 'POST',
        headers: { 'content-type': 'application/json' },
        body: JSON.stringify({
          capabilities: {
            alwaysMatch: {
              'webkitgtk:browserOptions': { binary: kBrowser, args: ['--automation'] },
              timeouts: { script: 30000 },
            },
          },
        }),
      });
      const answer = await response.json();
      if (!response.ok) throw new WebDriverError(`a WebKit session: ${JSON.stringify(answer.value)}`);
      const page = new Page(self, answer.value.sessionId);
      const close = page.close.bind(page);
      page.close = async () => {
        pages.delete(page);
        await close();
      };
      pages.add(page);
      await page.setViewport({ width, height });
      return page;
    },
    async close() {
      for (const page of [...pages]) await page.close().catch(() => {});
      await new Promise((done) => {
        if (driver.exitCode !== null) done();
        driver.once('exit', done);
        driver.kill();
      });
      await screen.stop();
    },
  };
}
