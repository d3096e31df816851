// The browser terminal (xterm.js) of 80 by 25 cells and the keys it takes: what a key press
// sends is an xterm's byte stream (UTF-8), handed to `keys.bytes`; Ctrl+Break asks for the
// break; Shift+Tab leaves the screen while a run goes on; the copy keys copy the selection;
// reload and, with no run going on, Tab stay the browser's.

// Monospace faces with Cyrillic first; the box-drawing glyphs of the PC are in all of them.
const kFont = '"DejaVu Sans Mono", "Liberation Mono", "Noto Sans Mono", Consolas, ' +
  '"Lucida Console", "Courier New", monospace';
// The font follows the width there is, so that all 80 columns fit, between these sizes (CSS
// pixels); below the smallest the page scrolls sideways.
const kLargestFont = 16;
const kSmallestFont = 7;

// Marks for the page's timing, one of each name at a time: a key's arrival, a frame given to
// the terminal, and the first render after that frame was taken in (what shows it).
function mark(name) {
  performance.clearMarks(name);
  performance.mark(name);
}

// `keys` has running(), bytes(Uint8Array), breakKey() and leave().
export function openTerminal(host, keys) {
  const terminal = new Terminal({
    cols: 80,
    rows: 25,
    fontFamily: kFont,
    fontSize: kLargestFont,
    scrollback: 0,
    cursorBlink: true,
    theme: { background: '#000000', foreground: '#c0c0c0', cursor: '#c0c0c0' },
  });
  terminal.open(host);

  let frameTaken = false;
  terminal.onRender(() => {
    if (!frameTaken) return;
    frameTaken = false;
    mark('exercise-render');
  });

  // Typed text to the program, while it runs.
  const encoder = new TextEncoder();
  function send(text) {
    if (!keys.running()) return;
    mark('exercise-key');
    keys.bytes(encoder.encode(text));
  }
  terminal.onData(send);

  // Text that arrives without a key press (a phone's keyboard, dictation, a pasted word of an
  // on-screen keyboard) is an input event alone; in its screen-reader mode the terminal leaves
  // such text to the screen reader, so it is taken here.
  let keyDown = false;
  terminal.textarea.addEventListener('keydown', () => {
    keyDown = true;
  });
  terminal.textarea.addEventListener('keyup', () => {
    keyDown = false;
  });
  terminal.textarea.addEventListener('input', (event) => {
    if (!terminal.options.screenReaderMode || keyDown || event.isComposing) return;
    if (event.inputType !== 'insertText' || !event.data) return;
    terminal.textarea.value = '';
    send(event.data);
  });

  // The selection to the clipboard, through the copy event of the focused terminal.
  function copySelection() {
    const text = terminal.getSelection();
    if (text === '') return;
    const put = (event) => {
      event.clipboardData.setData('text/plain', text);
      event.preventDefault();
    };
    document.addEventListener('copy', put, { capture: true });
    document.execCommand('copy');
    document.removeEventListener('copy', put, { capture: true });
  }

  // false: xterm.js leaves the key alone (no bytes, no preventDefault) unless handled here.
  terminal.attachCustomKeyEventHandler((event) => {
    const down = event.type === 'keydown';
    const ctrl = event.ctrlKey || event.metaKey;
    const running = keys.running();
    const key = event.key.length === 1 ? event.key.toLowerCase() : event.key;
    const copyAlways = ctrl && ((event.shiftKey && event.code === 'KeyC') || key === 'Insert');
    const copyAfterEnd = !running && ctrl && !event.shiftKey && key === 'c';
    if (copyAlways || copyAfterEnd) {
      if (down && terminal.hasSelection()) {
        event.preventDefault();
        copySelection();
      }
      return false;
    }
    if (!running && ctrl && !event.shiftKey && key === 'a') {
      if (down) {
        event.preventDefault();
        terminal.selectAll();
      }
      return false;
    }
    if (key === 'F5' || (ctrl && key === 'r')) return false;  // reload
    if (key === 'Tab') {
      if (!running) return false;
      if (event.shiftKey && !ctrl && !event.altKey) {
        if (down) {
          event.preventDefault();
          keys.leave();
        }
        return false;
      }
      return true;
    }
    // Ctrl+Break: the keydown of Pause (or Cancel, as some keyboards name it) with Ctrl.
    if (event.ctrlKey && (key === 'Pause' || key === 'Cancel' || event.code === 'Pause')) {
      if (down && running) keys.breakKey();
      return false;
    }
    return true;
  });

  // The font size at which the 80 columns fill the room beside the screen's frame.
  function fit() {
    const frame = host.parentElement;
    const outer = getComputedStyle(frame.parentElement);
    const inner = getComputedStyle(frame);
    const room = frame.parentElement.clientWidth - parseFloat(outer.paddingLeft) -
      parseFloat(outer.paddingRight) - parseFloat(inner.paddingLeft) -
      parseFloat(inner.paddingRight);
    const screen = host.querySelector('.xterm-screen');
    for (let step = 0; step < 6; ++step) {
      const size = terminal.options.fontSize;
      const width = screen.getBoundingClientRect().width;
      let next = Math.floor((size * room) / width * 4) / 4;
      if (next >= size && width > room) next = size - 0.25;
      next = Math.min(kLargestFont, Math.max(kSmallestFont, next));
      if (next === size) break;
      terminal.options.fontSize = next;
    }
  }
  fit();
  window.addEventListener('resize', fit);

  return {
    terminal,
    // A frame of the program, UTF-8.
    write(bytes) {
      mark('exercise-frame');
      terminal.write(bytes, () => {
        frameTaken = true;
      });
    },
    writeText(text) {
      terminal.write(text);
    },
    // A run begins (the cursor shown, blinking) or has ended (hidden, the text selectable).
    running(yes) {
      terminal.options.cursorBlink = yes;
      terminal.write(yes ? '\x1b[?25h' : '\x1b[?25l');
      if (yes) terminal.clearSelection();
    },
    focus() {
      terminal.focus();
    },
    hasFocus() {
      return document.activeElement === terminal.textarea;
    },
  };
}
