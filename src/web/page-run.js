// One run of the program: an instance of the WebAssembly module, compiled once for all runs,
// and the functions its device (web_device.cpp) calls: it writes frames, waits for and takes
// the bytes of key presses, asks for a break, and says when the run ended.

// A reason the program cannot run, in words for the status line.
export class LoadError extends Error {}

const kProgram = 'array-exercise.wasm';
let compiled = null;

// The program's module, fetched and compiled on the first call only.
export function compileProgram() {
  compiled ??= (async () => {
    if (typeof createExercise !== 'function') {
      throw new LoadError('The program\'s script (array-exercise.js) did not load: the page ' +
        'needs all the files of its folder beside it.');
    }
    let response;
    try {
      response = await fetch(kProgram);
    } catch (error) {
      throw new LoadError(`The program (${kProgram}) could not be loaded: ${error.message}.`);
    }
    if (!response.ok) {
      throw new LoadError(`The program (${kProgram}) could not be loaded: the server ` +
        `answered ${response.status}. Put every file of the page's folder on the server.`);
    }
    try {
      return await WebAssembly.compile(await response.arrayBuffer());
    } catch (error) {
      throw new LoadError(`The program (${kProgram}) is damaged: ${error.message}.`);
    }
  })();
  return compiled;
}

// Starts a run of `module`. `page` has write(bytes), print(line), finished(exitCode) and
// failed(error). Returns what the page gives the run: key bytes and the break.
export function startRun(module, page) {
  const pending = [];
  let breakRequested = false;
  let waiter = null;
  let over = false;

  function wake() {
    if (waiter === null) return;
    const resolve = waiter;
    waiter = null;
    resolve(1);
  }

  createExercise({
    instantiateWasm(imports, receive) {
      WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module),
        page.failed);
      return {};
    },
    exerciseWrite(bytes) {
      page.write(bytes);
    },
    exerciseWaitForInput(timeoutMs) {
      return new Promise((resolve) => {
        if (pending.length > 0 || breakRequested) {
          resolve(1);
          return;
        }
        waiter = resolve;
        if (timeoutMs >= 0) {
          setTimeout(() => {
            if (waiter !== resolve) return;
            waiter = null;
            resolve(0);
          }, timeoutMs);
        }
      });
    },
    exerciseTakeInput(capacity) {
      return Uint8Array.from(pending.splice(0, capacity));
    },
    exerciseBreakRequested() {
      return breakRequested;
    },
    exerciseDropInput() {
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
    keys(bytes) {
      if (over) return;
      for (const byte of bytes) pending.push(byte);
      wake();
    },
    requestBreak() {
      if (over) return;
      breakRequested = true;
      wake();
    },
  };
}
