// The keys under the screen, for what touch keyboards lack: each button sends the bytes of its
// key (its data-bytes, decimal) as the terminal would. Pressed with a finger or the mouse, it
// leaves the focus where it was, so that a phone's keyboard stays up.
export function attachScreenKeys(group, send, terminal) {
  const buttons = [...group.querySelectorAll('button')];
  let refocus = false;
  for (const button of buttons) {
    const bytes = Uint8Array.from(button.dataset.bytes.split(' ').map(Number));
    button.addEventListener('pointerdown', (event) => {
      refocus = terminal.hasFocus();
      event.preventDefault();  // no focus to the button
    });
    button.addEventListener('click', () => {
      send(bytes);
      if (refocus) terminal.focus();
      refocus = false;
    });
  }
  return {
    enable(yes) {
      for (const button of buttons) button.disabled = !yes;
    },
    first: buttons[0],
  };
}
