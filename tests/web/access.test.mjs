// The web page for every person: phones and zoom, the keys under the screen on a touch
// screen, keyboard-only use, the screen-reader path, axe-core, the page with its program
// damaged, and copying the screen after the end.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import {
  kExplanation, kHeadingA, kHeadingB, kOut, kPrompt, kSite, kTestLimitMs, kTypicalClock,
  cursor, exitCode, focused, openPage, rows, startBrowser, until,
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

// The screen's box, its first row's and the cursor's, the view and how wide and tall the page
// is, in CSS pixels of the page.
async function layout(page) {
  return page.evaluate(() => {
    const box = (element) => {
      const rect = element.getBoundingClientRect();
      return { left: rect.left + scrollX, right: rect.right + scrollX, top: rect.top + scrollY, bottom: rect.bottom + scrollY };
    };
    const screen = document.getElementById('screen');
    const cursor = document.querySelector('#screen .cursor');
    return {
      screen: box(screen), firstRow: box(screen.firstElementChild), lastRow: box(screen.lastElementChild),
      cursor: cursor && box(cursor),
      view: { left: scrollX, top: scrollY, right: scrollX + document.documentElement.clientWidth, bottom: scrollY + document.documentElement.clientHeight },
      page: { width: document.documentElement.scrollWidth, height: document.documentElement.scrollHeight },
      font: parseFloat(getComputedStyle(screen).fontSize),
    };
  });
}

const inside = (inner, outer) => inner.left >= outer.left - 0.5 && inner.right <= outer.right + 0.5 &&
  inner.top >= outer.top - 0.5 && inner.bottom <= outer.bottom + 0.5;

test('all 80 columns and 25 rows in view: phone both ways, tablet, 200% zoom; at 400% the page scrolls, the cursor in view; no shift; the results stay in view after the end', { timeout: kTestLimitMs }, async () => {
  const cases = [
    { name: 'phone, portrait', context: kPhone, fits: true, shot: 'web-phone.png' },
    { name: 'phone, landscape', context: { ...kPhone, viewport: { width: 844, height: 390 } }, fits: true },
    { name: 'tablet, portrait', context: { ...kPhone, viewport: { width: 768, height: 1024 }, deviceScaleFactor: 2 }, fits: true },
    { name: '200% zoom of 1280x800', context: { viewport: { width: 640, height: 400 }, deviceScaleFactor: 2 }, fits: true, shot: 'web-zoom-200.png' },
    { name: '400% zoom of 1280x800', context: { viewport: { width: 320, height: 200 }, deviceScaleFactor: 4 }, fits: false },
  ];
  for (const { name, context: options, fits, shot } of cases) {
    const { page, context } = await openPage(site, {
      clock: kTypicalClock, context: options,
      // Every shift of the layout, from the first paint on.
      prepare: (p) => p.addInitScript(() => {
        window.layoutShift = 0;
        new PerformanceObserver((list) => {
          for (const entry of list.getEntries()) window.layoutShift += entry.value;
        }).observe({ type: 'layout-shift', buffered: true });
      }),
    });
    // Where the screen does not fit, the reader scrolls to the help above it and types on:
    // the page brings the cursor's row back into view.
    if (!fits) await page.evaluate(() => window.scrollTo(0, 0));
    await typicalRunToTheWait(page);
    const box = await layout(page);
    const shown = JSON.stringify(box);
    assert.ok(box.firstRow.left >= 0, `${name}: the first column is on the page: ${shown}`);
    if (fits) {
      assert.ok(inside(box.screen, box.view), `${name}: all 80 columns and 25 rows are in view: ${shown}`);
    } else {
      assert.ok(box.screen.right <= box.page.width, `${name}: the 80th column can be scrolled to: ${shown}`);
      assert.ok(inside(box.cursor, box.view), `${name}: the cursor's cell is in view: ${shown}`);
    }
    assert.ok(box.font >= 7, `${name}: font size ${box.font}`);
    assert.equal(await page.evaluate(() => window.layoutShift), 0, `${name}: the layout never shifted`);
    if (shot) await page.screenshot({ path: `${kOut}${shot}` });
    // The end: the focus goes to Run again, and A and B stay where they were.
    const before = await page.evaluate(() => [scrollX, scrollY]);
    await page.keyboard.press('Enter');
    assert.equal(await exitCode(page), 0);
    assert.equal(await focused(page), 'run-again');
    await page.waitForTimeout(50);
    assert.deepEqual(await page.evaluate(() => [scrollX, scrollY]), before, `${name}: nothing scrolled at the end`);
    if (fits) assert.ok(inside((await layout(page)).screen, box.view), `${name}: the results stay in view`);
    await context.close();
  }
});

test('touch: the keys under the screen send Esc, Ctrl+F, Ctrl+D and the break; the screen keeps the focus; the hint until the end', { timeout: kTestLimitMs }, async () => {
  const { page, context } = await openPage(site, { context: kPhone });
  assert.equal(await page.isVisible('text=Tap the screen to type'), true);
  await page.tap('#screen');
  await page.keyboard.type('14');
  await until(page, (r) => r[0] === kPrompt + '14');
  await page.tap('#screen-keys >> text=Esc');
  await until(page, (r) => r[0] === kPrompt.trimEnd());
  await page.tap('#screen-keys >> text=Ctrl+D');
  await until(page, (r) => r[0] === kPrompt + '1');
  await page.tap('#screen-keys >> text=Ctrl+F');
  await until(page, (r) => r[0] === kPrompt + '14');
  assert.equal(await focused(page), 'screen');
  await page.tap('#screen-keys >> text=Break');
  assert.equal(await exitCode(page), 255);
  await until(page, (r) => r[0] === kPrompt + '14^C');
  assert.equal(await page.isVisible('text=Tap the screen to type'), false, 'the hint goes at the end');
  for (const where of ['#status', '#key-table']) {
    assert.doesNotMatch(await page.innerText(where), /Shift\+Tab/, `a phone is not told about Shift+Tab (${where})`);
  }
  await context.close();
});

// The focus stops that `key` (Tab or Shift+Tab) gives, pressed `count` times.
async function stops(page, key, count) {
  const seen = [];
  for (let i = 0; i < count; ++i) {
    await page.keyboard.press(key);
    seen.push(await focused(page));
  }
  return seen;
}

test('keyboard only: Shift+Tab leaves the screen, every control reachable both ways, the keys under the screen from the keyboard, Run again at the end', { timeout: kTestLimitMs }, async () => {
  const { page, context } = await openPage(site);
  assert.equal(await focused(page), 'screen');
  // Reload stays the browser's: the screen does not cancel its keys.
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
  assert.equal(await focused(page), 'screen');
  const controls = ['language', 'Esc: erase', 'Ctrl+D: one back', 'Ctrl+F: all back', 'Break (Ctrl+\\)'];
  // Backwards from the screen: the control before it first, then round the page, back to it.
  const back = await stops(page, 'Shift+Tab', 8);
  assert.equal(back[0], 'language', back.join(' | '));
  assert.notEqual(back[1], 'screen', `no two-element cycle: ${back.join(' | ')}`);
  for (const control of [...controls, 'screen']) assert.ok(back.includes(control), `${control} backwards: ${back.join(' | ')}`);
  // Forwards from the control after the screen, round to the screen.
  await page.focus('#screen-keys button');
  const forth = await stops(page, 'Tab', 8);
  for (const control of [...controls.slice(2), 'language', 'screen']) assert.ok(forth.includes(control), `${control} forwards: ${forth.join(' | ')}`);
  await page.keyboard.type('14');
  await until(page, (r) => r[0] === kPrompt + '14');
  // The Esc button from the keyboard: the line erased, the focus back in the screen.
  await page.focus('#screen-keys button');
  await page.keyboard.press('Enter');
  await until(page, (r) => r[0] === kPrompt.trimEnd());
  assert.equal(await focused(page), 'screen');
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
  assert.equal(await focused(page), 'screen');
  await page.keyboard.type('1');
  await page.keyboard.press('Enter');
  await until(page, (r) => r[6] === kExplanation);
  await page.keyboard.press('Escape');
  assert.equal(await exitCode(page), 0);
  await page.focus('#keys');  // back in the ended screen: Tab is the browser's
  await page.keyboard.press('Tab');
  assert.notEqual(await focused(page), 'screen');
  await context.close();
});

// The names of the accessibility tree's nodes, from Chromium's own tree.
async function accessibleNames(page) {
  const session = await page.context().newCDPSession(page);
  const { nodes } = await session.send('Accessibility.getFullAXTree');
  await session.detach();
  return nodes.filter((node) => !node.ignored).map((node) => node.name?.value ?? '').filter((n) => n !== '');
}

// What the live region has announced, one entry an announcement.
const announced = (page) => page.evaluate(() =>
  [...document.getElementById('announcements').children].map((p) => p.textContent));

test('screen readers: the rows in the accessibility tree in screen order with no switch; each thing a run writes announced once, the typed echo not', { timeout: kTestLimitMs }, async () => {
  const { page, context } = await openPage(site, { clock: kTypicalClock });
  assert.equal(await page.evaluate(() => document.getElementById('screen').closest('[aria-live], [role=status], [role=log]')), null,
    'the screen itself is no live region: what it shows is announced once, by the region for it');
  assert.deepEqual(await announced(page), [kPrompt.trimEnd()], 'the first prompt, once');
  await page.focus('#keys');
  await page.keyboard.insertText('5');  // as a phone's keyboard sends it: no key press
  await until(page, (r) => r[0] === kPrompt + '5');
  await page.keyboard.press('Enter');
  await until(page, (r) => r[7] === ' -1  0  2');
  const names = await accessibleNames(page);
  const order = [kPrompt + '5', kHeadingA, '  3 -1  0  5  2', kHeadingB, kExplanation, ' -1  0  2']
    .map((text) => names.findIndex((name) => name.trimEnd() === text));
  assert.ok(order.every((at, i) => at >= 0 && (i === 0 || at > order[i - 1])), `the rows in order: ${order}\n${names.join('\n')}`);
  assert.deepEqual(await announced(page), [kPrompt.trimEnd(),
    [kHeadingA, '  3 -1  0  5  2', kHeadingB, kExplanation, ' -1  0  2'].join('\n')]);
  await page.keyboard.press('x');
  assert.equal(await exitCode(page), 0);
  assert.match(await page.getByRole('status').textContent(), /exit code 0/);
  // A second run: its prompt again, once; the report of a malformed length, once.
  await page.keyboard.press('Enter');
  await until(page, (r) => r.length === 1);
  await page.keyboard.type('5x');
  await page.keyboard.press('Enter');
  assert.equal(await exitCode(page), 106);
  assert.deepEqual((await announced(page)).slice(-2), [kPrompt.trimEnd(), 'Runtime error 106 at 0002:0015.']);
  await context.close();
});

async function axeViolations(page) {
  await page.evaluate(kAxe);
  return page.evaluate(async () => {
    const result = await window.axe.run(document);
    return result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
  });
}

test('axe-core: no violation at the prompt, at the wait and after the end', { timeout: kTestLimitMs }, async () => {
  const { page, context } = await openPage(site, { clock: kTypicalClock });
  assert.deepEqual(await axeViolations(page), [], 'at the prompt');
  await typicalRunToTheWait(page);
  assert.deepEqual(await axeViolations(page), [], 'at the wait');
  await page.keyboard.press('Enter');
  assert.equal(await exitCode(page), 0);
  assert.deepEqual(await axeViolations(page), [], 'after the end');
  await context.close();
});

test('the page says why the program cannot run: its program damaged', { timeout: kTestLimitMs }, async () => {
  const { page, context } = await openPage(site, {
    prompt: false,
    prepare: (p) => p.addInitScript(() => {
      WebAssembly.compile = () => Promise.reject(new Error('bad magic number'));
    }),
  });
  await page.waitForFunction(() => document.getElementById('exit-line').textContent.includes('magic'));
  assert.equal(await page.textContent('#exit-line'),
    'The program (array-exercise.wasm) is damaged: bad magic number.');
  await context.close();
});

test('after the end: the cursor hidden, the screen copied with Ctrl+A and Ctrl+C; Ctrl+Shift+C copies during a run', { timeout: kTestLimitMs }, async () => {
  const { page, context } = await openPage(site, { clock: kTypicalClock });
  await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: site.base });
  const clipboard = () => page.evaluate(() => navigator.clipboard.readText());
  await page.evaluate(() => {  // "Введите дл"
    const range = document.createRange();
    range.setStart(document.getElementById('screen').firstElementChild.firstChild, 0);
    range.setEnd(document.getElementById('screen').firstElementChild.firstChild, 10);
    document.getSelection().removeAllRanges();
    document.getSelection().addRange(range);
  });
  await page.keyboard.press('Control+Shift+KeyC');
  assert.equal(await clipboard(), 'Введите дл');
  assert.deepEqual(await rows(page), [kPrompt.trimEnd()], 'the copy key sent nothing to the program');
  await page.evaluate(() => document.getSelection().removeAllRanges());
  await typicalRunToTheWait(page);
  const cursorShown = () => page.evaluate(() => document.querySelector('#screen .cursor') !== null);
  assert.equal(await cursorShown(), true);
  await page.keyboard.press('Enter');
  assert.equal(await exitCode(page), 0);
  await page.waitForTimeout(100);
  assert.equal(await cursorShown(), false, 'no cursor after the end');
  await page.focus('#keys');
  await page.keyboard.press('Control+a');
  await page.keyboard.press('Control+c');
  const copied = (await clipboard()).split('\n').map((line) => line.trimEnd());
  assert.deepEqual(copied.slice(0, 8), [kPrompt + '5', '', kHeadingA, '  3 -1  0  5  2', '', kHeadingB, kExplanation, ' -1  0  2']);
  await context.close();
});
