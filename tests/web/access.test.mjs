// The web page for every person: phones and zoom, the keys under the screen on a touch
// screen, keyboard-only use, the screen-reader path, axe-core, the page opened as a file or
// without its program, and copying the screen after the end.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { pathToFileURL } from 'node:url';
import {
  kExplanation, kHeadingA, kHeadingB, kPrompt, kSite, kTestLimitMs, kTypicalClock, cursor,
  exitCode, focused, openPage, rows, startBrowser, until,
} from './page-driver.mjs';

const kAxe = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
const kPhone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

let site;
before(async () => {
  site = await startBrowser();
});
after(async () => {
  await site?.close();
});

async function typicalRunToTheWait(page) {
  await page.keyboard.type('5');
  await page.keyboard.press('Enter');
  await until(page, (r) => r[7] === ' -1  0  2');
}

// The screen's box and its first row's, and how wide the page is, in CSS pixels.
async function layout(page) {
  return page.evaluate(() => {
    const screen = document.querySelector('.xterm-screen').getBoundingClientRect();
    const firstRow = document.querySelector('.xterm-rows > div').getBoundingClientRect();
    return {
      left: screen.left + scrollX, right: screen.right + scrollX, firstRowLeft: firstRow.left + scrollX,
      viewport: document.documentElement.clientWidth, page: document.documentElement.scrollWidth,
    };
  });
}

test('all 80 columns in view: phone both ways, tablet, 200% zoom; at 400% the page scrolls to every column', { timeout: kTestLimitMs }, async () => {
  const cases = [
    { name: 'phone, portrait', context: kPhone, fits: true, shot: 'web-phone.png' },
    { name: 'phone, landscape', context: { ...kPhone, viewport: { width: 844, height: 390 } }, fits: true },
    { name: 'tablet, portrait', context: { ...kPhone, viewport: { width: 768, height: 1024 }, deviceScaleFactor: 2 }, fits: true },
    { name: '200% zoom of 1280x800', context: { viewport: { width: 640, height: 400 }, deviceScaleFactor: 2 }, fits: true, shot: 'web-zoom-200.png' },
    { name: '400% zoom of 1280x800', context: { viewport: { width: 320, height: 200 }, deviceScaleFactor: 4 }, fits: false },
  ];
  for (const { name, context: options, fits, shot } of cases) {
    const { page, context } = await openPage(site, { clock: kTypicalClock, context: options });
    await typicalRunToTheWait(page);
    const box = await layout(page);
    assert.ok(box.left >= 0 && box.firstRowLeft >= 0, `${name}: the first column is on the page: ${JSON.stringify(box)}`);
    if (fits) {
      assert.ok(box.right <= box.viewport, `${name}: the 80th column is in the viewport: ${JSON.stringify(box)}`);
    } else {
      assert.ok(box.right <= box.page, `${name}: the 80th column can be scrolled to: ${JSON.stringify(box)}`);
    }
    const font = await page.evaluate(() => window.exerciseTerminal.options.fontSize);
    assert.ok(font >= 7, `${name}: font size ${font}`);
    if (shot) await page.screenshot({ path: `${kSite}${shot}` });
    await context.close();
  }
});

test('touch: the keys under the screen send Esc, Ctrl+F, Ctrl+D and the break; the terminal keeps the focus', { timeout: kTestLimitMs }, async () => {
  const { page, context } = await openPage(site, { context: kPhone });
  assert.equal(await page.isVisible('text=Tap the screen to type'), true);
  await page.tap('.xterm-screen');
  await page.keyboard.type('14');
  await until(page, (r) => r[0] === kPrompt + '14');
  await page.tap('#screen-keys >> text=Esc');
  await until(page, (r) => r[0] === kPrompt.trimEnd());
  await page.tap('#screen-keys >> text=Ctrl+D');
  await until(page, (r) => r[0] === kPrompt + '1');
  await page.tap('#screen-keys >> text=Ctrl+F');
  await until(page, (r) => r[0] === kPrompt + '14');
  assert.equal(await focused(page), 'terminal');
  await page.tap('#screen-keys >> text=Break');
  assert.equal(await exitCode(page), 255);
  await until(page, (r) => r[0] === kPrompt + '14^C');
  await context.close();
});

test('keyboard only: Shift+Tab leaves the screen, the focus goes to Run again at the end, Enter starts a fresh run', { timeout: kTestLimitMs }, async () => {
  const { page, context } = await openPage(site);
  assert.equal(await focused(page), 'terminal');
  // Reload stays the browser's: the terminal does not cancel its keys.
  await page.evaluate(() => {
    window.cancelledKeys = [];
    window.addEventListener('keydown', (event) => setTimeout(() => {
      if (event.defaultPrevented) window.cancelledKeys.push(event.key);
    }), { capture: true });
  });
  for (const key of ['F5', 'Control+r', 'ArrowLeft']) await page.keyboard.press(key);
  await page.waitForFunction(() => window.cancelledKeys.includes('ArrowLeft'));  // the last one
  assert.deepEqual(await page.evaluate(() => window.cancelledKeys), ['ArrowLeft']);
  assert.match(await page.textContent('#exit-line'), /Shift\+Tab/);
  await page.keyboard.press('Tab');  // the program's (ignored in the line)
  assert.equal(await focused(page), 'terminal');
  await page.keyboard.press('Shift+Tab');
  assert.equal(await focused(page), 'Esc');
  await page.keyboard.press('Shift+Tab');
  assert.equal(await focused(page), 'terminal');
  await page.keyboard.type('2');
  await page.keyboard.press('Enter');
  await until(page, (r) => r[6] === kExplanation);
  await page.keyboard.press('Space');  // the key of the wait, and no more
  assert.equal(await exitCode(page), 0);
  assert.equal(await focused(page), 'run-again');
  await page.waitForTimeout(100);
  assert.equal(await page.evaluate(() => window.exerciseExitCode), 0, 'no second run from that Space');
  await page.keyboard.press('Enter');
  await until(page, (r) => r.length === 1 && r[0] === kPrompt.trimEnd());
  assert.deepEqual(await cursor(page), [0, 26], 'the Enter that started it is not in the line');
  assert.equal(await focused(page), 'terminal');
  await page.keyboard.type('1');
  await page.keyboard.press('Enter');
  await until(page, (r) => r[6] === kExplanation);
  await page.keyboard.press('Escape');
  assert.equal(await exitCode(page), 0);
  await page.focus('.xterm-helper-textarea');  // back in the ended screen: Tab is the browser's
  await page.keyboard.press('Tab');
  assert.notEqual(await focused(page), 'terminal');
  await context.close();
});

// The names of the accessibility tree's nodes, from Chromium's own tree.
async function accessibleNames(page) {
  const session = await page.context().newCDPSession(page);
  const { nodes } = await session.send('Accessibility.getFullAXTree');
  await session.detach();
  return nodes.filter((node) => !node.ignored).map((node) => node.name?.value ?? '').filter((n) => n !== '');
}

test('the screen reader switch: the headings and the numbers of A in the accessibility tree, input from a phone keyboard echoed', { timeout: kTestLimitMs }, async () => {
  const { page, context } = await openPage(site, { clock: kTypicalClock });
  await page.getByLabel('Screen reader').check();
  await page.focus('.xterm-helper-textarea');
  await page.keyboard.insertText('5');  // as a phone's keyboard sends it: no key press
  await page.keyboard.press('Enter');
  await until(page, (r) => r[7] === ' -1  0  2');
  // The tree follows the screen within a second (the terminal's own debounce).
  let names = '';
  for (let tries = 0; tries < 40 && !names.includes(kExplanation); ++tries) {
    await page.waitForTimeout(100);
    names = (await accessibleNames(page)).join('\n');
  }
  for (const text of [kPrompt + '5', kHeadingA, '3 -1  0  5  2', kHeadingB, kExplanation]) {
    assert.ok(names.includes(text), `"${text}" is in the accessibility tree:\n${names}`);
  }
  await page.keyboard.press('x');
  assert.equal(await exitCode(page), 0);
  assert.match(await page.getByRole('status').textContent(), /exit code 0/);
  await context.close();
});

async function axeViolations(page) {
  await page.evaluate(kAxe);
  return page.evaluate(async () => {
    const result = await window.axe.run(document);
    return result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
  });
}

test('axe-core: no violation at the prompt, at the wait and after the end, with and without the screen reader switch', { timeout: kTestLimitMs }, async () => {
  for (const screenReader of [false, true]) {
    const { page, context } = await openPage(site, { clock: kTypicalClock });
    if (screenReader) await page.getByLabel('Screen reader').check();
    await page.focus('.xterm-helper-textarea');
    assert.deepEqual(await axeViolations(page), [], 'at the prompt');
    await typicalRunToTheWait(page);
    assert.deepEqual(await axeViolations(page), [], 'at the wait');
    await page.keyboard.press('Enter');
    assert.equal(await exitCode(page), 0);
    assert.deepEqual(await axeViolations(page), [], 'after the end');
    await context.close();
  }
});

test('the page says why the program cannot run: opened as a file, the .wasm missing', { timeout: kTestLimitMs }, async () => {
  const asFile = await site.browser.newContext();
  const filePage = await asFile.newPage();
  await filePage.goto(pathToFileURL(`${kSite}index.html`).href);
  await filePage.waitForTimeout(500);
  assert.match(await filePage.textContent('#exit-line'), /opened as a file.*python3 -m http\.server/s);
  await asFile.close();

  const { page, context } = await openPage(site, {
    prompt: false,
    prepare: (p) => p.route('**/array-exercise.wasm', (route) => route.fulfill({ status: 404, body: '' })),
  });
  await page.waitForFunction(() => document.getElementById('exit-line').textContent.includes('404'));
  assert.match(await page.textContent('#exit-line'), /array-exercise\.wasm\) could not be loaded.*404/);
  await context.close();
});

test('after the end: the cursor hidden, the screen copied with Ctrl+A and Ctrl+C; Ctrl+Shift+C copies during a run', { timeout: kTestLimitMs }, async () => {
  const { page, context } = await openPage(site, { clock: kTypicalClock });
  await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: site.base });
  const clipboard = () => page.evaluate(() => navigator.clipboard.readText());
  await page.evaluate(() => window.exerciseTerminal.select(0, 0, 10));  // "Введите дл"
  await page.keyboard.press('Control+Shift+KeyC');
  assert.equal(await clipboard(), 'Введите дл');
  assert.deepEqual(await rows(page), [kPrompt.trimEnd()], 'the copy key sent nothing to the program');
  await page.evaluate(() => window.exerciseTerminal.clearSelection());
  await typicalRunToTheWait(page);
  const cursorShown = () => page.evaluate(() => document.querySelector('.xterm-rows .xterm-cursor') !== null);
  assert.equal(await cursorShown(), true);
  await page.keyboard.press('Enter');
  assert.equal(await exitCode(page), 0);
  await page.waitForTimeout(100);
  assert.equal(await cursorShown(), false, 'no cursor after the end');
  await page.focus('.xterm-helper-textarea');
  await page.keyboard.press('Control+a');
  await page.keyboard.press('Control+c');
  const copied = (await clipboard()).split('\n').map((line) => line.trimEnd());
  assert.deepEqual(copied.slice(0, 8), [kPrompt + '5', '', kHeadingA, '  3 -1  0  5  2', '', kHeadingB, kExplanation, ' -1  0  2']);
  await context.close();
});
