// The web page in WebKit, the engine of every browser on an iPhone: the system's WebKitGTK
// (its MiniBrowser, driven by WebKitWebDriver on a virtual screen; webkit-driver.mjs), against
// build-web/ served on 127.0.0.1 by the test itself. The runs, the keys, every input path,
// the layout at the sizes of phones and tablets, and both languages, as in Chromium. Without
// WebKit every test here is skipped, with what to install.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { checkPath, kSharedPaths } from './input-paths.mjs';
import { cursor, kExplanation, kPrompt, kSite, kTestLimitMs, until } from './page-driver.mjs';
import { asRow, endsWith, inInterval, readA } from './run-reading.mjs';
import {
  announcedOnce, askedTwice, editorKeys, lengthHundred, malformedLength, serveSite, typicalRun,
} from './shared-runs.mjs';
import { startWebKit, webKitSkip as skip } from './webkit-driver.mjs';
import { asRanges, sidewaysWidths } from './width-sweep.mjs';

let server;
let base;
let webkit;
let fetched = [];

before(async () => {
  if (skip) return;
  ({ server, base, fetched } = await serveSite(kSite));
  webkit = await startWebKit({ env: { LANG: 'C.UTF-8', LANGUAGE: 'en' } });
});

after(async () => {
  await webkit?.close();
  server?.close();
});

// A fresh page (a browser of its own), at the prompt.
async function open(browser = webkit, view = {}) {
  const page = await browser.newPage(view);
  await page.goto(base);
  await until(page, (rows) => rows[0] === kPrompt.trimEnd());
  return page;
}

test('WebKit: the typical run, with B made of the A on the screen', { skip, timeout: kTestLimitMs }, async () => {
  const page = await open();
  await typicalRun(page);
  await page.close();
});

// WebKit does not reuse what a <link rel=preload as=fetch> fetched for the page's fetch(): the
// program came twice while the site had it as a file of its own. Each file once, now and later.
test('WebKit: each file of the site fetched once', { skip, timeout: kTestLimitMs }, async () => {
  fetched.length = 0;
  const page = await open();
  await page.keyboard.press('Control+Backslash');
  await endsWith(page, 255);
  // The service worker takes its own copy of the page for the next visits: wait for it.
  await page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    for (let tries = 0; tries < 100; ++tries) {
      const names = await caches.keys();
      if (names.length > 0 && (await (await caches.open(names[0])).keys()).length > 0) return;
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
  });
  assert.deepEqual(askedTwice(fetched), [], `fetched: ${fetched.join(' ')}`);
  await page.close();
});

test('WebKit: editor keys: a Cyrillic key, cursor keys, Backspace, Esc, Ctrl+D, Ctrl+F', { skip, timeout: kTestLimitMs }, async () => {
  const page = await open();
  await editorKeys(page, (modifier, key) => page.keyboard.press(`${modifier}+${key}`));
  await page.close();
});

test('WebKit: length 100: B is every element of A in -1..2, in order', { skip, timeout: kTestLimitMs }, async () => {
  const page = await open();
  await lengthHundred(page);
  await page.close();
});

test('WebKit: the break: Ctrl+\\ in the line, Ctrl+Pause at the wait, with ^C and 255; Run again', { skip, timeout: kTestLimitMs }, async () => {
  const page = await open();
  await page.keyboard.type('12');
  await page.keyboard.press('Control+Backslash');
  await endsWith(page, 255);
  assert.deepEqual(await until(page, (r) => r[0].endsWith('^C')), [kPrompt + '12^C']);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'run-again');
  await page.keyboard.press('Enter');  // Run again, from the keyboard
  await until(page, (r) => r.length === 1 && r[0] === kPrompt.trimEnd());
  assert.equal(await page.evaluate(() => document.activeElement.id), 'keys', 'the new run has the keys');
  assert.deepEqual(await page.evaluate(() => [...document.getElementById('announcements').children].map((p) => p.textContent)),
    [kPrompt.trimEnd()], 'the last run\'s announcements are not left to be read again');
  await page.keyboard.type('2');
  await page.keyboard.press('Enter');
  const shown = await until(page, (r) => r[6] === kExplanation);
  const b = inInterval(readA(shown, 2));
  await page.keyboard.press('Control+Pause');
  await endsWith(page, 255);
  await until(page, (r) => (r[7] ?? '') === asRow(b) + '^C');
  await page.close();
});

test('WebKit: a malformed length stops with the report and 106', { skip, timeout: kTestLimitMs }, async () => {
  const page = await open();
  await malformedLength(page);
  await page.close();
});

test('WebKit: every input path it can send reaches the program once, the cursor right after it', { skip, timeout: 4 * kTestLimitMs }, async (t) => {
  for (const path of kSharedPaths) {
    await t.test(path.name, async () => {
      const page = await open();
      try {
        await checkPath(page, path);
      } finally {
        await page.close();
      }
    });
  }
});

test('WebKit: what a run writes is announced once, the first prompt included, the typed echo not', { skip, timeout: kTestLimitMs }, async () => {
  const page = await open();
  await announcedOnce(page);
  await page.close();
});

// The sizes WebKit's window takes (its toolbar keeps it 447 px wide at least; the narrower
// views are in the width sweep): all 80 columns and 25 rows in view, the font no smaller than
// 7 px, the page no wider than the view.
test('WebKit: all 80 columns and 25 rows in view: phone landscape, tablet portrait, 200% zoom of 1280x800 (as 640x400), 1400x900', { skip, timeout: kTestLimitMs }, async () => {
  for (const view of [{ width: 844, height: 390 }, { width: 768, height: 1024 }, { width: 810, height: 1080 },
    { width: 640, height: 400 }, { width: 1400, height: 900 }]) {
    const page = await open(webkit, view);
    const box = await page.evaluate(() => {
      const rect = document.getElementById('screen').getBoundingClientRect();
      return {
        left: rect.left, right: rect.right, top: rect.top, bottom: rect.bottom,
        view: [document.documentElement.clientWidth, document.documentElement.clientHeight],
        page: document.documentElement.scrollWidth,
        font: parseFloat(getComputedStyle(document.getElementById('screen')).fontSize),
      };
    });
    const shown = `${view.width}x${view.height}: ${JSON.stringify(box)}`;
    assert.ok(box.left >= 0 && box.top >= 0 && box.right <= box.view[0] + 0.5 && box.bottom <= box.view[1] + 0.5,
      `the screen is in view at ${shown}`);
    assert.ok(box.font >= 7, shown);
    assert.equal(box.page, box.view[0], `the page is as wide as the view at ${shown}`);
    await page.close();
  }
});

test('WebKit: no sideways scroll at any width from 320 to 1400 px where the screen fits', { skip, timeout: 2 * kTestLimitMs }, async () => {
  const page = await webkit.newPage({ width: 1420, height: 1020 });
  assert.equal(asRanges(await sidewaysWidths(page, base)), '');
  await page.close();
});

// The browser's first language comes from the locale of its environment: a Russian one is
// made for it (from the system's locale sources), so that it needs none installed.
test('WebKit: Russian for a Russian browser, with the switch to English and back', { skip, timeout: kTestLimitMs }, async (t) => {
  const locales = mkdtempSync(join(tmpdir(), 'webkit-locale-'));
  let russian;
  try {
    try {
      execFileSync('localedef', ['-i', 'ru_RU', '-f', 'UTF-8', join(locales, 'ru_RU.UTF-8')], { stdio: 'ignore' });
    } catch {
      t.skip('no Russian locale can be made here (localedef and the locales package are needed)');
      return;
    }
    russian = await startWebKit({ env: { LOCPATH: locales, LANG: 'ru_RU.UTF-8', LANGUAGE: 'ru' } });
    const page = await open(russian);
    const texts = () => page.evaluate(() => [document.documentElement.lang, document.getElementById('exit-line').textContent,
      document.getElementById('language').textContent.trim()]);
    const [lang, line, other] = await texts();
    assert.equal(lang, 'ru');
    assert.match(line, /Программа работает/);
    assert.equal(other, 'English');
    await page.keyboard.type('12');
    await page.click('#language');
    assert.deepEqual((await texts()).slice(0, 1), ['en']);
    assert.match((await texts())[1], /program is running/i);
    assert.deepEqual(await until(page, () => true), [kPrompt + '12'], 'the run goes on, untouched');
    await page.click('#language');
    await page.evaluate(() => document.getElementById('keys').focus());
    await page.keyboard.press('Control+Backslash');
    assert.equal(await page.evaluate(() => new Promise((resolve) => {
      const ended = () => (window.exerciseExitCode === undefined ? setTimeout(ended, 10) : resolve(window.exerciseExitCode));
      ended();
    })), 255);
    assert.match(await page.evaluate(() => document.getElementById('exit-line').textContent), /кодом выхода 255/);
    assert.equal(await page.evaluate(() => document.getElementById('run-again').textContent), 'Запустить снова');
    await page.close();
  } finally {
    await russian?.close();
    rmSync(locales, { recursive: true, force: true });
  }
});
