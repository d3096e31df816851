// The web page of the exercise: the screen, one run of the program at a time, the keys under
// the screen and the status line, each in a module of its own; this one joins them, hands the
// screen the keys typed before it ran (page-type-ahead.js), and has the page kept for
// offline visits where the browser allows it (service-worker.js).
import { openScreen } from './page-screen.js';
import { LoadError, compileProgram, runArguments, startRun } from './page-run.js';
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
  if (error instanceof LoadError) {
    status.failed(error.text, ...error.values);
  } else {
    status.failed('notStarted', error.message ?? String(error));
  }
}

// A run starts at once, before its program is compiled: the keys typed meanwhile wait for it.
function start() {
  status.starting();
  let firstFrame = true;
  let thisRun = null;
  let over = false;  // ended, or failed, before startRun returned
  announcer.runStarts();
  thisRun = startRun(compileProgram(document.getElementById('program')?.textContent),
    runArguments(location.search), {
      show(units, columns, row, column) {
        screen.show(units, columns, row, column);
        announcer.frame(screen.rows(), row);
        if (firstFrame) {
          status.running();
          keepForOffline();
        }
        firstFrame = false;
      },
      print(line) {
        screen.print(line);
        announcer.line(line);
      },
      finished(exitCode, message) {
        over = true;
        stop(thisRun);
        status.ended(exitCode, message);
      },
      failed(error) {
        over = true;
        stop(thisRun);
        explain(error);
      },
    });
  if (over) return;
  run = thisRun;
  screen.running(true);
  screenKeys.enable(true);
  touchHint.classList.remove('idle');
  screen.focus();
}

function stop(thisRun) {
  if (run === thisRun) run = null;
  screenKeys.enable(false);
  screen.running(false);
  touchHint.classList.add('idle');
}

// The keys typed before this script ran, to the screen as if typed now, in order.
function takeTypeAhead() {
  const box = document.getElementById('keys');
  for (const { key, text } of window.exerciseTypeAhead?.take() ?? []) {
    if (key) {
      box.dispatchEvent(new KeyboardEvent('keydown', { ...key, bubbles: true, cancelable: true }));
    } else {
      box.value = text.value;
      box.dispatchEvent(new InputEvent('input', { inputType: text.inputType, bubbles: true }));
    }
  }
}

// The service worker, once the program has shown its first frame (nothing of the first visit
// waits for it). Browsers take one on https and on localhost only; elsewhere (a file, plain
// http) the page runs as it is, with nothing kept.
function keepForOffline() {
  if (!window.isSecureContext || !('serviceWorker' in navigator)) return;
  if (location.protocol !== 'https:' && location.protocol !== 'http:') return;
  navigator.serviceWorker.register('service-worker.js').catch(() => {
    // not kept, then: the page runs from the network as before
  });
}

start();
takeTypeAhead();
