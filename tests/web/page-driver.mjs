// What the browser tests of the web page share: build-web/ served on 127.0.0.1 by the test
// itself, the system's Chromium (found on PATH or named by CHROMIUM) started headless by
// Playwright, and the screen read back from the page's #screen rows.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import { chromium } from 'playwright-core';
import { startServer } from '../../scripts/web-server.mjs';

export const kSite = new URL('../../build-web/', import.meta.url).pathname;
// Where the tests put what they make (screenshots, figures): a build folder of their own,
// never the site, which `make web-serve` serves.
export const kOut = new URL('../../build-web-test/', import.meta.url).pathname;
mkdirSync(kOut, { recursive: true });
export const kPrompt = 'Введите длину массива А:= ';
export const kHeadingA = 'Вывод массива А';
export const kHeadingB = 'Вывод массива B';
export const kExplanation =
  'Массив В создан из элементов массива А входящих в интервал -1<= A(i) <=2';
// At this time of day (the page's local time, UTC here) the generator gives A = 3, -1, 0, 5, 2.
export const kTypicalClock = new Date('2026-12-24T02:43:52.210Z');
// A test that hangs (a page whose program never yields, say) fails after this.
export const kTestLimitMs = 60000;

export function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim();
    } catch {
      // the next name
    }
  }
  throw new Error('no Chromium on PATH (or in CHROMIUM)');
}

// What the system's Chromium is started with, headless, wherever the page is driven: no
// connections of its own to anywhere (a closed network refuses them, and they would only
// slow it down).
export const kChromiumFlags = ['--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync'];

// The system's Chromium, started by Playwright.
export function launchChromium() {
  return chromium.launch({ executablePath: chromiumPath(), args: kChromiumFlags });
}

// The server and the browser, for one test file: { base, browser, close() }.
export async function startBrowser() {
  const server = await startServer(kSite, 0);
  const browser = await launchChromium();
  return {
    base: `http://127.0.0.1:${server.address().port}/`,
    browser,
    async close() {
      await browser.close();
      server.close();
    },
  };
}

// A fresh page (a context of its own) at the prompt. `clock` fixes the page's time;
// `context` adds to the context's options (viewport, touch); `prepare(page)` runs before it
// loads; `prompt: false` does not wait for the prompt.
export async function openPage(site, { clock, context: options = {}, prepare, prompt = true } = {}) {
  const context = await site.browser.newContext({
    timezoneId: 'UTC', viewport: { width: 860, height: 620 }, ...options,
  });
  const page = await context.newPage();
  const elsewhere = [];
  page.on('request', (request) => {
    if (!request.url().startsWith(site.base)) elsewhere.push(request.url());
  });
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(message.text());
  });
  if (clock) await page.clock.setFixedTime(clock);
  if (prepare) await prepare(page);
  await page.goto(site.base);
  if (prompt) await until(page, (rows) => rows[0] === kPrompt.trimEnd());
  return { page, context, elsewhere, problems };
}

// The rows of #screen as the page draws them, trailing blanks and empty rows at the end left
// out.
export async function rows(page) {
  return page.evaluate(() => {
    const out = [...document.getElementById('screen').children]
      .map((row) => row.textContent.replace(/ +$/, ''));
    while (out.length > 0 && out[out.length - 1] === '') out.pop();
    return out;
  });
}

// The cell the cursor is drawn in, [row, column]; null when none is drawn.
export async function cursor(page) {
  return page.evaluate(() => {
    const mark = document.querySelector('#screen .cursor');
    if (mark === null) return null;
    const row = mark.parentElement;
    const range = document.createRange();
    range.setStart(row, 0);
    range.setEndBefore(mark);
    return [[...row.parentElement.children].indexOf(row), range.toString().length];
  });
}

// Waits until the screen's rows satisfy `holds`; fails with the screen otherwise.
export async function until(page, holds, limitMs = 10000) {
  const deadline = Date.now() + limitMs;
  let shown = [];
  while (Date.now() < deadline) {
    shown = await rows(page);
    if (holds(shown)) return shown;
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
  assert.fail(`the screen did not come:\n${shown.join('\n')}`);
}

export async function exitCode(page, limitMs = 10000) {
  await page.waitForFunction(() => window.exerciseExitCode !== undefined, null, { timeout: limitMs });
  return page.evaluate(() => window.exerciseExitCode);
}

export function numbers(row) {
  return row.trim() === '' ? [] : row.trim().split(/\s+/).map(Number);
}

// Where the focus is: the screen (its key box), or the id / text of the element.
export async function focused(page) {
  return page.evaluate(() => {
    const element = document.activeElement;
    if (element.id === 'keys') return 'screen';
    return element.id || element.textContent.trim() || element.tagName;
  });
}
