/*
 * Keeps a screen model and a device in step while text goes out and keys come in. Text passes
 * through Show, which first adopts a pending resize or repaint, then runs the bytes through the
 * model and on to the device; the break check that follows may end the run by throwing. Keys go
 * through the line editor into a pending line, which ReadInteger scans number by number and
 * SkipLine drops. A malformed number leaves a status that stays until TakeStatus reads it.
 */
#include "console/console.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "console/number_reader.h"

namespace console {
namespace {

Console* current_console = nullptr;

constexpr std::uint8_t kCaretCLineEnd[] = {'^', 'C', 13, 10};
constexpr std::uint8_t kLineEnd[] = {13, 10};

}  // namespace

Console::Console(Device& device, ScreenModel& screen) : device_(device), screen_(screen) {
  current_console = this;
}

Console::~Console() {
  Close();
  // Destroying an older console must not unset a newer one that has taken its place.
  if (current_console == this) current_console = nullptr;
}

// A console must be alive at the call, since the pointer is dereferenced unchecked.
Console& CurrentConsole() {
  return *current_console;
}

void Console::Close() {
  // Lets the destructor run after an explicit Close without closing the device twice.
  if (closed_) return;
  closed_ = true;
  device_.Close();  // the device shows the rest of the frame first
}

int Console::TakeStatus() {
  return std::exchange(status_, 0);
}

void Console::FollowResize() {
  if (const auto size = device_.TakeNewSize()) {
    // The model goes first, because resizing can move the cursor that the device is then given.
    screen_.Resize(*size);
    device_.MoveCursor(screen_.CursorRow(), screen_.CursorColumn());
  }
  if (device_.TakeRepaint()) Repaint();
}

// The whole screen from the model: cleared, each row's text up to its last non-blank cell,
// the cursor where the model has it.
void Console::Repaint() {
  device_.ClearScreen();
  const ScreenSize size = screen_.Size();
  for (int row = 0; row < size.rows; ++row) {
    int end = size.columns;
    // Trailing blanks need no output, as the device has just been cleared.
    while (end > 0 && screen_.Cell(row, end - 1) == ' ')
      --end;
    if (end == 0) continue;
    device_.MoveCursor(row, 0);
    for (int column = 0; column < end;) {
      std::size_t used = 0;
      for (; column < end && used < out_.size(); ++column)
        out_[used++] = screen_.Cell(row, column);
      device_.Write({out_.data(), used});
    }
  }
  device_.MoveCursor(screen_.CursorRow(), screen_.CursorColumn());
}

void Console::CheckBreak() {
  if (!device_.BreakMarked()) return;
  device_.DropWaitingKeys();
  // Show is called directly: WriteText would check the break again and come back here.
  Show(kCaretCLineEnd);
  throw ProgramEnd{kBreakExitCode};
}

// Lays the bytes out through the model and hands them to the device's frame.
void Console::Show(std::span<const std::uint8_t> bytes) {
  // Must come before out_ is filled, because a repaint uses the same buffer.
  FollowResize();
  std::size_t used = 0;
  for (std::uint8_t byte : bytes) {
    // One byte can take three places, itself plus 13, 10 after a wrap.
    if (used + 3 > out_.size()) {
      device_.Write({out_.data(), used});
      used = 0;
    }
    out_[used++] = byte;
    if (screen_.Put(byte) == PutEffect::kGlyphWrapped) {
      out_[used++] = 13;
      out_[used++] = 10;
    }
  }
  if (used > 0) device_.Write({out_.data(), used});
}

void Console::ClearScreen() {
  FollowResize();
  screen_.Clear();
  device_.ClearScreen();
  CheckBreak();
}

void Console::WriteText(std::span<const std::uint8_t> text, int width) {
  const auto field = static_cast<std::size_t>(std::max(width, 0));
  const std::size_t blanks = field > text.size() ? field - text.size() : 0;
  // Padding and text go out together, in one write, whenever they fit the line buffer.
  std::array<std::uint8_t, 256> line{};
  if (blanks + text.size() <= line.size()) {
    std::memset(line.data(), ' ', blanks);
    std::memcpy(line.data() + blanks, text.data(), text.size());
    Show({line.data(), blanks + text.size()});
  } else {
    std::memset(line.data(), ' ', line.size());
    // 600 blanks go out as 256, 256 and 88.
    for (std::size_t left = blanks; left > 0;) {
      const std::size_t chunk = std::min(left, line.size());
      Show({line.data(), chunk});
      left -= chunk;
    }
    Show(text);
  }
  CheckBreak();
}

void Console::WriteInteger(std::int32_t value, int width) {
  std::array<std::uint8_t, 11> digits{};  // "-2147483648"
  std::size_t start = digits.size();
  // The magnitude in unsigned arithmetic: -2147483648 has no positive counterpart.
  std::uint32_t magnitude =
      value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  // The digits are filled in from the end; testing after the first pass gives 0 its one digit.
  do {
    digits[--start] = static_cast<std::uint8_t>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) digits[--start] = '-';
  WriteText({digits.data() + start, digits.size() - start}, width);
}

void Console::WriteLineEnd() {
  Show(kLineEnd);
  CheckBreak();
}

Key Console::ReadKey() {
  for (;;) {
    FollowResize();
    // No key means a break or a new size came first, so the loop handles that and asks again.
    const auto key = device_.ReadKey();  // the device shows the frame before it waits
    CheckBreak();
    if (key) return *key;
  }
}

void Console::ReadLine() {
  editor_.Begin();
  bool done = false;
  while (!done) {
    done = editor_.Feed(ReadKey(), echo_);
    if (echo_.size > 0) {
      Show(echo_.View());
      CheckBreak();
    }
  }
  line_position_ = 0;
  line_pending_ = true;
}

std::int32_t Console::ReadInteger() {
  for (;;) {
    if (!line_pending_) ReadLine();
    const IntegerScan scan = ScanInteger(editor_.Line(), line_position_);
    switch (scan.kind) {
      case IntegerScan::Kind::kNeedLine:
        // Only bytes up to 32 were left, so the next turn reads a fresh line.
        line_pending_ = false;
        break;
      case IntegerScan::Kind::kMalformed:
        // The position is already behind the bad token and the line stays pending, so a further
        // call continues after it.
        status_ = kStatusBadNumber;
        return 0;
      case IntegerScan::Kind::kNumber:
        return scan.value;
    }
  }
}

void Console::SkipLine() {
  // With no line pending, a whole new line is read and dropped.
  if (!line_pending_) ReadLine();
  line_pending_ = false;
}

}  // namespace console
