// What reaches the program at the edges of the page's keys, in Chromium (key events sent
// through its DevTools protocol, as each keyboard sends them): the break from every key that
// means it, AltGr's characters, the copy keys while a run waits, the characters of a paste at
// the code page's edges, and a paste of any size, which the line takes as its editor would and
// after which the page answers at once.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import {
  exitCode, kExplanation, kPrompt, kTestLimitMs, openPage, rows, startBrowser, until,
} from './page-driver.mjs';

let site;
before(async () => {
  site = await startBrowser();
});
after(async () => {
  await site?.close();
});

const kAlt = 1;
const kCtrl = 2;
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// A key pressed as the browser gets it from the system: its keydown (with the text it makes,
// if any), then its keyup.
async function press(cdp, { key, code, modifiers = 0, text, keyCode = 0 }) {
  const base = { key, code, modifiers, windowsVirtualKeyCode: keyCode };
  await cdp.send('Input.dispatchKeyEvent', text === undefined
    ? { type: 'rawKeyDown', ...base }
    : { type: 'keyDown', ...base, text, unmodifiedText: text });
  await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', ...base });
}

// The line typed so far: the prompt's row after the prompt, and the rows it wrapped onto.
const typed = (shown) => [shown[0].slice(kPrompt.length), ...shown.slice(1)].join('');

async function fresh(body) {
  const { page, context } = await openPage(site);
  try {
    await body(page, await context.newCDPSession(page));
  } finally {
    await context.close();
  }
}

test('every key that means the break breaks, at the prompt: ^C and 255', { timeout: 2 * kTestLimitMs }, async (t) => {
  const kBreaks = [
    { name: 'Ctrl+Break named Cancel, with no Pause code (a keyboard\'s own Break key)', key: 'Cancel', code: '', keyCode: 3 },
    { name: 'Ctrl+Break named Cancel, on the Pause code', key: 'Cancel', code: 'Pause', keyCode: 3 },
    { name: 'Ctrl+\\ on the JIS Ro key (IntlRo)', key: '\\', code: 'IntlRo', keyCode: 226 },
    { name: 'Ctrl+\\ on the ISO key beside Shift (IntlBackslash)', key: '\\', code: 'IntlBackslash', keyCode: 226 },
  ];
  for (const row of kBreaks) {
    await t.test(row.name, () => fresh(async (page, cdp) => {
      await page.keyboard.type('12');
      await press(cdp, { ...row, modifiers: kCtrl });
      assert.equal(await exitCode(page, 3000), 255);
      assert.deepEqual(await until(page, (r) => r[0].endsWith('^C')), [kPrompt + '12^C']);
    }));
  }
});

test('AltGr (Ctrl+Alt) characters are typed, once', { timeout: kTestLimitMs }, () => fresh(async (page, cdp) => {
  await page.keyboard.type('1');
  await press(cdp, { key: '$', code: 'Digit4', keyCode: 52, modifiers: kCtrl | kAlt, text: '$' });
  await press(cdp, { key: '@', code: 'KeyQ', keyCode: 81, modifiers: kCtrl | kAlt, text: '@' });
  await until(page, (r) => r[0] === `${kPrompt}1$@`);
  await pause(150);  // room for a second copy
  assert.deepEqual(await rows(page), [`${kPrompt}1$@`]);
}));

test('Ctrl+C while a run waits goes to the program, even with text selected: no copy, the wait ends', { timeout: kTestLimitMs }, async () => {
  const { page, context } = await openPage(site);
  await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: site.base });
  await page.evaluate(() => navigator.clipboard.writeText('before'));
  await page.keyboard.type('2');
  await page.keyboard.press('Enter');
  await until(page, (r) => r[6] === kExplanation);
  await page.evaluate(() => document.getSelection().selectAllChildren(document.getElementById('screen')));
  await page.keyboard.press('Control+c');
  assert.equal(await exitCode(page, 3000), 0, 'the key ended the wait');
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), 'before', 'nothing was copied');
  await context.close();
});

// Each paste on the line, one arrival, then what the line holds: every character the code page
// has is typed, one it lacks is an extended key (ignored by the line); Delete (U+007F) erases;
// past 126 characters the line drops what comes until a key that edits it.
const kPastes = [
  { name: 'the last ASCII character', paste: '1~2', line: '1~2' },
  { name: 'U+007F, which the line takes as Backspace', paste: '1\u007f2', line: '2' },
  { name: 'U+0080, a code point the code page lacks, next to its А (0x80)', paste: '1\u00802', line: '12' },
  { name: 'Cyrillic А, the code page\'s 0x80', paste: '1А2', line: '1А2' },
  { name: 'a character beyond the BMP', paste: '1\u{1F600}2', line: '12' },
  { name: 'more than the line holds, then Backspace and a character', paste: `${'1'.repeat(200)}\b2`, line: `${'1'.repeat(125)}2` },
  { name: 'more Cyrillic than the line holds, then Backspace and a character', paste: `${'д'.repeat(200)}\b2`, line: `${'д'.repeat(125)}2` },
  { name: 'characters the code page lacks past the line\'s length, then digits', paste: `${'\u{1F600}'.repeat(130)}12`, line: '12' },
];

test('the characters of a paste reach the line as its editor takes them', { timeout: 3 * kTestLimitMs }, async () => {
  await fresh(async (page, cdp) => {
    for (const { name, paste, line } of kPastes) {
      await cdp.send('Input.insertText', { text: paste });
      await until(page, (r) => typed(r) === line).catch(async () => {
        assert.fail(`${name}: the line holds "${typed(await rows(page))}", not "${line}"`);
      });
      await page.keyboard.press('Control+Backslash');
      assert.equal(await exitCode(page, 3000), 255);
      await page.click('#run-again');
      await until(page, (r) => r.length === 1 && r[0] === kPrompt.trimEnd());
    }
  });
});

test('a 1 MB paste: the line holds 126 characters, and Esc, the break and Run again act at once', { timeout: kTestLimitMs }, () => fresh(async (page, cdp) => {
  const kPasteMs = 8000;  // the whole paste, one arrival (a quadratic queue took 26 s here)
  const kActMs = 1000;    // a key after it (about a frame once the page answers)
  let start = Date.now();
  await cdp.send('Input.insertText', { text: '1'.repeat(1 << 20) });
  await until(page, (r) => typed(r) === '1'.repeat(126));
  const pasted = Date.now() - start;
  assert.ok(pasted < kPasteMs, `the paste took ${pasted} ms`);
  start = Date.now();
  await page.keyboard.press('Escape');
  await until(page, (r) => r.length === 1);
  const erased = Date.now() - start;
  assert.ok(erased < kActMs, `Esc acted after ${erased} ms`);
  console.log(`a 1 MB paste: ${pasted} ms; Esc after it: ${erased} ms`);

  // Characters the page cannot tell the line holds: each reaches the program, in turns.
  await cdp.send('Input.insertText', { text: 'д'.repeat(1 << 20) });
  start = Date.now();
  await page.keyboard.press('Control+Backslash');
  assert.equal(await exitCode(page, kActMs), 255);
  await page.click('#run-again', { timeout: kActMs });
  await until(page, (r) => r.length === 1 && r[0] === kPrompt.trimEnd(), kActMs);
  const again = Date.now() - start;
  assert.ok(again < 2 * kActMs, `the break and Run again took ${again} ms`);
}));
