// The web bundle (`make web-package`): the zip unpacked into a temporary folder, and what a
// person who gets it needs found in it: the page as one file that names no other, its
// compressed copies, the service worker, the licences and a README.txt; then the page run as
// people get it: opened from disk, served by a plain server, and offline after a first visit.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { cpSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { brotliDecompressSync, gunzipSync } from 'node:zlib';
import { startServer } from '../../scripts/web-server.mjs';
import {
  kExplanation, kPrompt, kTestLimitMs, exitCode, launchChromium, numbers, until,
} from './page-driver.mjs';

const kRoot = new URL('../../', import.meta.url).pathname;
const kVersion = /project\(array_exercise VERSION ([0-9.]+)/
  .exec(readFileSync(join(kRoot, 'CMakeLists.txt'), 'utf8'))[1];
const kFolder = `array-exercise-web-${kVersion}`;
const kZip = join(kRoot, 'build-emscripten', `${kFolder}.zip`);

let unpacked;
let folder;
let browser;

before(async () => {
  unpacked = mkdtempSync(join(tmpdir(), 'web-bundle-'));
  folder = join(unpacked, kFolder);
  // CMake reads zips on every system the build runs on; no unzip is needed.
  execFileSync('cmake', ['-E', 'tar', 'xf', kZip], { cwd: unpacked, stdio: 'pipe' });
  browser = await launchChromium();
});

after(async () => {
  await browser?.close();
  if (unpacked) rmSync(unpacked, { recursive: true, force: true });
});

const page = () => readFileSync(join(folder, 'index.html'), 'utf8');

test('the web bundle: one folder with the page, its service worker, their gzip and Brotli copies, the licences, a README.txt', () => {
  assert.deepEqual(readdirSync(unpacked), [kFolder]);
  assert.deepEqual(readdirSync(folder).sort(), ['LICENSE', 'README.txt', 'emscripten-LICENSE.txt',
    'index.html', 'index.html.br', 'index.html.gz', 'llvm-runtime-LICENSE.txt',
    'musl-LICENSE.txt', 'service-worker.js', 'service-worker.js.br', 'service-worker.js.gz']);
  for (const file of ['index.html', 'service-worker.js']) {
    const bytes = readFileSync(join(folder, file));
    assert.ok(gunzipSync(readFileSync(join(folder, `${file}.gz`))).equals(bytes), `${file}.gz`);
    assert.ok(brotliDecompressSync(readFileSync(join(folder, `${file}.br`))).equals(bytes),
      `${file}.br`);
  }
});

test('the page is one file: it names no other, and its policy allows exactly its inline scripts and style', () => {
  const html = page();
  assert.deepEqual([...html.matchAll(/\b(?:src|href)="(?!data:)([^"]*)"/g)].map((m) => m[1]), []);
  const policy = /<meta http-equiv="Content-Security-Policy"\s+content="([^"]+)"/.exec(html)[1];
  const directive = (name) => policy.split(';').map((part) => part.trim().split(/\s+/))
    .find(([key]) => key === name)?.slice(1) ?? [];
  const hashes = (pattern) => [...html.matchAll(pattern)]
    .map((m) => `'sha256-${createHash('sha256').update(m[1]).digest('base64')}'`);
  const scripts = hashes(/<script>([^]*?)<\/script>/g);
  const styles = hashes(/<style>([^]*?)<\/style>/g);
  assert.ok(scripts.length >= 4 && styles.length === 1, policy);
  assert.deepEqual(directive('script-src'), [...scripts, "'wasm-unsafe-eval'"]);
  assert.deepEqual(directive('style-src'), styles);
  assert.deepEqual(directive('default-src'), ["'none'"]);
  assert.deepEqual(directive('worker-src'), ["'self'"]);
  // The program as data, not as a script to run.
  assert.match(html, /<script type="application\/wasm-base64" id="program">[A-Za-z0-9+/]+=*<\/script>/);
});

test('the README.txt of the bundle, in English and in Russian: its version, from disk or a server, the compressed copies, what it keeps on the device, the keys', () => {
  const readme = readFileSync(join(folder, 'README.txt'), 'utf8');
  assert.ok(readme.startsWith(`array-exercise ${kVersion} `), readme.split('\n')[0]);
  assert.doesNotMatch(readme, /@[A-Z_]+@/, 'every placeholder is filled in');
  const russian = readme.indexOf('array-exercise в браузере\n');
  assert.ok(russian > 0, 'a Russian part');
  for (const part of [readme.slice(0, russian), readme.slice(russian)]) {
    for (const words of ['index.html', 'file://', 'python3 -m http.server', 'http://127.0.0.1:8000/',
      'gzip_static', 'brotli_static', 'service-worker.js', 'array-exercise-', 'sessionStorage',
      'Backspace', 'Esc', 'Ctrl+D', 'Ctrl+F', 'Enter', 'Ctrl+\\', 'Ctrl+Pause', '255', '106']) {
      assert.ok(part.includes(words), `README.txt does not say "${words}" in ${part.slice(0, 30)}`);
    }
  }
  assert.match(readme.slice(russian), /Клавиши/);
});

// A run of the page at `url`, in a context of its own, to its end: a length of 3, A and B,
// a key. What the page asked for beside the page itself is returned.
async function runTo0(context, url) {
  const tab = await context.newPage();
  const asked = [];
  tab.on('request', (request) => {
    if (request.url() !== url) asked.push(request.url());
  });
  const problems = [];
  tab.on('pageerror', (error) => problems.push(error.message));
  await tab.goto(url);
  await until(tab, (r) => r[0] === kPrompt.trimEnd());
  await tab.keyboard.type('3');
  await tab.keyboard.press('Enter');
  const shown = await until(tab, (r) => r[6] === kExplanation);
  assert.equal(numbers(shown[3]).length, 3, shown.join('\n'));
  await tab.keyboard.press('x');
  assert.equal(await exitCode(tab), 0);
  assert.deepEqual(problems, []);
  return { tab, asked };
}

test('opened from disk: the zip\'s index.html as a file:// address runs, and asks for nothing', { timeout: kTestLimitMs }, async () => {
  const context = await browser.newContext();
  const { asked } = await runTo0(context, pathToFileURL(join(folder, 'index.html')).href);
  assert.deepEqual(asked, []);
  await context.close();
});

// A worker just made active is not at once the one the browser asks for a navigation
// (Chromium finds it a moment later, and meanwhile a visit goes to the server): the visits
// that count begin once one is answered by the worker, with the page it fetched behind that
// visit (a request the page itself never makes) answered by the server too. The page is kept
// as it was then.
async function untilAVisitIsTheWorkers(tab, url, server) {
  let fetchedBehind = 0;
  const count = (request, response) => {
    if (request.url === '/' && request.headers['sec-fetch-dest'] === 'empty') {
      response.on('finish', () => { fetchedBehind += 1; });
    }
  };
  server.on('request', count);
  try {
    const deadline = Date.now() + 10000;
    for (;;) {
      const before = fetchedBehind;
      await tab.goto(url);
      const answered = await tab.evaluate(() => navigator.serviceWorker.controller !== null);
      while (answered && fetchedBehind === before && Date.now() < deadline) {
        await new Promise((resolve) => setTimeout(resolve, 10));
      }
      if (answered && fetchedBehind > before) return;
      assert.ok(Date.now() < deadline, 'no visit answered by the page\'s worker, with its fetch behind');
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  } finally {
    server.off('request', count);
  }
}

test('from a plain server, then offline: the service worker keeps the page, and the next visit runs with no server', { timeout: kTestLimitMs }, async () => {
  const server = await startServer(folder, 0);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const context = await browser.newContext();
  try {
    const { tab, asked } = await runTo0(context, url);
    await tab.waitForFunction(async () => {
      await navigator.serviceWorker.ready;
      const names = await caches.keys();
      return names.length === 1 && (await (await caches.open(names[0])).keys()).length === 1;
    }, null, { polling: 100, timeout: 10000 });
    // The page itself fetches nothing (its worker's script and the worker's own fetch of the
    // page are the worker's).
    assert.deepEqual(asked, []);
    await untilAVisitIsTheWorkers(tab, url, server);
    server.closeAllConnections();
    await new Promise((resolve) => server.close(resolve));
    await runTo0(context, `${url}?offline`);
  } finally {
    server.closeAllConnections();
    server.close();
    await context.close();
  }
});

test('a new version on the server: the visit after it still gets the kept page, and fetches the new one for the next', { timeout: kTestLimitMs }, async () => {
  const served = join(unpacked, 'served');
  cpSync(folder, served, { recursive: true });
  const server = await startServer(served, 0);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const context = await browser.newContext();
  // The page in the cache, and its worker active: the next visit is the worker's to answer.
  const kept = async (tab) => tab.waitForFunction(async () => {
    const names = await caches.keys();
    const active = (await navigator.serviceWorker.getRegistration())?.active;
    return active?.state === 'activated' && names.length === 1 &&
      (await (await caches.open(names[0])).keys()).length === 1;
  }, null, { polling: 100, timeout: 10000 });
  const version = async (tab) => {
    await tab.goto(url);
    await until(tab, (r) => r[0] === kPrompt.trimEnd());
    return tab.evaluate(() => document.documentElement.dataset.version ?? 'first');
  };
  try {
    const tab = await context.newPage();
    assert.equal(await version(tab), 'first');
    await kept(tab);
    await untilAVisitIsTheWorkers(tab, url, server);
    // Published anew: the page and the worker's version changed.
    writeFileSync(join(served, 'index.html'), page().replace('<html ', '<html data-version="new" '));
    const worker = readFileSync(join(served, 'service-worker.js'), 'utf8');
    writeFileSync(join(served, 'service-worker.js'), worker.replace(/array-exercise-[0-9a-f]+/, 'array-exercise-0new'));
    assert.equal(await version(tab), 'first', 'the visit right after: the kept page, at once');
    await tab.waitForFunction(async () => {
      const names = await caches.keys();
      const answer = await (await caches.open(names[names.length - 1])).match('./');
      return names.length === 1 && (await answer.text()).includes('data-version="new"');
    }, null, { polling: 100, timeout: 10000 });
    assert.equal(await version(tab), 'new');
  } finally {
    server.closeAllConnections();
    server.close();
    await context.close();
  }
});
