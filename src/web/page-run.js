// One run of the program: an instance of the WebAssembly module, compiled once for all runs,
// and the functions its device (web_device.cpp) calls: it shows frames, waits for and takes
// keys one at a time, asks for a break, and says when the run ended.
import { kKey } from './page-keys.js';

// A reason the program cannot run, in words for the status line: `text` names the text of
// page-texts.js, `values` what it is made with.
export class LoadError extends Error {
  constructor(text, ...values) {
    super(text);
    this.text = text;
    this.values = values;
  }
}

const kProgram = 'array-exercise.wasm';
let compiled = null;

// The program's module, fetched and compiled on the first call only (the page asked for the
// file at its start already: this fetch takes that answer).
export function compileProgram() {
  compiled ??= (async () => {
    if (typeof createExercise !== 'function') throw new LoadError('noScript');
    let response;
    try {
      response = await fetch(kProgram);
    } catch (error) {
      throw new LoadError('notLoaded', kProgram, error.message);
    }
    if (!response.ok) throw new LoadError('notLoadedStatus', kProgram, response.status);
    try {
      // Compiled while it arrives, where the server names its type as browsers require.
      if ((response.headers.get('Content-Type') ?? '').startsWith('application/wasm')) {
        return await WebAssembly.compileStreaming(response);
      }
      return await WebAssembly.compile(await response.arrayBuffer());
    } catch (error) {
      throw new LoadError('damaged', kProgram, error.message);
    }
  })();
  return compiled;
}

// Starts a run of `module`. `page` has show(units, columns, row, column), print(line),
// finished(exitCode) and failed(error). Returns what the page gives the run: keys (codes as
// web_device.h tells them) and the break.
export function startRun(module, page) {
  const pending = [];
  let breakRequested = false;
  let waiter = null;
  let over = false;

  function wake() {
    if (waiter === null) return;
    const resolve = waiter;
    waiter = null;
    resolve();
  }

  createExercise({
    instantiateWasm(imports, receive) {
      WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module),
        page.failed);
      return {};
    },
    exerciseShow(units, columns, row, column) {
      page.show(units, columns, row, column);
    },
    exerciseWaitForKey() {
      return new Promise((resolve) => {
        if (pending.length > 0 || breakRequested) {
          resolve();
          return;
        }
        waiter = resolve;
      });
    },
    exerciseTakeKey() {
      return pending.length > 0 ? pending.shift() : kKey.none;
    },
    exerciseBreakRequested() {
      return breakRequested;
    },
    exerciseDropKeys() {
      pending.length = 0;
    },
    exerciseFinished(exitCode) {
      over = true;
      page.finished(exitCode);
    },
    // Standard output: the error report, below the input, as on a terminal.
    print(line) {
      page.print(line);
    },
    printErr(line) {
      console.warn(line);
    },
  }).catch(page.failed);

  return {
    key(code) {
      if (over) return;
      pending.push(code);
      wake();
    },
    requestBreak() {
      if (over) return;
      breakRequested = true;
      wake();
    },
  };
}
