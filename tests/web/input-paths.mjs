// The ways a key reaches the page, as a table both browsers' tests run: each row types
// `before` with key presses, then sends one key its own way (`send(page, extra)`), and the
// line must then read `after` and stay so: the key reached the program exactly once. The rows
// here drive the page through evaluate() only (what both drivers have); the Chromium test
// adds the rows that need its DevTools protocol.
import assert from 'node:assert/strict';
import { kPrompt, rows, until } from './page-driver.mjs';

// Runs `command` of document.execCommand in the key box: the browser's own editing, which
// fires the input events a phone's keyboard fires, with no key event before them.
export const edit = (page, command, value) => page.evaluate(([c, v]) => {
  document.getElementById('keys').focus();
  document.execCommand(c, false, v);
}, [command, value]);

export const kSharedPaths = [
  { name: 'a character key (keydown)', before: '1', send: (page) => page.keyboard.press('7'), after: '17' },
  { name: 'Backspace key (keydown)', before: '12', send: (page) => page.keyboard.press('Backspace'), after: '1' },
  { name: 'text without a key (insertText)', before: '1', send: (page) => edit(page, 'insertText', '7'), after: '17' },
  { name: 'Cyrillic text without a key', before: '1', send: (page) => edit(page, 'insertText', 'д'), after: '1д' },
  { name: 'two characters in one arrival (a word, dictation)', before: '1', send: (page) => edit(page, 'insertText', '23'), after: '123' },
  { name: 'Backspace without a key (deleteContentBackward)', before: '12', send: (page) => edit(page, 'delete'), after: '1' },
  { name: 'Enter as text (a line break in insertText)', before: '3', send: (page) => edit(page, 'insertText', '\n'), after: 'Enter' },
  { name: 'Enter without a key (insertLineBreak)', before: '3', send: (page) => edit(page, 'insertLineBreak'), after: 'Enter' },
  { name: 'Enter without a key (insertParagraph)', before: '3', send: (page) => edit(page, 'insertParagraph'), after: 'Enter' },
  { name: 'Enter key (keydown)', before: '3', send: (page) => page.keyboard.press('Enter'), after: 'Enter' },
  // A lone Esc is whole at once: the key right after it is a key of its own, not the end
  // of an escape sequence.
  { name: 'Esc, then a key at once', before: '12', send: async (page) => {
    await page.keyboard.press('Escape');
    await page.keyboard.press('4');
  }, after: '4' },
];

// Checks one row on a page at the prompt: the line after it, or for 'Enter' the run of the
// typed length waiting for its final key (one Enter, not two).
export async function checkPath(page, { name, before, send, after }, extra) {
  for (const key of before) await page.keyboard.press(key);
  await until(page, (r) => r[0] === kPrompt + before);
  await send(page, extra);
  const holds = after === 'Enter'
    ? (r) => r.length >= 7 && r[0] === kPrompt + before && r[2] !== ''
    : (r) => r.length === 1 && r[0] === kPrompt + after;
  await until(page, holds);
  await new Promise((resolve) => setTimeout(resolve, 150));  // room for a second copy
  const shown = await rows(page);
  assert.ok(holds(shown), `${name}: the key came more than once:\n${shown.join('\n')}`);
  if (after === 'Enter') {
    assert.equal(await page.evaluate(() => document.getElementById('status').textContent.match(/exit/i)), null,
      `${name}: a second Enter ended the wait`);
  }
}
