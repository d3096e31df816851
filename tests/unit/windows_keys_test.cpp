/*
 * Runs a table of console key events through TranslateKeyEvent and compares each result with the
 * key the program should get. The three outcomes are a code page 866 byte, the extended key, or
 * nothing.
 */
#include "windows_console/windows_keys.h"

#include <gtest/gtest.h>

namespace {

using console::ConsoleKeyEvent;
using console::Key;
using console::TranslateKeyEvent;

// Keys without a character, such as Up or F1, and characters without a code page byte, such as the
// euro sign, still count as a press and give Extended. Releases, lone modifiers and lock keys give
// nullopt. Left Alt with x is Extended, yet right Alt with left Ctrl is AltGr and keeps its '@'.
// An emoji arrives as two surrogate halves, of which just the second gives a key, so one typed
// character is one press.
TEST(WindowsKeys, WhatCountsAsAKeyPress) {
  const struct {
    const char* name;
    // In order: pressed or released, virtual key code, UTF-16 unit, control key state.
    ConsoleKeyEvent event;
    std::optional<Key> key;
  } cases[] = {
      {"a", {true, 0x41, u'a', 0}, Key::Byte('a')},
      {"a released", {false, 0x41, u'a', 0}, std::nullopt},
      {"Enter", {true, 0x0D, u'\r', 0}, Key::Byte(13)},
      {"Backspace", {true, 0x08, u'\b', 0}, Key::Byte(8)},
      {"Esc", {true, 0x1B, 0x1B, 0}, Key::Byte(27)},
      {"Esc without its character", {true, 0x1B, 0, 0}, Key::Byte(27)},
      {"Enter without its character", {true, 0x0D, 0, 0}, Key::Byte(13)},
      {"Ctrl+H", {true, 0x48, 0x08, console::kLeftCtrlPressed}, Key::Byte(8)},
      {"Ctrl+C", {true, 0x43, 0x03, console::kLeftCtrlPressed}, Key::Byte(3)},
      {"Ctrl+S", {true, 0x53, 0x13, console::kRightCtrlPressed}, Key::Byte(19)},
      {"Cyrillic capital", {true, 0x46, u'\u0410', 0}, Key::Byte(0x80)},
      {"Cyrillic yo", {true, 0xC0, u'\u0451', 0}, Key::Byte(0xF1)},
      {"Euro sign", {true, 0x45, u'\u20AC', 0}, Key::Extended()},
      {"Up", {true, 0x26, 0, 0}, Key::Extended()},
      {"F1", {true, 0x70, 0, 0}, Key::Extended()},
      {"Delete", {true, 0x2E, 0, 0}, Key::Extended()},
      {"Alt+x", {true, 0x58, u'x', console::kLeftAltPressed}, Key::Extended()},
      {"AltGr+q",
       {true, 0x51, u'@', console::kRightAltPressed | console::kLeftCtrlPressed},
       Key::Byte('@')},
      {"Ctrl+Alt+Delete-like",
       {true, 0x2E, 0, console::kLeftAltPressed | console::kLeftCtrlPressed},
       Key::Extended()},
      {"Shift alone", {true, 0x10, 0, 0x10}, std::nullopt},
      {"Ctrl alone", {true, 0x11, 0, console::kLeftCtrlPressed}, std::nullopt},
      {"Alt alone", {true, 0x12, 0, console::kLeftAltPressed}, std::nullopt},
      {"right Alt alone", {true, 0xA5, 0, console::kRightAltPressed}, std::nullopt},
      {"Caps Lock", {true, 0x14, 0, 0}, std::nullopt},
      {"Num Lock", {true, 0x90, 0, 0}, std::nullopt},
      {"Windows key", {true, 0x5B, 0, 0}, std::nullopt},
      {"Ctrl+Break", {true, 0x03, 0, console::kLeftCtrlPressed}, std::nullopt},
      {"emoji, first half", {true, 0, u'\xD83D', 0}, std::nullopt},
      {"emoji, second half", {true, 0, u'\xDE00', 0}, Key::Extended()},
  };
  for (const auto& c : cases) {
    // The name tells which row failed, since the loop goes on after a mismatch.
    EXPECT_EQ(TranslateKeyEvent(c.event), c.key) << c.name;
  }
}

}  // namespace
