/*
 * Edits one input line in a fixed buffer, where length_ ends the visible line and filled_ marks
 * the furthest position written. Erasing only moves length_ back, so the bytes behind it can be
 * restored, even on a later line. Each key starts a fresh echo for the caller to show.
 */
#include "console/line_editor.h"

#include <algorithm>

namespace console {
namespace {

constexpr std::uint8_t kBackspace = 8;
constexpr std::uint8_t kDelete = 127;  // what terminals send for Backspace
constexpr std::uint8_t kCtrlA = 1;
constexpr std::uint8_t kCtrlD = 4;
constexpr std::uint8_t kCtrlF = 6;
constexpr std::uint8_t kCtrlS = 19;
constexpr std::uint8_t kEnter = 13;
constexpr std::uint8_t kLineFeed = 10;
constexpr std::uint8_t kEsc = 27;

void Append(LineEditor::Echo& echo, std::uint8_t byte) {
  // There is no bounds check: the largest echo, erasing 126 bytes, takes exactly the 378 places
  // available.
  echo.bytes[echo.size++] = byte;
}

}  // namespace

bool LineEditor::Feed(Key key, Echo& echo) {
  echo.size = 0;
  if (key.extended) return false;
  switch (key.code) {
    case kBackspace:
    case kDelete:
    case kCtrlS:
      EraseOne(echo);
      return false;
    case kEsc:
    case kCtrlA:
      while (length_ > 0)
        EraseOne(echo);
      return false;
    case kCtrlD:
      RestoreOne(echo);
      return false;
    case kCtrlF:
      while (RestoreOne(echo)) {
      }
      return false;
    case kEnter:
      // The buffer has two places beyond kMaxLength, so Enter fits even after 126 bytes.
      buffer_[static_cast<std::size_t>(length_)] = kEnter;
      buffer_[static_cast<std::size_t>(length_) + 1] = kLineFeed;
      length_ += 2;
      filled_ = std::max(filled_, length_);
      Append(echo, kEnter);
      Append(echo, kLineFeed);
      return true;
    default:
      if (key.code >= 32) Store(key.code, echo);
      return false;
  }
}

void LineEditor::Store(std::uint8_t byte, Echo& echo) {
  if (length_ >= kMaxLength) return;
  buffer_[static_cast<std::size_t>(length_++)] = byte;
  filled_ = std::max(filled_, length_);
  Append(echo, byte);
}

void LineEditor::EraseOne(Echo& echo) {
  if (length_ == 0) return;
  --length_;
  Append(echo, kBackspace);
  Append(echo, ' ');
  Append(echo, kBackspace);
}

bool LineEditor::RestoreOne(Echo& echo) {
  if (length_ >= filled_ || length_ >= kMaxLength) return false;
  const std::uint8_t byte = buffer_[static_cast<std::size_t>(length_)];
  // Stops at an earlier line's 13: after "12345" and Enter, typing "9" and Ctrl+F gives "92345".
  if (byte < 32) return false;
  ++length_;
  Append(echo, byte);
  return true;
}

}  // namespace console
