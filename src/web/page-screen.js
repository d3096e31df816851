// The program's screen in the page, and the keys it takes.
//
// The screen is #screen: `kScreen.rows` rows of `kScreen.columns` cells (the size its style
// sets too, as --screen-rows and --screen-columns), each row an element whose text is its cells,
// drawn as the program's model had them (show()) and the cursor, a mark around its cell,
// while a run waits for keys. The error report of a run is written at the cursor, as a
// terminal would (print()).
//
// Keys are read in a text box over the screen (#keys), from every way a browser delivers
// them, each once: a key press that means a key is taken at its keydown and cancelled, so
// that no text follows from it; what comes as text instead (a phone's keyboard, whose
// keydowns say 229, an input method's composition, dictation, a paste, Enter as a line
// break, Backspace as a deletion) is read off the box, which holds only `kAnchor` between
// two arrivals. `keys` has running(), key(code), text(string), breakKey().

import { kKey, ctrlLetter } from './page-keys.js';

export const kScreen = Object.freeze({ columns: 80, rows: 25 });
const kRows = kScreen.rows;
const kColumns = kScreen.columns;
const kBlankRow = ' '.repeat(kColumns);
// What the box holds between two arrivals: something for a deletion to take away, so that a
// phone's Backspace has an effect to read.
const kAnchor = ' ';

// Keys of no character that the program takes as one extended key each.
const kExtendedNames = new Set([
  'ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'Home', 'End', 'PageUp', 'PageDown',
  'Insert', 'Delete', 'F1', 'F2', 'F3', 'F4', 'F6', 'F7', 'F8', 'F9', 'F10', 'F11', 'F12',
  'ContextMenu', 'Clear',
]);

// Marks for the page's timing, one of each name at a time: a key's arrival, a frame drawn,
// and the first animation frame after it (what shows it).
function mark(name) {
  performance.clearMarks(name);
  performance.mark(name);
}

// The key a keydown stands for: a code for the program, 'break', or null (the browser's, or
// text that will follow as input).
function keyOf(event) {
  if (event.isComposing || event.keyCode === 229) return null;
  const ctrl = event.ctrlKey || event.metaKey;
  const { key } = event;
  // Ctrl+Break: the keydown of Pause (or Cancel, as some keyboards name it) with Ctrl.
  if (event.ctrlKey && (key === 'Pause' || key === 'Cancel' || event.code === 'Pause')) {
    return 'break';
  }
  if (key === 'Enter') return kKey.enter;
  if (key === 'Backspace') return kKey.backspace;
  if (key === 'Escape') return kKey.esc;
  if (key === 'Tab') return kKey.tab;
  if (kExtendedNames.has(key)) return kKey.extended;
  if ([...key].length !== 1) return null;  // a modifier, a dead key, "Unidentified"
  // AltGr comes as Ctrl+Alt with the character it makes: a character.
  if (event.altKey && !(event.ctrlKey && !event.metaKey)) return kKey.extended;
  if (ctrl && !event.altKey) {
    const letter = event.code.startsWith('Key') ? event.code.slice(3) : key.toUpperCase();
    if (/^[A-Z]$/.test(letter)) return ctrlLetter(letter);
    const controls = {
      BracketLeft: kKey.esc, Backslash: kKey.break, IntlBackslash: kKey.break,
      BracketRight: kKey.groupSeparator,
    };
    if (event.code in controls) return controls[event.code];
    if (key === '\\') return kKey.break;
    return kKey.extended;
  }
  return key.codePointAt(0);
}

export function openScreen(screen, box, keys) {
  const rows = Array.from({ length: kRows }, () => document.createElement('div'));
  screen.replaceChildren(...rows);
  let cells = Array.from({ length: kRows }, () => kBlankRow);
  let cursor = [0, 0];
  let cursorShown = false;
  let drawnFrame = false;

  function draw() {
    for (let r = 0; r < kRows; ++r) {
      const row = rows[r];
      const text = cells[r];
      if (cursorShown && r === cursor[0]) {
        const c = Math.min(cursor[1], kColumns - 1);
        const cursorCell = document.createElement('span');
        cursorCell.className = 'cursor';
        cursorCell.textContent = text[c];
        row.replaceChildren(text.slice(0, c), cursorCell, text.slice(c + 1));
      } else if (row.childElementCount > 0 || row.textContent !== text) {
        row.textContent = text;
      }
    }
    if (cursorShown) placeBox();
  }

  // The box follows the cursor, so that an input method's window opens beside it, and the
  // cursor's row is kept in view where the page scrolls.
  function placeBox() {
    const cursorCell = screen.querySelector('.cursor');
    if (!cursorCell) return;
    box.style.top = `${cursorCell.offsetTop}px`;
    box.style.left = `${cursorCell.offsetLeft}px`;
    if (document.activeElement === box) {
      cursorCell.scrollIntoView({ block: 'nearest', inline: 'nearest' });
    }
  }

  function send(code) {
    if (!keys.running()) return;
    mark('exercise-key');
    keys.key(code);
  }

  // Text that arrived as text: each character a key, a line break Enter; one arrival, one
  // mark (a paste of a million characters takes no million marks).
  function sendText(text) {
    if (text === '' || !keys.running()) return;
    mark('exercise-key');
    for (const character of text.replace(/\r\n?/g, '\n')) {
      keys.key(character === '\n' ? kKey.enter : character.codePointAt(0));
    }
  }

  let composing = false;
  // From a keydown of Enter, taken as the key, to its keyup: a line break the browser inserts
  // for it all the same (WebKit does) is that key's, and already sent.
  let enterDown = false;
  function resetBox() {
    box.value = kAnchor;
    box.setSelectionRange(kAnchor.length, kAnchor.length);
  }
  // What the box holds now beside the anchor: text typed, or the anchor deleted.
  function takeBox(inputType) {
    const value = enterDown ? box.value.replace(/[\r\n]/g, '') : box.value;
    if (value.startsWith(kAnchor)) {
      sendText(value.slice(kAnchor.length));
    } else if (value.length < kAnchor.length || inputType.startsWith('delete')) {
      sendText(value.replace(kAnchor, ''));
      if (inputType !== 'deleteContentForward') send(kKey.backspace);
    } else {
      sendText(value);
    }
    if ((inputType === 'insertLineBreak' || inputType === 'insertParagraph') &&
        !value.includes('\n') && !enterDown) {
      send(kKey.enter);
    }
    resetBox();
  }
  resetBox();

  box.addEventListener('keydown', (event) => {
    enterDown = event.key === 'Enter' && keyOf(event) !== null;
  });
  box.addEventListener('keyup', () => {
    enterDown = false;
  });
  box.addEventListener('compositionstart', () => {
    composing = true;
  });
  box.addEventListener('compositionend', () => {
    composing = false;
    takeBox('insertCompositionText');
  });
  box.addEventListener('input', (event) => {
    if (composing || event.isComposing) return;
    takeBox(event.inputType ?? '');
  });

  // The selection of the page to the clipboard, through the copy event of the box.
  function copySelection() {
    const text = document.getSelection().toString();
    if (text === '') return;
    const put = (event) => {
      event.clipboardData.setData('text/plain', text);
      event.preventDefault();
    };
    document.addEventListener('copy', put, { capture: true });
    document.execCommand('copy');
    document.removeEventListener('copy', put, { capture: true });
  }

  box.addEventListener('keydown', (event) => {
    const ctrl = event.ctrlKey || event.metaKey;
    const running = keys.running();
    const letter = event.key.length === 1 ? event.key.toLowerCase() : event.key;
    const copyAlways = ctrl && ((event.shiftKey && event.code === 'KeyC') || letter === 'Insert');
    const copyAfterEnd = !running && ctrl && !event.shiftKey && letter === 'c';
    if (copyAlways || copyAfterEnd) {
      if (!document.getSelection().isCollapsed) {
        event.preventDefault();
        copySelection();
      }
      return;
    }
    if (!running && ctrl && !event.shiftKey && letter === 'a') {
      event.preventDefault();
      document.getSelection().selectAllChildren(screen);
      return;
    }
    if (event.key === 'F5' || (ctrl && letter === 'r')) return;  // reload
    // The paste keys stay the browser's: what they paste arrives as text.
    if ((ctrl && event.code === 'KeyV') || (event.shiftKey && letter === 'Insert')) return;
    // Tab is the browser's once no run goes on, Shift+Tab always: the focus leaves.
    if (event.key === 'Tab' && (!running || event.shiftKey)) return;
    if (!running) return;
    const key = keyOf(event);
    if (key === null) return;
    event.preventDefault();  // taken here: no text follows from it
    if (key === 'break') {
      keys.breakKey();
    } else {
      send(key);
    }
  });

  // A click or tap on the screen types into it, unless it made a selection.
  screen.parentElement.addEventListener('click', () => {
    if (document.getSelection().isCollapsed) box.focus({ preventScroll: true });
  });

  return {
    // A frame of the program: its rows of cells, `columns` UTF-16 code units each, and the
    // cursor.
    show(units, columns, row, column) {
      mark('exercise-frame');
      const decoded = String.fromCharCode.apply(null, units);
      cells = Array.from({ length: kRows }, (_, r) => decoded.slice(r * columns, (r + 1) * columns));
      cursor = [row, column];
      draw();
      if (!drawnFrame) {
        drawnFrame = true;
        requestAnimationFrame(() => {
          drawnFrame = false;
          mark('exercise-render');
        });
      }
    },
    // A line of the program's standard output, at the cursor, as a terminal shows it.
    print(line) {
      let [row, column] = cursor;
      const scroll = () => {
        if (row < kRows) return;
        cells = [...cells.slice(1), kBlankRow];
        row = kRows - 1;
      };
      const put = (character) => {
        if (character === '\r') {
          column = 0;
        } else if (character === '\n') {
          column = 0;
          row += 1;
          scroll();
        } else {
          if (column >= kColumns) {  // the last column was written: this one wraps
            column = 0;
            row += 1;
            scroll();
          }
          cells[row] = cells[row].slice(0, column) + character + cells[row].slice(column + 1);
          column += 1;
        }
      };
      for (const character of line + '\n') put(character);
      cursor = [row, column];
      draw();
    },
    // The texts of the rows, as they are drawn.
    rows() {
      return [...cells];
    },
    // A run begins (the cursor shown) or has ended (hidden, the text selectable).
    running(yes) {
      cursorShown = yes;
      if (yes) document.getSelection().removeAllRanges();
      draw();
    },
    // The focus to the screen, and the screen into view (where it fits, whole).
    focus() {
      box.focus({ preventScroll: true });
      // The caret after the box's blank, also where the box had the focus already: WebKit
      // gives a box focused from the first parse (autofocus) no caret, and then text that comes
      // without a key (an input method, dictation, predictive text) has nowhere to go.
      box.setSelectionRange(box.value.length, box.value.length);
      screen.parentElement.scrollIntoView({ block: 'nearest', inline: 'nearest' });
      screen.querySelector('.cursor')?.scrollIntoView({ block: 'nearest', inline: 'nearest' });
    },
    hasFocus() {
      return document.activeElement === box;
    },
  };
}
