#include "windows_console/windows_keys.h"

#include "console/cp866.h"

namespace console {
namespace {

bool IsModifierOrLock(std::uint16_t vk) {
  switch (vk) {
    case 0x10:  // Shift
    case 0x11:  // Ctrl
    case 0x12:  // Alt
    case 0x14:  // Caps Lock
    case 0x5B:  // left Windows key
    case 0x5C:  // right Windows key
    case 0x90:  // Num Lock
    case 0x91:  // Scroll Lock
    case 0xA0:  // left and right Shift, Ctrl, Alt
    case 0xA1:
    case 0xA2:
    case 0xA3:
    case 0xA4:
    case 0xA5:
      return true;
    default:
      return false;
  }
}

}  // namespace

std::optional<Key> TranslateKeyEvent(const ConsoleKeyEvent& event) {
  if (!event.key_down || IsModifierOrLock(event.virtual_key) ||
      event.virtual_key == kVirtualKeyCancel) {
    return std::nullopt;
  }
  const bool alt = (event.control_state & (kLeftAltPressed | kRightAltPressed)) != 0;
  const bool ctrl = (event.control_state & (kLeftCtrlPressed | kRightCtrlPressed)) != 0;
  const char16_t c = event.character;
  // AltGr comes as Ctrl+Alt with the character it makes: a character, not Alt with a key.
  if (alt && !(ctrl && c >= 0x20)) return Key::Extended();
  if (c == 0) {
    // Some consoles leave out the character of these keys (Wine's, for Esc).
    switch (event.virtual_key) {
      case 0x08:  // Backspace
      case 0x09:  // Tab
      case 0x0D:  // Enter
      case 0x1B:  // Esc
        return Key::Byte(static_cast<std::uint8_t>(event.virtual_key));
      default:
        return Key::Extended();  // function, cursor and editing keys
    }
  }
  if (c >= 0xDC00 && c <= 0xDFFF) return Key::Extended();  // a character beyond 16 bits...
  if (c >= 0xD800 && c <= 0xDBFF) return std::nullopt;     // ...is one key, not two
  if (c < 0x80) return Key::Byte(static_cast<std::uint8_t>(c));
  const int byte = Cp866UpperByteFor(c);
  return byte >= 0 ? Key::Byte(static_cast<std::uint8_t>(byte)) : Key::Extended();
}

}  // namespace console
