// The keys under the screen, for what touch keyboards lack: each button sends its key (its
// data-key names it in page-keys.js). Pressed with a finger or the mouse, it leaves the
// focus where it was, so that a phone's keyboard stays up; pressed from the keyboard (Enter
// or Space on it), it gives the focus back to the screen.
import { kKey } from './page-keys.js';

export function attachScreenKeys(group, send, screen) {
  const buttons = [...group.querySelectorAll('button')];
  let pointer = false;
  let refocus = false;
  for (const button of buttons) {
    const key = kKey[button.dataset.key];
    button.addEventListener('pointerdown', (event) => {
      pointer = true;
      refocus = screen.hasFocus();
      event.preventDefault();  // no focus to the button
    });
    button.addEventListener('click', () => {
      send(key);
      if (!pointer || refocus) screen.focus();
      pointer = false;
      refocus = false;
    });
  }
  return {
    enable(yes) {
      for (const button of buttons) button.disabled = !yes;
    },
  };
}
