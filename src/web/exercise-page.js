// The web page of the exercise: the screen, one run of the program at a time, the keys under
// the screen and the status line, each in a module of its own; this one joins them.
import { openScreen } from './page-screen.js';
import { LoadError, compileProgram, startRun } from './page-run.js';
import { attachScreenKeys } from './page-screen-keys.js';
import { createAnnouncer, createStatus } from './page-status.js';

let run = null;  // the run going on, or null

const touch = navigator.maxTouchPoints > 0 || matchMedia('(any-pointer: coarse)').matches;
const keyboard = matchMedia('(any-pointer: fine)').matches || !touch;

const screen = openScreen(document.getElementById('screen'), document.getElementById('keys'), {
  running: () => run !== null,
  key: (code) => run?.key(code),
  breakKey: () => run?.requestBreak(),
});
window.exerciseScreen = screen;  // what the browser tests may ask

const screenKeys = attachScreenKeys(document.getElementById('screen-keys'),
  (code) => run?.key(code), screen);
const announcer = createAnnouncer(document.getElementById('announcements'));
const status = createStatus({
  line: document.getElementById('exit-line'),
  runAgain: document.getElementById('run-again'),
  onRunAgain: start,
  keyboard,
});
const touchHint = document.getElementById('touch-hint');

function explain(error) {
  // Opened as a file, the plain script before this one has said why already.
  if (location.protocol === 'file:') return;
  if (error instanceof LoadError) {
    status.failed(error.text, ...error.values);
  } else {
    status.failed('notStarted', error.message ?? String(error));
  }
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
  announcer.runStarts();
  const thisRun = startRun(module, {
    show(units, columns, row, column) {
      screen.show(units, columns, row, column);
      announcer.frame(screen.rows(), row);
      if (firstFrame) status.running();
      firstFrame = false;
    },
    print(line) {
      screen.print(line);
      announcer.line(line);
    },
    finished(exitCode) {
      if (run === thisRun) run = null;
      screenKeys.enable(false);
      screen.running(false);
      touchHint.classList.add('idle');
      status.ended(exitCode);
    },
    failed: explain,
  });
  run = thisRun;
  screen.running(true);
  screenKeys.enable(true);
  touchHint.classList.remove('idle');
  screen.focus();
}

start();
