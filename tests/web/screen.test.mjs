// The screen and the controls around it, in Chromium: the screen's size alike in its style,
// its rows and its name; the report written on the bottom row scrolls as a terminal does; the
// keys under the screen live only while a run goes on, and a tap on one leaves the focus on
// the screen; a touch screen with a fine pointer is told about Shift+Tab.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import {
  exitCode, focused, kPrompt, kTestLimitMs, openPage, rows, startBrowser, until,
} from './page-driver.mjs';

let site;
before(async () => {
  site = await startBrowser();
});
after(async () => {
  await site?.close();
});

const kPhone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

test('the screen\'s size: its style, its rows, the program\'s frame and its name agree', { timeout: kTestLimitMs }, async () => {
  const { page, context } = await openPage(site);
  const size = await page.evaluate(() => {
    const style = getComputedStyle(document.documentElement);
    const screen = document.getElementById('screen');
    return {
      columns: Number(style.getPropertyValue('--screen-columns')),
      rows: Number(style.getPropertyValue('--screen-rows')),
      drawn: [...screen.children].map((row) => row.textContent.length),
      label: screen.parentElement.getAttribute('aria-label'),
      fits: screen.getBoundingClientRect().width >= screen.firstElementChild.scrollWidth - 0.5,
    };
  });
  assert.deepEqual(size.drawn, Array(size.rows).fill(size.columns), 'each row holds the columns of the style');
  assert.deepEqual([size.columns, size.rows], [80, 25], 'the program\'s screen');
  assert.match(size.label, /\b80 columns by 25 rows\b/);
  assert.ok(size.fits, 'the box is as wide as a row');
  await context.close();
});

// Rows 0 to 23 numbered, the bottom row blank, the cursor at its start; then a line of the
// program's standard output there: it is written on the bottom row and its line end scrolls
// the screen by one row, the cursor at the start of the new bottom row.
test('a report on the bottom row scrolls the screen as a terminal does', { timeout: kTestLimitMs }, async () => {
  const { page, context } = await openPage(site);
  const after = await page.evaluate(() => {
    const kColumns = 80;
    const numbered = Array.from({ length: 25 }, (_, r) => (r < 24 ? `row ${r}` : '').padEnd(kColumns));
    const units = [...numbered.join('')].map((c) => c.charCodeAt(0));
    window.exerciseScreen.show(units, kColumns, 24, 0);
    window.exerciseScreen.print('Runtime error 106 at 0002:0015.');
    return window.exerciseScreen.rows().map((row) => row.trimEnd());
  });
  const expected = [...Array.from({ length: 23 }, (_, r) => `row ${r + 1}`), 'Runtime error 106 at 0002:0015.', ''];
  assert.deepEqual(after, expected);
  assert.deepEqual((await rows(page)).slice(-2), ['row 23', 'Runtime error 106 at 0002:0015.'], 'drawn so');
  await context.close();
});

test('the keys under the screen: enabled while a run goes on, disabled once it has ended', { timeout: kTestLimitMs }, async () => {
  const { page, context } = await openPage(site);
  const disabled = () => page.$$eval('#screen-keys button', (buttons) => buttons.map((b) => b.disabled));
  assert.deepEqual(await disabled(), [false, false, false, false]);
  await page.keyboard.press('Control+Backslash');
  assert.equal(await exitCode(page), 255);
  assert.deepEqual(await disabled(), [true, true, true, true]);
  await page.click('#run-again');
  await until(page, (r) => r.length === 1 && r[0] === kPrompt.trimEnd());
  assert.deepEqual(await disabled(), [false, false, false, false], 'again for the next run');
  await context.close();
});

test('a tap on a key under the screen leaves the focus on the screen: no blur, no focus again', { timeout: kTestLimitMs }, async () => {
  const { page, context } = await openPage(site, { context: kPhone });
  await page.tap('#screen');
  await page.keyboard.type('14');
  await until(page, (r) => r[0] === kPrompt + '14');
  await page.evaluate(() => {
    window.focusMoves = [];
    const box = document.getElementById('keys');
    for (const type of ['blur', 'focus']) box.addEventListener(type, () => window.focusMoves.push(type));
  });
  await page.tap('#screen-keys >> text=Esc');
  await until(page, (r) => r[0] === kPrompt.trimEnd());
  await page.tap('#screen-keys >> text=Ctrl+F');
  await until(page, (r) => r[0] === kPrompt + '14');
  assert.deepEqual(await page.evaluate(() => window.focusMoves), []);
  assert.equal(await focused(page), 'screen');
  await context.close();
});

test('a touch screen with a fine pointer (a laptop\'s) is told about Shift+Tab', { timeout: kTestLimitMs }, async () => {
  const { page, context } = await openPage(site, {
    prepare: (p) => p.addInitScript(() => {
      Object.defineProperty(Navigator.prototype, 'maxTouchPoints', { get: () => 10 });
    }),
  });
  assert.equal(await page.evaluate(() => navigator.maxTouchPoints > 0 && matchMedia('(any-pointer: fine)').matches), true);
  assert.match(await page.textContent('#exit-line'), /Shift\+Tab/);
  await context.close();
});
