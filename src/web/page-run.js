// One run of the program: an instance of the WebAssembly module, compiled once for all runs,
// and the functions its device (web_device.cpp) calls: it shows frames, waits for and takes
// keys one at a time, asks for a break, and says when the run ended.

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
// What the device's web_take_key answers when there is no key.
const kNoKey = -2;
let compiled = null;

// The program's module, compiled on the first call only, from `base64`: its bytes as the page
// holds them (the data block #program).
export function compileProgram(base64) {
  compiled ??= (async () => {
    if (typeof createExercise !== 'function') throw new LoadError('noScript');
    let bytes;
    try {
      bytes = Uint8Array.from(atob(base64 ?? ''), (character) => character.charCodeAt(0));
      return await WebAssembly.compile(bytes);
    } catch (error) {
      throw new LoadError('damaged', kProgram, error.message);
    }
  })();
  return compiled;
}

// The program's command line for the page's address: ?seed=N is `--seed N`.
export function runArguments(search) {
  const seed = new URLSearchParams(search).get('seed');
  return seed === null ? [] : ['--seed', seed];
}

// Starts a run of the module that `program` (a promise) gives, with the command line `args`.
// Keys given before the module is compiled and the program runs wait for it, in order, as on
// a terminal. `page` has show(units, columns, row, column), print(line), finished(exitCode,
// message: what the program wrote to standard error, '' if nothing) and failed(error).
// Returns what the page gives the run: keys (codes as web_device.h tells them) and the break.
export function startRun(program, args, page) {
  const pending = [];
  let breakRequested = false;
  let waiter = null;
  let over = false;
  const errors = [];

  function wake() {
    if (waiter === null) return;
    const resolve = waiter;
    waiter = null;
    resolve();
  }

  createExercise({
    arguments: args,
    instantiateWasm(imports, receive) {
      program.then((module) => WebAssembly.instantiate(module, imports)
        .then((instance) => receive(instance, module))).catch(page.failed);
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
      return pending.length > 0 ? pending.shift() : kNoKey;
    },
    exerciseBreakRequested() {
      return breakRequested;
    },
    exerciseDropKeys() {
      pending.length = 0;
    },
    exerciseFinished(exitCode) {
      over = true;
      page.finished(exitCode, errors.join('\n'));
    },
    // Standard output: the error report, below the input, as on a terminal.
    print(line) {
      page.print(line);
    },
    // Standard error: a message of the end (a bad option, say), for the status line.
    printErr(line) {
      console.warn(line);
      errors.push(line);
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
