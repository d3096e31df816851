// The web page under a real screen reader: Orca, on a desktop session of its own
// (screen-reader.mjs), over the page in Chromium and in Firefox, each shown on that session's
// screen; what Orca says is read from speech-dispatcher's output, one message a line. Keys
// are typed at the X server, as a person types them. Each step waits on what Orca says, not
// on a clock; only the session's start is tried again (a second time), never a check.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import puppeteer from 'puppeteer-core';
import { chromium } from 'playwright-core';
import { startServer } from '../../scripts/web-server.mjs';
import { chromiumPath, kChromiumFlags, kPrompt, kSite, rows } from './page-driver.mjs';
import { firefoxPath } from './programs.mjs';
import { kScreenReaderMissing, startScreenReader } from './screen-reader.mjs';

const skip = kScreenReaderMissing && `no screen reader session: install ${kScreenReaderMissing}`;
const kFirefox = firefoxPath();
// Orca's and the browsers' start and the page's load take a few seconds each.
const kLimitMs = 180000;

let server;
let base;
before(async () => {
  if (skip) return;
  server = await startServer(kSite, 0);
  base = `http://127.0.0.1:${server.address().port}/`;
});
after(() => server?.close());

async function session() {
  try {
    return await startScreenReader();
  } catch {
    return startScreenReader();  // once more: a start that failed is the harness's, not the page's
  }
}

// The browsers, shown on the session's screen, whole, with the accessibility of their pages on.
const kBrowsers = {
  async Chromium(env) {
    const browser = await chromium.launch({
      executablePath: chromiumPath(), headless: false, env,
      args: [...kChromiumFlags, '--force-renderer-accessibility', '--window-position=0,0', '--window-size=1280,1024'],
    });
    const context = await browser.newContext({ viewport: null, locale: 'en-US' });
    return { page: await context.newPage(), close: () => browser.close() };
  },
  async Firefox(env) {
    const browser = await puppeteer.launch({
      browser: 'firefox', executablePath: kFirefox, headless: false,
      env: { ...env, ...(process.getuid?.() === 0 ? { MOZ_DISABLE_CONTENT_SANDBOX: '1' } : {}) },
      args: ['--width=1280', '--height=1024'],
      extraPrefsFirefox: { 'accessibility.force_disabled': 0, 'intl.accept_languages': 'en-US' },
    });
    return { page: (await browser.pages())[0] ?? await browser.newPage(), close: () => browser.close() };
  },
};

// The middle of an element on the X screen, in screen pixels: where a person clicks it.
const centre = (page, selector) => page.evaluate((selector) => {
  const rect = document.querySelector(selector).getBoundingClientRect();
  // Firefox knows where its view is on the screen; elsewhere the view is at the window's
  // bottom left, under the browser's bars.
  const left = window.mozInnerScreenX ?? screenX + (outerWidth - innerWidth);
  const top = window.mozInnerScreenY ?? screenY + (outerHeight - innerHeight);
  return [Math.round(left + rect.left + rect.width / 2), Math.round(top + rect.top + rect.height / 2)];
}, selector);

// Waits until `holds()` is true in the page, whichever document the browser shows by then.
async function inThePage(page, holds, limitMs = 15000) {
  const deadline = Date.now() + limitMs;
  while (!(await page.evaluate(holds).catch(() => false))) {
    if (Date.now() > deadline) throw new Error(`not in ${limitMs} ms: ${holds}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

const kHeadings = /Вывод массива А.*Вывод массива B/;
const occurrences = (lines, holds) => lines.filter(holds).length;
const prompt = (line) => line.includes(kPrompt.trim());
const running = (line) => /program is running/i.test(line);

for (const [name, open] of Object.entries(kBrowsers)) {
  const skipThis = skip || (name === 'Firefox' && kFirefox === null && 'no Firefox: neither firefox-esr nor firefox is on PATH');
  test(`Orca over the page in ${name}: what it says at each step, once`, { skip: skipThis, timeout: kLimitMs }, async (t) => {
    const started = Date.now();
    const reader = await session();
    const browser = await open(reader.env);
    const { page } = browser;
    const steps = [];
    // What Orca said from `from` on, once `holds` is among it and it then said nothing for
    // half a second (the step's messages all in).
    const step = async (label, from, holds, limitMs = undefined) => {
      let since = await reader.until(holds, from, limitMs);
      for (let quiet = 0; quiet < 500; quiet += 50) {
        await new Promise((resolve) => setTimeout(resolve, 50));
        const now = reader.said().slice(from);
        if (now.length !== since.length) {
          since = now;
          quiet = 0;
        }
      }
      steps.push([label, since]);
      return since;
    };
    try {
      // As a person opens it: the address typed into the browser's bar.
      await reader.keys(['Control_L+l']);
      await reader.type(base);
      let mark = reader.said().length;
      await reader.keys(['Return']);
      await inThePage(page, () => document.activeElement?.id === 'keys');
      const load = await step('load', mark, (line) => prompt(line) || /Keys for the program/.test(line));
      // The key box has the focus from the first parse: Orca comes to the page in its focus
      // mode, and says the prompt once (read aloud in browse mode, it would say it from the
      // screen and again from the announcements).
      await t.test('on load: the prompt once', () => {
        assert.equal(occurrences(load, prompt), 1, load.join('\n'));
      });
      // The first key, typed as soon as the prompt is said.
      await reader.keys(['1']);
      await new Promise((resolve) => setTimeout(resolve, 300));
      const firstKey = await rows(page);
      await t.test('on load: the first key typed reaches the program', () => {
        assert.deepEqual(firstKey, [kPrompt + '1']);
      });
      // A click on the page's text and one on the screen, as a person who finds Orca reading:
      // the key box takes the focus anew, and Orca follows it into its focus mode.
      mark = reader.said().length;
      await reader.click(...await centre(page, '[data-text="about"]'));
      await inThePage(page, () => document.activeElement?.id !== 'keys');
      await reader.click(...await centre(page, '#screen'));
      await inThePage(page, () => document.activeElement?.id === 'keys');
      // Only a pause for Orca to follow the focus, which the page has shown already: on a
      // loaded machine Orca may say nothing of a focus that comes back where it was, and its
      // mode is asked for next anyway.
      await step('clicks on the text and the screen', mark, (line) => /Keys for the program/.test(line), 5000)
        .catch(() => steps.push(['clicks on the text and the screen', ['(nothing)']]));
      // Orca's focus mode, which sends the keys to the page (Orca+A toggles it, saying which).
      for (let tries = 0; tries < 2; ++tries) {
        mark = reader.said().length;
        await reader.keys(['Insert+a']);
        const mode = await reader.until((line) => /^(Focus|Browse) mode/.test(line), mark);
        if (mode.some((line) => /^Focus mode/.test(line))) break;
      }
      const before = (await rows(page))[0] === kPrompt + '1' ? '1' : '';

      mark = reader.said().length;
      await reader.keys(['2']);
      await reader.until((line) => line === '2', mark);
      await reader.keys(['3']);
      const typed = await step('typed 2, 3', mark, (line) => line === '3');
      assert.deepEqual(await rows(page), [kPrompt + before + '23'], 'the keys reached the program');
      await t.test('each typed digit once, the typed row not read again', () => {
        assert.equal(occurrences(typed, (line) => line === '2'), 1, typed.join('\n'));
        assert.equal(occurrences(typed, (line) => line === '3'), 1, typed.join('\n'));
        assert.equal(occurrences(typed, prompt), 0, typed.join('\n'));
      });

      mark = reader.said().length;
      await reader.keys(['Return']);
      const shown = await step('Enter: A and B', mark, (line) => kHeadings.test(line));
      await t.test('A and B whole, in one message, once', () => {
        assert.equal(occurrences(shown, (line) => kHeadings.test(line)), 1, shown.join('\n'));
      });

      mark = reader.said().length;
      await reader.keys(['x']);
      const ended = await step('x: the end', mark, (line) => /exit code \d+/.test(line));
      await t.test('the end with its exit code, once', () => {
        assert.equal(occurrences(ended, (line) => /exit code 0\b/.test(line)), 1, ended.join('\n'));
      });

      mark = reader.said().length;
      await reader.keys(['Return']);  // Run again, which has the focus
      const again = await step('Run again', mark, prompt);
      await t.test('a new run: the prompt once, the last run\'s announcements not read again', () => {
        assert.equal(occurrences(again, prompt), 1, again.join('\n'));
        assert.equal(occurrences(again, (line) => /Вывод массива/.test(line)), 0, again.join('\n'));
        assert.ok(occurrences(again, running) <= 1, again.join('\n'));
      });

      mark = reader.said().length;
      await reader.keys(['5', 'x', 'Return']);
      const report = await step('5x, Enter: the report', mark, (line) => /exit code 106/.test(line));
      await t.test('a malformed length: the report, then the end with 106', () => {
        assert.equal(occurrences(report, (line) => /Runtime error 106 at/.test(line)), 1, report.join('\n'));
        assert.equal(occurrences(report, (line) => /exit code 106/.test(line)), 1, report.join('\n'));
      });

      await t.test('"The program is running" once a run', () => {
        const all = reader.said();
        assert.ok(occurrences(all, running) <= 2, all.join('\n'));
      });

      // The switch, reached from Run again backwards, pressed: its new name is said.
      mark = reader.said().length;
      await reader.keys(['Shift_L+Tab', 'Shift_L+Tab']);
      await reader.until((line) => /Русский/.test(line), mark);
      mark = reader.said().length;
      await reader.keys(['space']);
      const switched = await step('the language switch', mark, (line) => line === 'space');
      await t.test('the language switch: its new name', async () => {
        const named = await reader.until((line) => /English/.test(line), mark, 6000).catch(() => switched);
        assert.ok(occurrences(named, (line) => /English/.test(line)) >= 1, named.join('\n'));
      });
    } finally {
      const report = steps.map(([label, lines]) => `${label}:\n  ${lines.join('\n  ')}`).join('\n');
      t.diagnostic(`${name}, ${Math.round((Date.now() - started) / 1000)} s; Orca said:\n${report}`);
      await browser.close();
      await reader.close();
    }
  });
}
