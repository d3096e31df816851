// The runs of the web page: the program's module compiled once for all runs,
// timing marks that do not pile up, the load figure taken from the render of the program's
// first frame, and nothing of one run (type-ahead, a break, the lone-Esc wait) left for the
// next.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import {
  kExplanation, kPrompt, kTestLimitMs, cursor, exitCode, numbers, openPage, startBrowser, until,
} from './page-driver.mjs';

let site;
before(async () => {
  site = await startBrowser();
});
after(async () => {
  await site?.close();
});

// The page's WebAssembly.compile, counted and held back by `lateMs` (a slow phone's compile).
function watchCompile(page, lateMs = 0) {
  return page.addInitScript((late) => {
    const compile = WebAssembly.compile;
    window.compiles = 0;
    WebAssembly.compile = async (bytes) => {
      window.compiles += 1;
      await new Promise((resolve) => setTimeout(resolve, late));
      return compile(bytes);
    };
  }, lateMs);
}

test('Run again instantiates the module compiled once: one compile for three runs', { timeout: kTestLimitMs }, async () => {
  const { page, context } = await openPage(site, { prepare: (p) => watchCompile(p) });
  for (let run = 0; run < 3; ++run) {
    await until(page, (r) => r.length === 1 && r[0] === kPrompt.trimEnd());
    await page.keyboard.press('Control+Backslash');
    assert.equal(await exitCode(page), 255);
    await page.click('#run-again');
  }
  assert.equal(await page.evaluate(() => window.compiles), 1);
  await context.close();
});

test('timing marks stay bounded: 200 keys leave a mark of each name at most', { timeout: kTestLimitMs }, async () => {
  const { page, context } = await openPage(site);
  for (let i = 0; i < 100; ++i) {
    await page.keyboard.press('1');
    await page.keyboard.press('Backspace');
  }
  await until(page, (r) => r[0] === kPrompt.trimEnd());
  const marks = await page.evaluate(() => performance.getEntriesByType('mark').map((m) => m.name));
  assert.ok(marks.length <= 3, marks.join(' '));
  await context.close();
});

test('the load figure is the render of the program\'s first frame, also when the compile is slow', { timeout: kTestLimitMs }, async () => {
  const kLateMs = 600;
  const { page, context } = await openPage(site, { prepare: (p) => watchCompile(p, kLateMs) });
  // The prompt is drawn; the animation frame that shows it may come a moment later.
  await page.waitForFunction(() => performance.getEntriesByName('exercise-render').length > 0);
  const render = await page.evaluate(() => performance.getEntriesByName('exercise-render')[0]?.startTime);
  const frame = await page.evaluate(() => performance.getEntriesByName('exercise-frame')[0]?.startTime);
  assert.ok(render >= kLateMs, `the figure ${render} ms is after the .wasm came`);
  assert.ok(render >= frame, `the render at ${render} ms is after the frame at ${frame} ms`);
  await context.close();
});

test('nothing of a run is left for the next: type-ahead after the final key, a break, a lone Esc', { timeout: kTestLimitMs }, async () => {
  const { page, context } = await openPage(site);
  const toTheWait = async (length) => {
    await page.keyboard.type(length);
    await page.keyboard.press('Enter');
    return until(page, (r) => r[6] === kExplanation);
  };
  const freshRun = async () => {
    await page.keyboard.press('Enter');  // on Run again, which has the focus
    await until(page, (r) => r.length === 1 && r[0] === kPrompt.trimEnd());
    await page.waitForTimeout(100);  // room for anything left over to arrive
    assert.deepEqual(await until(page, () => true), [kPrompt.trimEnd()]);
    assert.deepEqual(await cursor(page), [0, 26]);
  };

  await toTheWait('2');
  await page.keyboard.insertText('x7\r');  // one arrival: the final key and type-ahead
  assert.equal(await exitCode(page), 0);
  await freshRun();

  await page.keyboard.type('12');
  await page.keyboard.press('Control+Backslash');
  assert.equal(await exitCode(page), 255);
  await freshRun();

  await toTheWait('3');
  await page.keyboard.press('Escape');  // a lone Esc: the 25 ms wait ends the run
  assert.equal(await exitCode(page), 0);
  await freshRun();
  const shown = await toTheWait('4');
  assert.equal(numbers(shown[3]).length, 4, 'the line holds only what this run was typed');
  await page.keyboard.press('Enter');
  assert.equal(await exitCode(page), 0);
  await context.close();
});

// The page's address carries the run's seed to the program: the A that `--seed 42` gives on
// the terminal and the Windows console, and a seed that is none ends the run with code 2 and
// the program's own message, shown on the page instead of a page that never starts.
test('?seed=42 gives the A of the terminal; ?seed=abc ends with code 2 and says why', { timeout: kTestLimitMs }, async () => {
  const context = await site.browser.newContext();
  try {
    const page = await context.newPage();
    await page.goto(`${site.base}?seed=42`);
    await until(page, (r) => r[0] === kPrompt.trimEnd());
    await page.keyboard.type('5');
    await page.keyboard.press('Enter');
    const shown = await until(page, (r) => r.length >= 8);
    assert.deepEqual(numbers(shown[3]), [3, -1, 2, 2, 0]);
    assert.deepEqual(numbers(shown[7]), [-1, 2, 2, 0]);
    await page.goto(`${site.base}?seed=abc`);
    assert.equal(await exitCode(page), 2);
    assert.match(await page.textContent('#exit-line'), /exit code 2: .*invalid seed 'abc'/);
  } finally {
    await context.close();
  }
});
