// The edited, echoed input line: pure code fed key presses.
//
// Keys: bytes 32-255 are stored and echoed, up to 126; Backspace (8 or 127) and Ctrl+S erase
// the last byte, Esc and Ctrl+A erase all, each erased byte echoed as 8, 32, 8. Erased bytes
// and the rest of the previous line stay in the buffer: Ctrl+D restores the next one, Ctrl+F
// all of them up to a byte below 32 or the furthest position ever filled. Enter stores and
// echoes 13, 10 and ends the line. Every other key is ignored.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "console/key.h"

namespace console {

class LineEditor {
 public:
  static constexpr int kMaxLength = 126;

  // What one key made the editor show.
  struct Echo {
    std::array<std::uint8_t, 3 * static_cast<std::size_t>(kMaxLength)> bytes{};
    std::size_t size = 0;
    std::span<const std::uint8_t> View() const { return {bytes.data(), size}; }
  };

  // Starts a new line; the retained bytes of earlier lines stay for Ctrl+D and Ctrl+F.
  void Begin() { length_ = 0; }

  // Feeds one key and puts what it shows into `echo`; true once Enter ended the line.
  bool Feed(Key key, Echo& echo);

  // The line, with its 13, 10 once it has ended.
  std::span<const std::uint8_t> Line() const {
    return {buffer_.data(), static_cast<std::size_t>(length_)};
  }

 private:
  void Store(std::uint8_t byte, Echo& echo);
  void EraseOne(Echo& echo);
  bool RestoreOne(Echo& echo);

  std::array<std::uint8_t, kMaxLength + 2> buffer_{};
  int length_ = 0;
  int filled_ = 0;  // furthest position that ever held a byte
};

}  // namespace console
