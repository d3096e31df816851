// One run of the program: an instance of the WebAssembly module, compiled once for all runs,
// and the functions its device (web_device.cpp) calls: it shows frames, waits for and takes
// keys one at a time, asks for a break, and says when the run ended.
import { kKey, kLineLength } from './page-keys.js';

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

// How many keys the program takes in a row before the page lets the browser in (its events,
// a frame): a paste of any size keeps the page answering, and a key or a break after it acts
// within a frame.
const kKeysBetweenYields = 2048;

// The keys a run has not taken yet, in order. Taken from the front without moving the rest,
// so that each key costs the same however many wait. Characters the line can no longer hold
// go no further: after `kLineLength` plain characters in a row the line is full whatever it
// held before, and it drops every further character until a key that edits or ends it, so
// they are dropped here, as the line would drop them.
function createKeyQueue() {
  let keys = [];
  let next = 0;
  let inARow = 0;
  return {
    get waiting() {
      return next < keys.length;
    },
    put(code) {
      // A plain character (printable ASCII) is always held while there is room; one the code
      // page may lack is not counted; any other key can make room again.
      if (code >= 0x20 && code < kKey.delete) {
        if (inARow >= kLineLength) return;
        inARow += 1;
      } else if (code < 0x80) {
        inARow = 0;
      }
      keys.push(code);
    },
    take() {
      if (next === keys.length) return kKey.none;
      const code = keys[next++];
      if (next === keys.length) this.drop();
      return code;
    },
    drop() {
      keys = [];
      next = 0;
    },
  };
}

// Lets the browser handle what waits (events, a frame), then runs `then`: a message to itself,
// which no timer clamp delays.
function afterTheBrowser(then) {
  const channel = new MessageChannel();
  channel.port1.onmessage = () => {
    channel.port1.close();
    then();
  };
  channel.port2.postMessage(null);
}

// Starts a run of the module that `program` (a promise) gives, with the command line `args`.
// Keys given before the module is compiled and the program runs wait for it, in order, as on
// a terminal. `page` has show(units, columns, row, column), print(line), finished(exitCode,
// message: what the program wrote to standard error, '' if nothing) and failed(error).
// Returns what the page gives the run: keys (codes as web_device.h tells them) and the break.
export function startRun(program, args, page) {
  const pending = createKeyQueue();
  let takenInARow = 0;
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
      takenInARow = 0;
      return new Promise((resolve) => {
        if (breakRequested) {
          resolve();
        } else if (pending.waiting) {
          afterTheBrowser(resolve);  // keys wait still: the page's turn first
        } else {
          waiter = resolve;
        }
      });
    },
    // The next key; none once the program has taken its share in a row, so that it shows its
    // frame and waits, and the browser has its turn.
    exerciseTakeKey() {
      if (takenInARow >= kKeysBetweenYields) return kKey.none;
      takenInARow += 1;
      return pending.take();
    },
    exerciseBreakRequested() {
      return breakRequested;
    },
    exerciseDropKeys() {
      pending.drop();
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
      pending.put(code);
      wake();
    },
    requestBreak() {
      if (over) return;
      breakRequested = true;
      wake();
    },
  };
}
