// The site and the runs that the suites of the browsers without Chromium's protocol (Firefox, WebKit)
// drive alike, through the keyboard and evaluate() alone, on a page at the prompt. `chord`
// presses a key with a modifier held, as the suite's driver does it: chord('Control', 'd').
import assert from 'node:assert/strict';
import { startServer } from '../../scripts/web-server.mjs';
import { cursor, kExplanation, kHeadingA, kHeadingB, kPrompt, until } from './page-driver.mjs';
import {
  asRow, endsWith, inInterval, namedCode, readA, readB, statusText,
} from './run-reading.mjs';

// The site served on 127.0.0.1 for a suite, and each request it was asked, as its path and
// what it is for (Sec-Fetch-Dest): the page itself is a document, and the copy its service
// worker keeps of it for the next visits is another request. `fetched` grows as they come.
export async function serveSite(site) {
  const server = await startServer(site, 0);
  const fetched = [];
  server.on('request', (request) => fetched.push(
    `${new URL(request.url, 'http://127.0.0.1').pathname} ${request.headers['sec-fetch-dest'] ?? ''}`
      .trim()));
  return { server, base: `http://127.0.0.1:${server.address().port}/`, fetched };
}

// What the site was asked for more than once.
export const askedTwice = (fetched) => fetched.filter((path, i) => fetched.indexOf(path) !== i);

// The typical run: length 5, A and B as the screen shows them, the cursor after B, the wait
// for the final key, and the end with 0.
export async function typicalRun(page) {
  assert.deepEqual(await cursor(page), [0, 26]);
  await page.keyboard.press('5');
  await page.keyboard.press('Enter');
  const shown = await until(page, (r) => r[6] === kExplanation);
  const a = readA(shown, 5);
  const b = inInterval(a);
  const expected = [kPrompt + '5', '', kHeadingA, asRow(a), '', kHeadingB, kExplanation, asRow(b)];
  while (expected.at(-1) === '') expected.pop();
  assert.deepEqual(shown, expected);
  assert.deepEqual(await cursor(page), [7, 3 * b.length]);
  assert.equal(namedCode(await statusText(page)), undefined, 'it waits for a key');
  await page.keyboard.press('x');
  await endsWith(page, 0);
}

// The line editor's keys: a Cyrillic key, cursor and function keys ignored, Backspace, Esc,
// Ctrl+D and Ctrl+F; then the length typed so is the one read.
export async function editorKeys(page, chord) {
  await page.keyboard.type('д');
  await until(page, (r) => r[0] === kPrompt + 'д');
  for (const key of ['Backspace', '1', 'ArrowLeft', 'F1', 'Home', '9', 'Backspace', '4']) {
    await page.keyboard.press(key);
  }
  await until(page, (r) => r[0] === kPrompt + '14');
  await page.keyboard.press('Escape');
  await until(page, (r) => r[0] === kPrompt.trimEnd());
  await chord('Control', 'd');  // the next character typed before
  await until(page, (r) => r[0] === kPrompt + '1');
  await chord('Control', 'f');  // all of the rest
  await until(page, (r) => r[0] === kPrompt + '14');
  await page.keyboard.press('Enter');
  const shown = await until(page, (r) => r[6] === kExplanation);
  const a = readA(shown, 14);
  assert.equal(readB(shown), asRow(inInterval(a)));
  await page.keyboard.press('Enter');
  await endsWith(page, 0);
}

// Without a fixed clock a short A may lack the interval's ends; a hundred elements hold
// them almost surely (and wrap over rows).
export async function lengthHundred(page) {
  await page.keyboard.type('100');
  await page.keyboard.press('Enter');
  const shown = await until(page, (r) => r.includes(kExplanation));
  const a = readA(shown, 100);
  assert.equal(readB(shown), asRow(inInterval(a)));
  await page.keyboard.press('Enter');
  await endsWith(page, 0);
}

// A malformed length: the report under the typed line, and the end with 106.
export async function malformedLength(page) {
  await page.keyboard.type('5x');
  await page.keyboard.press('Enter');
  await endsWith(page, 106);
  const shown = await until(page, (r) => r.length === 2);
  assert.equal(shown[0], kPrompt + '5x');
  assert.match(shown[1], /^Runtime error 106 at [0-9A-F]{4}:[0-9A-F]{4}\.$/);
}

// What a run writes is announced once: the first prompt, then A and B in one, never the
// typed echo.
export async function announcedOnce(page) {
  const announced = () => page.evaluate(() =>
    [...document.getElementById('announcements').children].map((p) => p.textContent));
  assert.deepEqual(await announced(), [kPrompt.trimEnd()]);
  await page.keyboard.press('5');
  await until(page, (r) => r[0] === kPrompt + '5');
  await page.keyboard.press('Enter');
  const shown = await until(page, (r) => r[6] === kExplanation);
  const said = await announced();
  assert.equal(said.length, 2, said.join('\n---\n'));
  assert.equal(said[1], shown.slice(2).filter((row) => row !== '').join('\n'));
}
