// The status line under the screen (loading, running, the end and its exit code, or why the
// program cannot run), announced politely to screen readers; "Run again", which takes the
// focus at the end; and the "Screen reader" switch, which gives the screen's rows to the
// accessibility tree (the terminal's screen-reader mode).
export function createStatus({ line, runAgain, screenReader, terminal, onRunAgain }) {
  runAgain.addEventListener('click', onRunAgain);

  screenReader.addEventListener('change', () => {
    terminal.options.screenReaderMode = screenReader.checked;
  });
  terminal.options.screenReaderMode = screenReader.checked;

  return {
    starting() {
      line.textContent = 'Loading…';
      runAgain.hidden = true;
      window.exerciseExitCode = undefined;
    },
    running() {
      line.textContent = 'The program is running. Shift+Tab moves the focus out of the screen.';
    },
    ended(exitCode) {
      line.textContent = `The program ended with exit code ${exitCode}.`;
      runAgain.hidden = false;
      runAgain.focus();
      window.exerciseExitCode = exitCode;  // what the browser tests wait for
    },
    failed(message) {
      line.textContent = message;
    },
  };
}
