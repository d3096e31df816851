// The web page in a real browser: headless Chromium driven by Playwright (page-driver.mjs),
// the screen read back from the page's #screen rows and compared row by row.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { gzipSync } from 'node:zlib';
import {
  kExplanation, kHeadingA, kHeadingB, kOut, kPrompt, kSite, kTestLimitMs, kTypicalClock, cursor,
  exitCode, numbers, openPage, startBrowser, until,
} from './page-driver.mjs';

let site;
const timings = { loadToPrompt: [], keyToEcho: [], transferredBytes: [] };

// The site's files by what they are, in bytes and gzipped (level 9): the page (the program
// inside it) and its service worker.
function siteSizes() {
  const groups = { page: /^index\.html$/, worker: /^service-worker\.js$/ };
  const sizes = {};
  for (const [group, pattern] of Object.entries(groups)) {
    const files = readdirSync(kSite).filter((name) => pattern.test(name) && !name.endsWith('.gz'));
    const bytes = files.map((name) => readFileSync(`${kSite}${name}`));
    sizes[group] = {
      files,
      bytes: bytes.reduce((sum, b) => sum + b.length, 0),
      gzipBytes: bytes.reduce((sum, b) => sum + gzipSync(b, { level: 9 }).length, 0),
    };
  }
  return sizes;
}

before(async () => {
  site = await startBrowser();
});

after(async () => {
  await site?.close();
  const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
  const figures = {
    loadToPromptMs: median(timings.loadToPrompt),
    keyToEchoMs: median(timings.keyToEcho),
    transferredBytes: median(timings.transferredBytes),
    sizes: siteSizes(),
  };
  writeFileSync(`${kOut}perf.json`, JSON.stringify(figures, null, 2) + '\n');
  console.log(`web page: load to prompt ${figures.loadToPromptMs?.toFixed(1)} ms, ` +
    `key to echo ${figures.keyToEchoMs?.toFixed(1)} ms, ${figures.transferredBytes} bytes ` +
    'transferred (medians); sizes in build-web-test/perf.json');
});

// A fresh page at the prompt; `clock` fixes the page's time. With the clock running, the
// load figure: the render that showed the program's first frame.
async function open({ clock } = {}) {
  const opened = await openPage(site, { clock });
  // With the clock fixed, the page's performance clock stands still too: no figure then.
  if (!clock) {
    timings.loadToPrompt.push(await opened.page.evaluate(
      () => performance.getEntriesByName('exercise-render')[0]?.startTime));
    timings.transferredBytes.push(await opened.page.evaluate(() => [
      ...performance.getEntriesByType('navigation'), ...performance.getEntriesByType('resource'),
    ].reduce((sum, entry) => sum + entry.transferSize, 0)));
  }
  return opened;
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
  const status = await page.locator('#status').boundingBox();  // the page down to its status line
  await page.screenshot({
    path: `${kOut}screenshot.png`, fullPage: true,
    clip: { x: 0, y: 0, width: 860, height: Math.ceil(status.y + status.height + 8) },
  });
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

test('Run again: a second, independent run on the same screen', { timeout: kTestLimitMs }, async () => {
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
