#include "vt/vt_frame.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <utility>

namespace console {
namespace {

constexpr std::string_view kClear = "\033[0m\033[H\033[2J";

// Whether the last thing in the frame is a clear: no text ever holds ESC, and a cursor move
// ends otherwise.
bool EndsInClear(std::string_view frame) {
  return frame.size() >= kClear.size() && frame.substr(frame.size() - kClear.size()) == kClear;
}

}  // namespace

void VtFrame::Append(const char* data, std::size_t size) {
  if (used_ + size > bytes_.size()) Flush();
  std::copy_n(data, size, bytes_.data() + used_);
  used_ += size;
}

void VtFrame::Glyphs(std::span<const std::uint8_t> bytes) {
  for (const std::uint8_t byte : bytes) {
    const GlyphBytes& glyph = charset_->glyphs[byte];
    Append(glyph.bytes.data(), glyph.size);
  }
}

void VtFrame::Clear() {
  // The screen would be blank and the cursor home already.
  if (EndsInClear({bytes_.data(), used_})) return;
  Append(kClear.data(), kClear.size());
}

void VtFrame::MoveCursor(int row, int column) {
  char move[32];
  const int size = std::snprintf(move, sizeof move, "\033[%d;%dH", row + 1, column + 1);
  Append(move, static_cast<std::size_t>(size));
}

std::span<const char> VtFrame::Take() {
  return {bytes_.data(), std::exchange(used_, 0)};
}

void VtFrame::Flush() {
  // Emptied before it is written: a hang-up or a signal that ends the program while it is
  // written never has it written twice.
  const std::span<const char> frame = Take();
  if (!frame.empty()) sink_(owner_, frame.data(), frame.size());
}

}  // namespace console
