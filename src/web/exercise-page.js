// The web page of the exercise: the terminal, one run of the program at a time, the keys
// under the screen and the status line, each in a module of its own; this one joins them.
import { openTerminal } from './page-terminal.js';
import { LoadError, compileProgram, startRun } from './page-run.js';
import { attachScreenKeys } from './page-screen-keys.js';
import { createStatus } from './page-status.js';

let run = null;  // the run going on, or null

const screen = openTerminal(document.getElementById('terminal'), {
  running: () => run !== null,
  bytes: (bytes) => run?.keys(bytes),
  breakKey: () => run?.requestBreak(),
  leave: () => screenKeys.first.focus(),
});
window.exerciseTerminal = screen.terminal;  // what the browser tests read the screen from

const screenKeys = attachScreenKeys(document.getElementById('screen-keys'),
  (bytes) => run?.keys(bytes), screen);

const status = createStatus({
  line: document.getElementById('exit-line'),
  runAgain: document.getElementById('run-again'),
  screenReader: document.getElementById('screen-reader'),
  terminal: screen.terminal,
  onRunAgain: start,
});

if (navigator.maxTouchPoints > 0 || matchMedia('(any-pointer: coarse)').matches) {
  document.getElementById('touch-hint').hidden = false;
}

function explain(error) {
  // Opened as a file, the plain script before this one has said why already.
  if (location.protocol === 'file:') return;
  status.failed(error instanceof LoadError ? error.message
    : `The program could not start: ${error.message ?? error}.`);
}

async function start() {
  status.starting();
  let module;
  try {
    module = await compileProgram();
  } catch (error) {
    explain(error);
    return;
  }
  let firstFrame = true;
  const thisRun = startRun(module, {
    write(bytes) {
      screen.write(bytes);
      if (firstFrame) status.running();
      firstFrame = false;
    },
    print(text) {
      screen.writeText(text + '\n');
    },
    finished(exitCode) {
      if (run === thisRun) run = null;
      screenKeys.enable(false);
      screen.running(false);
      status.ended(exitCode);
    },
    failed: explain,
  });
  run = thisRun;
  screen.running(true);
  screenKeys.enable(true);
  screen.focus();
}

start();
