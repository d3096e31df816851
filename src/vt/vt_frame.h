// What a VT-style terminal is sent, collected into one frame: the console's laid-out code
// page 866 bytes as glyphs of the terminal's character set, and the two sequences below.
// The device hands the frame to its terminal in one write (the owner's sink).
//
// Bytes it holds, besides the text in the terminal's character set and the bytes 7, 8, 10
// and 13 themselves:
//   ESC [ 0 m  ESC [ H  ESC [ 2 J    clear: default colours, home, erase the screen
//   ESC [ row ; col H                 cursor back where the model has it, after a resize
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "vt/terminal_charset.h"

namespace console {

class VtFrame {
 public:
  // A whole screen of three-byte glyphs fits, with room for the cursor moves.
  static constexpr std::size_t kCapacity = std::size_t{16} * 1024;
  // Writes out what the frame held; it is already empty when this is called.
  using Sink = void (*)(void* owner, const char* data, std::size_t size);

  VtFrame(Sink sink, void* owner) : sink_(sink), owner_(owner) {}

  void SetCharset(const TerminalCharset& charset) { charset_ = &charset; }
  void Glyphs(std::span<const std::uint8_t> bytes);
  // A clear right after a clear in the same frame adds nothing: the frame holds it once
  // (once written, the screen is the terminal's to change, and a clear goes out again).
  void Clear();
  void MoveCursor(int row, int column);
  // Hands the frame to the sink (nothing, when it is empty).
  void Flush();
  // Empties the frame without writing it; what it held, valid until the next append.
  std::span<const char> Take();
  bool Empty() const { return used_ == 0; }

  // Where the frame is, for a crash handler that can only write what is there.
  const char* Data() const { return bytes_.data(); }
  const std::size_t* Used() const { return &used_; }

 private:
  void Append(const char* data, std::size_t size);

  Sink sink_;
  void* owner_;
  const TerminalCharset* charset_ = nullptr;
  std::array<char, kCapacity> bytes_{};
  std::size_t used_ = 0;
};

}  // namespace console
