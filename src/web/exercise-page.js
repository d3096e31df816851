// The web page's side of the exercise: the browser terminal (xterm.js), and one instance of
// the WebAssembly program a run. The program's device (web_device.cpp) calls the functions
// given to createExercise: it writes frames, waits for and takes the bytes of key presses,
// asks for a break, and says when the run ended.
'use strict';

(function () {
  // Monospace faces with Cyrillic first; the box-drawing glyphs of the PC are in all of them.
  const kFont = '"DejaVu Sans Mono", "Liberation Mono", "Noto Sans Mono", Consolas, ' +
    '"Lucida Console", "Courier New", monospace';
  const terminal = new Terminal({
    cols: 80,
    rows: 25,
    fontFamily: kFont,
    fontSize: 16,
    scrollback: 0,
    cursorBlink: true,
    theme: { background: '#000000', foreground: '#c0c0c0', cursor: '#c0c0c0' },
  });
  terminal.open(document.getElementById('terminal'));
  terminal.onRender(() => performance.mark('exercise-render'));
  window.exerciseTerminal = terminal;  // what the browser tests read the screen from

  const exitLine = document.getElementById('exit-line');
  const runAgain = document.getElementById('run-again');
  const encoder = new TextEncoder();
  let current = null;  // the input of the run going on

  function wake(run) {
    if (run.waiter !== null) {
      const waiter = run.waiter;
      run.waiter = null;
      waiter(1);
    }
  }

  // What the terminal sends for a key press is an xterm's byte stream: UTF-8.
  terminal.onData((data) => {
    if (current === null) return;
    performance.mark('exercise-key');
    for (const byte of encoder.encode(data)) current.pending.push(byte);
    wake(current);
  });
  // Ctrl+Break: the keydown of Pause (or Cancel, as some keyboards name it) with Ctrl.
  terminal.attachCustomKeyEventHandler((event) => {
    const isBreak = event.ctrlKey && (event.key === 'Pause' || event.key === 'Cancel' ||
      event.code === 'Pause');
    if (!isBreak) return true;
    if (event.type === 'keydown' && current !== null) {
      current.breakRequested = true;
      wake(current);
    }
    return false;
  });

  function finished(run, exitCode) {
    if (current === run) current = null;
    exitLine.textContent = 'The program ended with exit code ' + exitCode + '.';
    runAgain.hidden = false;
    window.exerciseExitCode = exitCode;
  }

  function start() {
    const run = { pending: [], breakRequested: false, waiter: null };
    current = run;
    window.exerciseExitCode = undefined;
    exitLine.textContent = '';
    runAgain.hidden = true;
    terminal.focus();
    createExercise({
      exerciseWrite(bytes) {
        performance.mark('exercise-frame');
        terminal.write(bytes);
      },
      exerciseWaitForInput(timeoutMs) {
        return new Promise((resolve) => {
          if (run.pending.length > 0 || run.breakRequested) {
            resolve(1);
            return;
          }
          run.waiter = resolve;
          if (timeoutMs >= 0) {
            setTimeout(() => {
              if (run.waiter === resolve) {
                run.waiter = null;
                resolve(0);
              }
            }, timeoutMs);
          }
        });
      },
      exerciseTakeInput(capacity) {
        return Uint8Array.from(run.pending.splice(0, capacity));
      },
      exerciseBreakRequested() {
        return run.breakRequested;
      },
      exerciseDropInput() {
        run.pending.length = 0;
      },
      exerciseFinished(exitCode) {
        finished(run, exitCode);
      },
      // Standard output: the error report, below the input, as on a terminal.
      print(line) {
        terminal.write(line + '\n');
      },
      printErr(line) {
        console.warn(line);
      },
    });
  }

  runAgain.addEventListener('click', start);
  start();
})();
