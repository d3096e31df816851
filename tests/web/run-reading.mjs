// A run as any driver reads it off the page (through evaluate() alone): A and B from the
// screen's rows, and the exit code from the status line. The browsers whose clock the driver
// cannot fix give A from the time of day: A is checked for its form and range, and B is made
// of the A on the screen.
import assert from 'node:assert/strict';
import { kExplanation, kHeadingB } from './page-driver.mjs';

export async function statusText(page) {
  return page.evaluate(() => document.getElementById('status')?.textContent ?? '');
}

// The exit code the status line names: the first number after the word "exit" (whatever
// else the line says), or undefined while the program runs.
export function namedCode(status) {
  const found = /exit\D*?\b(\d+)\b/i.exec(status);
  return found ? Number(found[1]) : undefined;
}

// Waits until the status line names the exit code `code`.
export async function endsWith(page, code, limitMs = 10000) {
  const deadline = Date.now() + limitMs;
  let status = '';
  while (Date.now() < deadline) {
    status = await statusText(page);
    if (namedCode(status) !== undefined) break;
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
  assert.equal(namedCode(status), code, `the status line: "${status}"`);
}

// A row of numbers as the exercise writes them: three columns each, right-aligned.
export const asRow = (values) => values.map((v) => String(v).padStart(3)).join('');

// The text of rows that the exercise wrapped: each full row is 80 columns (its trailing
// blanks were dropped in reading), the last one as it is.
const joined = (rows) => rows.map((r, i) => (i < rows.length - 1 ? r.padEnd(80) : r)).join('');

// A as read on the screen, from row 3 to the empty row before B's heading: `length`
// elements in the exercise's form, each in -5..5.
export function readA(shown, length) {
  const headingB = shown.indexOf(kHeadingB);
  assert.ok(headingB > 3 && shown[headingB - 1] === '', `the screen:\n${shown.join('\n')}`);
  const text = joined(shown.slice(3, headingB - 1));
  assert.match(text, new RegExp(`^(?: [ -][0-9]){${length}}$`), `A: "${text}"`);
  const a = text.match(/.{3}/g).map(Number);
  for (const v of a) assert.ok(v >= -5 && v <= 5, `A holds ${v}`);
  return a;
}

// B as read on the screen: the rows after the explanation.
export const readB = (shown) => joined(shown.slice(shown.indexOf(kExplanation) + 1));

export const inInterval = (a) => a.filter((v) => v >= -1 && v <= 2);
