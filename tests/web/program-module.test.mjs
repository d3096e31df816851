// The program's module (build-emscripten/array-exercise.js and its .wasm, which the site's one
// page holds inline) as the page drives it, but
// without a browser: the arguments the page gives, what the program says on print and
// printErr, and exerciseFinished called exactly once at every end, the command line's own
// answers too (src/web/web_device.h has the contract).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import vm from 'node:vm';

import { kPrompt } from './page-driver.mjs';

// Where the web build links the program, before the site takes it in.
const kProgramDir = new URL('../../build-emscripten/', import.meta.url).pathname;

const kNoKey = -2;

// One run of the module with `args`, the page's keys `keys` (code points) queued from the
// start; resolves once the program ended, or waits for a key with none left, or after 5 s.
function runModule(args, keys = []) {
  const context = { window: {}, WebAssembly, TextDecoder, URL, console };
  context.window = context;
  vm.createContext(context);
  vm.runInContext(`${readFileSync(`${kProgramDir}array-exercise.js`, 'utf8')}
    this.createExercise = createExercise;`, context);
  const wasm = readFileSync(`${kProgramDir}array-exercise.wasm`);
  return new Promise((resolve) => {
    const seen = { finished: [], out: [], err: [], rows: [] };
    // Neither an end nor a wait within the limit: the result says so (no end, no wait).
    const limit = setTimeout(() => resolve({ ...seen, waits: false }), 5000);
    const settle = (waits) => {
      clearTimeout(limit);
      resolve({ ...seen, waits });
    };
    const waiting = () => settle(true);
    context.createExercise({
      arguments: args,
      print: (text) => seen.out.push(text),
      printErr: (text) => seen.err.push(text),
      instantiateWasm(imports, done) {
        WebAssembly.instantiate(wasm, imports).then((result) => done(result.instance));
        return {};
      },
      exerciseShow(cells, columns) {
        seen.rows = [];
        for (let r = 0; r * columns < cells.length; ++r) {
          const row = cells.subarray(r * columns, (r + 1) * columns);
          seen.rows.push(String.fromCharCode(...row).trimEnd());
        }
      },
      exerciseWaitForKey() {
        if (keys.length > 0) return Promise.resolve();
        setTimeout(waiting, 0);
        return new Promise(() => {});
      },
      exerciseTakeKey: () => (keys.length > 0 ? keys.shift() : kNoKey),
      exerciseBreakRequested: () => false,
      exerciseDropKeys() {},
      exerciseFinished(code) {
        seen.finished.push(code);
        // A second call would come at once, in the same turn: look after it.
        setTimeout(() => settle(false), 50);
      },
    });
  });
}

const kUsage = 'Usage: array-exercise [--seed N] [--help | --version]';
const kRange = 'a whole number from 0 to 4294967295';

test('the command line answered: its message, then exerciseFinished once with its code', async () => {
  const cases = [
    { args: ['--seed', 'abc'], code: 2,
      err: [`array-exercise: invalid seed 'abc': ${kRange} is needed`, kUsage], out: [] },
    { args: ['--seed=4294967296'], code: 2,
      err: [`array-exercise: invalid seed '4294967296': ${kRange} is needed`, kUsage], out: [] },
    { args: ['--seed'], code: 2,
      err: [`array-exercise: option '--seed' needs a seed: ${kRange}`, kUsage], out: [] },
    { args: ['--bogus'], code: 2, err: ["array-exercise: unknown option '--bogus'", kUsage], out: [] },
    { args: ['--version'], code: 0, err: [], out: [/^array-exercise \d+\.\d+\.\d+$/] },
  ];
  for (const c of cases) {
    const run = await runModule(c.args);
    const name = JSON.stringify(c.args);
    assert.deepEqual(run.finished, [c.code], name);
    assert.deepEqual(run.err, c.err, name);
    assert.equal(run.out.length, c.out.length, name);
    c.out.forEach((line, i) => assert.match(run.out[i], line, name));
  }
});

test('the seed of the page gives the A of the terminal; the run ends once with 0', async () => {
  for (const args of [['--seed', '42'], ['--seed=42']]) {
    const run = await runModule(args, [0x35, 13, 0x20]);  // 5, Enter, then the final key
    assert.deepEqual(run.finished, [0], JSON.stringify(args));
    assert.equal(run.rows[3], '  3 -1  2  2  0');
    assert.equal(run.rows[7], ' -1  2  2  0');
  }
});

test('without arguments the run starts as always: the prompt, and a wait for the length', async () => {
  const run = await runModule([], []);
  assert.ok(run.waits);
  assert.deepEqual(run.finished, []);
  assert.deepEqual(run.err, []);
  assert.equal(run.rows[0], kPrompt.trimEnd());
});
