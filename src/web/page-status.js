// The status line under the screen (loading, running, the end and its exit code, or why the
// program cannot run), announced politely to screen readers, in the page's language: the
// sentence alone is the live region, so that the button beside it is no part of what is read;
// "Run again", which takes the focus at the end without moving the page; and the announcements
// of what a run writes on the screen.
export function createStatus({ line, runAgain, onRunAgain, keyboard }) {
  runAgain.addEventListener('click', onRunAgain);
  let shown = ['loading'];
  const texts = window.pageTexts;

  function say(text, ...values) {
    shown = [text, ...values];
    const made = texts.now[text];
    line.textContent = typeof made === 'function' ? made(...values) : made;
  }
  texts.onChange(() => say(...shown));

  return {
    starting() {
      say('loading');
      runAgain.hidden = true;
      window.exerciseExitCode = undefined;
    },
    running() {
      say(keyboard ? 'runningKeyboard' : 'running');
    },
    // `message`: what the program wrote on its way out (a bad option, say), or ''.
    ended(exitCode, message = '') {
      if (message === '') {
        say('ended', exitCode);
      } else {
        say('endedWith', exitCode, message);
      }
      runAgain.hidden = false;
      runAgain.focus({ preventScroll: true });
      window.exerciseExitCode = exitCode;  // what the browser tests wait for
    },
    failed(text, ...values) {
      say(text, ...values);
    },
  };
}

// What a run adds to the screen, read out once by a polite live region: the first frame of a
// run whole (the prompt), then the rows a frame changed, unless the frame only changed the
// row being typed in (the typed echo, which the screen reader has spoken as it was typed).
export function createAnnouncer(region) {
  let before = null;

  function announce(lines) {
    const said = lines.map((text) => text.trimEnd()).filter((text) => text.trim() !== '');
    if (said.length === 0) return;
    const paragraph = document.createElement('p');
    paragraph.textContent = said.join('\n');
    region.append(paragraph);
    while (region.childElementCount > 4) region.firstElementChild.remove();
  }

  return {
    // A new run: what the last one wrote is not left to be read again.
    runStarts() {
      before = null;
      region.replaceChildren();
    },
    frame(rows, cursorRow) {
      const first = before === null;
      const changed = rows.filter((text, r) => first || text !== before[r]);
      const echo = !first && changed.length === 1 && rows[cursorRow] !== before[cursorRow];
      before = rows;
      if (!echo) announce(changed);
    },
    line(text) {
      announce([text]);
    },
  };
}
