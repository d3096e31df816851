// The web page in a second browser: headless Firefox (the system's firefox-esr or firefox,
// found on PATH or named by FIREFOX) driven by puppeteer-core over WebDriver BiDi, against
// build-web/ served on 127.0.0.1 by the test itself. The screen is read back from the
// page's #screen rows, the end through the status line under the screen. Without a Firefox
// every test here is skipped, with the reason.
//
// The driver cannot fix the page's clock, so A is whatever the time of day gives: the tests
// read A off the screen and check its form, its range and the B made of it.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import puppeteer from 'puppeteer-core';
import { checkPath, kSharedPaths } from './input-paths.mjs';
import { firefoxPath } from './programs.mjs';
import { asRanges, sidewaysWidths } from './width-sweep.mjs';
// The screen's readers and the exercise's texts, as the Chromium tests have them, and the run
// as read off the page: they ask the page only through evaluate(), which every driver has.
import { kExplanation, kPrompt, kSite, kTestLimitMs, until } from './page-driver.mjs';
import { asRow, endsWith, inInterval, readA } from './run-reading.mjs';
import {
  announcedOnce, askedTwice, editorKeys, lengthHundred, malformedLength, serveSite, typicalRun,
} from './shared-runs.mjs';

const kFirefox = firefoxPath();
const skip = kFirefox === null
  ? 'no Firefox: neither firefox-esr nor firefox is on PATH, and FIREFOX is not set'
  : false;

let server;
let browser;
let base;
let fetched = [];

before(async () => {
  if (skip) return;
  ({ server, base, fetched } = await serveSite(kSite));
  // As root (CI, containers) the content sandbox may find none of the namespaces it is
  // built on, and the page is our own: it is left out there. A user's Firefox keeps it.
  const env = { ...process.env };
  if (process.getuid?.() === 0) env.MOZ_DISABLE_CONTENT_SANDBOX = '1';
  browser = await puppeteer.launch({
    browser: 'firefox',
    executablePath: kFirefox,
    headless: true,
    env,
    // The driver makes a profile of its own (kept off the network) and removes it at close.
  });
});

// Firefox runs in a process group of its own (the driver starts it detached): once the
// browser is closed the group must empty, helper processes included; what is still there
// after a few seconds is killed.
async function groupGone(pgid, limitMs) {
  const deadline = Date.now() + limitMs;
  for (;;) {
    try {
      process.kill(-pgid, 0);
    } catch {
      return true;
    }
    if (Date.now() >= deadline) return false;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

after(async () => {
  const pgid = browser?.process()?.pid;
  await browser?.close();
  server?.close();
  if (pgid !== undefined && process.platform !== 'win32' && !(await groupGone(pgid, 5000))) {
    process.kill(-pgid, 'SIGKILL');
  }
});

// A fresh page (a browser context of its own), at the prompt.
async function open() {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: 860, height: 620 });
  const elsewhere = [];
  page.on('request', (request) => {
    const url = request.url();
    if (!url.startsWith(base) && !url.startsWith('data:')) elsewhere.push(url);
  });
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(message.text());
  });
  await page.goto(base);
  await until(page, (rows) => rows[0] === kPrompt.trimEnd());
  return { page, context, elsewhere, problems };
}

async function chord(page, modifier, key) {
  await page.keyboard.down(modifier);
  await page.keyboard.press(key);
  await page.keyboard.up(modifier);
}


test('Firefox: the typical run, with B made of the A on the screen', { skip, timeout: kTestLimitMs }, async () => {
  const { page, context, elsewhere, problems } = await open();
  await typicalRun(page);
  assert.deepEqual(elsewhere, [], 'nothing is loaded from elsewhere');
  assert.deepEqual(problems, []);
  await context.close();
});

test('Firefox: each file of the site fetched once', { skip, timeout: kTestLimitMs }, async () => {
  fetched.length = 0;
  const { page, context } = await open();
  await chord(page, 'Control', 'Backslash');
  await endsWith(page, 255);
  assert.deepEqual(askedTwice(fetched), [], `fetched: ${fetched.join(' ')}`);
  await context.close();
});

test('Firefox: editor keys: a Cyrillic key, cursor keys, Backspace, Esc, Ctrl+D, Ctrl+F', { skip, timeout: kTestLimitMs }, async () => {
  const { page, context } = await open();
  await editorKeys(page, (modifier, key) => chord(page, modifier, key));
  await context.close();
});

test('Firefox: length 100: B is every element of A in -1..2, in order', { skip, timeout: kTestLimitMs }, async () => {
  const { page, context } = await open();
  await lengthHundred(page);
  await context.close();
});

test('Firefox: the break: Ctrl+\\ in the line, Ctrl+Pause at the wait, with ^C and 255', { skip, timeout: kTestLimitMs }, async () => {
  const typing = await open();
  await typing.page.keyboard.type('12');
  await chord(typing.page, 'Control', 'Backslash');
  await endsWith(typing.page, 255);
  assert.deepEqual(await until(typing.page, (r) => r[0].endsWith('^C')), [kPrompt + '12^C']);
  await typing.context.close();

  const waiting = await open();
  await waiting.page.keyboard.type('2');
  await waiting.page.keyboard.press('Enter');
  const shown = await until(waiting.page, (r) => r[6] === kExplanation);
  const b = inInterval(readA(shown, 2));
  await chord(waiting.page, 'Control', 'Pause');
  await endsWith(waiting.page, 255);
  await until(waiting.page, (r) => (r[7] ?? '') === asRow(b) + '^C');
  await waiting.context.close();
});

test('Firefox: a malformed length stops with the report and 106', { skip, timeout: kTestLimitMs }, async () => {
  const { page, context } = await open();
  await malformedLength(page);
  await context.close();
});

test('Firefox: every input path it can send reaches the program once', { skip, timeout: 4 * kTestLimitMs }, async (t) => {
  for (const path of kSharedPaths) {
    await t.test(path.name, async () => {
      const { page, context } = await open();
      try {
        await checkPath(page, path);
      } finally {
        await context.close();
      }
    });
  }
});

test('Firefox: what a run writes is announced once, the first prompt included, the typed echo not', { skip, timeout: kTestLimitMs }, async () => {
  const { page, context } = await open();
  await announcedOnce(page);
  await context.close();
});

test('Firefox: no sideways scroll at any width from 320 to 1400 px where the screen fits', { skip, timeout: 2 * kTestLimitMs }, async () => {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: 1420, height: 1020 });
  assert.equal(asRanges(await sidewaysWidths(page, base)), '');
  await context.close();
});
