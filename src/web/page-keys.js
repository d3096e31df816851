// The keys as the page hands them to the program (web_device.h reads them): a character is its
// Unicode code point, Ctrl with a letter its control code (Ctrl+A 1 to Ctrl+Z 26); the codes
// here are the rest, and the length of the line the program edits.
export const kKey = Object.freeze({
  extended: -1,  // a key of no character: a function, cursor or editing key
  none: -2,      // what the page answers when it has no key
  backspace: 8,
  tab: 9,
  enter: 13,
  esc: 27,
  break: 28,  // Ctrl+\, the terminal's break, in its place among the keys
  groupSeparator: 29,  // Ctrl+]
  ctrlD: 4,
  ctrlF: 6,
  delete: 127,  // a character the line takes as Backspace
});

// Ctrl with a letter (A to Z): its control code.
export const ctrlLetter = (letter) => letter.charCodeAt(0) - 64;

// The most characters the program's line holds (console/line_editor.h): once it is full, it
// drops every further character until a key that edits or ends it.
export const kLineLength = 126;
