// The web page in a real browser: headless Chromium (the system's, found on PATH or named
// by CHROMIUM) driven by Playwright, against build-web/ served on 127.0.0.1 by the test
// itself. The screen is read back through xterm.js's buffer and compared row by row.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { chromium } from 'playwright-core';
import { startServer } from '../../scripts/web-server.mjs';

const kSite = new URL('../../build-web/', import.meta.url).pathname;
const kPrompt = 'Введите длину массива А:= ';
const kHeadingA = 'Вывод массива А';
const kHeadingB = 'Вывод массива B';
const kExplanation =
  'Массив В создан из элементов массива А входящих в интервал -1<= A(i) <=2';
// At this time of day (the page's local time, UTC here) the generator gives A = 3, -1, 0, 5, 2.
const kTypicalClock = new Date('2026-12-24T02:43:52.210Z');

// A test that hangs (a page whose program never yields, say) fails after this.
const kTestLimitMs = 60000;

let server;
let browser;
let base;
const timings = { loadToPrompt: [], keyToEcho: [] };

function chromiumPath() {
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

before(async () => {
  server = await startServer(kSite, 0);
  base = `http://127.0.0.1:${server.address().port}/`;
  browser = await chromium.launch({
    executablePath: chromiumPath(),
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
  });
});

after(async () => {
  await browser?.close();
  server?.close();
  const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
  const figures = {
    loadToPromptMs: median(timings.loadToPrompt),
    keyToEchoMs: median(timings.keyToEcho),
  };
  writeFileSync(new URL('perf.json', `file://${kSite}`), JSON.stringify(figures, null, 2) + '\n');
  console.log(`web page: load to prompt ${figures.loadToPromptMs?.toFixed(1)} ms, ` +
    `key to echo ${figures.keyToEchoMs?.toFixed(1)} ms (medians)`);
});

// A fresh page (a context of its own), at the prompt. `clock` fixes the page's time.
async function open({ clock } = {}) {
  const context = await browser.newContext({ timezoneId: 'UTC', viewport: { width: 860, height: 620 } });
  const page = await context.newPage();
  const elsewhere = [];
  page.on('request', (request) => {
    if (!request.url().startsWith(base)) elsewhere.push(request.url());
  });
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(message.text());
  });
  if (clock) await page.clock.setFixedTime(clock);
  await page.goto(base);
  await until(page, (rows) => rows[0] === kPrompt.trimEnd());
  // With the clock fixed, the page's performance clock stands still too: no figure then.
  if (!clock) {
    timings.loadToPrompt.push(await page.evaluate(
      () => performance.getEntriesByName('exercise-render')[0]?.startTime));
  }
  return { page, context, elsewhere, problems };
}

async function rows(page) {
  return page.evaluate(() => {
    const buffer = window.exerciseTerminal.buffer.active;
    const out = [];
    for (let r = 0; r < window.exerciseTerminal.rows; ++r) {
      out.push(buffer.getLine(buffer.viewportY + r).translateToString(true).replace(/ +$/, ''));
    }
    while (out.length > 0 && out[out.length - 1] === '') out.pop();
    return out;
  });
}

async function cursor(page) {
  return page.evaluate(() => {
    const buffer = window.exerciseTerminal.buffer.active;
    return [buffer.cursorY, buffer.cursorX];
  });
}

// Waits until the screen's rows satisfy `holds`; fails with the screen otherwise.
async function until(page, holds, limitMs = 10000) {
  const deadline = Date.now() + limitMs;
  let shown = [];
  while (Date.now() < deadline) {
    shown = await rows(page);
    if (holds(shown)) return shown;
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
  assert.fail(`the screen did not come:\n${shown.join('\n')}`);
}

async function exitCode(page, limitMs = 10000) {
  await page.waitForFunction(() => window.exerciseExitCode !== undefined, null, { timeout: limitMs });
  return page.evaluate(() => window.exerciseExitCode);
}

function numbers(row) {
  return row.trim() === '' ? [] : row.trim().split(/\s+/).map(Number);
}

// Presses a key and records how long the echo took to be drawn (on a page whose clock runs).
async function pressTimed(page, key) {
  await page.keyboard.press(key);
  await page.waitForFunction(() => {
    const key = performance.getEntriesByName('exercise-key').at(-1);
    return performance.getEntriesByName('exercise-render').some((r) => r.startTime > key.startTime);
  });
  timings.keyToEcho.push(await page.evaluate(() => {
    const key = performance.getEntriesByName('exercise-key').at(-1);
    const render = performance.getEntriesByName('exercise-render').find((r) => r.startTime > key.startTime);
    return render.startTime - key.startTime;
  }));
}

test('the typical run, row by row, with A from the clock', { timeout: kTestLimitMs }, async () => {
  const { page, context, elsewhere, problems } = await open({ clock: kTypicalClock });
  assert.deepEqual(await cursor(page), [0, 26]);
  await page.keyboard.press('5');
  await page.keyboard.press('Enter');
  const shown = await until(page, (r) => r.length === 8 && r[7] === ' -1  0  2');
  assert.deepEqual(shown, [
    kPrompt + '5', '', kHeadingA, '  3 -1  0  5  2', '', kHeadingB, kExplanation, ' -1  0  2',
  ]);
  assert.deepEqual(await cursor(page), [7, 9]);
  assert.equal(await page.evaluate(() => window.exerciseExitCode), undefined, 'it waits for a key');
  await page.screenshot({ path: `${kSite}screenshot.png` });
  await page.keyboard.press('x');
  assert.equal(await exitCode(page), 0);
  assert.match(await page.textContent('#exit-line'), /exit code 0\b/);
  assert.equal(await page.isVisible('#run-again'), true);
  assert.deepEqual(elsewhere, [], 'nothing is loaded from elsewhere');
  assert.deepEqual(problems, []);
  await context.close();
});

test('editor keys: Backspace, Esc, Ctrl+D, Ctrl+F', { timeout: kTestLimitMs }, async () => {
  const { page, context } = await open();
  for (const key of ['1', '9', 'Backspace', '4']) await pressTimed(page, key);
  await until(page, (r) => r[0] === kPrompt + '14');
  await page.keyboard.press('Escape');
  await until(page, (r) => r[0] === kPrompt.trimEnd());
  await page.keyboard.press('Control+d');  // the next character typed before
  await until(page, (r) => r[0] === kPrompt + '1');
  await page.keyboard.press('Control+f');  // all of the rest
  await until(page, (r) => r[0] === kPrompt + '14');
  await page.keyboard.press('Enter');
  const shown = await until(page, (r) => r[6] === kExplanation);
  assert.equal(numbers(shown[3]).length, 14);
  await page.keyboard.press('Enter');
  assert.equal(await exitCode(page), 0);
  await context.close();
});

test('cursor and function keys: ignored in the line, and they end the wait', { timeout: kTestLimitMs }, async () => {
  for (const endKey of ['F1', 'ArrowUp', 'Escape']) {
    const { page, context } = await open();
    for (const key of ['1', 'ArrowLeft', 'F2', 'F1', 'ArrowUp', 'Home', 'Tab', '2']) {
      await page.keyboard.press(key);
    }
    await until(page, (r) => r[0] === kPrompt + '12');
    await page.keyboard.press('Enter');
    await until(page, (r) => r[6] === kExplanation);
    await page.keyboard.press(endKey);  // Escape alone: the lone-Esc gap ends it
    assert.equal(await exitCode(page), 0, endKey);
    await context.close();
  }
});

test('a Cyrillic key is echoed; a malformed length stops with the report and 106', { timeout: kTestLimitMs }, async () => {
  const { page, context } = await open();
  await page.keyboard.type('д');
  await until(page, (r) => r[0] === kPrompt + 'д');
  await page.keyboard.press('Backspace');
  await page.keyboard.type('5x');
  await page.keyboard.press('Enter');
  assert.equal(await exitCode(page), 106);
  const shown = await until(page, (r) => r.length === 2);
  assert.equal(shown[0], kPrompt + '5x');
  assert.equal(shown[1], 'Runtime error 106 at 0002:0015.');
  assert.match(await page.textContent('#exit-line'), /exit code 106\b/);
  await context.close();
});

test('the break: Ctrl+\\ in the line, Ctrl+Break at the wait, with ^C and 255', { timeout: kTestLimitMs }, async () => {
  const typing = await open();
  await typing.page.keyboard.type('12');
  await typing.page.keyboard.press('Control+Backslash');
  assert.equal(await exitCode(typing.page), 255);
  assert.deepEqual(await until(typing.page, (r) => r[0].endsWith('^C')), [kPrompt + '12^C']);
  await typing.context.close();

  const waiting = await open({ clock: kTypicalClock });
  await waiting.page.keyboard.type('1');
  await waiting.page.keyboard.press('Enter');
  await until(waiting.page, (r) => r[6] === kExplanation);
  await waiting.page.keyboard.press('Control+Pause');
  assert.equal(await exitCode(waiting.page), 255);
  const shown = await until(waiting.page, (r) => r[7] === '^C');  // A = 3 leaves B empty
  assert.equal(shown[3], '  3');
  await waiting.context.close();
});

test('Run again: a second, independent run in the same terminal', { timeout: kTestLimitMs }, async () => {
  const { page, context } = await open({ clock: kTypicalClock });
  await page.keyboard.type('5');
  await page.keyboard.press('Enter');
  await until(page, (r) => r[7] === ' -1  0  2');
  await page.keyboard.press('Escape');
  assert.equal(await exitCode(page), 0);
  await page.click('#run-again');
  await until(page, (r) => r.length === 1 && r[0] === kPrompt.trimEnd());
  assert.equal(await page.isVisible('#run-again'), false);
  await page.keyboard.type('0');
  await page.keyboard.press('Enter');
  const shown = await until(page, (r) => r[6] === kExplanation);
  assert.deepEqual(shown, [kPrompt + '0', '', kHeadingA, '', '', kHeadingB, kExplanation]);
  await page.keyboard.press('Enter');
  assert.equal(await exitCode(page), 0);
  await context.close();
});
