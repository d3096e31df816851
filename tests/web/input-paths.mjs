// The ways a key reaches the page, as a table every browser's tests run: each row types
// `before` with key presses, then sends one key its own way (`send(page, extra)`), and the
// line must then read `after` and stay so, the cursor right after it: the key reached the
// program exactly once, and nothing else did. The rows here drive the page through
// evaluate() and key presses only (what every driver has); the Chromium test adds the rows
// that need its DevTools protocol.
import assert from 'node:assert/strict';
import { cursor, kPrompt, rows, until } from './page-driver.mjs';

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
  // What WebKit may do on a phone: the keydown taken as Enter, and its line break all the same.
  { name: 'Enter key whose line break comes all the same (keydown, insertLineBreak, keyup)', before: '3', send: (page) => page.evaluate(() => {
    const box = document.getElementById('keys');
    const key = (type) => box.dispatchEvent(new KeyboardEvent(type, {
      key: 'Enter', code: 'Enter', keyCode: 13, bubbles: true, cancelable: true,
    }));
    box.focus();
    key('keydown');
    document.execCommand('insertLineBreak');
    key('keyup');
  }), after: 'Enter' },
  // A lone Esc is whole at once: the key right after it is a key of its own, not the end
  // of an escape sequence.
  { name: 'Esc, then a key at once', before: '12', send: async (page) => {
    await page.keyboard.press('Escape');
    await page.keyboard.press('4');
  }, after: '4' },
];

// The first row as drawn, all 80 cells: a blank the program was sent shows only here.
const firstRow = (page) => page.evaluate(() => document.getElementById('screen').firstElementChild.textContent);

// Checks one row on a page at the prompt: the line after it, all of its cells, and the cursor
// right after it; or for 'Enter' the run of the typed length waiting for its final key (one
// Enter, not two), the typed line as it was.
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
  const line = kPrompt + (after === 'Enter' ? before : after);
  assert.equal(await firstRow(page), line.padEnd(80), `${name}: the line holds more than was typed`);
  if (after === 'Enter') {
    assert.equal(await page.evaluate(() => document.getElementById('status').textContent.match(/exit/i)), null,
      `${name}: a second Enter ended the wait`);
  } else {
    assert.deepEqual(await cursor(page), [0, line.length], `${name}: the cursor is not right after the text`);
  }
}
