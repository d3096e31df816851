// What a key event of the Windows console means as a key press: pure code, so that it is
// tested on any system.
//
// Key-up events, and modifier or lock keys alone (Shift, Ctrl, Alt, Caps/Num/Scroll Lock,
// the Windows keys), are no key press. A key with a character gives that character's code
// page 866 byte (Enter 13, Backspace 8, Esc 27, Ctrl+C 3); a character the code page lacks is
// an ignored, extended key. Function, cursor and editing keys, and Alt with a key, are one
// extended key. Ctrl+Break is the break, reported apart, never a key.
#pragma once

#include <cstdint>
#include <optional>

#include "console/key.h"

namespace console {

// The fields of a console key event that matter here (KEY_EVENT_RECORD's).
struct ConsoleKeyEvent {
  bool key_down = true;
  std::uint16_t virtual_key = 0;
  char16_t character = 0;
  std::uint32_t control_state = 0;
};

// The values of the Windows headers, so that this compiles anywhere.
inline constexpr std::uint32_t kRightAltPressed = 0x0001;
inline constexpr std::uint32_t kLeftAltPressed = 0x0002;
inline constexpr std::uint32_t kRightCtrlPressed = 0x0004;
inline constexpr std::uint32_t kLeftCtrlPressed = 0x0008;
inline constexpr std::uint16_t kVirtualKeyCancel = 0x03;  // Ctrl+Break

std::optional<Key> TranslateKeyEvent(const ConsoleKeyEvent& event);

}  // namespace console
