// A key press as the console sees it.
#pragma once

#include <cstdint>

namespace console {

// Either a byte (a character, or a control byte such as 13 for Enter or 27 for Esc) or an
// extended key: a function, cursor or editing key, Alt with a key, or a character the code
// page lacks. An extended key yields 0, as on the PC keyboard.
struct Key {
  std::uint8_t code = 0;
  bool extended = false;

  static constexpr Key Byte(std::uint8_t b) { return Key{b, false}; }
  static constexpr Key Extended() { return Key{0, true}; }

  constexpr std::uint8_t Value() const { return extended ? std::uint8_t{0} : code; }
  friend constexpr bool operator==(const Key&, const Key&) = default;
};

}  // namespace console
