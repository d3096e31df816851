// Type-ahead, as on a terminal: what is typed at the page before its program runs is kept, in
// order, and handed to the screen once it takes keys (window.exerciseTypeAhead.take()). A
// plain script in the page's head, so that it listens from the first paint, while the key box
// (#keys, which has the focus from the start) is still being parsed. A key press that means a
// key is kept whole and cancelled, so that no text follows from it; what comes as text
// instead (a phone's keyboard, an input method, a paste) is kept as the box held it, and the
// box is set back to one blank for the next arrival, as the screen's own reading expects.
'use strict';

(function () {
  const kept = [];
  let composing = false;

  // Keys meant for the screen: at its box, or at the page while nothing has the focus.
  const atScreen = (target) => target === document.body || target === document.documentElement ||
    target.id === 'keys';

  function keyDown(event) {
    if (!atScreen(event.target) || event.isComposing || event.keyCode === 229) return;
    const ctrl = event.ctrlKey || event.metaKey;
    const letter = event.key.length === 1 ? event.key.toLowerCase() : event.key;
    // The browser's: a reload, a paste (its text comes as input), the focus moving back.
    if (event.key === 'F5' || (ctrl && letter === 'r')) return;
    if ((ctrl && event.code === 'KeyV') || (event.shiftKey && letter === 'Insert')) return;
    if (event.key === 'Tab' && event.shiftKey) return;
    event.preventDefault();
    const { key, code, location, ctrlKey, metaKey, altKey, shiftKey, repeat } = event;
    kept.push({ key: { key, code, location, ctrlKey, metaKey, altKey, shiftKey, repeat } });
  }

  function text(event) {
    const box = event.target;
    if (box.id !== 'keys') return;
    if (event.type === 'compositionstart') {
      composing = true;
      return;
    }
    if (event.type === 'compositionend') {
      composing = false;
    } else if (composing || event.isComposing) {
      return;
    }
    const inputType = event.type === 'compositionend' ? 'insertCompositionText' : event.inputType;
    kept.push({ text: { value: box.value, inputType: inputType ?? '' } });
    box.value = ' ';
    box.setSelectionRange(1, 1);
  }

  const kTextEvents = ['compositionstart', 'compositionend', 'input'];
  document.addEventListener('keydown', keyDown, true);
  for (const name of kTextEvents) document.addEventListener(name, text, true);

  window.exerciseTypeAhead = {
    // What was kept, oldest first; from now on the screen takes the keys itself.
    take() {
      document.removeEventListener('keydown', keyDown, true);
      for (const name of kTextEvents) document.removeEventListener(name, text, true);
      return kept.splice(0);
    },
  };
})();
