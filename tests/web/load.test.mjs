// The page while it loads: keys typed before its program runs reach the program in order,
// once each (type-ahead, as on a terminal), with the key box focused from the first parse;
// and the run's command line from the page's address (?seed=N), with an end the program
// reports on standard error shown in the status line, in both languages.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { readFileSync } from 'node:fs';
import {
  kPrompt, kSite, kTestLimitMs, exitCode, launchChromium, numbers, rows, until,
} from './page-driver.mjs';

let browser;
let server;
let base;
// At /?held the page is sent up to its program and its scripts, then held until release() is
// called: a slow network, with the page painted and its head's scripts run.
let release = () => {};

before(async () => {
  const page = readFileSync(`${kSite}index.html`);
  const cut = page.indexOf('<script type="application/wasm-base64"');
  assert.ok(cut > 0, 'the page holds its program');
  server = createServer((request, response) => {
    const url = new URL(request.url, 'http://localhost');
    if (url.pathname !== '/') {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8', 'Cache-Control': 'no-cache' });
    if (url.search !== '?held') {
      response.end(page);
      return;
    }
    response.write(page.subarray(0, cut));
    new Promise((resolve) => {
      release = resolve;
    }).then(() => response.end(page.subarray(cut)));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  base = `http://127.0.0.1:${server.address().port}/`;
  browser = await launchChromium();
});

after(async () => {
  release();
  await browser?.close();
  server?.closeAllConnections();
  server?.close();
});

test('type-ahead: keys and text typed before the page\'s scripts and before the program runs reach it in order, once each', { timeout: kTestLimitMs }, async () => {
  const context = await browser.newContext({ timezoneId: 'UTC', viewport: { width: 860, height: 620 } });
  const page = await context.newPage();
  // The program's compile held back too, as on a slow phone.
  await page.addInitScript(() => {
    const compile = WebAssembly.compile;
    WebAssembly.compile = async (bytes) => {
      await new Promise((resolve) => setTimeout(resolve, 1500));
      return compile(bytes);
    };
  });
  await page.goto(`${base}?held`, { waitUntil: 'commit' });
  await page.waitForSelector('#keys');
  // The page's own scripts have not arrived: the head's has, and the box has the focus.
  assert.equal(await page.evaluate(() => [document.activeElement.id, typeof window.exerciseScreen]).then(String),
    'keys,undefined');
  // Text with no key (a phone's keyboard), then keys: out of order, or a key taken twice
  // (as a key and as the text it made), and the length is not 12.
  await page.keyboard.insertText('7');
  await page.keyboard.press('Backspace');
  await page.keyboard.press('1');
  release();
  await page.waitForFunction(() => window.exerciseScreen !== undefined);
  // The page runs; its program is still being compiled.
  await page.keyboard.press('2');
  await page.keyboard.press('Enter');
  assert.deepEqual(await rows(page), [], 'typed before the program showed anything');
  const shown = await until(page, (r) => r.length > 4);
  assert.equal(shown[0], `${kPrompt}12`);
  assert.equal(numbers(shown[3]).length, 12, shown.join('\n'));
  await page.keyboard.press('x');
  assert.equal(await exitCode(page), 0);
  await context.close();
});

// A stand-in for the program: it takes the page's options, writes `message` to standard error
// and ends with `code`, as the program does for a bad option.
function stubProgram(page, code, message) {
  return page.addInitScript(([endCode, text]) => {
    const stub = (options) => {
      window.programArguments = options.arguments;
      if (text !== '') options.printErr(text);
      options.exerciseFinished(endCode);
      return new Promise(() => {});
    };
    // The page's own definition of createExercise is ignored.
    Object.defineProperty(window, 'createExercise', { get: () => stub, set() {} });
  }, [code, message]);
}

test('?seed=N is the program\'s --seed N; an end with a message shows its code and the message, in English and Russian', { timeout: kTestLimitMs }, async () => {
  const kMessage = 'array-exercise: --seed: "abc" is not a number';
  for (const [locale, shown] of [
    ['en-US', `The program ended with exit code 2: ${kMessage}`],
    ['ru', `Программа завершилась с кодом выхода 2: ${kMessage}`],
  ]) {
    const context = await browser.newContext({ locale });
    const page = await context.newPage();
    await stubProgram(page, 2, kMessage);
    await page.goto(`${base}?seed=abc`);
    assert.equal(await exitCode(page), 2);
    assert.deepEqual(await page.evaluate(() => window.programArguments), ['--seed', 'abc']);
    assert.equal(await page.textContent('#exit-line'), shown);
    await context.close();
  }
  const context = await browser.newContext();
  const page = await context.newPage();
  await stubProgram(page, 0, '');
  await page.goto(`${base}?lang=ru`);
  assert.equal(await exitCode(page), 0);
  assert.deepEqual(await page.evaluate(() => window.programArguments), []);
  assert.equal(await page.textContent('#exit-line'), 'The program ended with exit code 0.');
  await context.close();
});
